/*
 * Checks how a resource is found by its type and number in the tables installed in a store, and
 * how strings are read through it. A lookup asks the table installed last first and falls back to
 * earlier ones, so one table can replace single resources of another. Find answers null for an
 * absent resource where Load throws. Most tests use a store of their own; the string tests at the
 * end need the shared one from Program() and must clear it again.
 */
#include "platform/core/resource_store.h"

#include "platform/core/dyn_string.h"
#include "platform/core/library_errors.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>

namespace {

// A string list with ids 0 "zero" and 7 "seven".
const uint8_t kList[] = {2, 0, 0, 0, 10, 0, 7, 0, 15, 0, 'z', 'e', 'r', 'o', 0, 's', 'e', 'v', 'e', 'n', 0};
// Shares type and number with kList, so the address a lookup returns tells which table answered.
const uint8_t kOther[] = {0, 0};
const uint8_t kBitmap[] = {'/', '*'};

const cResourceStore::Entry kProgramTable[] = {
    {cResourceStore::StringList, 100, kList, sizeof kList},
    {cResourceStore::Bitmap, 100, kBitmap, sizeof kBitmap},
};
const cResourceStore::Entry kTestTable[] = {
    {cResourceStore::StringList, 100, kOther, sizeof kOther},
};

TEST(ResourceStore, FindsByTypeAndNumberAndAnswersNullWhenAbsent)
{
    cResourceStore store;
    store.Install(kProgramTable);
    const auto* list = store.Find(cResourceStore::StringList, 100);
    ASSERT_NE(list, nullptr);
    // Addresses are compared, not contents: the store hands out the table's own bytes without
    // copying them.
    EXPECT_EQ(list->myBytes, kList);
    EXPECT_EQ(list->mySize, sizeof kList);
    EXPECT_EQ(store.Find(cResourceStore::Bitmap, 100)->myBytes, kBitmap);
    EXPECT_EQ(store.Find(cResourceStore::StringList, 101), nullptr);
    EXPECT_EQ(store.Find(cResourceStore::MenuTemplate, 100), nullptr);
    EXPECT_TRUE(store.Has(cResourceStore::StringList, 100));
    EXPECT_FALSE(store.Has(cResourceStore::Cursor, 100));
}

TEST(ResourceStore, LoadThrowsResourceNotFoundNamingTheResource)
{
    cResourceStore store;
    store.Install(kProgramTable);
    EXPECT_EQ(store.Load(cResourceStore::StringList, 100).data(), kList);
    try {
        store.Load(cResourceStore::MessageBoxTemplate, 13650);
        FAIL() << "no exception";
    } catch (const xResourceNotFound& e) {
        EXPECT_THAT(e.what(), testing::HasSubstr("message-box template 13650"));
    }
    EXPECT_THROW(store.Load(77, 3), xResourceNotFound);
}

TEST(ResourceStore, LaterTablesShadowEarlierOnesUntilUninstalled)
{
    cResourceStore store;
    store.Install(kProgramTable);
    store.Install(kTestTable);
    // Had this moved the table to the front, the string list found below would be kList instead of
    // kOther.
    store.Install(kProgramTable);   // again: no change of order
    ASSERT_EQ(store.GetTables().size(), 2u);
    EXPECT_EQ(store.Find(cResourceStore::StringList, 100)->myBytes, kOther);
    EXPECT_EQ(store.Find(cResourceStore::Bitmap, 100)->myBytes, kBitmap);
    store.Uninstall(kTestTable);
    EXPECT_EQ(store.Find(cResourceStore::StringList, 100)->myBytes, kList);
    store.UninstallAll();
    EXPECT_EQ(store.Find(cResourceStore::StringList, 100), nullptr);
}

TEST(ResourceStore, DescribesResourcesForMessages)
{
    EXPECT_EQ(cResourceStore::Describe(cResourceStore::StringList, 100), "string list 100");
    EXPECT_EQ(cResourceStore::Describe(cResourceStore::WindowTemplate, 9626), "window template 9626");
    EXPECT_EQ(cResourceStore::Describe(5, 3), "resource 3 of type 5");
}

// FromResource is given no store and reads the shared one, so the table has to be installed there
// before each test. Without the removal in TearDown, later tests in the same process would still
// find it.
class DynStringFromResource : public testing::Test {
protected:
    void SetUp() override { cResourceStore::Program().Install(kProgramTable); }
    void TearDown() override { cResourceStore::Program().Uninstall(kProgramTable); }
};

TEST_F(DynStringFromResource, AnswersTheTextOfAnIdOrEmpty)
{
    EXPECT_EQ(cDynString::FromResource(100, 0), "zero");
    // Id 7 leads to offset 15 in kList: 2 bytes of count, two entries of 4 bytes, and "zero" with
    // its NUL in 5.
    EXPECT_EQ(cDynString::FromResource(100, 7), "seven");
    EXPECT_TRUE(cDynString::FromResource(100, 1).IsEmpty());     // no such id
    EXPECT_TRUE(cDynString::FromResource(101, 0).IsEmpty());     // no such list
}

} // namespace
