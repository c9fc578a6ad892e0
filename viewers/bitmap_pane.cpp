/*
 * Shows one owned bitmap at a given point of its pane, with SetBitmap replacing the picture and
 * Draw copying it over what the library has drawn.
 */
#include "viewers/bitmap_pane.h"

#include "bookdesign/consistency.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/device_context.h"
#include "viewers/view.h"

namespace {

constexpr const char* kSource = "pnbitmap.cpp";
// The bitmap viewer's class; the pane knows it by name, as the viewer belongs to the element viewers.
constexpr const char* kBitmapViewerClass = "zVWBitmap";

}   // namespace

zBitmapPane::zBitmapPane(cView* theEnclosure, zVWView& theViewer, const cPaneGeometry& theGeometry)
    : cPane(theEnclosure, &theViewer, theGeometry), myViewer(&theViewer)
{
    CheckConsistency(theEnclosure != nullptr, "ISKINDOF(cView, ((cObject*)(&enclosure)))", kSource, __LINE__);
    // IsValid goes through myViewer, so this check can run only once the initialiser list has set
    // it.
    CheckConsistency(IsValid(), "ISKINDOF(zVWBitmap, ((cObject*)(&myViewer)))", kSource, __LINE__);
}

zBitmapPane::~zBitmapPane() = default;

void zBitmapPane::SetBitmap(std::unique_ptr<cBitmap> theBitmap, int32_t theX, int32_t theY)
{
    // The previous bitmap is freed here; an empty pointer is accepted and leaves Draw with only
    // the library's drawing.
    myBitmap = std::move(theBitmap);
    myX = theX;
    myY = theY;
    InvalidateAll();
}

void zBitmapPane::Draw(cDeviceContext& theDC, const cRect& theUpdateRect)
{
    cPane::Draw(theDC, theUpdateRect);
    if (myBitmap)
        theDC.DrawBitmap(*myBitmap, myX, myY, SRCCOPY);
}

bool zBitmapPane::IsValid() const
{
    return myViewer->IsKindOf(kBitmapViewerClass);
}
