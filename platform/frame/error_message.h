#pragma once
// The notice of a message code (or of a text with a title): building it shows the notice, and
// destroying it takes the notice down. Several may live at once and go in any order.
//
// The dialog form is built without showing: it takes parameters (%1 or %%1 to %3) and runs modally,
// answering the button pressed; a command sent to it while it runs answers it (the timed idle
// warning counts down and answers 3). Its buttons come from a message-box template numbered as the
// code when there is one, otherwise one OK button (2).

#include "platform/core/object.h"
#include "platform/core/dyn_string.h"

#include <cstdint>
#include <memory>
#include <string_view>

class cMessageBox;

class cErrorMessage : public cObject {
    OV_CLASS(cErrorMessage, cObject)

    enum class Form { Notice, Dialog };

    explicit cErrorMessage(uint16_t theCode, Form theForm = Form::Notice);
    cErrorMessage(std::string_view theText, std::string_view theTitle);
    ~cErrorMessage() override;

    uint16_t GetCode() const { return myCode; }   // 0 for a notice of a text
    Form GetForm() const { return myForm; }
    const cDynString& GetTitle() const;
    cDynString GetText() const;
    bool IsShown() const { return myIsShown; }

    // The dialog form.
    void SetParameter(uint16_t theNumber, std::string_view theValue);
    virtual uint16_t Run();
    virtual uint16_t HandleCommand(uint16_t theCommand);
    uint16_t GetWindowHandle() const;
    cMessageBox& GetBox() { return *myBox; }

private:
    uint16_t myCode = 0;
    Form myForm;
    std::unique_ptr<cMessageBox> myBox;   // title, text and buttons of either form
    bool myIsShown = false;
};
