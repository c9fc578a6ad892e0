/*
 * Checks that fixed-capacity strings cut text at their limit, whichever way it gets in, and that
 * copying between kinds moves the text but not the limit. ExpectCutAt runs the same steps for a
 * given type and capacity, and the tests call it for 31, 255 and 64 bytes.
 */
#include "platform/core/dyn_string.h"
#include "platform/core/long_string.h"
#include "platform/core/short_string.h"

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;

// Every way text gets in stops at the capacity; nothing refuses and nothing runs over.
template <class T>
void ExpectCutAt(uint32_t theCapacity)
{
    const std::string longer(theCapacity + 10, 'x');
    const std::string exact(theCapacity, 'y');
    EXPECT_EQ(T(longer).GetLength(), theCapacity);
    EXPECT_EQ(T(exact).View(), exact);
    EXPECT_EQ(T(cDynString(longer)).GetLength(), theCapacity);

    T s;
    s = longer;
    EXPECT_EQ(s.GetLength(), theCapacity);
    // One byte short of the capacity, so just the first z of the two fits.
    s = exact.substr(1);
    s.Append("zz");
    EXPECT_EQ(s.View(), exact.substr(1) + "z");
    // Inserting at the front pushes the tail out: with capacity 31, ab is followed by 29 of the 30
    // y, and the last y and the z are lost.
    s.Insert(0, "ab");
    EXPECT_EQ(s.View(), "ab" + exact.substr(1, theCapacity - 2));
    s.SetLength(theCapacity + 5, '-');
    EXPECT_EQ(s.GetLength(), theCapacity);
    s = "%%1";
    s.ReplaceArgument(1, longer);
    EXPECT_EQ(s.GetLength(), theCapacity);
    EXPECT_EQ(s.GetCapacity(), theCapacity);
}

TEST(FixedString, ShortStringHoldsThirtyOneBytes)
{
    ExpectCutAt<cShortString>(31);
    cShortString password(std::string(31, 'p') + "!");
    EXPECT_EQ(password.View(), std::string(31, 'p'));
}

TEST(FixedString, LongStringHoldsTwoHundredFiftyFiveBytes)
{
    ExpectCutAt<cLongString>(255);
}

TEST(FixedString, LinkTextHoldsSixtyFourBytes)
{
    ExpectCutAt<cFixedString<64>>(64);
}

TEST(FixedString, CopiesKeepTheirOwnCapacity)
{
    // The s suffix keeps the zero byte and the x behind it, so the copy is checked by length and
    // not up to a terminator.
    cShortString a("\xE9t\xE9\0x"s);
    cShortString b(a);
    EXPECT_EQ(b.View(), "\xE9t\xE9\0x"s);
    cLongString wide(std::string(100, 'w'));
    a = wide;                                    // a long text into a short string is cut
    EXPECT_EQ(a.GetLength(), 31u);
    cDynString any(wide);
    any = a;
    EXPECT_EQ(any.GetLength(), 31u);
    EXPECT_EQ(any.GetCapacity(), cString::kNoLimit);
}

TEST(FixedString, ClassRecordsNameEachKind)
{
    cShortString s;
    cLongString l;
    EXPECT_STREQ(s.GetClassName(), "cShortString");
    EXPECT_STREQ(l.GetClassName(), "cLongString");
    EXPECT_TRUE(ISKINDOF(cString, &s));
    EXPECT_FALSE(ISKINDOF(cLongString, static_cast<const cObject*>(&s)));
    EXPECT_TRUE(s.IsKindOf(cString::ClassRecord()));
}

} // namespace
