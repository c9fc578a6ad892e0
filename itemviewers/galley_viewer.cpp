/*
 * Arranges subviewers in a row or a column, with optional scrolling. ConstructPane makes either a
 * plain pane or a scroller frame around a panorama, and Update picks the rule and passes it to
 * LayoutAlong, which serves both directions through an Axis. With a panorama, layout works in
 * document coordinates and converts on the way in and out, so the scroll position does not matter.
 * Size notices and Refresh lead back to Update; the kLayingOut state and each pane's busy flag
 * stop the notices that a layout itself causes from starting another.
 */
#include "itemviewers/galley_viewer.h"

#include "bookdesign/consistency.h"
#include "platform/ui/scroller_pane.h"
#include "viewers/viewer_factory.h"

#include <algorithm>
#include <functional>

namespace {

constexpr const char* kSource = "vwgalley.cpp";

constexpr uint16_t kSPACING = 279, kLAYOUTRULE = 282, kJUSTIFICATION = 281, kBD_LEFTOFFSET = 286,
                   kBD_TOPOFFSET = 287, kBD_RIGHTOFFSET = 288, kBD_BOTTOMOFFSET = 289, kXPOS = 299, kYPOS = 300;

// A subviewer without the key has an offset of 0.
int16_t OffsetOf(zVWView& theViewer, uint16_t theKey)
{
    int16_t theOffset = 0;
    theViewer.GetDistanceOrDefault(zBDKey(theKey), theOffset, 0);
    return theOffset;
}

// A size notice of the galley's pane lays it out again, unless a layout is running or this pane's
// own notice is; before the pane is built the layout waits for the loop. Then the notified pane
// paints what the layout left invalid.
void LayOutAfterResize(zVWGalley& theViewer, cPane& thePane, bool& theIsBusy, const std::function<void()>& theBefore)
{
    // Placing subviewers or setting the document size can resize the pane and bring this notice
    // again in the middle of a layout. Without the two tests that would nest one layout in
    // another.
    if (theIsBusy || theViewer.IsState(zVWGalley::kLayingOut))
        return;
    theIsBusy = true;
    // Runs under the busy flag because the panorama's step sets its own size, which can send a
    // further size notice.
    theBefore();
    if (theViewer.IsState(zVWView::VW_PANE_CONSTRUCTED_STATE) && !theViewer.IsState(zVWView::VW_BEING_BUILT_STATE))
        theViewer.Update();
    else
        theViewer.PostUpdate();
    theIsBusy = false;
    thePane.Update();
}

// The panorama fills its frame's interior.
cPaneGeometry FillingGeometry()
{
    cPaneGeometry geometry;
    geometry.myUnit = cPaneGeometry::Pixels;
    return geometry;
}

}   // namespace

// Along the layout's axis a position runs; across it each subviewer is placed by its position
// key or its justification. For a horizontal layout "along" is x and "across" is y.
struct zVWGalley::Axis {
    bool myIsHorizontal;
    uint16_t myStartOffset, myEndOffset;        // along: before and after each subviewer
    uint16_t myCrossStart, myCrossEnd;          // across
    uint16_t myCrossPosition;                   // YPOS or XPOS
    uint16_t myStart, myEnd, myCentre, myStretch;   // justification values
    uint16_t myCentreRule, myEndRule;
};

zVWGalley::~zVWGalley()
{
    // The subviewers go while the panes they sit in still exist. The panorama is only forgotten
    // here, as its frame owns it.
    DestroySubviewers();
    myPanorama = nullptr;
}

void zVWGalley::RegisterClass()
{
    static bool theIsRegistered = false;
    if (theIsRegistered)
        return;
    theIsRegistered = true;
    zInspectorRegistry::Register("zVWGalley", kViewerType, &CreateViewer<zVWGalley>, zViewClassNode::Collection, 0, 0);
}

std::unique_ptr<cPane> zVWGalley::CreatePane(cView* theEnclosure, const cPaneGeometry& theGeometry)
{
    return std::make_unique<zGalleyPane>(theEnclosure, *this, theGeometry);
}

cPanorama* zVWGalley::CreatePanorama(cScrollerPane& theFrame)
{
    return new zGalleyPanorama(theFrame, *this);   // a child of the frame, destroyed with it
}

cPane* zVWGalley::GetDrawPane() const
{
    // With scrolling, drawing goes to the panorama inside the frame and not to the frame, which is
    // the galley's own pane.
    return myPanorama ? myPanorama : zVWCollection::GetDrawPane();
}

void zVWGalley::ConstructPane()
{
    try {
        Placement placement;
        int32_t height = 0, width = 0;
        GetGeometryParams(placement, height, width);
        cPaneGeometry geometry = placement.ToGeometry(width, height);
        uint16_t horizontal = 0, vertical = 0;
        GetEnumOrDefault(zBDKey(kHAS_HSCROLL), horizontal, 0);
        GetEnumOrDefault(zBDKey(kHAS_VSCROLL), vertical, 0);
        // One bar is enough to need the frame; a galley with neither gets a plain pane. The panes
        // come from the two virtual creators, through which zVWFlow supplies its own.
        if (horizontal || vertical) {
            auto frame = std::make_unique<cScrollerPane>(placement.myEnclosingPane, this, geometry, horizontal != 0,
                                                         vertical != 0);
            myPanorama = CreatePanorama(*frame);
            frame->SetPane(myPanorama);
            for (const auto& [axis, extent] : {std::pair<uint16_t, int32_t>{SB_HORZ, width}, {SB_VERT, height}}) {
                myPanorama->SetLineStep(axis, 1);
                // A line is one scroll unit, and a page is as many whole units as fit into the
                // galley's width or height.
                myPanorama->SetPageStep(axis, extent / kScrollUnit);
                myPanorama->SetScrollOption(axis, 1, 0);
            }
            SetPane(std::move(frame));
        } else {
            SetPane(CreatePane(placement.myEnclosingPane, geometry));
        }
        BD_CHECK_POINTER(GetOwnPane(), kSource);
        SetState(VW_PANE_CONSTRUCTED_STATE, true);
        ApplyPaneColors(GetDrawPane());
    } catch (...) {
        // The panorama pointer is cleared first because the panorama dies with its frame, either
        // already during unwinding or in the SetPane call that follows.
        myPanorama = nullptr;
        SetPane(nullptr);
        throw;
    }
}

void zVWGalley::Update()
{
    // A call that arrives during a layout is dropped, not queued.
    if (IsState(kLayingOut))
        return;
    SetState(kLayingOut, true);
    try {
        // The base classes update before the bounds are read, so the layout works with the size
        // they leave.
        zVWView::Update();
        zVWCollection::Update();
        int16_t spacing = 0;
        GetDistanceOrDefault(zBDKey(kSPACING), spacing, 0);
        const cRect bounds = GetBounds();
        const int32_t width = bounds.GetWidth(), height = bounds.GetHeight();
        BD_CHECK(width > 0, kSource);
        BD_CHECK(height > 0, kSource);
        uint16_t rule = 0;
        // Without a rule the longer side decides: 300 by 200 is laid out as a row, 200 by 300 as a
        // column, and a square as a column too. A rule not listed below places nothing.
        if (!GetEnum(zBDKey(kLAYOUTRULE), rule))
            rule = width > height ? LR_HORIZONTAL : LR_VERTICAL;
        switch (rule) {
        case LR_HORIZONTAL:
        case LR_HORZCENTER:
        case LR_HORZRIGHT: LayoutHorizontal(rule, spacing, width, height); break;
        case LR_VERTICAL:
        case LR_VERTCENTER:
        case LR_VERTBOTTOM: LayoutVertical(rule, spacing, width, height); break;
        default: break;
        }
    } catch (...) {
        // Taken back on failure too, or every later Update would return at its first test.
        SetState(kLayingOut, false);
        throw;
    }
    SetState(kLayingOut, false);
}

void zVWGalley::LayoutHorizontal(uint16_t theRule, int16_t theSpacing, int32_t theWidth, int32_t theHeight)
{
    // In a row the justification works on height: 708 keeps a subviewer at its top offset, 709
    // sets it against the bottom, 710 centres it and 711 stretches it over the height.
    static const Axis kAxis{true, kBD_LEFTOFFSET, kBD_RIGHTOFFSET, kBD_TOPOFFSET, kBD_BOTTOMOFFSET, kYPOS,
                            708, 709, 710, 711, LR_HORZCENTER, LR_HORZRIGHT};
    LayoutAlong(kAxis, theRule, theSpacing, theWidth, theHeight);
}

void zVWGalley::LayoutVertical(uint16_t theRule, int16_t theSpacing, int32_t theWidth, int32_t theHeight)
{
    // In a column it works on width: 704 is left, 705 right, 706 centred and 707 stretched.
    static const Axis kAxis{false, kBD_TOPOFFSET, kBD_BOTTOMOFFSET, kBD_LEFTOFFSET, kBD_RIGHTOFFSET, kXPOS,
                            704, 705, 706, 707, LR_VERTCENTER, LR_VERTBOTTOM};
    LayoutAlong(kAxis, theRule, theSpacing, theWidth, theHeight);
}

// Works in two passes. The first places the subviewers one after another from 0, the second moves
// them together for a centre or end rule. With a width of 300, spacing 10 and subviewers 50 and 70
// wide, the first pass gives 0 and 60 and a total of 130. The slack is 170, so centring shifts by
// 85 to 85 and 145, and the right rule shifts by 170 to 170 and 230.
void zVWGalley::LayoutAlong(const Axis& theAxis, uint16_t theRule, int16_t theSpacing, int32_t theWidth,
                            int32_t theHeight)
{
    // Along and across in the galley's own terms; a rectangle is made from them at the end.
    const int32_t crossExtent = theAxis.myIsHorizontal ? theHeight : theWidth;
    const int32_t alongExtent = theAxis.myIsHorizontal ? theWidth : theHeight;
    auto make = [&](int32_t theAlong, int32_t theCross, int32_t theAlongSize, int32_t theCrossSize) {
        return theAxis.myIsHorizontal ? cRect(theAlong, theCross, theAlong + theAlongSize, theCross + theCrossSize)
                                      : cRect(theCross, theAlong, theCross + theCrossSize, theAlong + theAlongSize);
    };
    int32_t position = 0;
    for (int32_t index = 0; index < GetSubviewerCount(); ++index) {
        zVWView& viewer = *GetSubviewerAt(index);
        const cRect old = BoundsInDocument(viewer);
        const int16_t crossStart = OffsetOf(viewer, theAxis.myCrossStart);
        int32_t w = old.GetWidth(), h = old.GetHeight();
        int32_t cross = crossStart;
        // The pane is offered the whole galley area and may answer with the size it wants; if it
        // does not, the subviewer keeps its present size.
        cRect fitted(0, 0, theWidth, theHeight);
        if (cPane* outer = viewer.GetOuterPaneVirtual(); outer && outer->FitWantedSize(fitted)) {
            w = fitted.GetWidth();
            h = fitted.GetHeight();
            cross = (theAxis.myIsHorizontal ? fitted.GetTop() : fitted.GetLeft()) + crossStart;
        }
        // A viewer that takes no room takes no spacing either.
        if (w <= 0 || h <= 0)
            continue;
        // References, so that the stretch case below changes the width or height itself.
        int32_t& alongSize = theAxis.myIsHorizontal ? w : h;
        int32_t& crossSize = theAxis.myIsHorizontal ? h : w;
        int16_t fixed = 0;
        uint16_t justification = 0;
        // A fixed position wins over a justification; with neither, the start offset or the fitted
        // position stands.
        if (viewer.GetDistance(zBDKey(theAxis.myCrossPosition), fixed)) {
            cross = fixed;
        } else if (viewer.GetEnum(zBDKey(kJUSTIFICATION), justification)) {
            const int16_t crossEnd = OffsetOf(viewer, theAxis.myCrossEnd);
            // With a cross extent of 200, a size of 50, a start offset of 5 and an end offset of
            // 10, start gives 5, end 140 and centre 75, which ignores both offsets. Stretch starts
            // at 5 with a size of 185.
            if (justification == theAxis.myStart)
                cross = crossStart;
            else if (justification == theAxis.myEnd)
                cross = crossExtent - (crossSize + crossEnd);
            else if (justification == theAxis.myCentre)
                cross = (crossExtent - crossSize) / 2;
            else if (justification == theAxis.myStretch) {
                cross = crossStart;
                crossSize = crossExtent - (crossStart + crossEnd);
            }
        }
        position += OffsetOf(viewer, theAxis.myStartOffset);
        const cRect placed = make(position, cross, alongSize, crossSize);
        // Bounds that would not change are not set again.
        if (!(placed == old))
            SetBoundsInDocument(viewer, placed);
        position += alongSize + OffsetOf(viewer, theAxis.myEndOffset) + theSpacing;
    }
    // Each placed subviewer added spacing after itself, so the one after the last is taken off.
    const int32_t total = position - theSpacing;
    const int32_t slack = alongExtent - total;
    int32_t shift = 0;
    if (theRule == theAxis.myCentreRule)
        shift = slack / 2;
    else if (theRule == theAxis.myEndRule)
        shift = slack;
    // Content that fills or exceeds the galley is not shifted: a negative shift would push its
    // start out of reach before 0.
    if (slack > 0 && shift > 0) {
        for (int32_t index = 0; index < GetSubviewerCount(); ++index) {
            zVWView& viewer = *GetSubviewerAt(index);
            cRect bounds = BoundsInDocument(viewer);
            // The same subviewers are passed over as in the first pass, so one without size stays
            // where it is.
            if (bounds.GetWidth() <= 0 || bounds.GetHeight() <= 0)
                continue;
            SetBoundsInDocument(viewer, theAxis.myIsHorizontal ? make(bounds.GetLeft() + shift, bounds.GetTop(), bounds.GetWidth(), bounds.GetHeight())
                                                    : make(bounds.GetTop() + shift, bounds.GetLeft(), bounds.GetHeight(), bounds.GetWidth()));
        }
    }
    // The scrollable area is set last, once the total is known. The size notice this may cause is
    // ignored, as kLayingOut is still set.
    if (myPanorama)
        myPanorama->SetDocumentRect(1, make(0, 0, total + kExtentSlack, crossExtent));
}

cRect zVWGalley::BoundsInDocument(const zVWView& theViewer) const
{
    // Subviewers keep their bounds relative to the visible client area. In a galley scrolled down
    // by 40, a subviewer at client top 10 lies at 50 in the document.
    const cRect bounds = theViewer.GetBounds();
    if (!myPanorama)
        return bounds;
    return cRect(myPanorama->ClientToLogical(bounds.GetTopLeft()), myPanorama->ClientToLogical(bounds.GetBottomRight()));
}

void zVWGalley::SetBoundsInDocument(zVWView& theViewer, const cRect& theRect)
{
    if (!myPanorama)
        return theViewer.SetBounds(theRect);
    theViewer.SetBounds(cRect(myPanorama->LogicalToClient(theRect.GetTopLeft()),
                              myPanorama->LogicalToClient(theRect.GetBottomRight())));
}

void zVWGalley::ScrollToSubviewer(const zVWView& theViewer)
{
    if (!myPanorama)
        return;
    // Scrolling can show or hide a bar and so change the range: the target is taken again until
    // it stays, and a target that swings between two values stops after a few passes.
    int32_t previous = -1;
    for (int pass = 0; pass < 4; ++pass) {
        const int32_t unit = myPanorama->GetScrollUnit(SB_VERT);
        // Stops when the view is lower than one scroll unit.
        if (unit <= 0 || GetBounds().GetHeight() / unit <= 0)
            return;
        const int32_t last = myPanorama->GetScrollRange(SB_VERT);
        if (last <= 0)
            return;
        int32_t target = std::min(myPanorama->PointToUnits(BoundsInDocument(theViewer).GetTopLeft()).GetY(), last);
        // Stops one unit short, so a little of what precedes the subviewer stays visible: a top at
        // unit 12 scrolls to 11.
        if (target > 0)
            --target;
        if (target == previous)
            return;
        myPanorama->ScrollTo(SB_VERT, target);
        previous = target;
    }
}

bool zVWGalley::IsSubviewerInView(const zVWView& theViewer) const
{
    if (!myPanorama)
        return true;
    const cRect shown = myPanorama->GetVisibleRect(), rect = BoundsInDocument(theViewer);
    // A partial overlap counts as in view, a shared edge does not: with 0 to 100 shown, a
    // subviewer that starts at 100 is out of view.
    return rect.GetLeft() < shown.GetRight() && shown.GetLeft() < rect.GetRight() && rect.GetTop() < shown.GetBottom()
           && shown.GetTop() < rect.GetBottom();
}

void zVWGalley::Refresh()
{
    zVWView::Refresh();
    bool hasChanged = false;
    for (int32_t index = 0; index < GetSubviewerCount(); ++index) {
        zVWView& viewer = *GetSubviewerAt(index);
        // Every subviewer is refreshed, even after a change has been found. A new layout is made
        // only if at least one has other bounds than before.
        const cRect before = viewer.GetBounds();
        viewer.Refresh();
        hasChanged = hasChanged || !(viewer.GetBounds() == before);
    }
    if (!hasChanged)
        return;
    // The laid-out state is off while the layout runs and is set again before the panes are
    // repainted.
    SetState(VW_LAID_OUT_STATE, false);
    Update();
    SetState(VW_LAID_OUT_STATE, true);
    if (cPane* outer = GetOuterPaneVirtual()) {
        outer->InvalidateAll(true);
        outer->Update();
    }
    // The top viewer's panes around the galley may have moved with it.
    zVWView* top = this;
    while (top->GetEnclosure())
        top = top->GetEnclosure();
    if (cPane* outer = top->GetOuterPaneVirtual())
        outer->Update();
}

void zGalleyPane::OnSizeChanged(int32_t theWidth, int32_t theHeight)
{
    zBasicPane::OnSizeChanged(theWidth, theHeight);
    LayOutAfterResize(*myViewer, *this, myIsBusy, [] {});
}

zGalleyPanorama::zGalleyPanorama(cScrollerPane& theFrame, zVWGalley& theViewer)
    : cPanorama(&theFrame, &theViewer, FillingGeometry(), zVWGalley::kScrollUnit, zVWGalley::kScrollUnit),
      myViewer(&theViewer)
{
}

void zGalleyPanorama::OnSizeChanged(int32_t theWidth, int32_t theHeight)
{
    cPanorama::OnSizeChanged(theWidth, theHeight);
    LayOutAfterResize(*myViewer, *this, myIsBusy, [this] {
        cScrollerPane* frame = GetScroller();
        if (!frame)
            return;
        // Twice at most: taking the frame's extent can show or hide a bar, which changes it.
        for (int pass = 0; pass < 2; ++pass) {
            // A direction with a bar keeps its document extent, one without follows the frame.
            // With only a vertical bar, an interior of 300 by 200 and an extent of 280 by 900, the
            // wanted size is 300 by 900.
            const cRect interior = frame->GetInteriorRect(), extent = GetExtent();
            const cRect wanted(0, 0, frame->HasHorizontal() ? extent.GetWidth() : interior.GetWidth(),
                               frame->HasVertical() ? extent.GetHeight() : interior.GetHeight());
            // Leaves only this preparing step; the layout after it still runs.
            if (wanted == extent)
                return;
            SetDocumentRect(1, wanted);
        }
    });
}
