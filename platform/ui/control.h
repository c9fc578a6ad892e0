#pragma once
// The base of the class library's controls: a child view with a text whose owner (a dialog, a
// window, a row) hears from it. A control tells its owner of a user's action as a command with
// itself as the argument and word 1: a button its own id, a change its notification code (12, 13,
// 16, 17); then the enclosing dialog's control-changed hook runs. Setting a control's text or
// state from the program tells nobody.

#include "platform/ui/view.h"

#include <string_view>

struct cTemplateItem;

class cControl : public cView {
    OV_CLASS(cControl, cView)

    ~cControl() override;

    // The text shown (a label, an edit's content), Windows-1252.
    virtual void SetText(std::string_view theText);
    virtual cDynString GetText() const;

    cBureaucrat* GetOwner() const { return GetSupervisor(); }
    void SetOwner(cBureaucrat* theOwner) { SetSupervisor(theOwner); }

    // Tells the owner (theCode with this control as the argument, word 1), then, for a change of
    // a value, the enclosing dialog's control-changed hook. Answers the owner's result. A control
    // that acts on its own notices first overrides it.
    enum class Change { Value, None };
    virtual int Notify(uint16_t theCode, Change theChange = Change::Value);
    // A check before the dialog accepts (OK): 1 accepts, 0 refuses and keeps the dialog open.
    virtual int Validate() { return 1; }
    // The keyboard focus stops at it (tab order).
    virtual bool IsFocusStop() const { return IsVisible() && IsEnabled(); }

protected:
    cControl(cView* theParent, const cRect& theRect, uint16_t theId, uint32_t theStyle, cBureaucrat* theOwner);
    explicit cControl(const cTemplateItem& theItem);
};
