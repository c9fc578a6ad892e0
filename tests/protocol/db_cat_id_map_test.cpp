#include "protocol/db_cat_id_map.h"

#include "platform/core/profile.h"
#include "platform/frame/app_holders.h"
#include "tests/fixtures/core/temp_home.h"

#include <gtest/gtest.h>

namespace {

TEST(DBCatIDMap, AFreshMapKnowsTheHomeCatalogAndAnswersUnknownOnesByRange)
{
    zDBCatIDMap map(std::nullopt);
    EXPECT_EQ(map.Lookup(4101), 4101u);
    EXPECT_EQ(map.Lookup(4095), 1u);
    EXPECT_EQ(map.Lookup(1), 1u);
    EXPECT_EQ(map.Lookup(4096), 0u);
    EXPECT_EQ(map.Lookup(0), 0u);
    EXPECT_EQ(map.GetRemap(), nullptr);
}

TEST(DBCatIDMap, GrowsByDoublingAndKeepsTheFirstPairForACatalog)
{
    zDBCatIDMap map(std::nullopt);
    map.Add(5000, 0);   // no circuit: nothing
    map.Add(0, 4400);   // catalog 0 marks a free slot: nothing
    EXPECT_EQ(map.GetCount(), 1);
    map.Add(4102, 4300);
    EXPECT_EQ(map.GetCapacity(), 2);
    map.Add(4103, 4301);
    EXPECT_EQ(map.GetCapacity(), 4);
    map.Add(4104, 4302);
    map.Add(4105, 0x12345);   // low 16 bits kept
    EXPECT_EQ(map.GetCapacity(), 8);
    map.Add(4102, 4999);
    EXPECT_EQ(map.Lookup(4102), 4300u);
    EXPECT_EQ(map.Lookup(4103), 4301u);
    EXPECT_EQ(map.Lookup(4105), 0x2345u);
    EXPECT_EQ(map.Lookup(4101), 4101u);
}

TEST(DBCatIDMap, RemapRedirectsOnlyTheCircuitIDsItNames)
{
    zDBCatIDMap map(std::string_view("4200,4300;4400,4500"));
    ASSERT_NE(map.GetRemap(), nullptr);
    map.Add(5000, 4200);
    map.Add(5001, 4400);
    map.Add(5002, 4600);
    // A small circuit id is not one the setting names, even though the remap's own lookup answers
    // 1 for it.
    map.Add(5003, 42);
    EXPECT_EQ(map.Lookup(5000), 4300u);
    EXPECT_EQ(map.Lookup(5001), 4500u);
    EXPECT_EQ(map.Lookup(5002), 4600u);
    EXPECT_EQ(map.Lookup(5003), 42u);
}

TEST(DBCatIDMap, RemapSettingsThatAddNoPair)
{
    struct Case { const char* mySetting; uint16_t myPairs; };
    const Case cases[] = {
        {"4200", 1},          // no comma: no pair
        {"", 1},
        {"4200,", 1},         // the text ends before the to value... which reads as 0
        {"abc,4300", 1},      // non-numeric from reads as 0: catalog 0 adds nothing
        {"4200,4300;4400", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mySetting);
        zDBCatIDMap map{std::string_view(c.mySetting)};
        ASSERT_NE(map.GetRemap(), nullptr);
        EXPECT_EQ(map.GetRemap()->GetCount(), c.myPairs);
    }
}

TEST(DBCatIDMap, ReadsRemapFromTheCustomerSupportSection)
{
    cTempHome home;
    cProfile profile(home.WriteFile("orvane.ini", "[CustomerSupport]\nRemap=4200,4300\n"));
    cProfile* saved = GetAppProfile();
    SetAppProfileObject(&profile);
    zDBCatIDMap map;
    map.Add(5000, 4200);
    EXPECT_EQ(map.Lookup(5000), 4300u);

    cProfile without(home.WriteFile("other.ini", "[CustomerSupport]\n"));
    SetAppProfileObject(&without);
    EXPECT_EQ(zDBCatIDMap().GetRemap(), nullptr);
    SetAppProfileObject(saved);
}

} // namespace
