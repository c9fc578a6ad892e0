/*
 * Runs one row of the Find dialog: an attribute list and the value controls that suit the chosen
 * attribute. The attribute's widget manager supplies starting or restored values, ShowValues puts
 * them into the controls for its kind, and OperatorChanged shows the fields the chosen operator
 * needs. BuildQuery goes the other way: ReadValues collects the controls' contents and the widget
 * manager turns them into query text and a state that RestoreControls can show again later. The
 * Find dialog's SearchFull setting is passed to date widgets before they are used, since it
 * decides whether ages have units.
 */
#include "query/term_row.h"

#include "items/item_locker.h"
#include "items/transferable.h"
#include "platform/core/resource_templates.h"
#include "platform/ui/cursor.h"
#include "platform/frame/time_stamp.h"
#include "platform/ui/draw_text.h"
#include "platform/ui/edit_control.h"
#include "platform/ui/entry_list_box.h"
#include "platform/ui/number_field.h"
#include "platform/ui/push_button.h"
#include "platform/ui/radio_group.h"
#include "platform/ui/show_message.h"
#include "query/attribute_manager.h"
#include "query/attribute_state_manager.h"
#include "query/check_box_dialog.h"
#include "query/date_widget_manager.h"
#include "query/list_box_widget_manager.h"
#include "query/query_manager.h"
#include "query/radio_button_widget_manager.h"
#include "query/search_dialog.h"
#include "query/subquery_dialog.h"

#include <ctime>

namespace {

// The value controls, in the order they are hidden; the attribute list is never hidden.
constexpr uint16_t kValueControls[] = {
    zTerm::kValueText,  zTerm::kRadioGroup,   zTerm::kSubqueryButton, zTerm::kCheckBoxButton, zTerm::kChosenText,
    zTerm::kAndText,    zTerm::kValueList,    zTerm::kFirstDate,      zTerm::kSecondDate,     zTerm::kFirstNumber,
    zTerm::kSecondNumber, zTerm::kOperatorList, zTerm::kDaysText,     zTerm::kUnitsList,
};

// The row index is the stored unit, so the order matters: 0 is days, 1 is hours.
constexpr const char* kUnits[] = {"Days", "Hours"};
constexpr const char* kNothingChosen = "Nothing Chosen.";

std::string LabelOrNothing(const std::string& theLabel) { return theLabel.empty() ? kNothingChosen : theLabel; }

} // namespace

zTerm::zTerm(cView* theEnclosure, zSearchDialogDir* theFindDialog, const cRect& theRect)
    : cPane(theEnclosure, kTemplateID, theFindDialog, theRect), myFindDialog(theFindDialog)
{
    // The row hears its controls' changes; what it does not take goes on to the dialog.
    for (cView* theChild : GetChildren())
        if (auto* theControl = dynamic_cast<cControl*>(theChild))
            theControl->SetOwner(this);
    // Nothing suits the row until an attribute is chosen, so it starts with its value controls
    // hidden.
    HideValueControls();
}

zTerm::~zTerm() = default;

// Null when the row has no such subview or it is not a control; callers check before use.
cControl* zTerm::Control(uint16_t theId) const { return dynamic_cast<cControl*>(FindSubview(theId)); }

cEntryListBox* zTerm::GetAttributeList() const { return GetEntryList(kAttributeList); }

zAttributeManager* zTerm::GetSelectedAttributeManager() const
{
    cEntryListBox* theList = GetAttributeList();
    // Null when the list is missing, nothing is selected or the entry is not an attribute manager.
    // Callers then leave the row as it is or without value controls.
    return theList ? dynamic_cast<zAttributeManager*>(theList->GetSelectedEntry()) : nullptr;
}

bool zTerm::IsSearchFull() const { return myFindDialog && myFindDialog->GetSearchFull() != 0; }

void zTerm::HideValueControls()
{
    for (uint16_t theId : kValueControls) {
        ShowControl(theId, 0);
        // The button's enabled state follows the connection each time the row is reset, as it may
        // have changed since.
        if (theId == kSubqueryButton)
            if (cControl* theButton = Control(kSubqueryButton))
                theButton->Enable(IsConnected() ? 1 : 0);
    }
}

// Starts the selected attribute afresh, with its widget's initial values for the current time;
// what was entered for the previous attribute is not carried over.
void zTerm::ShowControls()
{
    HideValueControls();
    zAttributeManager* theManager = GetSelectedAttributeManager();
    if (!theManager)
        return;
    zWidgetManager& theWidget = theManager->GetWidgetManager();
    if (auto* theDate = dynamic_cast<zDateWidgetManager*>(&theWidget))
        theDate->SetSearchFull(IsSearchFull() ? 1 : 0);
    zWidgetManager::Values theValues;
    theWidget.InitValues(theValues, uint32_t(std::time(nullptr)));
    ShowValues(theWidget, theValues);
}

// Shows a saved state through the attribute manager with the same attribute ID; without a match
// the value controls stay hidden. The attribute list must already have that attribute selected,
// because OperatorChanged, reached through ShowValues, asks the list for the kind and returns
// early without a selection.
void zTerm::RestoreControls(zItemLocker theQueryManager, const zAttributeStateManager& theState)
{
    HideValueControls();
    if (auto* theForm = theQueryManager.GetPtrAs<zQueryManager>())
        for (uint16_t i = 0; i < theForm->GetAttributeManagerCount(); ++i)
            if (zAttributeManager* theManager = theForm->GetAttributeManagers().Get(i);
                theManager->GetAttributeID() == theState.GetAttributeID()) {
                zWidgetManager& theWidget = theManager->GetWidgetManager();
                if (auto* theDate = dynamic_cast<zDateWidgetManager*>(&theWidget))
                    theDate->SetSearchFull(IsSearchFull() ? 1 : 0);
                zWidgetManager::Values theValues;
                // Starting values come first and the saved state is laid over them; the other way
                // round, InitValues could overwrite what was restored.
                theWidget.InitValues(theValues, uint32_t(std::time(nullptr)));
                theWidget.RestoreValues(theState, theValues);
                // The label says what the restored choices are, also when the dialog is cancelled.
                if (auto* theChoices = dynamic_cast<zCheckBoxWidgetManager*>(&theWidget))
                    SetControlText(kChosenText, LabelOrNothing(zCheckBoxDialogDirector::LabelOf(*theChoices)));
                ShowValues(theWidget, theValues);
                break;
            }
    theQueryManager.Unlock();
}

void zTerm::FillOperators(zWidgetManager& theManager)
{
    cEntryListBox* theList = GetEntryList(kOperatorList);
    if (!theList)
        return;
    // Emptied first: the date and number kinds share the list, and an index must name the
    // kind's own operator.
    theList->Clear();
    const bool isDate = theManager.GetKindControlID() == zWidgetManager::kDate;
    const cStringListResource theNames = cStringListResource::Load(isDate ? kDateOperators : kNumberOperators);
    // Numbers take the operators with ids 0 to 3, so an entry with id 4 is left out; for dates the
    // widget gives the limit. The list index later serves as the operator, so the names must come
    // in id order without gaps.
    const uint16_t theCount = isDate ? static_cast<zDateWidgetManager&>(theManager).GetOperatorCount() : 4;
    for (const auto& theEntry : theNames.GetEntries())
        if (theEntry.myId < theCount)
            theList->AddEntry(theEntry.myText);
}

void zTerm::ShowValues(zWidgetManager& theManager, const zWidgetManager::Values& theValues)
{
    switch (theManager.GetKindControlID()) {
    case zWidgetManager::kTeeterTotter:
        // This kind is a text field with a lookup button, so it falls through to the text case for
        // the field itself.
        ShowControl(kSubqueryButton);
        if (cControl* theButton = Control(kSubqueryButton))
            theButton->Enable(IsConnected() ? 1 : 0);
        [[fallthrough]];
    case zWidgetManager::kText:
        SetControlText(kValueText, theValues.myText.View());
        ShowControl(kValueText);
        break;
    case zWidgetManager::kListBox:
        if (cEntryListBox* theList = GetEntryList(kValueList)) {
            theList->Clear();
            const ListOfcDynString& theChoices = static_cast<zListBoxWidgetManager&>(theManager).GetValues();
            for (uint16_t i = 0; i < theChoices.GetCount(); ++i)
                theList->AddEntry(theChoices.Get(i)->View());
            // The choices are added before the selection is set, since Clear has emptied the list.
            theList->SelectRow(theValues.mySelected);
        }
        ShowControl(kValueList);
        break;
    case zWidgetManager::kCheckBox:
        ShowChosenValues(theManager);
        break;
    case zWidgetManager::kRadioButtons:
        if (auto* theGroup = GetRadioGroup(kRadioGroup)) {
            auto& theRadio = static_cast<zRadioButtonWidgetManager&>(theManager);
            theGroup->SetButtonText(kFirstButton, theRadio.GetFirstChoice().View());
            theGroup->SetButtonText(kSecondButton, theRadio.GetSecondChoice().View());
            // A button ID of 0 means no choice, and the group is then left as it is.
            if (theValues.myCheckedButton != 0)
                theGroup->Check(theValues.myCheckedButton);
        }
        ShowControl(kRadioGroup);
        break;
    case zWidgetManager::kNumber:
    case zWidgetManager::kDate: {
        FillOperators(theManager);
        // The operator is selected before OperatorChanged runs below, because that method reads it
        // back from the list.
        if (cEntryListBox* theList = GetEntryList(kOperatorList))
            theList->SelectRow(theValues.myOperator);
        ShowControl(kOperatorList);
        // Both numbers and both dates are filled whichever operator is chosen, so a field shown
        // after a change of operator already has its text.
        SetControlText(kFirstNumber, theValues.myFirstNumber.View());
        SetControlText(kSecondNumber, theValues.mySecondNumber.View());
        SetControlText(kFirstDate, theValues.myFirstDate.View());
        SetControlText(kSecondDate, theValues.mySecondDate.View());
        if (cEntryListBox* theUnits = GetEntryList(kUnitsList)) {
            theUnits->Clear();
            for (const char* theUnit : kUnits)
                theUnits->AddEntry(theUnit);
            // Without SearchFull the units list stays hidden, and row 0 keeps the age in days.
            theUnits->SelectRow(IsSearchFull() ? theValues.myUnits : 0);
        }
        OperatorChanged();
        break;
    }
    default: break;
    }
}

// Changes visibility alone and leaves the texts in place, so switching operators loses no input. A
// date with Between shows both dates and the "and" text; with Within it shows the first number,
// followed by the units list under SearchFull or the days text otherwise.
void zTerm::OperatorChanged()
{
    zAttributeManager* theManager = GetSelectedAttributeManager();
    cEntryListBox* theList = GetEntryList(kOperatorList);
    if (!theManager || !theList)
        return;
    const int32_t theOperator = theList->GetSelectedIndex();
    if (theManager->GetWidgetManager().GetKindControlID() == zWidgetManager::kNumber) {
        // Index 3 is the number kind's Between, the last of the four operators FillOperators adds;
        // the others need one number.
        const bool isBetween = theOperator == 3;
        ShowControl(kFirstNumber);
        ShowControl(kAndText, isBetween);
        ShowControl(kSecondNumber, isBetween);
        return;
    }
    const bool isAge = theOperator == zDateWidgetManager::kWithin || theOperator == zDateWidgetManager::kNotWithin;
    ShowControl(kFirstDate, !isAge);
    ShowControl(kAndText, theOperator == zDateWidgetManager::kBetween);
    ShowControl(kSecondDate, theOperator == zDateWidgetManager::kBetween);
    ShowControl(kFirstNumber, isAge);
    // The units are chosen with SearchFull; without it a Within counts days.
    ShowControl(kUnitsList, isAge && IsSearchFull());
    ShowControl(kDaysText, isAge && !IsSearchFull());
}

// Opens the check-box dialog at once, so choosing or restoring such an attribute brings it up
// without a press of the button. theManager must be a zCheckBoxWidgetManager, as the cast is not
// checked.
void zTerm::ShowChosenValues(zWidgetManager& theManager)
{
    ShowControl(kCheckBoxButton);
    {
        // The inner block ends the dialog object and then the wait cursor before the label is
        // shown.
        cWaitCursor theWait;
        zCheckBoxDialogDirector theDialog(this, static_cast<zCheckBoxWidgetManager&>(theManager));
        // Cancel keeps the label as it was.
        if (theDialog.GetEndCode() == zCheckBoxDialogDirector::kOk)
            SetControlText(kChosenText, LabelOrNothing(theDialog.GetChosenText()));
    }
    ShowControl(kChosenText);
}

// Reads the controls of all kinds, hidden ones included, and leaves it to the widget manager to
// use the values of its own kind.
zWidgetManager::Values zTerm::ReadValues() const
{
    zWidgetManager::Values theValues;
    cDynString theText;
    GetControlText(kValueText, theText);
    theValues.myText = theText.View();
    // A negative index is raised to 0, the first operator, before the cast; -1 would otherwise
    // become 65535.
    if (cEntryListBox* theList = GetEntryList(kOperatorList))
        theValues.myOperator = uint16_t(std::max<int32_t>(theList->GetSelectedIndex(), 0));
    GetControlText(kFirstDate, theText);
    theValues.myFirstDate = theText.View();
    GetControlText(kSecondDate, theText);
    theValues.mySecondDate = theText.View();
    GetControlText(kFirstNumber, theText);
    theValues.myFirstNumber = theText.View();
    GetControlText(kSecondNumber, theText);
    theValues.mySecondNumber = theText.View();
    if (cEntryListBox* theUnits = GetEntryList(kUnitsList))
        theValues.myUnits = IsSearchFull() ? uint16_t(std::max<int32_t>(theUnits->GetSelectedIndex(), 0)) : 0;
    // Kept as the list gives it, without the raise to 0, so a missing selection stays distinct
    // from the first row.
    if (cEntryListBox* theList = GetEntryList(kValueList))
        theValues.mySelected = theList->GetSelectedIndex();
    if (auto* theGroup = GetRadioGroup(kRadioGroup))
        theValues.myCheckedButton = theGroup->GetCheckedId();
    return theValues;
}

// Without a selected attribute the outputs stay untouched, so callers must pass them in a state
// they can use as it is.
void zTerm::BuildQuery(cDynString& theLabel, cDynString& theAttributePart, cDynString& theDisplayed,
                       cDynString& thePiece, zAttributeStateManager& theState)
{
    zAttributeManager* theManager = GetSelectedAttributeManager();
    if (!theManager)
        return;
    // The ID goes into the state here because RestoreControls finds the attribute by it.
    theState.SetAttributeID(theManager->GetAttributeID());
    theAttributePart = theManager->GetAttributePart();
    // The label is added to what theLabel already holds, while the attribute part replaces the old
    // text.
    theLabel = theLabel.Std() + theManager->GetLabel().Std();
    zWidgetManager& theWidget = theManager->GetWidgetManager();
    if (auto* theDate = dynamic_cast<zDateWidgetManager*>(&theWidget))
        theDate->SetSearchFull(IsSearchFull() ? 1 : 0);
    theWidget.BuildQuery(ReadValues(), theAttributePart.View(), theDisplayed, thePiece, theState);
}

int zTerm::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    if (theCommand == kSelectionChanged) {
        const auto* theSender = dynamic_cast<cView*>(theArgument);
        const uint16_t theId = theSender ? theSender->GetId() : 0;
        // A new attribute resets the values; a new operator just changes which fields show.
        if (theId == kAttributeList)
            ShowControls();
        else if (theId == kOperatorList)
            OperatorChanged();
        // Selection changes from the row's other controls stop here too and do not reach the base
        // class.
        return 1;
    }
    if (theCommand == kSubqueryButton) {
        zAttributeManager* theManager = GetSelectedAttributeManager();
        // Needs both the text field, which receives the chosen values, and an attribute to look
        // up. The dialog runs inside its constructor, so the row goes on once it has closed.
        if (auto* theField = GetEditControl(kValueText); theField && theManager)
            zSubqueryDialogDir theDialog(this, theField, theManager->GetAttributeID(), myFindDialog);
        return 1;
    }
    if (theCommand == kCheckBoxButton) {
        // The kind is checked first because ShowChosenValues casts the manager without a check.
        if (zAttributeManager* theManager = GetSelectedAttributeManager();
            theManager && theManager->GetWidgetManager().GetKindControlID() == zWidgetManager::kCheckBox)
            ShowChosenValues(theManager->GetWidgetManager());
        return 1;
    }
    return cPane::HandleCommand(theCommand, theArgument, theWord);
}

void zDateField::ReportFormatError()
{
    // Beeps and shows an example of the format; the text in the field is left as typed.
    MessageBeep(0);
    ShowMessage("Please use format 12/24/94", "Format Error", 1);
}
