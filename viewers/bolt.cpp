/*
 * Counts the waits in progress and shows or hides a small image to match. BeginBusy and EndBusy
 * work as a pair, ResetBusy and SetBusy set the count outright, and all of them change visibility
 * through SetHidden. Place fits the pane to the first image; until it has run, Draw works out the
 * image's offset itself.
 */
#include "viewers/bolt.h"

#include "platform/ui/bitmap.h"
#include "platform/ui/device_context.h"
#include "platform/ui/system_metrics.h"
#include "viewers/shared_bitmaps.h"

namespace {

constexpr int32_t kMargin = 3;

}   // namespace

zBolt::zBolt(cView* theEnclosure)
    : zBasicPane(theEnclosure, theEnclosure, cPaneGeometry()),
      myImageA(GetSharedViewerBitmap(kImageA)), myImageB(GetSharedViewerBitmap(kImageB))
{
}

void zBolt::Toggle()
{
    myIsAlternate = !myIsAlternate;
    InvalidateAll(false);
    Update();
}

void zBolt::SetHidden(bool theIsHidden)
{
    myIsHidden = theIsHidden;
    SetExStyle(theIsHidden ? (GetExStyle() | WS_EX_TRANSPARENT) : (GetExStyle() & ~WS_EX_TRANSPARENT));
    Show(theIsHidden ? 0 : 1);
}

void zBolt::BeginBusy()
{
    ++myBusyCount;
    if (myIsHidden)
        SetHidden(false);
}

void zBolt::EndBusy()
{
    // The count before the decrement: 1 means the last wait has ended, while going from 2 to 1
    // leaves the bolt showing.
    const int16_t theBefore = myBusyCount--;
    if (theBefore == 1 && !myIsHidden)
        SetHidden(true);
}

void zBolt::ResetBusy()
{
    myBusyCount = 0;
    if (!myIsHidden)
        SetHidden(true);
}

void zBolt::SetBusy(int16_t theCount)
{
    myBusyCount = theCount;
    SetHidden(theCount == 0);
}

void zBolt::Place()
{
    SetHidden(myBusyCount == 0);
    myIsAlternate = false;
    const int32_t theWidth = myImageA ? myImageA->GetWidth() : 0;
    const int32_t theHeight = myImageA ? myImageA->GetHeight() : 0;
    const int32_t theClient = GetParent() ? GetParent()->GetClientRect().GetWidth() : 0;
    // With a client width of 400, a scroll bar of 17 and an image 16 wide, the right edge is 380
    // and the left 364.
    const int32_t theRight = theClient - (GetSystemMetrics(SM_CXVSCROLL) + kMargin);
    myIsPlaced = true;
    SetBounds(cRect(theRight - theWidth, kMargin, theRight, theHeight + 2 * kMargin), 1);
}

void zBolt::Draw(cDeviceContext& theDC, const cRect& theUpdateRect)
{
    zBasicPane::Draw(theDC, theUpdateRect);
    if (!myImageA || myBusyCount == 0)
        return;
    // A placed pane is as wide as the image, so the image starts at 0.
    const int32_t theX = myIsPlaced ? 0
                                    : GetClientRect().GetWidth() - GetSystemMetrics(SM_CXVSCROLL) - myImageA->GetWidth() - kMargin;
    const cBitmap* theImage = myIsAlternate && myImageB ? myImageB : myImageA;
    theDC.DrawBitmap(*theImage, theX, kMargin, SRCCOPY);
}
