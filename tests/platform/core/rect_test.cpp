/*
 * Checks the arithmetic of cRect: which points it holds, when it is empty, how two rectangles
 * combine and how one moves or grows. The constructor takes left, top, right and bottom; right and
 * bottom lie just outside, so the width is right minus left. Emptiness links the tests: an empty
 * rectangle is expected to hold no point, to meet nothing and to leave a union unchanged.
 */
#include "platform/core/rect.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

TEST(Rect, ContainsItsLeftAndTopEdgesButNotItsRightAndBottom)
{
    const cRect r(10, 20, 110, 70);
    struct Case { int32_t x, y; bool inside; };
    const Case cases[] = {
        {10, 20, true}, {109, 69, true}, {50, 40, true},
        {110, 40, false}, {50, 70, false}, {9, 40, false}, {50, 19, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(r.Contains(cPoint(c.x, c.y)), c.inside);
    }
    EXPECT_FALSE(cRect(5, 5, 5, 9).Contains(5, 6));   // an empty rectangle holds no point
}

TEST(Rect, IsEmptyWithoutWidthOrHeight)
{
    EXPECT_TRUE(cRect().IsEmpty());
    EXPECT_TRUE(cRect(10, 0, 10, 5).IsEmpty());
    // The height is 4 - 10 = -6: a negative extent counts as empty, just as zero does.
    EXPECT_TRUE(cRect(0, 10, 5, 4).IsEmpty());
    EXPECT_FALSE(cRect(0, 0, 1, 1).IsEmpty());
    EXPECT_EQ(cRect(10, 20, 110, 70).GetWidth(), 100);
    EXPECT_EQ(cRect(10, 20, 110, 70).GetHeight(), 50);
}

TEST(Rect, IntersectionIsTheCommonPartOrTheEmptyRectangle)
{
    const cRect a(0, 0, 100, 50);
    EXPECT_EQ(a.Intersection(cRect(50, 25, 150, 75)), cRect(50, 25, 100, 50));
    EXPECT_EQ(a.Intersection(cRect(100, 0, 200, 50)), cRect());   // edges that touch
    EXPECT_EQ(a.Intersection(cRect(300, 300, 400, 400)), cRect());
    EXPECT_TRUE(a.Intersects(cRect(99, 49, 120, 60)));
    EXPECT_FALSE(a.Intersects(cRect(10, 10, 10, 20)));
}

TEST(Rect, UnionIgnoresEmptyRectangles)
{
    const cRect a(0, 0, 10, 10);
    EXPECT_EQ(a.Union(cRect(20, 5, 30, 40)), cRect(0, 0, 30, 40));
    // A plain bounding box would stretch to 500, 600; without width this rectangle must not count.
    EXPECT_EQ(a.Union(cRect(500, 500, 500, 600)), a);
    EXPECT_EQ(cRect(-5, -5, -5, -5).Union(a), a);
}

TEST(Rect, MovesAndGrowsOnBothAxes)
{
    cRect r(10, 20, 110, 70);
    r.MoveTo(cPoint(-5, 3));
    EXPECT_EQ(r, cRect(-5, 3, 95, 53));
    r.Inflate(2, 4);
    EXPECT_EQ(r, cRect(-7, -1, 97, 57));
    r.Inflate(-2, -4);
    EXPECT_EQ(r, cRect(-5, 3, 95, 53));
    r.Offset(5, -3);
    EXPECT_EQ(r, cRect(0, 0, 100, 50));
    EXPECT_EQ(cRect::FromSize(cPoint(21, 40), 600, 338), cRect(21, 40, 621, 378));
}

TEST(Rect, ArithmeticWrapsAtThirtyTwoBitsInsteadOfOverflowing)
{
    const int32_t lowest = std::numeric_limits<int32_t>::min();
    const int32_t highest = std::numeric_limits<int32_t>::max();
    cRect r(lowest, 0, highest, 1);
    EXPECT_EQ(r.GetWidth(), -1);   // 2^32 - 1 wrapped
    // Left goes from lowest to lowest - 1, which wraps to highest, and right wraps the other way.
    // Left is then beyond right, which makes the rectangle empty.
    r.Inflate(1, 0);
    EXPECT_EQ(r.GetLeft(), highest);
    EXPECT_EQ(r.GetRight(), lowest);
    EXPECT_TRUE(r.IsEmpty());
}

} // namespace
