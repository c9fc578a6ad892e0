/*
 * Builds the top viewer around the channel buttons and keeps the chosen button's arrow visible
 * while the panes near it redraw. Update puts draw objects on the changer's pane and on those of
 * its direct subviewers. When such a pane has drawn, PaneDrawn finds the chosen button in the tree
 * and invalidates its arrow, which then paints again. The arrow pane belongs to the button's pane
 * but lies in the changer's, and redraws what it covered when it goes.
 */
#include "itemviewers/channel_changer.h"

#include "bookdesign/consistency.h"
#include "itemviewers/channel_button.h"
#include "platform/ui/brush.h"
#include "platform/ui/device_context.h"
#include "platform/ui/pen.h"
#include "viewers/inspector_registry.h"
#include "viewers/post_viewer_command.h"
#include "viewers/viewer_window.h"

#include <array>

namespace {

constexpr const char* kSource = "vwchanch.cpp";

}   // namespace

zVWChannelChanger::~zVWChannelChanger() = default;

void zVWChannelChanger::RegisterClass()
{
    static bool theIsRegistered = false;
    if (theIsRegistered)
        return;
    theIsRegistered = true;
    zInspectorRegistry::Register("zVWChannelChanger", kViewerType, &Create, zViewClassNode::WholeItem, 0, 1);
}

std::unique_ptr<zVWView> zVWChannelChanger::Create(zVWCollection* theEnclosure, cBureaucrat* theSupervisor,
                                                   const zBDElem* theElement, uint16_t* theIndex, uint16_t theViewerType,
                                                   zInspectParameters* theRecord)
{
    // Stands in when no record is given, since the constructor takes a reference. FinishCreate
    // still receives the null pointer.
    zInspectParameters empty;
    return FinishCreate(std::make_unique<zVWChannelChanger>(theEnclosure, theSupervisor, theElement, theIndex,
                                                            theViewerType, theRecord ? *theRecord : empty),
                        theRecord, theIndex);
}

int zVWChannelChanger::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    // Reports the close command as handled without acting on it, so it does not reach the item
    // viewer's handling.
    if (theCommand == kCmdClose)
        return 1;
    return zVWItem::HandleCommand(theCommand, theArgument, theWord);
}

void zVWChannelChanger::ConstructPane()
{
    // A changer inside another viewer has no pane of its own kind: it draws as an item viewer.
    if (GetEnclosure() || IsState(VW_DORMANT_STATE)) {
        zVWItem::ConstructPane();
        return;
    }
    try {
        Placement placement;
        int32_t height = kDefaultHeight, width = kDefaultWidth;
        GetGeometryParams(placement, height, width);
        // The old pane goes before the new one is made in the same window.
        SetPane(nullptr);
        zViewerWindow* window = GetViewerWindow();
        BD_CHECK_POINTER(window, kSource);
        SetPane(std::make_unique<zChannelChangerPane>(window, *this, placement.ToGeometry(width, height)));
        GetOwnPane()->Show(1);
        SetState(kNewContent | VW_PANE_CONSTRUCTED_STATE, true);
        ApplyPaneColors();
        // In section mode 1 the new pane is painted at once; otherwise it waits for a later paint.
        if (GetSectionMode() == 1) {
            GetOwnPane()->InvalidateAll(true);
            GetOwnPane()->Update();
        }
    } catch (...) {
        SetState(VW_BUILD_FAILED_STATE, true);
        SetPane(nullptr);
        throw;
    }
}

void zVWChannelChanger::Update()
{
    BD_CHECK_POINTER(GetElement(), kSource);
    // This comes before the draw objects are made, so that they are attached to the panes the base
    // update leaves in place.
    zVWItem::Update();
    // One draw object on each pane: those of the update before go with their panes' rebuilds.
    myArrowDrawers.clear();
    if (cPane* pane = GetOwnPane())
        myArrowDrawers.push_back(std::make_unique<zArrowDrawObject>(*pane, *this));
    // Only direct subviewers are covered, and those without a pane are skipped.
    for (int32_t index = 0; index < GetSubviewerCount(); ++index)
        if (cPane* pane = GetSubviewerAt(index)->GetOwnPane())
            myArrowDrawers.push_back(std::make_unique<zArrowDrawObject>(*pane, *this));
}

// The choice is read from the buttons' state bits each time, so no stored pointer can go stale.
// The result is null when no channel is chosen.
zVWLinkChannelButton* zVWChannelChanger::FindSelectedButton()
{
    zVWLinkChannelButton* found = nullptr;
    ForEachViewer([&](zVWView& theViewer) {
        auto* button = dynamic_cast<zVWLinkChannelButton*>(&theViewer);
        if (button && button->IsState(zVWLinkChannelButton::kSelectedState)) {
            found = button;
            return 1;
        }
        return 0;
    });
    return found;
}

zChannelChangerArrowPane::zChannelChangerArrowPane(cView* theEnclosure, cBureaucrat* theSupervisor)
    : cPane(theEnclosure, 0, 0, kWidth, kHeight, cPaneGeometry::Pixels, cPaneGeometry::Fixed, cPaneGeometry::Fixed,
            theSupervisor)
{
    // Without a background colour, what lies around the triangle is not filled.
    SetBackground(kColorNone);
}

zChannelChangerArrowPane::~zChannelChangerArrowPane()
{
    // Posted commands that name this pane are dropped before it is gone.
    zPostViewerCommand::ForgetViewer(this);
    // What the arrow covered is drawn again by the pane under it.
    if (auto* enclosure = dynamic_cast<cPane*>(GetParent()))
        enclosure->Invalidate(GetFrameRect(), true);
}

void zChannelChangerArrowPane::Draw(cDeviceContext& theDC, const cRect& theUpdateRect)
{
    cPane::Draw(theDC, theUpdateRect);
    // A triangle pointing right, 7 wide and 14 high with its tip at (7, 7); the last point repeats
    // the first to close it.
    const std::array<cPoint, 4> points{cPoint(0, 0), cPoint(7, 7), cPoint(0, 14), cPoint(0, 0)};
    // Selecting hands back the brush used before, which is held and selected again after drawing;
    // the pen is treated the same way.
    const cBrush brush = theDC.SelectBrush(cBrush(kFillColor));
    const cPen pen = theDC.SelectPen(cPen(1, kOutlineColor, 1000));
    theDC.Polygon(points);
    theDC.SelectPen(pen);
    theDC.SelectBrush(brush);
}

void zArrowDrawObject::PaneDrawn(cDeviceContext&, const cRect&)
{
    zVWLinkChannelButton* button = myChanger->FindSelectedButton();
    zChannelChangerLinkPane* pane = button ? button->GetChannelPane() : nullptr;
    // The arrow is only invalidated here and paints itself later. Its own pane gets no draw object
    // from Update, so its painting does not call this again.
    if (pane && pane->GetArrowPane() && button->GetItemViewPort())
        pane->GetArrowPane()->InvalidateAll(false);
}
