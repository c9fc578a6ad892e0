/*
 * Asks a one-line question in a modal dialog: Prompt fills both controls before RunModal and reads
 * the answer while the dialog object still exists.
 */
#include "testharness/utility_dialog.h"

#include "platform/ui/application.h"
#include "platform/ui/draw_text.h"
#include "platform/ui/edit_control.h"

zUtilityDialog::zUtilityDialog(cBureaucrat* theOwner) : cDialogBox(theOwner, kTemplateID)
{
    if (cEditControl* theField = GetAnswerField())
        theField->Enable(1);
}

cDrawText* zUtilityDialog::GetPromptText() const
{
    return dynamic_cast<cDrawText*>(GetControl(kPromptText));
}

cEditControl* zUtilityDialog::GetAnswerField() const
{
    return GetEditControl(kAnswerField);
}

std::string zUtilityDialog::GetAnswer() const
{
    cEditControl* theField = GetAnswerField();
    // A dialog without the field answers an empty string, the same as a field left blank.
    return theField ? theField->GetText().Std() : std::string();
}

int zUtilityDialog::Prompt(std::string_view thePrompt, std::string_view theDefault, std::string* theAnswer)
{
    zUtilityDialog theDialog(cApplication::GetCurrent());
    if (cEditControl* theField = theDialog.GetAnswerField())
        theField->SetText(theDefault);
    if (cDrawText* theText = theDialog.GetPromptText())
        theText->SetText(thePrompt);
    const int theEnd = theDialog.RunModal();
    // theAnswer may be null for a caller that needs just the end code.
    if (theAnswer)
        *theAnswer = theDialog.GetAnswer();
    return theEnd;
}
