#pragma once
// zBitmapPane: the pane of the bitmap viewer. It draws the viewer's bitmap, which it owns, at the
// position the viewer gives, over the library's drawing; it never takes the focus.

#include "platform/ui/pane.h"
#include "viewers/forward.h"

#include <cstdint>
#include <memory>

class cBitmap;

class zBitmapPane : public cPane {
    OV_CLASS(zBitmapPane, cPane)

    // theViewer is the bitmap viewer (a zVWBitmap): another kind is a failed check.
    zBitmapPane(cView* theEnclosure, zVWView& theViewer, const cPaneGeometry& theGeometry);
    ~zBitmapPane() override;

    // The bitmap and its top left corner in the pane.
    void SetBitmap(std::unique_ptr<cBitmap> theBitmap, int32_t theX, int32_t theY);
    const cBitmap* GetBitmap() const { return myBitmap.get(); }
    int32_t GetX() const { return myX; }
    int32_t GetY() const { return myY; }
    zVWView& GetViewer() const { return *myViewer; }

    void Draw(cDeviceContext& theDC, const cRect& theUpdateRect) override;
    int TakeFocus() override { return 0; }
    // Valid for the viewer of a bitmap element only.
    bool IsValid() const;

private:
    zVWView* myViewer;
    std::unique_ptr<cBitmap> myBitmap;
    int32_t myX = 0;
    int32_t myY = 0;
};
