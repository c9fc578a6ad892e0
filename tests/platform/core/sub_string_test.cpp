/*
 * Checks that cSubString copies a range out of a source string, cut to the source's bounds, and
 * then behaves as an independent string that keeps its offset.
 */
#include "platform/core/dyn_string.h"
#include "platform/core/sub_string.h"

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;

TEST(SubString, CopiesARangeCutToTheSource)
{
    // The source has 12 bytes. Index 10 with count 50 yields the two bytes left, and index 99 is
    // pulled back to offset 12 with empty text.
    struct Case { uint32_t index, count; std::string text; uint32_t offset; };
    const Case cases[] = {
        {0, 3, "6/1", 0},
        {4, cString::kNoLimit, "94@10:30", 4},
        {10, 50, "30", 10},
        {12, 1, "", 12},
        {99, 1, "", 12},
    };
    const cDynString source("6/1/94@10:30");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        cSubString sub(source, c.index, c.count);
        EXPECT_EQ(sub.View(), c.text);
        EXPECT_EQ(sub.GetOffset(), c.offset);
    }
}

TEST(SubString, IsAStringInItsOwnRight)
{
    cDynString source("v 12.7\0\xFF"s);
    cSubString major(source, 2, 2);
    EXPECT_EQ(major.ToInt(), 12);
    cSubString tail(source, 5);
    EXPECT_EQ(tail.View(), "7\0\xFF"s);
    source.Clear();                              // the substring owns its bytes
    EXPECT_EQ(tail.View(), "7\0\xFF"s);
    EXPECT_TRUE(ISKINDOF(cString, &tail));
}

} // namespace
