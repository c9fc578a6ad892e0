#include "shell/status_panel.h"

#include "platform/core/clock.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/device_context.h"
#include "platform/ui/template_item.h"
#include "platform/ui/timer.h"

#include <algorithm>

namespace {

// One phase for every panel, so two panels' stripes move together.
uint16_t theStripePhase = 0;

zStatusPanel::Clock& PanelClock()
{
    static zStatusPanel::Clock theClock = cClock::GetTickCount;
    return theClock;
}

}   // namespace

// Steps the stripes of its panel at every firing; the panel owns it while the stripes move.
class zBarberChore : public cTimer {
public:
    explicit zBarberChore(zStatusPanel& thePanel) : cTimer(&thePanel, zStatusPanel::kStripeIntervalMs), myPanel(thePanel) {}
    void Tick() override { myPanel.StepAnimation(); }

private:
    zStatusPanel& myPanel;
};

// Fires when the interval that the panel's last paint began has passed.
class zRepaintChore : public cTimer {
public:
    zRepaintChore(zStatusPanel& thePanel, uint32_t theWaitMs) : cTimer(&thePanel, theWaitMs), myPanel(thePanel) {}
    // May delete the chore.
    void Tick() override { myPanel.RefreshGathered(); }

private:
    zStatusPanel& myPanel;
};

void zStatusPanel::SetClock(Clock theClock)
{
    PanelClock() = theClock ? std::move(theClock) : Clock(cClock::GetTickCount);
}

zStatusPanel::zStatusPanel(const cTemplateItem& theItem) : cPane(theItem)
{
    InitLayout();
    Announce(theItem.myOwner);
}

zStatusPanel::zStatusPanel(cView* theEnclosure, const cRect& theRect, cBureaucrat* theDirector)
    : cPane(theEnclosure, theRect.GetLeft(), theRect.GetTop(), theRect.GetWidth(), theRect.GetHeight(),
            cPaneGeometry::Pixels, cPaneGeometry::Fixed, cPaneGeometry::Fixed, theDirector)
{
    InitLayout();
    Announce(theDirector);
}

zStatusPanel::~zStatusPanel() = default;

void zStatusPanel::InitLayout()
{
    SetBackground(GetSysColor(COLOR_BTNFACE));
    const cRect theRect = GetClientRect();
    myGaugeWidth = theRect.GetWidth() / 3;
    myGaugeHeight = theRect.GetHeight() / 4;
    myGaugeY = theRect.GetHeight() - 5 - myGaugeHeight;
}

void zStatusPanel::Announce(cBureaucrat* theDirector)
{
    if (theDirector)
        theDirector->HandleCommand(kAnnounceCommand, this, 0);
}

uint16_t zStatusPanel::GetStripePhase() { return theStripePhase; }

void zStatusPanel::SetStripePhase(uint16_t thePhase) { theStripePhase = thePhase; }

cRect zStatusPanel::GetGaugeRect() const
{
    return cRect(myGaugeX, myGaugeY, myGaugeX + myGaugeWidth, myGaugeY + myGaugeHeight);
}

cRect zStatusPanel::GetGaugeInnerRect() const
{
    return cRect(myGaugeX + 1, myGaugeY + 1, myGaugeX + myGaugeWidth - 1, myGaugeY + myGaugeHeight - 1);
}

void zStatusPanel::SetText(std::string_view theText)
{
    // The same text again (each arriving part of a download tells its task's line) repaints
    // nothing.
    if (theText == myText.View())
        return;
    myText = cDynString(theText);
    // The line's whole box is repainted at the next paint: measuring the old and the new text
    // here would lay both out once more for every change.
    Refresh(GetTextBox());
}

cRect zStatusPanel::GetTextBox() const
{
    const cRect theClient = GetClientRect();
    const int32_t theRight = myTextWidth < 0 ? theClient.GetRight() : myTextX + myTextWidth;
    return cRect(myTextX, myTextY, std::max(theRight, myTextX), myTextY + GetFont().GetLineHeight());
}

int32_t zStatusPanel::SetFill(int32_t theValue)
{
    const int32_t theOld = myFill;
    myFill = std::clamp<int32_t>(theValue, 0, std::max<int32_t>(myGaugeWidth, 0));
    // Drawn at the next paint, once for all the steps of a turn of the event loop; a download's
    // parts mostly move the bar by less than a pixel. The stripes take the bar's place while they
    // move, and a hidden gauge shows its fill when it is shown again.
    if (myFill == theOld || myAnimation || myGaugeHidden || myGaugeHeight <= 0)
        return myFill;
    // Only the piece between the old end and the new one changes.
    const int32_t theLeft = std::max(std::min(theOld, myFill), 1);
    const int32_t theRight = std::max(theOld, myFill);
    Refresh(cRect(myGaugeX + theLeft, myGaugeY + 1, myGaugeX + theRight, myGaugeY + myGaugeHeight - 1));
    return myFill;
}

uint32_t zStatusPanel::MsSinceLastPaint() const
{
    // Never painted counts as a whole interval ago.
    return myLastPaint ? PanelClock()() - *myLastPaint : kRepaintIntervalMs;
}

void zStatusPanel::Refresh(const cRect& theRect)
{
    myGathered = myGathered.IsEmpty() ? theRect : myGathered.Union(theRect);
    if (myRepaint)
        return;
    // A paint already due takes the change with it at no cost.
    const uint32_t theSince = MsSinceLastPaint();
    if (HasUpdateRegion() || theSince >= kRepaintIntervalMs) {
        Invalidate(myGathered);
        myGathered = cRect();
        return;
    }
    myRepaint = std::make_unique<zRepaintChore>(*this, kRepaintIntervalMs - theSince);
}

void zStatusPanel::RefreshGathered()
{
    const uint32_t theSince = MsSinceLastPaint();
    if (theSince < kRepaintIntervalMs) {
        myRepaint->SetInterval(kRepaintIntervalMs - theSince);
        return;
    }
    if (!myGathered.IsEmpty())
        Invalidate(myGathered);
    myGathered = cRect();
    myRepaint.reset();
}

uint16_t zStatusPanel::SetGaugeHidden(uint16_t theFlag)
{
    const uint16_t thePrevious = myGaugeHidden;
    if (theFlag != myGaugeHidden) {
        myGaugeHidden = theFlag;
        InvalidateAll();
    }
    return thePrevious;
}

void zStatusPanel::StartAnimation()
{
    if (myAnimation)
        return;
    myAnimation = std::make_unique<zBarberChore>(*this);
    myFill = 0;
    DrawGauge(true);
}

void zStatusPanel::StopAnimation()
{
    // Without stripes there is nothing to take away: each new task stops them.
    if (!myAnimation)
        return;
    myAnimation.reset();
    DrawGauge(true);
}

void zStatusPanel::SetGaugeSize(int32_t theWidth, int32_t theHeight)
{
    myGaugeWidth = theWidth;
    myGaugeHeight = theHeight;
    myStripePattern.reset();
    MakeStripePattern();
    DrawGauge(true);
}

void zStatusPanel::SetGaugeColour(COLORREF theColour)
{
    myGaugeColour = theColour;
    myStripePattern.reset();
    DrawGauge(true);
}

void zStatusPanel::SetTextWidth(int32_t theWidth)
{
    const int32_t theRoom = GetClientRect().GetWidth() - myTextX;
    myTextWidth = theWidth == -1 || theWidth < theRoom ? theWidth : theRoom;
}

void zStatusPanel::Draw(cDeviceContext& theDC, const cRect& theUpdateRect)
{
    myLastPaint = PanelClock()();
    cPane::Draw(theDC, theUpdateRect);
    const cRect theClient = GetClientRect();
    if (myBorder)
        theDC.Draw3DRect(theClient, cDeviceContext::Border3D::Raised);
    // A paint of the bar alone (a download's steps) lays out no text.
    const cRect theTextBox = GetTextBox();
    if (theTextBox.Intersects(theUpdateRect)) {
        cFontSelection theFont(theDC, GetFont());
        theDC.SetBkMode(TRANSPARENT);
        theDC.SetTextColor(GetSysColor(COLOR_BTNTEXT));
        theDC.DrawText(myText.View(), theTextBox, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    }
    DrawGaugeInto(theDC);
}

void zStatusPanel::DrawGauge(bool theRepaint)
{
    if (myGaugeHidden)
        return;
    cDeviceContext theDC(*this);
    if (theRepaint)
        theDC.FillRect(GetGaugeInnerRect(), GetBackground());
    DrawGaugeInto(theDC);
}

void zStatusPanel::DrawGaugeInto(cDeviceContext& theDC)
{
    if (myGaugeHidden || myGaugeWidth <= 0 || myGaugeHeight <= 0)
        return;
    const cRect theBox = GetGaugeRect();
    const cPen thePen(1, myFrameColour);
    const cPen thePrevious = theDC.SelectPen(thePen);
    theDC.MoveTo(theBox.GetLeft(), theBox.GetBottom() - 1);
    theDC.LineTo(theBox.GetLeft(), theBox.GetTop());
    theDC.LineTo(theBox.GetRight(), theBox.GetTop());
    if (myGaugeFrame == 0) {
        const cPen theHighlight(1, GetSysColor(COLOR_BTNHIGHLIGHT));
        theDC.SelectPen(theHighlight);
        theDC.MoveTo(theBox.GetLeft(), theBox.GetBottom() - 1);
        theDC.LineTo(theBox.GetRight() - 1, theBox.GetBottom() - 1);
        theDC.LineTo(theBox.GetRight() - 1, theBox.GetTop());
    }
    theDC.SelectPen(thePrevious);
    if (myAnimation)
        DrawStripes(theDC);
    else if (myFill > 0)
        theDC.FillRect(cRect(myGaugeX + 1, myGaugeY + 1, myGaugeX + myFill, myGaugeY + myGaugeHeight - 1), myGaugeColour);
}

zStatusPanel::cStripeMetrics zStatusPanel::ComputeStripes(int32_t theInnerWidth, int32_t theInnerHeight, uint16_t theSteps)
{
    cStripeMetrics theMetrics;
    if (theSteps == 0 || theInnerHeight <= 0 || theInnerWidth <= 0)
        return theMetrics;
    theMetrics.myHeight = theInnerHeight;
    theMetrics.myLean = int32_t(0.75 * double(theInnerHeight));
    theMetrics.myPeriod = theInnerHeight + theMetrics.myLean;
    const int32_t theCount = theInnerWidth / theMetrics.myPeriod + 1;
    theMetrics.myWidth = theCount * theMetrics.myPeriod + 4 * theMetrics.myLean;
    return theMetrics;
}

void zStatusPanel::MakeStripePattern()
{
    const cStripeMetrics theMetrics = ComputeStripes(myGaugeWidth - 2, myGaugeHeight - 2, myStripeSteps);
    if (theMetrics.myPeriod == 0) {
        myStripePattern.reset();
        return;
    }
    const int32_t H = theMetrics.myHeight;
    const int32_t P = theMetrics.myPeriod;
    const int32_t theLean = theMetrics.myLean;
    myStripePattern = std::make_unique<cBitmap>(theMetrics.myWidth, H, ResolveColor(GetBackground()));
    cDeviceContext theDC(*myStripePattern);
    const cBrush theBrush(myGaugeColour);
    const cPen thePen(1, myGaugeColour);
    theDC.SelectBrush(theBrush);
    theDC.SelectPen(thePen);
    // Stripes lean pixels wide, rising to the right at 45 degrees, one every period.
    for (int32_t k = 0; k * P + H + theLean < theMetrics.myWidth; ++k) {
        const int32_t x = k * P;
        const cPoint theCorners[] = {{x, H}, {x + H, 0}, {x + H + theLean, 0}, {x + theLean, H}};
        theDC.Polygon(theCorners);
    }
}

void zStatusPanel::DrawStripes(cDeviceContext& theDC)
{
    if (!myStripePattern)
        MakeStripePattern();
    if (!myStripePattern)
        return;
    const cStripeMetrics theMetrics = ComputeStripes(myGaugeWidth - 2, myGaugeHeight - 2, myStripeSteps);
    const int32_t P = theMetrics.myPeriod;
    // P + 1, not P: the pattern's last column takes its turn too.
    theStripePhase = uint16_t(theStripePhase % (P + 1));
    const cRect theInner = GetGaugeInnerRect();
    cDeviceContext theSource(*myStripePattern);
    theDC.BitBlt(theInner.GetLeft(), theInner.GetTop(), theInner.GetWidth(), theInner.GetHeight(), theSource,
                 P - theStripePhase, 0);
    theStripePhase = uint16_t(theStripePhase + P / myStripeSteps);
}
