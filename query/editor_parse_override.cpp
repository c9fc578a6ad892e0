/*
 * Shows the query text in a field and, on command 2, copies the edited text back into the caller's
 * string before the base class handles the command.
 */
#include "query/editor_parse_override.h"

#include "platform/core/dyn_string.h"

zEditorParseOverride::zEditorParseOverride(cBureaucrat* theOwner, std::string& theQuery)
    : cDialogBox(theOwner, kTemplateID), myQueryString(theQuery)
{
    SetControlText(kQueryField, myQueryString);
    RunModal();
}

int zEditorParseOverride::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    if (theCommand == 2) {
        cDynString theText;
        GetControlText(kQueryField, theText);
        myQueryString = theText.Std();
    }
    return cDialogBox::HandleCommand(theCommand, theArgument, theWord);
}
