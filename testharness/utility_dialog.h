#pragma once
// The utility prompt: a modal dialog that shows one line of text and takes one line of input,
// ended by its buttons 2 and 3.

#include "platform/ui/dialog_box.h"

#include <string>
#include <string_view>

class cDrawText;
class cEditControl;

class zUtilityDialog : public cDialogBox {
    OV_CLASS(zUtilityDialog, cDialogBox)

    static constexpr uint16_t kTemplateID = 11297;
    static constexpr uint16_t kPromptText = 9216;
    static constexpr uint16_t kAnswerField = 9217;

    explicit zUtilityDialog(cBureaucrat* theOwner);

    // Shows thePrompt with theDefault in the answer field and runs modally; theAnswer (when given)
    // receives the field's text whichever button ended it. Answers the end code.
    static int Prompt(std::string_view thePrompt, std::string_view theDefault, std::string* theAnswer);

    cDrawText* GetPromptText() const;
    cEditControl* GetAnswerField() const;
    std::string GetAnswer() const;
};
