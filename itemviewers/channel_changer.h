#pragma once
// zVWChannelChanger (type 414): the whole-item viewer of a set of channel buttons and one embedded
// item viewer, the port, that shows the chosen channel's item in the same window. The port's viewer
// is at the document's level, and the changer itself is not. A small arrow right of the chosen
// button marks the channel; draw objects on the changer's panes keep it drawn over them.

#include "platform/ui/draw_object.h"
#include "viewers/doc_pane.h"
#include "viewers/item_viewer.h"

#include <memory>
#include <vector>

class zArrowDrawObject;
class zVWLinkChannelButton;

class zVWChannelChanger : public zVWItem {
    OV_CLASS(zVWChannelChanger, zVWItem)

    static constexpr uint16_t kViewerType = 414;
    static constexpr int32_t kDefaultWidth = 606, kDefaultHeight = 338;

    using zVWItem::zVWItem;
    ~zVWChannelChanger() override;

    static void RegisterClass();
    static std::unique_ptr<zVWView> Create(zVWCollection* theEnclosure, cBureaucrat* theSupervisor,
                                           const zBDElem* theElement, uint16_t* theIndex, uint16_t theViewerType,
                                           zInspectParameters* theRecord);

    // 258 is taken and does nothing: the changer does not close its window.
    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
    void ConstructPane() override;
    // The item viewer's update, then the arrow's draw objects on the changer's pane and those of
    // its direct subviewers.
    void Update() override;
    ReplicateRequest GetReplicateRequest() override { return {0x1040, 1, 6, 3}; }

    // The first chosen channel button of the tree; null when none is.
    zVWLinkChannelButton* FindSelectedButton();

private:
    std::vector<std::unique_ptr<zArrowDrawObject>> myArrowDrawers;
};

// The changer's pane in its window: a document pane.
class zChannelChangerPane : public zDocPane {
    OV_CLASS(zChannelChangerPane, zDocPane)
    using zDocPane::zDocPane;
};

// The arrow beside the chosen channel button: 8 by 15 pixels in the changer's pane, with no
// background of its own, so the panes under it show around the arrow.
class zChannelChangerArrowPane : public cPane {
    OV_CLASS(zChannelChangerArrowPane, cPane)

    static constexpr int32_t kWidth = 8, kHeight = 15;
    // The arrow's fill and outline: palette entries 19 and 8.
    static constexpr COLORREF kFillColor = 0x01000013, kOutlineColor = 0x01000008;

    zChannelChangerArrowPane(cView* theEnclosure, cBureaucrat* theSupervisor);
    ~zChannelChangerArrowPane() override;

    int EraseBackground(cDeviceContext&) override { return 1; }
    void Draw(cDeviceContext& theDC, const cRect& theUpdateRect) override;
};

// Redraws the chosen button's arrow after the pane it watches has drawn over it.
class zArrowDrawObject : public cDrawObject {
    OV_CLASS(zArrowDrawObject, cDrawObject)

    zArrowDrawObject(cPane& thePane, zVWChannelChanger& theChanger) : cDrawObject(thePane), myChanger(&theChanger) {}
    void PaneDrawn(cDeviceContext& theDC, const cRect& theUpdate) override;

private:
    zVWChannelChanger* myChanger;
};
