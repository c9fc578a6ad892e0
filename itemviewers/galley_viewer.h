#pragma once
// zVWGalley: the collection viewer (type 379) that stacks its subviewers one after another, side
// by side or one under the other as its LAYOUTRULE says, with the design's spacing, offsets and
// justification, in a pane of its own. It is the base of the flow viewer, which makes its
// subviewers from a document body instead of the design. With HAS_HSCROLL or HAS_VSCROLL its
// subviewers stand in a panorama inside a scroll frame.

#include "viewers/basic_pane.h"
#include "viewers/collection.h"

#include "platform/ui/panorama.h"

#include <cstdint>
#include <memory>

class cScrollerPane;

class zVWGalley : public zVWCollection {
    OV_CLASS(zVWGalley, zVWCollection)

    static constexpr uint16_t kViewerType = 379;
    // The layout is running: a size notice from a pane it moves does not start another.
    static constexpr uint32_t kLayingOut = 0x40;
    // LAYOUTRULE values.
    static constexpr uint16_t LR_HORIZONTAL = 731, LR_VERTICAL = 732, LR_HORZCENTER = 733, LR_VERTCENTER = 734,
                              LR_HORZRIGHT = 735, LR_VERTBOTTOM = 736;
    static constexpr uint16_t kHAS_HSCROLL = 274, kHAS_VSCROLL = 275;
    // A scrolling galley moves in 16-pixel units, and its extent leaves this much room after the
    // last subviewer.
    static constexpr int32_t kScrollUnit = 16, kExtentSlack = 48;

    using zVWCollection::zVWCollection;
    // The frame goes last: the subviewers' panes stand in its panorama.
    ~zVWGalley() override;

    static void RegisterClass();

    void ConstructPane() override;
    // The layout: the subviewers brought up to date, then placed by the rule.
    void Update() override;
    // The subviewers refreshed; when any of them changed its size, laid out and repainted again.
    void Refresh() override;
    bool IsGalley() const override { return true; }
    // Where the subviewers stand: the panorama of a scrolling galley, else the own pane.
    cPane* GetDrawPane() const override;

    virtual void LayoutHorizontal(uint16_t theRule, int16_t theSpacing, int32_t theWidth, int32_t theHeight);
    virtual void LayoutVertical(uint16_t theRule, int16_t theSpacing, int32_t theWidth, int32_t theHeight);
    // The main pane, in theEnclosure at the galley's placement.
    virtual std::unique_ptr<cPane> CreatePane(cView* theEnclosure, const cPaneGeometry& theGeometry);
    // The panorama of a scrolling galley, made in theFrame (which owns it) and filling it.
    virtual cPanorama* CreatePanorama(cScrollerPane& theFrame);
    // Scrolls a vertical galley so that theViewer's top stands at the top of the view, with one
    // unit of what is above it still in sight.
    virtual void ScrollToSubviewer(const zVWView& theViewer);

    // Null when the galley does not scroll.
    cPanorama* GetPanorama() const { return myPanorama; }
    // Whether any of theViewer lies in the visible part; always so when the galley does not scroll.
    bool IsSubviewerInView(const zVWView& theViewer) const;

private:
    // Which axis a layout runs along: the keys and values that differ between the two.
    struct Axis;
    void LayoutAlong(const Axis& theAxis, uint16_t theRule, int16_t theSpacing, int32_t theWidth, int32_t theHeight);
    // A subviewer's rectangle in the galley's document: a scrolled panorama shows its subviewers
    // moved by the scroll position, and the layout places them where they stand unscrolled.
    cRect BoundsInDocument(const zVWView& theViewer) const;
    void SetBoundsInDocument(zVWView& theViewer, const cRect& theRect);

    // In the scroll frame, the galley's own pane, which destroys it; null without a frame.
    cPanorama* myPanorama = nullptr;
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

// The panorama of a scrolling galley: along an axis that does not scroll its extent follows the
// frame, and a change of its size lays the galley out again as the plain pane's does.
class zGalleyPanorama : public cPanorama {
    OV_CLASS(zGalleyPanorama, cPanorama)

    zGalleyPanorama(cScrollerPane& theFrame, zVWGalley& theViewer);
    void OnSizeChanged(int32_t theWidth, int32_t theHeight) override;

private:
    zVWGalley* myViewer;
    bool myIsBusy = false;
};
