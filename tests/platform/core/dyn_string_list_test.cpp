/*
 * Checks that a string list owns its strings: copying and assigning duplicate them, RemoveAt hands
 * one to the caller, and the indexed calls answer null or false, not an error, when out of range.
 */
#include "platform/core/dyn_string_list.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(DynStringList, ACopyHasItsOwnStringsWithTheSameTexts)
{
    // The 5 adds no entries; the copy below counts only the two strings added.
    auto source = std::make_unique<cDynStringList>(5);
    source->Add("Not Yet Rated");
    source->Add("No estimate");
    std::unique_ptr<cDynStringList> copy = source->Copy();

    ASSERT_EQ(copy->GetCount(), 2);
    EXPECT_TRUE(copy->IsEqual(*source));
    EXPECT_NE(copy->GetAt(0), source->GetAt(0));   // new string objects, freed by their own list
    source->GetAt(0)->Append("!");
    EXPECT_FALSE(copy->IsEqual(*source));
    source.reset();                                 // freeing the source leaves the copy intact
    EXPECT_EQ(copy->GetAt(0)->View(), "Not Yet Rated");
    EXPECT_EQ(copy->GetAt(1)->View(), "No estimate");

    cDynStringList assigned;
    assigned.Add("old");
    assigned = *copy;
    EXPECT_TRUE(assigned.IsEqual(*copy));
    EXPECT_EQ(assigned.Hash(), copy->Hash());
}

TEST(DynStringList, IndexedAccessInsertionAndRemoval)
{
    cDynStringList list;
    list.Add("b");
    list.InsertAt(0, "a");
    // An index past the end appends: "d" lands at 2, and the next insertion pushes it to 3.
    list.InsertAt(10, "d");
    list.InsertAt(2, "c");
    ASSERT_EQ(list.GetCount(), 4);
    EXPECT_EQ(list.GetAt(2)->View(), "c");
    EXPECT_EQ(list.GetAt(4), nullptr);
    EXPECT_EQ(list.GetAt(-1), nullptr);

    std::unique_ptr<cDynString> taken = list.RemoveAt(0);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->View(), "a");
    // Three strings are left after "a" is taken, so 3 is the first index out of range.
    EXPECT_EQ(list.RemoveAt(3), nullptr);
    EXPECT_TRUE(list.DeleteAt(0));
    EXPECT_EQ(list.GetAt(0)->View(), "c");
    list.DeleteAll();
    EXPECT_TRUE(list.IsEmpty());
}

TEST(DynStringList, IndexOfComparesExactlyUnlessAskedToIgnoreCase)
{
    cDynStringList prefixes;
    for (const char* text : {"INTERNET", "IN", "MCI"})
        prefixes.Add(text);
    // Whole texts are compared, so "INTERNET", which merely begins with "IN", is passed over.
    EXPECT_EQ(prefixes.IndexOf("IN"), 1);
    EXPECT_EQ(prefixes.IndexOf("mci"), cDynStringList::kNotFound);
    EXPECT_EQ(prefixes.IndexOf("mci", cString::IgnoreCase), 2);
}

} // namespace
