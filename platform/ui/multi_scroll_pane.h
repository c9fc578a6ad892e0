#pragma once
// The advanced controls' multi-scroll pane, as a frame: it holds a header pane above a body pane
// (a grid under its column header) and keeps the header as wide as the body; the panes are its
// children. The scrolling of its panes comes with the panes themselves: a cScrollerPane as the
// body carries several panes on one pair of bars (AddPane, AttachPane, ScrollPanes).

#include "platform/ui/control.h"

class cMultiScrollPane : public cControl {
    OV_CLASS(cMultiScrollPane, cControl)

    cMultiScrollPane(cView* theParent, const cRect& theRect, uint16_t theId = 0);
    explicit cMultiScrollPane(const cTemplateItem& theItem);

    // The header's height in pixels (0: no header).
    void SetHeaderHeight(int32_t theHeight);
    int32_t GetHeaderHeight() const { return myHeaderHeight; }
    void SetPanes(cView* theHeader, cView* theBody);
    cView* GetHeader() const { return cView::FromHandle(myHeaderHandle); }
    cView* GetBody() const { return cView::FromHandle(myBodyHandle); }
    // Places the header and the body in the frame's client area.
    void Layout();
    bool IsFocusStop() const override { return false; }

protected:
    void OnSize(int32_t theWidth, int32_t theHeight) override;

private:
    int32_t myHeaderHeight = 0;
    uint16_t myHeaderHandle = 0;
    uint16_t myBodyHandle = 0;
};
