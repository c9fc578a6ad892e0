/*
 * Asks the user to pick one of several lines and keeps the chosen row: for each name the caller
 * sets the name and choices, calls Run, then reads the selection.
 */
#include "messaging/addr_resolution_dialog.h"

#include "messaging/mail_msg.h"
#include "platform/ui/control.h"
#include "platform/ui/list_box.h"

#include <stdexcept>
#include <string>

zAddrResolutionDlg::zAddrResolutionDlg(cBureaucrat* theOwner)
    : cDialogBox(theOwner, kTemplateID),
      mySuffix(cDynString::FromResource(zMailMsg::kListTexts, kSuffixEntry))
{
    myChoices = dynamic_cast<cListBox*>(FindSubview(kChoiceList));
    // The other methods use myChoices without a null check, so a missing list must stop
    // construction.
    if (!myChoices)
        throw std::logic_error("the Address Conflict dialog's template lacks its list");
}

void zAddrResolutionDlg::SetName(std::string_view theName)
{
    if (auto* text = dynamic_cast<cControl*>(FindSubview(kNameText)))
        text->SetText(std::string(theName) + std::string(mySuffix.View()));
}

void zAddrResolutionDlg::SetChoices(const std::vector<cDynString>& theLines, int32_t theIndex)
{
    myChoices->Empty();
    for (const cDynString& line : theLines)
        myChoices->AddString(line.View());
    myChoices->SelectRow(theIndex);
}

int zAddrResolutionDlg::Run()
{
    // Clears the row chosen for the previous name before the dialog is used again.
    mySelection = -1;
    Rearm();
    return RunModal();
}

int zAddrResolutionDlg::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    switch (theCommand) {
    case kSkip:
        // Sets the selection to -1, so the row still highlighted is not taken as the answer.
        OnEnd(0);
        EndDialog(kSkip);
        return 1;
    case kDoubleClick:
        // A double click in the list counts as OK; one from another control is swallowed.
        if (theArgument == myChoices)
            return cDialogBox::HandleCommand(kOk, nullptr, theWord);
        return 1;
    default:
        return cDialogBox::HandleCommand(theCommand, theArgument, theWord);
    }
}

void zAddrResolutionDlg::OnEnd(int theIsAccepting)
{
    mySelection = theIsAccepting ? myChoices->GetSelectedIndex() : -1;
}
