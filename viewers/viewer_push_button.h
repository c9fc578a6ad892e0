#pragma once
// zPushButton: the button of the button viewer. Pressing it gives its command as any button does,
// but the keyboard focus goes back to the field of the program's window that had it, so clicking
// a button in a viewer does not take the focus from the text being edited.

#include "platform/ui/push_button.h"

#include <cstdint>

class zPushButton : public cPushButton {
    OV_CLASS(zPushButton, cPushButton)

    zPushButton(cView* theParent, const cRect& theRect, std::string_view theLabel, uint16_t theId,
                bool theIsDefault = false)
        : cPushButton(theParent, theRect, theLabel, theId, theIsDefault)
    {
    }
    explicit zPushButton(const cTemplateItem& theItem) : cPushButton(theItem) {}

    // The focus goes back first (when the window that had it is still the main window or inside
    // it), then the command.
    void Press() override;
    uint16_t GetSavedFocus() const { return mySavedFocus; }

protected:
    void OnSetFocus(uint16_t theLostFocusHandle) override { mySavedFocus = theLostFocusHandle; }

private:
    uint16_t mySavedFocus = 0;   // the handle of the view that lost the focus to the button
};
