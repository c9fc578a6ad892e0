#pragma once
// zNamePane: the read-only name of a name-value viewer, in the design's name colours and title
// font. A click selects the viewer; the name never takes the focus.

#include "platform/ui/edit_control.h"
#include "viewers/forward.h"
#include "viewers/text_pane_look_p.h"

class zNamePane : public cEditControl {
    OV_CLASS(zNamePane, cEditControl)

    zNamePane(cView* theParent, const cRect& theRect, uint16_t theId, zVWView& theViewer);

    zVWView& GetViewer() const { return *myViewer; }
    const zTextPaneLook& GetLook() const { return myLook; }

    int FilterMessage(const cWindowMessage& theMessage) override;
    int Notify(uint16_t theCode, Change theChange = Change::Value) override;
    bool IsFocusStop() const override { return false; }

private:
    zVWView* myViewer;
    zTextPaneLook myLook;
};
