/*
 * Records ids with the member and class they were issued to, then loads the same directory again
 * to see what the text file kept. Each line holds a hex id, a class and a member. An unfinished
 * last line is tolerated, while a finished line that does not read makes Load throw.
 */
#include "localservice/issued_ids.h"

#include "tests/fixtures/core/temp_home.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

const zOID kMail(10'000'000, 4097);
const zOID kNote(10'000'001, 4110);

TEST(IssuedIds, WhatWasRecordedIsThereAfterAReloadForItsMemberOnly)
{
    cTempHome root;
    {
        lsIssuedIds issued = lsIssuedIds::Load(root.GetPath());
        ASSERT_TRUE(issued.Record(kMail, "demo", 61));
        ASSERT_TRUE(issued.Record(kNote, "Second Member", 59));
    }
    const lsIssuedIds reloaded = lsIssuedIds::Load(root.GetPath());
    EXPECT_EQ(reloaded.GetCount(), 2u);
    // Names match without regard to case. "Second Member" also shows that a name may hold a blank,
    // so it must survive the blank-separated line.
    EXPECT_TRUE(reloaded.IsIssuedTo(kMail, "DEMO"));
    EXPECT_FALSE(reloaded.IsIssuedTo(kMail, "second member"));
    EXPECT_TRUE(reloaded.IsIssuedTo(kNote, "second member"));
    EXPECT_EQ(reloaded.GetClass(kNote), uint16_t(59));
    // This id has the same second number as kMail, so that number alone must not count as a match.
    EXPECT_EQ(reloaded.GetClass(zOID(10'000'002, 4097)), std::nullopt);
}

// A crash while a line was appended leaves it without its end; its id never went out.
TEST(IssuedIds, ALastLineCutShortIsDroppedAndTheNextOneStartsClean)
{
    cTempHome root;
    {
        lsIssuedIds issued = lsIssuedIds::Load(root.GetPath());
        ASSERT_TRUE(issued.Record(kMail, "demo", 61));
    }
    const std::string whole = root.ReadFile("issued.txt");
    // The added "10" has no line end, which is what sets it apart from a damaged line.
    root.WriteFile("issued.txt", whole + "10");
    {
        lsIssuedIds issued = lsIssuedIds::Load(root.GetPath());
        EXPECT_EQ(issued.GetCount(), 1u);
        // If the "10" were still in the file, this line would run on from it and the next Load
        // could not find kNote.
        ASSERT_TRUE(issued.Record(kNote, "second", 59));
    }
    const lsIssuedIds reloaded = lsIssuedIds::Load(root.GetPath());
    EXPECT_EQ(reloaded.GetCount(), 2u);
    EXPECT_TRUE(reloaded.IsIssuedTo(kNote, "second"));
}

TEST(IssuedIds, ADamagedFileIsAnErrorThatNamesTheLine)
{
    struct Case { const char* name; std::string text; const char* where; };
    // Every text ends its last line, so the leniency for a cut line does not apply. Lines count
    // from 1, and 70000 is more than the 65535 a uint16_t class can hold.
    const Case cases[] = {
        {"no class", "10009896800 61 demo\n1000a98968 demo\n", "line 2"},
        {"id not hex", "zz 61 demo\n", "line 1"},
        {"id too long", "10010009896800000 61 demo\n", "line 1"},
        {"null id", "0 61 demo\n", "line 1"},
        {"class too large", "10009896800 70000 demo\n", "line 1"},
        {"no member", "10009896800 61 \n", "line 1"},
        {"control character in the member", "10009896800 61 de\tmo\n", "line 1"},
        {"member too long", "10009896800 61 " + std::string(65, 'm') + "\n", "line 1"},
        {"blank line", "10009896800 61 demo\n\n", "line 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cTempHome root;
        root.WriteFile("issued.txt", c.text);
        try {
            (void)lsIssuedIds::Load(root.GetPath());
            ADD_FAILURE() << "read without an error";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(c.where), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find("issued.txt"), std::string::npos) << error.what();
        }
        EXPECT_EQ(root.ReadFile("issued.txt"), c.text) << "a damaged file is left as it was";
    }
}

} // namespace
