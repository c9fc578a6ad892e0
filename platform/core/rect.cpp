/*
 * Computes sizes, overlaps and moves of a rectangle from its four edges. Sums and differences of
 * edges go through Add32 and Sub32, which work on unsigned values because signed overflow is
 * undefined in C++. Edges are never put in order, so a rectangle may be inverted; IsEmpty treats
 * such a one as empty.
 */
#include "platform/core/rect.h"

#include <algorithm>

namespace {

// Two's-complement sums and differences, as 32-bit stored values wrap, without overflow.
int32_t Add32(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t Sub32(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

} // namespace

cRect cRect::FromSize(const cPoint& theOrigin, int32_t theWidth, int32_t theHeight)
{
    return {theOrigin.GetX(), theOrigin.GetY(), Add32(theOrigin.GetX(), theWidth), Add32(theOrigin.GetY(), theHeight)};
}

void cRect::Set(int32_t theLeft, int32_t theTop, int32_t theRight, int32_t theBottom)
{
    *this = cRect(theLeft, theTop, theRight, theBottom);
}

int32_t cRect::GetWidth() const
{
    return Sub32(myRight, myLeft);
}

int32_t cRect::GetHeight() const
{
    return Sub32(myBottom, myTop);
}

bool cRect::Contains(const cPoint& thePoint) const
{
    return thePoint.GetX() >= myLeft && thePoint.GetX() < myRight && thePoint.GetY() >= myTop && thePoint.GetY() < myBottom;
}

cRect cRect::Intersection(const cRect& theOther) const
{
    cRect common(std::max(myLeft, theOther.myLeft), std::max(myTop, theOther.myTop),
                 std::min(myRight, theOther.myRight), std::min(myBottom, theOther.myBottom));
    // Edges that only touch share nothing: (0, 0, 10, 10) and (10, 0, 20, 10) give left 10 and
    // right 10, so the answer is the zero rectangle.
    return common.IsEmpty() ? cRect() : common;
}

cRect cRect::Union(const cRect& theOther) const
{
    // Empty rectangles are sorted out first, or their edges would stretch the result; two empty
    // ones give the zero rectangle.
    if (theOther.IsEmpty())
        return IsEmpty() ? cRect() : *this;
    if (IsEmpty())
        return theOther;
    return {std::min(myLeft, theOther.myLeft), std::min(myTop, theOther.myTop),
            std::max(myRight, theOther.myRight), std::max(myBottom, theOther.myBottom)};
}

void cRect::MoveTo(const cPoint& thePoint)
{
    *this = FromSize(thePoint, GetWidth(), GetHeight());
}

void cRect::Offset(int32_t theDX, int32_t theDY)
{
    Set(Add32(myLeft, theDX), Add32(myTop, theDY), Add32(myRight, theDX), Add32(myBottom, theDY));
}

void cRect::Inflate(int32_t theDX, int32_t theDY)
{
    // Shrinking too far inverts the edges: (0, 0, 10, 10) by -6 becomes (6, 6, 4, 4), which is
    // empty.
    Set(Sub32(myLeft, theDX), Sub32(myTop, theDY), Add32(myRight, theDX), Add32(myBottom, theDY));
}
