#pragma once
// zInvisibleButtonPointer: a hot rectangle of a picture (an invisible button record), collected
// when a pane's picture is replayed for its buttons.

#include "platform/core/object.h"

#include <cstdint>

class zInvisibleButtonPointer : public cObject {
    OV_CLASS(zInvisibleButtonPointer, cObject)

    zInvisibleButtonPointer(int32_t theX1, int32_t theY1, int32_t theX2, int32_t theY2)
        : myX1(theX1), myY1(theY1), myX2(theX2), myY2(theY2)
    {
    }

    int32_t myX1;
    int32_t myY1;
    int32_t myX2;
    int32_t myY2;
    uint16_t myWord = 0;
};
