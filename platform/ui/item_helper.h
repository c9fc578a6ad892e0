#pragma once
// The base of list-item helpers: the object a list box asks about its rows when the rows are the
// program's objects. It orders items (CompareItems), gives a row's text, measures rows and draws
// them (owner-drawn rows); the library's own drawing shows the text and the selection marks.

#include "platform/core/dyn_string.h"
#include "platform/core/object.h"
#include "platform/core/rect.h"
#include "platform/ui/forward.h"

#include <cstdint>
#include <string_view>

class cRowPainterPeer;

// What a helper draws one row with: the row's rectangle in the list's pixels and a few drawing
// operations; the row's background and selection are the library's.
class cRowPainter {
public:
    explicit cRowPainter(cRowPainterPeer& thePeer) : myPeer(thePeer) {}
    const cRect& GetRect() const;
    bool IsSelected() const;
    // Fills theRect with the list's background (the selection colour on a selected row).
    void FillBackground(const cRect& theRect);
    // Bitmap resource theBitmapId with its top left corner at (theX, theY); an error when missing.
    void DrawBitmap(uint16_t theBitmapId, int32_t theX, int32_t theY);
    // Text in theRect, vertically centred; greyed in the library's greyed text colour.
    void DrawText(const cRect& theRect, std::string_view theText, bool theIsGrayed = false);
    int32_t GetTextHeight() const;

private:
    cRowPainterPeer& myPeer;
};

class cItemHelper : public cObject {
    OV_CLASS(cItemHelper, cObject)

    cItemHelper() = default;
    ~cItemHelper() override = default;

    // < 0, 0, > 0 as theLeft sorts before, with or after theRight (sorted lists).
    virtual int CompareItems(const cObject* theLeft, const cObject* theRight);
    // The row's text (also what find-by-text compares); the default is the object's class name.
    virtual void GetItemText(const cObject* theItem, cString& theText);
    // Row size in pixels; 0 leaves the library's.
    virtual void MeasureItem(const cObject* theItem, int32_t& theWidth, int32_t& theHeight);
    // Draws the row; answers false to let the library draw the row's text.
    virtual bool DrawItem(const cObject* theItem, cRowPainter& thePainter);
};
