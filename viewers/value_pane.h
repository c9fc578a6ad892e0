#pragma once
// zValuePane: the editable value of a name-value viewer, a text field in the design's colours and
// font. It takes keys, clicks and the focus only while its viewer is editable, and marks the
// viewer changed when the user edits.

#include "platform/ui/edit_control.h"
#include "viewers/forward.h"
#include "viewers/text_pane_look_p.h"

class zValuePane : public cEditControl {
    OV_CLASS(zValuePane, cEditControl)

    // TEXTVALUESTYLE bit: Enter also goes the way of the viewer's keys.
    static constexpr uint32_t kEnterToViewer = 0x1000;

    // The text limit is the design's VALUELIMITPROP (16383 when absent); the viewer owns the pane's
    // commands.
    // theStyle: the edit control's styles (ES_MULTILINE, WS_BORDER, the scroll bars).
    zValuePane(cView* theParent, const cRect& theRect, uint16_t theId, zVWView& theViewer, uint32_t theStyle = 0);

    zVWView& GetViewer() const { return *myViewer; }
    const zTextPaneLook& GetLook() const { return myLook; }

    int FilterMessage(const cWindowMessage& theMessage) override;
    intptr_t HandleMessage(uint16_t theMessage, uint16_t theWParam, intptr_t theLParam, uint16_t theWord = 0) override;
    int Notify(uint16_t theCode, Change theChange = Change::Value) override;
    bool IsFocusStop() const override;

private:
    zVWView* myViewer;
    zTextPaneLook myLook;
};
