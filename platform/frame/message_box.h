#pragma once
// A modal message box built from a message-box template (resource type 13644: a title, a text with
// %%1-style arguments, buttons with ids), or from a heading and a text with one OK button. Run shows
// it and answers the id of the button pressed; a command sent to it while it runs (HandleCommand)
// answers it the same way, so a timer or a chore can answer it. Title, text, button labels,
// enabling and focus can change while it runs.
//
// Where it appears is the notice presenter's business: a window when the program has windows,
// the log and the presenter's record otherwise, so that programs and tests without windows still
// see every box. The template boxes live here, beside the notices that use them.

#include "platform/core/object.h"
#include "platform/core/dyn_string.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

class cView;

class cMessageBox : public cObject {
    OV_CLASS(cMessageBox, cObject)

    struct Button {
        cDynString myLabel;
        uint16_t myId = 0;
        bool myIsEnabled = true;
    };
    static constexpr uint16_t kTemplateType = 13644;
    static constexpr uint16_t kOk = 2;   // the id of the OK button of a box without template
    static constexpr uint16_t kArgumentCount = 3;

    // From template theTemplateId; raises the resource error of core when there is no such template.
    cMessageBox(cView* theOwner, uint16_t theTemplateId);
    // Without template: theHeading as title, theText (with %%1 to %%3), one OK button.
    cMessageBox(cView* theOwner, std::string_view theHeading, std::string_view theText);
    ~cMessageBox() override;

    cView* GetOwner() const { return myOwner; }
    uint16_t GetTemplateId() const { return myTemplateId; }

    const cDynString& GetTitle() const { return myTitle; }
    void SetTitle(std::string_view theTitle);
    // The text with its arguments put in; SetText replaces the text the arguments go into.
    cDynString GetText() const;
    const cDynString& GetRawText() const { return myText; }
    void SetText(std::string_view theText);
    // Argument n (1 to 3) replaces %%n (and %n, which some templates use) in the text, in one
    // pass, so a value that holds a marker is never replaced again.
    void SetArgument(uint16_t theNumber, std::string_view theValue);

    size_t GetButtonCount() const { return myButtons.size(); }
    const Button& GetButton(size_t theIndex) const { return myButtons.at(theIndex); }
    void SetButtonLabel(size_t theIndex, std::string_view theLabel);
    void EnableButton(size_t theIndex, bool theEnable);
    size_t GetFocusButton() const { return myFocus; }
    void SetFocusButton(size_t theIndex);
    // The button that answers when the box is answered for the user: the focused one.
    uint16_t GetDefaultAnswer() const;

    // Shows the box modally; answers the id of the button pressed (or the command that ended it).
    virtual uint16_t Run();
    // While the box runs, a command ends it with that command as its answer; answers 1 when it did.
    virtual uint16_t HandleCommand(uint16_t theCommand);
    // Ends a running box with theAnswer (a later Run starts afresh).
    void End(uint16_t theAnswer);
    bool IsRunning() const { return myIsRunning; }
    bool IsEnded() const { return myIsEnded; }
    uint16_t GetAnswer() const { return myAnswer; }

    // The handle of the box's window while it runs (posted commands reach the box through it);
    // 0 without windows.
    uint16_t GetWindowHandle() const { return myWindowHandle; }
    void SetWindowHandle(uint16_t theHandle) { myWindowHandle = theHandle; }

protected:
    void Changed();

private:
    cView* myOwner;
    uint16_t myTemplateId = 0;
    cDynString myTitle;
    cDynString myText;
    std::array<cDynString, kArgumentCount> myArguments;
    std::array<bool, kArgumentCount> myHasArgument{};
    std::vector<Button> myButtons;
    size_t myFocus = 0;
    uint16_t myAnswer = 0;
    bool myIsRunning = false;
    bool myIsEnded = false;
    uint16_t myWindowHandle = 0;
};
