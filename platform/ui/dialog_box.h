#pragma once
// A dialog: a top-level window built from a window template (or filled by code) for an owner,
// run modally on our own loop over cApplication::RunOneStep, so posted commands, timers and
// callbacks keep arriving while it runs. The constructor builds and never runs: a program dialog
// calls RunModal last in its own constructor, so its overrides are in place (a base
// class that ran the dialog would run it before the subclass exists). A
// close asked for before the run (even from the constructor) ends the run at once.
// The end code is the closing command: 2 for the first push button (OK), 3 for Cancel, or the
// program's own (EndDialog).

#include "platform/ui/application.h"
#include "platform/ui/view.h"

#include <cstdint>
#include <string_view>

class cDialogBox : public cView {
    OV_CLASS(cDialogBox, cView)

    static constexpr int kNoEndCode = 0;

    // From window template theTemplateId (title, size and controls); the controls' owner is the
    // dialog. theOwner supervises the dialog: unhandled commands go there.
    cDialogBox(cBureaucrat* theOwner, uint16_t theTemplateId);
    // The same from a template that a module holds rather than the program (theTemplateId names it).
    cDialogBox(cBureaucrat* theOwner, const cWindowTemplate& theTemplate, uint16_t theTemplateId);
    // An empty dialog of theRect (pixels, centred over the main window when its origin is the
    // default position) that code fills with controls.
    cDialogBox(cBureaucrat* theOwner, std::string_view theTitle, const cRect& theRect);
    ~cDialogBox() override;

    uint16_t GetTemplateId() const { return myTemplateId; }

    // Shows the dialog and runs its loop until it ends or the application quits; answers the end
    // code. Exceptions of handlers leave the run (the dialog is hidden on the way out).
    int RunModal();
    // Runs modally without showing the dialog, with the user's input held away from every window
    // until it ends; the end code is preset to 3.
    int RunModalHidden();
    // Shows the dialog without a loop of its own (a modeless dialog).
    void ShowModeless();
    bool IsRunning() const { return myLoop != nullptr; }
    bool IsModal() const { return myIsModal; }

    // Ends the dialog with theCode (also before or without a run); the dialog hides at once.
    void EndDialog(int theCode);
    int GetEndCode() const { return myEndCode; }
    void SetEndCode(int theCode) { myEndCode = theCode; }
    bool IsEnded() const { return myIsEnded; }
    // Makes an ended dialog ready for another run (one dialog asked once for each of several
    // things).
    void Rearm()
    {
        myIsEnded = false;
        myEndCode = kNoEndCode;
    }

    // 2 (after every control validates) and 3 end the dialog with that code, after OnEnd. Others
    // go to the owner.
    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
    // Enter gives the default action, Escape command 3, Tab and Shift+Tab move the focus.
    int HandleKey(uint16_t theKey, uint16_t theRepeat, uint16_t theFlags) override;

    // Hooks: after every change of a control; the end step (1 when accepting, 0 otherwise); the
    // Enter action (the focused push button's command, else the default button's); the focus
    // move (next control, previous with Shift held).
    virtual void ControlChanged() {}
    virtual void OnEnd(int theIsAccepting) { (void)theIsAccepting; }
    virtual void DefaultAction();
    virtual void MoveFocus();

    // The default push button: the "@" button of the template, or the one made default here (the
    // one before stops being default).
    cPushButton* GetDefaultButton() const;
    void SetDefaultButton(uint16_t theId);

    // Sends the dialog a command as a user's would arrive (also during construction).
    int SendCommand(uint16_t theCommand) { return HandleCommand(theCommand, nullptr, 1); }

    // Rectangles in the template's layout units (dialog units): the dialog's and a control's.
    cRect GetLayoutRect() const;
    void SetLayoutRect(const cRect& theLayoutRect);
    void SetControlLayoutRect(uint16_t theId, const cRect& theLayoutRect);
    // Lays the dialog out (centred over its owner's window) and shows it.
    void LayoutAndShow();

    void SetTitle(std::string_view theTitle) override;
    // Selects part of an edit control's text (0, 32767 selects all of it).
    bool SelectEditText(uint16_t theId, int32_t theStart, int32_t theEnd);

    // The active dialog's commands and states, asked while it is the active window.
    void UpdateCommandState(cCommandStatus& theStatus, uint16_t theWord) override;

protected:
    // From template theTemplateId when it is not 0, else empty with theTitle and theRect.
    cDialogBox(cBureaucrat* theOwner, uint16_t theTemplateId, std::string_view theTitle, const cRect& theRect);
    // The close box is Cancel.
    void OnCloseRequest() override;
    // The control that has the focus when the run begins: the first focus stop.
    virtual cControl* GetInitialFocus();

private:
    cDialogBox(cBureaucrat* theOwner, uint16_t theTemplateId, const cWindowTemplate* theTemplate);
    void MakeWindow(cBureaucrat* theOwner);
    void BuildFrom(const cWindowTemplate& theTemplate);
    void CenterOverOwner();
    int Run(bool theIsShown);
    bool ValidateControls();

    uint16_t myTemplateId = 0;
    int myEndCode = kNoEndCode;
    bool myIsEnded = false;
    bool myIsModal = false;
    bool myIsPlaced = false;   // SetLayoutRect placed it; no centring
    cApplication::cLoopState* myLoop = nullptr;   // while running
};
