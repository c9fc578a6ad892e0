/*
 * Looks up values of one attribute through the service and edits the comma-separated text of a
 * row's value field. The constructor loads that text into the selected list and runs the dialog,
 * so the rest happens in HandleCommand while it runs. Find starts a request whose answer comes
 * back later as the command kAnswered and fills the found list; Select copies a value across, and
 * Ok writes the selected list back. The value field and the Find dialog are borrowed and must
 * outlive this dialog.
 */
#include "query/subquery_dialog.h"

#include "items/item_locker.h"
#include "items/transferable.h"
#include "platform/frame/error_message.h"
#include "platform/ui/edit_control.h"
#include "platform/ui/list_box.h"
#include "protocol/circuit_manager.h"
#include "protocol/response_waiter.h"
#include "protocol/waiter_notifyee.h"
#include "query/query_messages.h"
#include "query/query_results_folder.h"
#include "query/search_dialog.h"

zSubqueryDialogDir::zSubqueryDialogDir(cBureaucrat* theOwner, cEditControl* theValueField, uint16_t theAttribute,
                                       zSearchDialogDir* theFindDialog)
    : cDialogBox(theOwner, kTemplateID), myValueField(theValueField), myFindDialog(theFindDialog),
      myAttributeID(theAttribute)
{
    // The list is filled before the buttons are set, because Remove is enabled by the list's
    // count, and both come before the modal run.
    LoadSelection();
    UpdateButtons();
    RunModal();
}

zSubqueryDialogDir::~zSubqueryDialogDir()
{
    // Always: an answer that comes after the dialog went reaches nobody.
    if (zCircuitManager* theManager = zCircuitManager::Get())
        theManager->ForgetBureaucrat(this);
}

cListBox* zSubqueryDialogDir::GetFoundList() const { return GetListBox(kFoundList); }

cListBox* zSubqueryDialogDir::GetSelectedList() const { return GetListBox(kSelectedList); }

std::string zSubqueryDialogDir::QuotedValue(std::string_view theValue)
{
    std::string theQuoted = "\"";
    // Smith, "Bob" becomes "Smith Bob": the comma and the inner quotes go, the blank stays.
    for (char c : theValue)
        if (c != '"' && c != ',')
            theQuoted += c;
    return theQuoted + "\"";
}

void zSubqueryDialogDir::UpdateButtons()
{
    EnableCommand(kSelectButton, GetFoundList() && GetFoundList()->GetCount() != 0 ? 1 : 0);
    EnableCommand(kRemoveButton, GetSelectedList() && GetSelectedList()->GetCount() != 0 ? 1 : 0);
}

void zSubqueryDialogDir::LoadSelection()
{
    cListBox* theList = GetSelectedList();
    if (!myValueField || !theList)
        return;
    const std::string theText = myValueField->GetText().Std();
    size_t theStart = 0;
    while (theStart < theText.size()) {
        // Without a further comma, find gives npos and min cuts it to the text's length, so the
        // last piece is taken too. For "a","b" the comma is at 3 and the next piece starts at 4;
        // that one ends at 7, and a start of 8 ends the loop.
        const size_t theComma = std::min(theText.find(',', theStart), theText.size());
        theList->SelectRow(theList->AddString(std::string_view(theText).substr(theStart, theComma - theStart)));
        theStart = theComma + 1;
    }
}

void zSubqueryDialogDir::OnOk()
{
    cListBox* theList = GetSelectedList();
    if (!myValueField || !theList)
        return;
    std::string theText;
    // The separator goes before each value but the first. An empty list gives empty text, which
    // clears the field.
    for (int32_t i = 0; i < theList->GetCount(); ++i)
        theText += (i ? ", " : "") + theList->GetTextAt(i).Std();
    myValueField->SetText(theText);
}

void zSubqueryDialogDir::OnSelect()
{
    cListBox* theFound = GetFoundList();
    cListBox* theSelected = GetSelectedList();
    if (!theFound || !theSelected || theFound->GetSelectedIndex() == cListBox::kNone)
        return;
    // The value is copied; its row stays in the found list.
    theSelected->SelectRow(theSelected->AddString(theFound->GetTextAt(theFound->GetSelectedIndex()).View()));
}

void zSubqueryDialogDir::OnRemove()
{
    cListBox* theSelected = GetSelectedList();
    if (theSelected && theSelected->GetSelectedIndex() != cListBox::kNone)
        theSelected->DeleteAt(theSelected->GetSelectedIndex());
}

void zSubqueryDialogDir::OnFind()
{
    if (!myFindDialog || !IsConnected())
        return;
    // The lock lasts until this method returns, covering the reads of the folder's context,
    // folders, base and scope below.
    zItemLocker theLocker(myFindDialog->GetResultsFolderzOID());
    auto* theFolder = theLocker.GetPtrAs<zQueryResultsFolder>();
    if (!theFolder)
        return;
    cDynString theWords;
    GetControlText(kWordsField, theWords);
    auto theWaiter = std::make_unique<zResponseWaiter>(std::make_unique<zAttributeQueryRequestSM>(
        myAttributeID, theFolder->GetContext(), theFolder->GetPendingFolders(), theFolder->GetBaseString().View(),
        theWords.View(), theFolder->GetQueryScope(), kMaximumValues));
    // Registered before Start, so that the answer cannot come before there is someone to tell.
    theWaiter->AddBureaucratNotifyee(this, kAnswered, zWaiterNotifyee::kWhenDone);
    theWaiter->Start();
    // The waiter lives on its circuit and deletes itself.
    theWaiter.release();
    // Keeps one request in flight at a time; kAnswered enables the button again, and UpdateButtons
    // leaves it alone.
    EnableCommand(kFindButton, 0);
}

void zSubqueryDialogDir::OnAnswer(zWaiter* theWaiter)
{
    // A null waiter and an answer of another type both end in the notice.
    auto* theAnswer = theWaiter ? dynamic_cast<zAttributeResultSM*>(theWaiter->GetAnswer()) : nullptr;
    if (!theAnswer) {
        cErrorMessage theNotice(kWrongAnswerNotice);
        return;
    }
    cListBox* theFound = GetFoundList();
    if (!theAnswer->HasValues() || !theFound || theAnswer->GetValues().GetCount() == 0) {
        zErrorDialogDir theNoMatch(this);
        return;
    }
    const ListOfcDynString& theValues = theAnswer->GetValues();
    // New values go below those of earlier searches, and each is selected as it is added, leaving
    // the last one selected.
    for (uint16_t i = 0; i < theValues.GetCount(); ++i)
        theFound->SelectRow(theFound->AddString(QuotedValue(theValues.Get(i)->View())));
}

int zSubqueryDialogDir::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    switch (theCommand) {
    case kFindButton:
        OnFind();
        UpdateButtons();
        return 1;
    case kAnswered:
        // Whatever the answer, the wait is over: Find may ask again.
        EnableCommand(kFindButton, 1);
        OnAnswer(dynamic_cast<zWaiter*>(theArgument));
        UpdateButtons();
        return 1;
    case kSelectButton:
        OnSelect();
        UpdateButtons();
        return 1;
    case kRemoveButton:
        OnRemove();
        UpdateButtons();
        return 1;
    case 2:
        // The field is written before the base class handles the command.
        OnOk();
        UpdateButtons();
        return cDialogBox::HandleCommand(theCommand, theArgument, theWord);
    default:
        return cDialogBox::HandleCommand(theCommand, theArgument, theWord);
    }
}

zErrorDialogDir::zErrorDialogDir(cBureaucrat* theOwner) : cDialogBox(theOwner, kTemplateID) { RunModal(); }
