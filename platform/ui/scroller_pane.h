#pragma once
// The scroller pane (the scroll frame): holds one panorama under optional horizontal and vertical
// scroll bars and destroys it with itself (one class under both names, as the
// program uses both). The bars
// show the scrolled panorama's range and position and scroll it by the Windows codes; a bar
// appears only while there is something to scroll on its axis. Further panoramas may follow the
// bars (a column header above a grid follows the horizontal one): the scroller keeps the list,
// the first pane is the one it scrolls, and ScrollPanes moves the others with it.
// Panes made in the scroller are placed in its interior (the client area less the bars shown) by
// their geometry; a pane of zero size fills the interior.

#include "platform/ui/pane.h"

#include <cstdint>
#include <vector>

class cScrollerPane : public cPane {
    OV_CLASS(cScrollerPane, cPane)

    cScrollerPane(cView* theEnclosure, cBureaucrat* theSupervisor, const cPaneGeometry& theGeometry,
                  bool theHasHorizontal, bool theHasVertical);
    ~cScrollerPane() override;

    bool HasHorizontal() const { return myHasBar[0]; }
    bool HasVertical() const { return myHasBar[1]; }
    // Whether the bar of SB_HORZ or SB_VERT is shown now.
    bool IsBarShown(uint16_t theOrientation) const;
    // The client area less the bars shown (client coordinates).
    cRect GetInteriorRect() const;
    cRect GetInnerRect() const override { return GetInteriorRect(); }

    // The pane it scrolls: a panorama made in this scroller (its child, so destroyed with it).
    void SetPane(cPanorama* thePanorama);
    cPanorama* GetPane() const;
    // Adds a pane: the first becomes the pane it scrolls, and each is attached to every bar the
    // scroller has; then it lays out again.
    virtual void AddPane(cPanorama* thePanorama);
    // A panorama that follows the bar of theOrientation (once per bar); DetachPane ends all.
    void AttachPane(cPanorama* thePanorama, uint16_t theOrientation);
    void DetachPane(cPanorama* thePanorama);
    bool IsAttached(const cPanorama* thePanorama, uint16_t theOrientation) const;
    std::vector<cPanorama*> GetPanes() const;   // the scrolled one first, each once

    // Lays the bars and the scrolled pane out again (after the range changed).
    void Layout();
    // The panes follow the scrolled pane's position (h, v in units); the base moves every
    // attached pane on the axes it is attached to.
    virtual void ScrollPanes(int32_t theHorizontal, int32_t theVertical);

protected:
    void OnSizeChanged(int32_t theWidth, int32_t theHeight) override;

private:
    friend class cPanorama;
    void BarMoved(uint16_t theOrientation, uint16_t theCode, int32_t theThumb);
    void SyncBars();

    struct Attached {
        uint16_t myHandle;
        uint16_t myOrientation;
    };
    uint16_t myPaneHandle = 0;
    std::vector<Attached> myAttached;
    bool myHasBar[2] = {false, false};
    bool myIsLayingOut = false;
};

// cScrollFrame, the other name, is declared with the class names in platform/ui/forward.h.
