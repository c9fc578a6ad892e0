/*
 * Paints from bitmaps and positions that the viewer's Update stores here, and asks the viewer at
 * paint time for the mark state, name position, selection and text. Input goes the other way: a
 * click becomes SelectByClick, and a double click or Enter becomes the open command. Drawing and
 * focus need the viewer's constructed state; clicks and the deselection on losing focus need its
 * laid-out state. The viewer clears the constructed state before it drops the pane, so late draw
 * and focus calls end at once.
 */
#include "viewers/link_pane.h"

#include "bookdesign/consistency.h"
#include "platform/core/error.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/device_context.h"
#include "platform/ui/font.h"
#include "viewers/design_keys_p.h"
#include "viewers/link_drag.h"
#include "viewers/link_viewer.h"

namespace {

constexpr const char* kSource = "pnlink.cpp";
constexpr int32_t kTextHeight = 20;

}   // namespace

zLinkPane::zLinkPane(cView* theEnclosure, zVWLink& theViewer, const cPaneGeometry& theGeometry)
    : zBasicPane(theEnclosure, &theViewer, theGeometry), myViewer(&theViewer), myDrag(std::make_unique<zLinkDrag>(*this))
{
    SetDragSource(myDrag.get());
    CheckConsistency(theEnclosure != nullptr, "ISKINDOF(cView, ((cObject*)(&enclosure)))", kSource, __LINE__);
    CheckConsistency(ISKINDOF(zVWLink, myViewer), "ISKINDOF(zVWLink, ((cObject*)(&myViewer)))", kSource, __LINE__);
}

zLinkPane::~zLinkPane()
{
    // The drag object is a member and is destroyed before the base class's destructor runs, so the
    // base class must let go of the pointer first.
    SetDragSource(nullptr);
    ReleaseIconBitmap();
    SetIconRect(0, 0, 0, 0);
}

void zLinkPane::SetIconBitmap(std::unique_ptr<cBitmap> theIcon, uint16_t theResourceId)
{
    myIcon = std::move(theIcon);
    // Without a bitmap the id is 0, so the two fields agree on whether an icon is loaded.
    myLoadedId = myIcon ? theResourceId : 0;
}

void zLinkPane::ReleaseIconBitmap()
{
    myIcon.reset();
    myLoadedId = 0;
}

void zLinkPane::SetMarkBitmaps(const cBitmap* theRead, const cBitmap* theChildren)
{
    myMark1 = theRead;
    myMark2 = theChildren;
}

void zLinkPane::SetIconRect(int32_t theX, int32_t theY, int32_t theWidth, int32_t theHeight)
{
    myIconX = theX;
    myIconY = theY;
    myIconWidth = theWidth;
    myIconHeight = theHeight;
}

void zLinkPane::SetTextPosition(int32_t theX, int32_t theY)
{
    myTextX = theX;
    myTextY = theY;
}

bool zLinkPane::IsViewerConstructed() const
{
    return myViewer->IsState(zVWView::VW_PANE_CONSTRUCTED_STATE);
}

bool zLinkPane::IsViewerLaidOut() const
{
    return myViewer->IsState(zVWView::VW_LAID_OUT_STATE);
}

int32_t zLinkPane::GetBaseLine() const
{
    CheckConsistency(IsViewerConstructed(), "myViewer.IsState(VW_PANE_CONSTRUCTED_STATE)", kSource, __LINE__);
    const cFont& theFont = myViewer->GetFont(0, zVWLink::kLinkFontFamily, 11);
    return myTextY + theFont.GetMetrics().myAscent;
}

void zLinkPane::Draw(cDeviceContext& theDC, const cRect& theUpdateRect)
{
    if (!IsViewerConstructed())
        return;
    zBasicPane::Draw(theDC, theUpdateRect);
    if (myIcon) {
        // GetTargetMarkState does not test for the available state, so it is asked only after
        // IsTargetAvailable; otherwise no mark is drawn.
        const uint16_t theMark = myViewer->IsTargetAvailable() ? myViewer->GetTargetMarkState() : 0;
        const int32_t theMarkWidth = myMark1 ? myMark1->GetWidth() : 0;
        if (theMark == 1 && myMark1)
            theDC.DrawBitmap(*myMark1, myIconX, myIconY, SRCCOPY);
        else if (theMark == 2 && myMark2)
            theDC.DrawBitmap(*myMark2, myIconX, myIconY, SRCCOPY);
        // The icon keeps clear of mark bitmap 1 even when no mark is drawn, so it does not shift
        // when the read state changes: with myIconX 10 and a mark 8 wide it is drawn at 18.
        theDC.DrawBitmap(*myIcon, myIconX + theMarkWidth, myIconY, SRCCOPY);
        // The surcharge mark follows the icon and is centred in the pane's height, one pixel
        // lower: a pane 40 high and a mark 10 high give y 16.
        if (mySurchargeMark)
            theDC.DrawBitmap(*mySurchargeMark, myIconX + theMarkWidth + myIcon->GetWidth(),
                             (GetClientRect().GetHeight() - mySurchargeMark->GetHeight()) / 2 + 1, SRCCOPY);
    }
    if (myViewer->GetNamePosition() != zViewerKeys::NTOR_NOTEXT)
        DrawName(theDC);
}

void zLinkPane::DrawName(cDeviceContext& theDC)
{
    // BuildPane has already made the viewer cache its text font, so this request gets that font
    // although its arguments differ.
    cFontSelection theSelection(theDC, myViewer->GetFont(0, 0, 12));
    const bool isSelected = myViewer->IsState(zVWView::VW_SELECTED_STATE);
    const COLORREF theText = theDC.GetTextColor(), theBack = theDC.GetBkColor();
    const int theMode = theDC.GetBkMode();
    if (isSelected) {
        theDC.SetTextColor(GetSysColor(COLOR_HIGHLIGHTTEXT));
        theDC.SetBkColor(GetSysColor(COLOR_HIGHLIGHT));
        theDC.SetBkMode(OPAQUE);
    } else {
        theDC.SetBkColor(kColorNone);
        theDC.SetBkMode(TRANSPARENT);
    }
    int32_t theRight = GetClientRect().GetWidth();
    if (myIconX > myTextX)
        theRight -= myIconWidth;
    const cRect theRect(myTextX, myTextY, theRight, myTextY + kTextHeight);
    // Fits the name again at each draw, because the room depends on the pane's current width.
    // GetDisplayText returns the result, so it must come second.
    myViewer->FitDisplayText(theRect);
    theDC.TextOut(myTextX, myTextY, myViewer->GetDisplayText().View());
    if (isSelected) {
        theDC.SetTextColor(theText);
        theDC.SetBkColor(theBack);
        theDC.SetBkMode(theMode);
    }
}

int zLinkPane::OnMouseDown(const cPoint& thePoint, uint16_t theFlags)
{
    if (!IsViewerLaidOut())
        return 0;
    zBasicPane::OnMouseDown(thePoint, theFlags);
    return myViewer->SelectByClick(nullptr, nullptr, thePoint, thePoint, theFlags, nullptr);
}

int zLinkPane::OnDoubleClick(const cPoint&, uint16_t)
{
    myViewer->DoCommand(zVWLink::ID_CMD_OPEN, nullptr, 0, nullptr);
    return 1;
}

int zLinkPane::HandleKey(uint16_t theKey, uint16_t theRepeat, uint16_t theFlags)
{
    if (theKey != VK_RETURN || myViewer->IsEditable())
        return zBasicPane::HandleKey(theKey, theRepeat, theFlags);
    try {
        myViewer->DoCommand(zVWLink::ID_CMD_OPEN, nullptr, 0, nullptr);
    } catch (const std::exception&) {
        // Enter on a link that cannot be opened leaves it as it is; the open reported what it had to.
    }
    return 1;
}

int zLinkPane::HandleChar(uint8_t theChar, uint16_t theRepeat, uint16_t theFlags)
{
    // The character that follows an Enter key already used by HandleKey stops here.
    if (theChar == '\r' && !myViewer->IsEditable())
        return 0;
    return zBasicPane::HandleChar(theChar, theRepeat, theFlags);
}

int zLinkPane::TakeFocus()
{
    if (!IsViewerConstructed())
        return 0;
    return zBasicPane::TakeFocus();
}

void zLinkPane::OnSetFocus(uint16_t theLostFocusHandle)
{
    if (!IsViewerConstructed())
        return;
    zBasicPane::OnSetFocus(theLostFocusHandle);
    myFocusFlag = 1;
}

void zLinkPane::OnKillFocus()
{
    if (!IsViewerConstructed())
        return;
    zBasicPane::OnKillFocus();
    // The flag is cleared before DeselectAll, so a nested loss of focus does not deselect again.
    if (IsViewerLaidOut() && myFocusFlag == 1) {
        myFocusFlag = 0;
        myViewer->DeselectAll();
    }
}

bool zLinkPane::IsValid() const
{
    if (!ISKINDOF(zVWLink, myViewer))
        return false;
    // Positions count only once a layout has run with an icon; a text-only link has an empty icon
    // rectangle and is still valid.
    if (!IsViewerLaidOut() || !myIcon)
        return true;
    return myIconWidth > 0 && myIconHeight > 0 && myIconX >= 0 && myIconY >= 0;
}
