#pragma once
// The Qt side of a row's drawing: the painter and the row's place and state. Private to
// platform/ui.

#include "platform/core/rect.h"

class QPainter;
class QPalette;

class cRowPainterPeer {
public:
    cRowPainterPeer(QPainter& thePainter, const QPalette& thePalette, const cRect& theRect, bool theIsSelected)
        : myPainter(thePainter), myPalette(thePalette), myRect(theRect), myIsSelected(theIsSelected) {}

    QPainter& myPainter;
    const QPalette& myPalette;
    cRect myRect;
    bool myIsSelected;
};
