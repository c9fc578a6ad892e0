#pragma once
// A push button: a click gives its id as a command to its owner (the button as the argument).
// The dialog's default button answers Enter; making another button the default takes the mark
// from the one before.

#include "platform/ui/control.h"

class cPushButton : public cControl {
    OV_CLASS(cPushButton, cControl)

    cPushButton(cView* theParent, const cRect& theRect, std::string_view theLabel, uint16_t theId, bool theIsDefault = false);
    explicit cPushButton(const cTemplateItem& theItem);

    void SetText(std::string_view theText) override;
    cDynString GetText() const override;
    void SetLabel(std::string_view theLabel) { SetText(theLabel); }

    bool IsDefault() const { return myIsDefault; }
    // Only the look and the Enter key; the dialog's SetDefaultButton also clears the others.
    void SetDefault(bool theIsDefault);
    // What a click does: the command to the owner.
    virtual void Press();

protected:
    struct PictureTag {};
    cPushButton(cView* theParent, const cRect& theRect, uint16_t theId, PictureTag);
    cPushButton(const cTemplateItem& theItem, PictureTag);

private:
    bool myIsDefault = false;
};
