/*
 * Keeps a panorama and its Qt scroll bars in step, both ways. A moved bar goes through BarMoved to
 * the panorama; SyncBars writes the panorama's range and position back to the bars and passes the
 * position on to the attached panes. Layout decides which bars show, places them and the child
 * panes, and ends in SyncBars, which calls Layout again when the need for a bar has changed. Panes
 * are held by handle and looked up at each use, so a handle that no longer gives a panorama is
 * skipped.
 */
#include "platform/ui/scroller_pane.h"

#include "platform/ui/application.h"
#include "platform/ui/pane_peer.h"
#include "platform/ui/panorama.h"
#include "platform/ui/system_metrics.h"

#include <QScrollBar>

#include <algorithm>

namespace {

// The object name is the only link to a bar: the constructor sets it and BarOf searches by it, so
// both must take it from here.
const char* BarName(uint16_t theOrientation)
{
    return theOrientation == SB_HORZ ? "orvaneHorizontalBar" : "orvaneVerticalBar";
}

// Null when the scroller was made without that bar. The search stops at direct children, so the
// bars of a scroller nested inside this one are not found by mistake.
QScrollBar* BarOf(const cScrollerPane& theScroller, uint16_t theOrientation)
{
    QWidget* theWidget = theScroller.GetPanePeer().GetWidget();
    return theWidget ? theWidget->findChild<QScrollBar*>(BarName(theOrientation), Qt::FindDirectChildrenOnly) : nullptr;
}

// The thickness of a horizontal bar is its height, that of a vertical bar its width, hence the
// crossed metrics.
int BarThickness(uint16_t theOrientation)
{
    return GetSystemMetrics(theOrientation == SB_HORZ ? SM_CYHSCROLL : SM_CXVSCROLL);
}

}   // namespace

cScrollerPane::cScrollerPane(cView* theEnclosure, cBureaucrat* theSupervisor, const cPaneGeometry& theGeometry,
                             bool theHasHorizontal, bool theHasVertical)
    : cPane(theEnclosure, theSupervisor, theGeometry)
{
    // SB_HORZ is 0 and SB_VERT is 1, and the rest of the class uses them directly as indexes into
    // myHasBar.
    myHasBar[0] = theHasHorizontal;
    myHasBar[1] = theHasVertical;
    QWidget* theWidget = GetPanePeer().GetWidget();
    uint16_t theHandle = GetHandle();
    for (uint16_t theOrientation : {SB_HORZ, SB_VERT}) {
        if (!myHasBar[theOrientation])
            continue;
        auto* theBar = new QScrollBar(theOrientation == SB_HORZ ? Qt::Horizontal : Qt::Vertical, theWidget);
        theBar->setObjectName(BarName(theOrientation));
        // Keeps a click on the bar from taking the keyboard focus away from the pane being
        // scrolled.
        theBar->setFocusPolicy(Qt::NoFocus);
        theBar->hide();
        // Qt has already worked out the new value, whether by arrow, page or drag, so each move is
        // passed on as an absolute thumb position. The lambda holds the handle, not this, and
        // looks the scroller up when the signal comes.
        QObject::connect(theBar, &QScrollBar::valueChanged, theBar, [theHandle, theOrientation](int theValue) {
            cApplication::Guarded([&] {
                if (auto* theScroller = dynamic_cast<cScrollerPane*>(cView::FromHandle(theHandle)))
                    theScroller->BarMoved(theOrientation, SB_THUMBPOSITION, theValue);
            });
        });
    }
    SetBackground(kColorNone);
}

cScrollerPane::~cScrollerPane() = default;

// Asks isHidden and not isVisible, because isVisible is also false while a parent window is not
// yet shown, and the layout must come out right before that.
bool cScrollerPane::IsBarShown(uint16_t theOrientation) const
{
    QScrollBar* theBar = BarOf(*this, theOrientation);
    return theBar && !theBar->isHidden();
}

// With a 17 pixel vertical bar, a client 200 wide leaves an interior 183 wide. The max keeps a
// tiny client from giving a negative size: 10 wide ends at the left edge, not at -7.
cRect cScrollerPane::GetInteriorRect() const
{
    cRect theRect = GetClientRect();
    if (IsBarShown(SB_VERT))
        theRect.SetRight(std::max(theRect.GetLeft(), theRect.GetRight() - BarThickness(SB_VERT)));
    if (IsBarShown(SB_HORZ))
        theRect.SetBottom(std::max(theRect.GetTop(), theRect.GetBottom() - BarThickness(SB_HORZ)));
    return theRect;
}

// Null clears the scrolled pane, and the Layout that follows then hides both bars.
void cScrollerPane::SetPane(cPanorama* thePanorama)
{
    myPaneHandle = thePanorama ? thePanorama->GetHandle() : 0;
    if (thePanorama) {
        // "Zero inside a scroller": the pane fills the interior, whatever the bars leave of it.
        cPaneGeometry theGeometry = thePanorama->GetGeometry();
        // Only a geometry with position and size all zero is changed; it is tied to both ends on
        // both axes and stored in the panorama, so that later layouts stretch it too.
        if (theGeometry.myWidth == 0 && theGeometry.myHeight == 0 && theGeometry.myX == 0 && theGeometry.myY == 0) {
            theGeometry.myHorzSizing = cPaneGeometry::FromStart | cPaneGeometry::FromEnd;
            theGeometry.myVertSizing = cPaneGeometry::FromStart | cPaneGeometry::FromEnd;
            thePanorama->SetGeometry(theGeometry);
        }
    }
    Layout();
}

// The first pane becomes the scrolled one and gets no entry in myAttached; later panes get one
// entry for each bar the scroller has.
void cScrollerPane::AddPane(cPanorama* thePanorama)
{
    if (!thePanorama)
        return;
    if (!GetPane())
        SetPane(thePanorama);
    else
        for (uint16_t theOrientation : {SB_HORZ, SB_VERT})
            if (myHasBar[theOrientation])
                AttachPane(thePanorama, theOrientation);
    Layout();
}

cPanorama* cScrollerPane::GetPane() const
{
    return dynamic_cast<cPanorama*>(cView::FromHandle(myPaneHandle));
}

// A pane has at most one entry per axis. It is moved to the scrolled pane's position at once, so
// it need not wait for the next scroll to line up.
void cScrollerPane::AttachPane(cPanorama* thePanorama, uint16_t theOrientation)
{
    if (!thePanorama || IsAttached(thePanorama, theOrientation))
        return;
    myAttached.push_back({thePanorama->GetHandle(), theOrientation});
    if (cPanorama* thePane = GetPane())
        thePanorama->ScrollTo(theOrientation, thePane->GetScrollPosition(theOrientation));
}

// Compares the handle alone, so the entries for both axes go in one call.
void cScrollerPane::DetachPane(cPanorama* thePanorama)
{
    uint16_t theHandle = thePanorama ? thePanorama->GetHandle() : 0;
    myAttached.erase(std::remove_if(myAttached.begin(), myAttached.end(),
                                    [theHandle](const Attached& a) { return a.myHandle == theHandle; }),
                     myAttached.end());
}

bool cScrollerPane::IsAttached(const cPanorama* thePanorama, uint16_t theOrientation) const
{
    return std::any_of(myAttached.begin(), myAttached.end(), [&](const Attached& a) {
        return a.myHandle == thePanorama->GetHandle() && a.myOrientation == theOrientation;
    });
}

// A pane attached to both bars has two entries in myAttached; the find keeps it from being listed
// twice.
std::vector<cPanorama*> cScrollerPane::GetPanes() const
{
    std::vector<cPanorama*> thePanes;
    if (cPanorama* thePane = GetPane())
        thePanes.push_back(thePane);
    for (const Attached& a : myAttached)
        if (auto* thePane = dynamic_cast<cPanorama*>(cView::FromHandle(a.myHandle)))
            if (std::find(thePanes.begin(), thePanes.end(), thePane) == thePanes.end())
                thePanes.push_back(thePane);
    return thePanes;
}

// Moving bars and placing children can lead back here or to SyncBars. The flag makes such nested
// calls return at once, and this run finishes the work for them.
void cScrollerPane::Layout()
{
    if (myIsLayingOut)
        return;
    myIsLayingOut = true;
    cPanorama* thePane = GetPane();
    cRect theClient = GetClientRect();
    // A bar shows while there is something to scroll on its axis; showing one narrows the other
    // axis, so decide twice.
    bool isShown[2] = {false, false};
    // Take a 200 x 100 client, 17 pixel bars and a 190 x 150 document in a pane that fills the
    // interior. The first pass wants only the vertical bar; the second has 183 pixels of width
    // left, so the horizontal bar is needed too. Without a pane the loop is skipped and no bar
    // shows.
    for (int thePass = 0; thePass < 2 && thePane; ++thePass) {
        int32_t theWidth = theClient.GetWidth() - (isShown[1] ? BarThickness(SB_VERT) : 0);
        int32_t theHeight = theClient.GetHeight() - (isShown[0] ? BarThickness(SB_HORZ) : 0);
        cRect theView = thePane->GetGeometry().Resolve(theWidth, theHeight);
        cRect theDocument = thePane->GetDocumentRect();
        isShown[0] = myHasBar[0] && theDocument.GetWidth() > theView.GetWidth();
        isShown[1] = myHasBar[1] && theDocument.GetHeight() > theView.GetHeight();
    }
    for (uint16_t theOrientation : {SB_HORZ, SB_VERT})
        if (QScrollBar* theBar = BarOf(*this, theOrientation))
            theBar->setVisible(isShown[theOrientation]);
    // Must come after setVisible, since the interior is worked out from the bars that are shown.
    cRect theInterior = GetInteriorRect();
    if (QScrollBar* theBar = BarOf(*this, SB_HORZ))
        theBar->setGeometry(0, theInterior.GetBottom(), theInterior.GetWidth(), BarThickness(SB_HORZ));
    if (QScrollBar* theBar = BarOf(*this, SB_VERT))
        theBar->setGeometry(theInterior.GetRight(), 0, BarThickness(SB_VERT), theInterior.GetHeight());
    for (cView* theChild : GetChildren())
        if (auto* theChildPane = dynamic_cast<cPane*>(theChild))
            theChildPane->Place();
    // Cleared before SyncBars, which does nothing while the flag is set.
    myIsLayingOut = false;
    SyncBars();
}

void cScrollerPane::SyncBars()
{
    cPanorama* thePane = GetPane();
    if (!thePane || myIsLayingOut)
        return;
    bool needsLayout = false;
    for (uint16_t theOrientation : {SB_HORZ, SB_VERT}) {
        QScrollBar* theBar = BarOf(*this, theOrientation);
        if (!theBar)
            continue;
        int32_t theRange = thePane->GetScrollRange(theOrientation);
        // setRange and setValue would emit valueChanged, and the scroller would take its own
        // update for a move by the user and scroll the pane again.
        theBar->blockSignals(true);
        theBar->setRange(0, theRange);
        theBar->setSingleStep(thePane->GetLineStep(theOrientation));
        theBar->setPageStep(thePane->GetPageStep(theOrientation));
        // Set after the range, because Qt clamps the value to the range in force.
        theBar->setValue(thePane->GetScrollPosition(theOrientation));
        theBar->blockSignals(false);
        cRect theDocument = thePane->GetDocumentRect();
        cRect theInterior = GetInteriorRect();
        cRect theView = thePane->GetGeometry().Resolve(theInterior.GetWidth(), theInterior.GetHeight());
        bool isWanted = theOrientation == SB_HORZ ? theDocument.GetWidth() > theView.GetWidth()
                                                  : theDocument.GetHeight() > theView.GetHeight();
        // The need is measured against the interior as it is now, with the present bars taken off.
        // A difference is only noted here; Layout runs after the loop, once both bars and the
        // attached panes are up to date.
        if (isWanted != !theBar->isHidden())
            needsLayout = true;
    }
    ScrollPanes(thePane->GetScrollPosition(SB_HORZ), thePane->GetScrollPosition(SB_VERT));
    if (needsLayout)
        Layout();
}

// Walks a copy of the list, so a ScrollTo that leads to AttachPane or DetachPane cannot invalidate
// the loop. A pane attached on both axes is scrolled once for each.
void cScrollerPane::ScrollPanes(int32_t theHorizontal, int32_t theVertical)
{
    for (const Attached& a : std::vector<Attached>(myAttached))
        if (auto* theAttached = dynamic_cast<cPanorama*>(cView::FromHandle(a.myHandle)))
            theAttached->ScrollTo(a.myOrientation, a.myOrientation == SB_HORZ ? theHorizontal : theVertical);
}

// Moves the scrolled pane alone; the attached ones get their position from ScrollPanes.
void cScrollerPane::BarMoved(uint16_t theOrientation, uint16_t theCode, int32_t theThumb)
{
    if (cPanorama* thePane = GetPane())
        thePane->Scroll(theOrientation, theCode, theThumb);
}

// The client size decides which bars are needed, so each resize lays out anew, after the base has
// handled the change.
void cScrollerPane::OnSizeChanged(int32_t theWidth, int32_t theHeight)
{
    cPane::OnSizeChanged(theWidth, theHeight);
    Layout();
}
