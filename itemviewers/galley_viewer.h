#pragma once
// zVWGalley: the collection viewer (type 379) that stacks its subviewers one after another, side
// by side or one under the other as its LAYOUTRULE says, with the design's spacing, offsets and
// justification, in a pane of its own. It is the base of the flow viewer, which makes its
// subviewers from a document body instead of the design.

#include "viewers/basic_pane.h"
#include "viewers/collection.h"

#include <cstdint>
#include <memory>

class zVWGalley : public zVWCollection {
    OV_CLASS(zVWGalley, zVWCollection)

    static constexpr uint16_t kViewerType = 379;
    // The layout is running: a size notice from a pane it moves does not start another.
    static constexpr uint32_t kLayingOut = 0x40;
    // LAYOUTRULE values.
    static constexpr uint16_t LR_HORIZONTAL = 731, LR_VERTICAL = 732, LR_HORZCENTER = 733, LR_VERTCENTER = 734,
                              LR_HORZRIGHT = 735, LR_VERTBOTTOM = 736;

    using zVWCollection::zVWCollection;
    ~zVWGalley() override;

    static void RegisterClass();

    void ConstructPane() override;
    // The layout: the subviewers brought up to date, then placed by the rule.
    void Update() override;
    // The subviewers refreshed; when any of them changed its size, laid out and repainted again.
    void Refresh() override;
    bool IsGalley() const override { return true; }

    virtual void LayoutHorizontal(uint16_t theRule, int16_t theSpacing, int32_t theWidth, int32_t theHeight);
    virtual void LayoutVertical(uint16_t theRule, int16_t theSpacing, int32_t theWidth, int32_t theHeight);
    // The main pane, in theEnclosure at the galley's placement.
    virtual std::unique_ptr<cPane> CreatePane(cView* theEnclosure, const cPaneGeometry& theGeometry);

private:
    // Which axis a layout runs along: the keys and values that differ between the two.
    struct Axis;
    void LayoutAlong(const Axis& theAxis, uint16_t theRule, int16_t theSpacing, int32_t theWidth, int32_t theHeight);
};

// The galley's pane: a change of its size lays the galley out again, unless the layout itself
// made it.
class zGalleyPane : public zBasicPane {
    OV_CLASS(zGalleyPane, zBasicPane)

    zGalleyPane(cView* theEnclosure, zVWGalley& theViewer, const cPaneGeometry& theGeometry)
        : zBasicPane(theEnclosure, &theViewer, theGeometry), myViewer(&theViewer)
    {
    }
    void OnSizeChanged(int32_t theWidth, int32_t theHeight) override;

private:
    zVWGalley* myViewer;
    bool myIsBusy = false;
};
