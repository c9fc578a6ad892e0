/*
 * Holds an x and y pair that can be built, changed and compared in constant expressions.
 */
#pragma once
// A point of two 32-bit coordinates.

#include <cstdint>

class cPoint {
public:
    constexpr cPoint() = default;
    constexpr cPoint(int32_t theX, int32_t theY) : myX(theX), myY(theY) {}

    constexpr int32_t GetX() const { return myX; }
    constexpr int32_t GetY() const { return myY; }
    constexpr void SetX(int32_t theX) { myX = theX; }
    constexpr void SetY(int32_t theY) { myY = theY; }

    // Two points are equal when both coordinates match.
    friend constexpr bool operator==(const cPoint&, const cPoint&) = default;

private:
    // A default-constructed point is (0, 0).
    int32_t myX = 0;
    int32_t myY = 0;
};
