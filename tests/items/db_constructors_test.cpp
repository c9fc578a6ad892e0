/*
 * Exercises the table that maps a class id to the factory building that class from a stream.
 * Registration and lookup go through static or free functions that work on one shared table, which
 * exists as long as some zDBConstructors object does. CreateStorable reads the class id, finds the
 * factory and calls it, and refuses ids without one. The tests therefore need a table object alive
 * before they register.
 */
#include "items/db_constructors.h"

#include "platform/frame/kes_general.h"
#include "items/transferable.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "tests/fixtures/client/kes_error_code.h"
#include "tests/fixtures/client/linear_bytes.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A transferable that remembers which class id its factory was called for.
class Marker : public zTransferable {
    OV_CLASS(Marker, zTransferable)
    explicit Marker(zDecompressor& theSource) : myClassID(theSource.GetClassID()) {}
    // Reports the id read from the stream, so a test can tell which id the factory was called for.
    uint16_t GetClassID() const override { return myClassID; }
    uint16_t myClassID;
};

std::unique_ptr<zTransferable> MakeMarker(zDecompressor& theSource) { return std::make_unique<Marker>(theSource); }
// Builds the same class as the first factory; a separate function gives a second address, which
// lets lookups be told apart.
std::unique_ptr<zTransferable> MakeOtherMarker(zDecompressor& theSource) { return std::make_unique<Marker>(theSource); }

// The class id a stream starts with, in the form theOption.
std::unique_ptr<zTransferable> CreateFrom(uint16_t theID, uint16_t theOption = zLinearizer::StoreForm,
                                          bool thePriorityTag = false, uint16_t theRequestCode = 0)
{
    zLinearizer out(0, theOption);
    if (thePriorityTag)
        out.WriteUShort(theRequestCode);
    out.WriteUShort(theID);
    zDecompressor in(out);
    // The tag must be set before CreateStorable, since it decides whether a request code is read
    // ahead of the class id.
    in.SetPriorityTag(thePriorityTag);
    return CreateStorable(in);
}

class DBConstructorsTest : public ::testing::Test {
protected:
    // Keeps the shared table alive for one test and counts as its first user.
    zDBConstructors myTable;
};

TEST_F(DBConstructorsTest, EachRegisteredIdFindsItsOwnFactoryWhateverTheOrder)
{
    // Sub-tables 2, 1 and 0, registered from the highest down.
    for (uint16_t id : {2090, 1024, 67, 2050, 2051, 6, 55})
        EXPECT_TRUE(RegisterStorableClass(&MakeMarker, id));
    // 1124 and 1024 fall in the same sub-table of 1024 ids, at places 100 and 0, so a lookup that
    // ignored the offset would mix up their factories.
    RegisterStorableClass(&MakeOtherMarker, 1124);
    for (uint16_t id : {2090, 1024, 67, 2050, 2051, 6, 55, 1124}) {
        SCOPED_TRACE(id);
        auto made = CreateFrom(id);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetClassID(), id);
    }
    EXPECT_EQ(zDBConstructors::Find(1124), &MakeOtherMarker);
    EXPECT_EQ(zDBConstructors::Find(1024), &MakeMarker);
}

TEST_F(DBConstructorsTest, AnIdWithoutAFactoryIsTheProgramsErrorNeverANullObject)
{
    RegisterStorableClass(&MakeMarker, 67);
    for (uint16_t id : {66, 68, 2000, 0, 65535}) {   // inside a sub-table, beyond its end, empty sub-tables
        SCOPED_TRACE(id);
        // A plain lookup reports a missing factory with null, while building from a stream raises
        // an error, so callers of CreateStorable need not expect a null object.
        EXPECT_EQ(zDBConstructors::Find(id), nullptr);
        EXPECT_EQ(KesErrorCodeOf([&] { CreateFrom(id); }), zDecompressor::kMalformed);
    }
}

TEST_F(DBConstructorsTest, ASecondRegistrationReplacesTheFirstAndClearsTheLookupCache)
{
    RegisterStorableClass(&MakeMarker, 77);
    EXPECT_EQ(zDBConstructors::Find(77), &MakeMarker);
    // The repeated lookup gives the cache a chance to answer. A cached entry that survived the
    // next registration would still return the first factory.
    EXPECT_EQ(zDBConstructors::Find(77), &MakeMarker);
    RegisterStorableClass(&MakeOtherMarker, 77);
    EXPECT_EQ(zDBConstructors::Find(77), &MakeOtherMarker);
}

TEST_F(DBConstructorsTest, TheWirePathBuildsOnlyClassesAllowedFromTheService)
{
    RegisterStorableClass(&MakeMarker, 2089);                                          // the translator
    RegisterStorableClass(&MakeMarker, 2087, zDBConstructors::Origin::FromService);   // a status response
    EXPECT_NE(CreateFrom(2089, zLinearizer::StoreForm), nullptr);
    // A class registered without an origin can be read from the store but is refused in the wire
    // form; the same id succeeds one line earlier.
    EXPECT_EQ(KesErrorCodeOf([] { CreateFrom(2089, zLinearizer::WireForm); }), zDecompressor::kMalformed);
    EXPECT_NE(CreateFrom(2087, zLinearizer::WireForm), nullptr);
}

TEST_F(DBConstructorsTest, UnderThePriorityTagTheLeadingRequestCodeIsReadFirst)
{
    RegisterStorableClass(&MakeMarker, 2087, zDBConstructors::Origin::FromService);
    zLinearizer out(0, zLinearizer::WireForm);
    out.WriteUShort(6);
    out.WriteUShort(2087);
    zDecompressor in(out);
    in.SetPriorityTag(true);
    auto made = CreateStorable(in);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetClassID(), 2087);
    EXPECT_EQ(in.GetRequestCode(), 6);
}

TEST_F(DBConstructorsTest, UsersShareOneTableAndTheLastReleasesIt)
{
    RegisterStorableClass(&MakeMarker, 120);
    {
        zDBConstructors second;
        // The fixture's own table is the first user and this one the second. When it goes, the
        // registration of 120 must stay.
        EXPECT_EQ(zDBConstructors::GetUserCount(), 2u);
    }
    EXPECT_EQ(zDBConstructors::Find(120), &MakeMarker);
}

TEST(DBConstructorsLifetime, TheLastUserReleasesTheRegistrations)
{
    {
        zDBConstructors table;
        RegisterStorableClass(&MakeMarker, 121);
    }
    EXPECT_EQ(zDBConstructors::GetUserCount(), 0u);
    // The static lookup may be called with no table in existence and then finds nothing.
    EXPECT_EQ(zDBConstructors::Find(121), nullptr);
}

TEST(DBConstructorsLifetime, AnInconsistentShapeFallsBackToTheDefaults)
{
    zDBConstructors::Geometry overlapping;
    // With the default shape 2047 and 1023 share the offset 1023 and differ in the sub-table, 1
    // against 0, so both must be found separately.
    overlapping.myOffsetMask = 0x7FF;   // overlaps the table mask
    zDBConstructors table(overlapping);
    EXPECT_TRUE(RegisterStorableClass(&MakeMarker, 2047));
    EXPECT_TRUE(RegisterStorableClass(&MakeOtherMarker, 1023));
    EXPECT_EQ(zDBConstructors::Find(2047), &MakeMarker);
    EXPECT_EQ(zDBConstructors::Find(1023), &MakeOtherMarker);
}

TEST(DBConstructorsLifetime, AnIdBeyondAFewerTablesShapeIsNotRegistered)
{
    zDBConstructors::Geometry small;
    small.myNumTables = 2;
    zDBConstructors table(small);
    // Two sub-tables of 1024 entries cover ids 0 to 2047; 2048 would need a third.
    EXPECT_TRUE(RegisterStorableClass(&MakeMarker, 2047));
    EXPECT_FALSE(RegisterStorableClass(&MakeMarker, 2048));
    EXPECT_EQ(zDBConstructors::Find(2048), nullptr);
}

} // namespace
