#pragma once
// zViewBorder: the pane around a viewer whose design asks for a border. It takes the place the
// viewer's pane would have had in the enclosing pane, and the viewer's pane goes inside it. A
// uniform border is the pane's own frame; a per-side border is four bands of the border's
// background colour around the inner pane, which the side widths narrow.

#include "platform/core/rect.h"
#include "platform/ui/pane.h"

#include <cstdint>

class zViewBorder : public cPane {
    OV_CLASS(zViewBorder, cPane)

    // The pane is built in theParent with the geometry unchanged; its background is the colour
    // table's colour for theColorIndex.
    zViewBorder(cView* theParent, cBureaucrat* theOwner, int32_t theWidth, int32_t theHeight, int32_t theX,
                int32_t theY, uint16_t theHorzSizing, uint16_t theVertSizing, int16_t theUnit, uint8_t theColorIndex);

    void SetSideWidths(int32_t theLeft, int32_t theTop, int32_t theRight, int32_t theBottom);
    int32_t GetLeftWidth() const { return myLeft; }
    int32_t GetTopWidth() const { return myTop; }
    int32_t GetRightWidth() const { return myRight; }
    int32_t GetBottomWidth() const { return myBottom; }
    bool HasSideWidths() const { return myLeft != 0 || myTop != 0 || myRight != 0 || myBottom != 0; }
    uint8_t GetColorIndex() const { return myColorIndex; }

    // Each edge moves in by its side width less one (a side of 0 moves out by one).
    cRect GetInnerRect() const override;
    // Only a uniform border has a frame; the bands of a per-side border are the background.
    void PaintFrame(cDeviceContext& theDC) override;
    // The outer rectangle a border around theRect needs: the inverse of the inner rectangle with
    // side widths, else theRect grown by the frame's thickness on every side.
    cRect AddBorderToRect(const cRect& theRect) const;

private:
    int32_t myLeft = 0;
    int32_t myTop = 0;
    int32_t myRight = 0;
    int32_t myBottom = 0;
    uint8_t myColorIndex;
};
