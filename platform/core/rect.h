#pragma once
// A rectangle of four 32-bit values (left, top, right, bottom; 16 bytes), with Windows rules: the
// right and bottom edges lie outside, and a rectangle without width or height is empty.
// Arithmetic wraps at 32 bits as the stored values do, never overflowing.

#include "platform/core/point.h"

#include <cstdint>

class cRect {
public:
    constexpr cRect() = default;
    constexpr cRect(int32_t theLeft, int32_t theTop, int32_t theRight, int32_t theBottom)
        : myLeft(theLeft), myTop(theTop), myRight(theRight), myBottom(theBottom) {}
    constexpr cRect(const cPoint& theTopLeft, const cPoint& theBottomRight)
        : cRect(theTopLeft.GetX(), theTopLeft.GetY(), theBottomRight.GetX(), theBottomRight.GetY()) {}
    // A rectangle of theWidth and theHeight with its top left corner at theOrigin.
    static cRect FromSize(const cPoint& theOrigin, int32_t theWidth, int32_t theHeight);

    constexpr int32_t GetLeft() const { return myLeft; }
    constexpr int32_t GetTop() const { return myTop; }
    constexpr int32_t GetRight() const { return myRight; }
    constexpr int32_t GetBottom() const { return myBottom; }
    constexpr void SetLeft(int32_t theLeft) { myLeft = theLeft; }
    constexpr void SetTop(int32_t theTop) { myTop = theTop; }
    constexpr void SetRight(int32_t theRight) { myRight = theRight; }
    constexpr void SetBottom(int32_t theBottom) { myBottom = theBottom; }
    void Set(int32_t theLeft, int32_t theTop, int32_t theRight, int32_t theBottom);
    void SetEmpty() { Set(0, 0, 0, 0); }

    int32_t GetWidth() const;
    int32_t GetHeight() const;
    cPoint GetTopLeft() const { return {myLeft, myTop}; }
    cPoint GetBottomRight() const { return {myRight, myBottom}; }

    // No width or no height: right <= left or bottom <= top.
    bool IsEmpty() const { return myRight <= myLeft || myBottom <= myTop; }
    // Left and top edges inside, right and bottom outside.
    bool Contains(const cPoint& thePoint) const;
    bool Contains(int32_t theX, int32_t theY) const { return Contains(cPoint(theX, theY)); }
    // The common part; the empty rectangle (0, 0, 0, 0) when the two do not overlap.
    cRect Intersection(const cRect& theOther) const;
    bool Intersects(const cRect& theOther) const { return !Intersection(theOther).IsEmpty(); }
    // The smallest rectangle holding both; an empty rectangle adds nothing.
    cRect Union(const cRect& theOther) const;

    // Moves the rectangle so that its top left corner is thePoint; its size stays.
    void MoveTo(const cPoint& thePoint);
    void Offset(int32_t theDX, int32_t theDY);
    // Grows the rectangle by theDX on the left and on the right, by theDY at the top and at the
    // bottom; negative values shrink it.
    void Inflate(int32_t theDX, int32_t theDY);

    friend constexpr bool operator==(const cRect&, const cRect&) = default;

private:
    int32_t myLeft = 0;
    int32_t myTop = 0;
    int32_t myRight = 0;
    int32_t myBottom = 0;
};

static_assert(sizeof(cRect) == 16, "a rectangle is four 32-bit values");
