/*
 * Edits one search attribute in a modal dialog: its name, its attribute id, the kind of its value
 * entry and the design values of that kind. The constructor fills the controls and runs the dialog
 * itself, and HandleCommand routes what the user does to the handlers. myWidgetManager points at
 * the widget manager being designed: the attribute manager's own at first, then the one in
 * myOwnWidget once another kind is chosen. Ok reads the controls into it and hands a new one over
 * to the attribute manager.
 */
#include "query/attribute_manager_tool.h"

#include "platform/ui/edit_control.h"
#include "platform/ui/list_box.h"
#include "platform/ui/pane.h"
#include "platform/ui/radio_group.h"
#include "query/attribute_manager.h"
#include "query/list_helpers.h"

namespace {

// The value-list controls of the list kinds and the two fields of the radio buttons.
constexpr uint16_t kValueListControls[] = {zAttributeManagerToolDlgDir::kValuesList, zAttributeManagerToolDlgDir::kValueLabel,
                                           zAttributeManagerToolDlgDir::kValueField, zAttributeManagerToolDlgDir::kAddButton,
                                           zAttributeManagerToolDlgDir::kRemoveButton, zAttributeManagerToolDlgDir::kUpButton,
                                           zAttributeManagerToolDlgDir::kDownButton};
constexpr uint16_t kTwoValueControls[] = {zAttributeManagerToolDlgDir::kFirstLabel, zAttributeManagerToolDlgDir::kSecondLabel,
                                          zAttributeManagerToolDlgDir::kFirstField, zAttributeManagerToolDlgDir::kSecondField};

// The kind buttons send their kind code as the command, so the kinds must stay one unbroken range.
bool IsKind(uint16_t theCommand) { return theCommand >= zWidgetManager::kText && theCommand <= zWidgetManager::kCheckBox; }

} // namespace

zAttributeManagerToolDlgDir::zAttributeManagerToolDlgDir(cBureaucrat* theOwner, zAttributeManager& theManager)
    : cDialogBox(theOwner, kTemplateID), myAttributeManager(theManager), myWidgetManager(&theManager.GetWidgetManager())
{
    // Both groups start hidden, so that ShowDesignControls below brings up only the group the
    // current kind needs.
    for (uint16_t theId : kValueListControls)
        ShowControl(theId, 0);
    for (uint16_t theId : kTwoValueControls)
        ShowControl(theId, 0);
    if (cListBox* theList = GetListBox(kAttributeList))
        zAttributeIDHelper::FillList(*theList, zAttributeIDHelper::Offer::Every, myAttributeManager.GetAttributeID());
    if (cRadioGroup* theKinds = GetRadioGroup(kKindGroup))
        theKinds->Select(myWidgetManager->GetKindControlID());
    // Filling comes before showing, because ShowDesignControls selects the first row and sets the
    // Remove button by what the list already holds.
    FillDesignControls();
    ShowDesignControls(1);
    SetControlText(kNameField, myAttributeManager.GetLabel().View());
    // A label has at most 255 characters, so the end 32767 selects the whole name.
    SelectEditText(kNameField, 0, 32767);
    UpdateOk();
    RunModal();
}

zAttributeManagerToolDlgDir::~zAttributeManagerToolDlgDir() = default;

cListBox* zAttributeManagerToolDlgDir::GetValuesList() const { return GetListBox(kValuesList); }

// Acts on the group that myWidgetManager's design calls for, so hiding a group must happen while
// the pointer still names the manager it belongs to.
void zAttributeManagerToolDlgDir::ShowDesignControls(int theState)
{
    switch (myWidgetManager->GetDesign()) {
    case zWidgetManager::Design::None:
        return;
    case zWidgetManager::Design::TwoValues:
        for (uint16_t theId : kTwoValueControls)
            ShowControl(theId, theState);
        break;
    case zWidgetManager::Design::ValueList:
        for (uint16_t theId : kValueListControls)
            ShowControl(theId, theState);
        if (!theState)
            break;
        SetControlText(kValueField, "");
        if (cView* theField = FindSubview(kValueField))
            theField->SetFocus();
        if (cListBox* theList = GetValuesList(); theList && theList->GetCount() != 0) {
            theList->SelectRow(0);
            EnableCommand(kRemoveButton, 1);
        } else {
            EnableCommand(kRemoveButton, 0);
        }
        // Must follow the row selection, on which the state of the two move buttons depends.
        UpdateUpDown();
        EnableCommand(kAddButton, 0);
        break;
    }
    if (auto* thePane = dynamic_cast<cPane*>(FindSubview(kDesignPane)))
        thePane->InvalidateAll();
}

void zAttributeManagerToolDlgDir::FillDesignControls()
{
    const std::vector<std::string> theValues = myWidgetManager->GetDesignValues();
    switch (myWidgetManager->GetDesign()) {
    case zWidgetManager::Design::None:
        return;
    case zWidgetManager::Design::TwoValues:
        // A missing value shows as blank: with a single value, the first field gets it and the
        // second is emptied.
        SetControlText(kFirstField, theValues.size() > 0 ? theValues[0] : std::string());
        SetControlText(kSecondField, theValues.size() > 1 ? theValues[1] : std::string());
        return;
    case zWidgetManager::Design::ValueList:
        if (cListBox* theList = GetValuesList()) {
            // The list may still hold the values of a list kind chosen before; without this the
            // new ones would be added behind them.
            theList->Empty();
            for (const std::string& theValue : theValues)
                theList->AddString(theValue);
        }
        return;
    }
}

std::vector<std::string> zAttributeManagerToolDlgDir::GetShownValues() const
{
    std::vector<std::string> theValues;
    switch (myWidgetManager->GetDesign()) {
    case zWidgetManager::Design::None:
        break;
    case zWidgetManager::Design::TwoValues:
        // Yields two entries even when a field is blank, first field first, matching the positions
        // FillDesignControls uses.
        for (uint16_t theId : {uint16_t(kFirstField), uint16_t(kSecondField)}) {
            cDynString theText;
            GetControlText(theId, theText);
            theValues.push_back(theText.Std());
        }
        break;
    case zWidgetManager::Design::ValueList:
        if (cListBox* theList = GetValuesList())
            for (int32_t i = 0; i < theList->GetCount(); ++i)
                theValues.push_back(theList->GetTextAt(i).Std());
        break;
    }
    return theValues;
}

void zAttributeManagerToolDlgDir::ReadDesignControls()
{
    if (myWidgetManager->GetDesign() != zWidgetManager::Design::None)
        myWidgetManager->SetDesignValues(GetShownValues());
}

void zAttributeManagerToolDlgDir::UpdateOk()
{
    // Judged on what the dialog shows, without writing it into the widget manager yet.
    std::unique_ptr<zWidgetManager> theShown = myWidgetManager->Clone();
    if (theShown->GetDesign() != zWidgetManager::Design::None)
        theShown->SetDesignValues(GetShownValues());
    cDynString theName;
    GetControlText(kNameField, theName);
    // Command 2 is Ok. It needs a name as well as a design that the clone, given the shown values,
    // reports as complete.
    EnableCommand(2, theShown->IsDesignComplete() && !theName.IsEmpty() ? 1 : 0);
}

void zAttributeManagerToolDlgDir::UpdateUpDown() { EnableMoveButtons(*this, GetValuesList(), kUpButton, kDownButton); }

void zAttributeManagerToolDlgDir::OnKindChosen(uint16_t theKind)
{
    // Choosing the current kind again must not replace its manager, which would drop the values
    // entered so far.
    if (theKind == myWidgetManager->GetKindControlID())
        return;
    std::unique_ptr<zWidgetManager> theNew = zWidgetManager::Create(theKind);
    if (!theNew)
        return;
    // The order matters: hide the old group while myWidgetManager still points at the old manager,
    // then switch, then fill and show the new group.
    ShowDesignControls(0);
    // This destroys a manager from an earlier choice, to which myWidgetManager may still point, so
    // the pointer is set anew at once.
    myOwnWidget = std::move(theNew);
    myWidgetManager = myOwnWidget.get();
    FillDesignControls();
    ShowDesignControls(1);
    UpdateOk();
}

// The list box is used unchecked: HandleCommand calls this only after comparing its non-null
// argument with that very control. The id itself is not stored here; OnOk takes it from the
// selection.
void zAttributeManagerToolDlgDir::OnAttributeChosen()
{
    // The kind stays as chosen: the widget manager that Ok keeps is the one its button shows.
    if (const auto* theRecord = dynamic_cast<const zAidRecord*>(GetListBox(kAttributeList)->GetSelectedItem()))
        SetControlText(kNameField, theRecord->GetName().View());
    UpdateUpDown();
    UpdateOk();
}

void zAttributeManagerToolDlgDir::OnValueTyped()
{
    cDynString theValue;
    GetControlText(kValueField, theValue);
    const bool hasValue = !theValue.IsEmpty();
    EnableCommand(kAddButton, hasValue ? 1 : 0);
    // While the field holds text, Add is the default button, so Enter adds the value instead of
    // closing the dialog; an empty field gives the role back to Ok.
    SetDefaultButton(hasValue ? kAddButton : 2);
    UpdateUpDown();
}

void zAttributeManagerToolDlgDir::OnAddValue()
{
    cListBox* theList = GetValuesList();
    cDynString theValue;
    GetControlText(kValueField, theValue);
    if (!theList || theValue.IsEmpty())
        return;
    // Selects by the row AddString returns rather than assuming the value went to the end.
    theList->SelectRow(theList->AddString(theValue.View()));
    EnableCommand(kRemoveButton, 1);
    UpdateUpDown();
    SetControlText(kValueField, "");
    // With the field now empty, this disables Add and makes Ok the default button again.
    OnValueTyped();
    if (cView* theField = FindSubview(kValueField))
        theField->SetFocus();
}

void zAttributeManagerToolDlgDir::OnRemoveValue()
{
    cListBox* theList = GetValuesList();
    if (!theList || theList->GetSelectedIndex() == cListBox::kNone)
        return;
    theList->DeleteAt(theList->GetSelectedIndex());
    ReadDesignControls();
    // The deleted row took the selection with it, so the first remaining row is selected,
    // whichever one was removed.
    if (theList->GetCount() != 0)
        theList->SelectRow(0);
    EnableCommand(kRemoveButton, theList->GetCount() != 0 ? 1 : 0);
    UpdateUpDown();
}

void zAttributeManagerToolDlgDir::OnMoveValue(bool theIsUp)
{
    cListBox* theList = GetValuesList();
    const int32_t theIndex = theList ? theList->GetSelectedIndex() : cListBox::kNone;
    const int32_t theOther = theIsUp ? theIndex - 1 : theIndex + 1;
    // A missing list gives kNone, which ends the test before theList is dereferenced. With three
    // rows, moving row 2 down gives theOther 3 and nothing happens.
    if (theIndex == cListBox::kNone || theOther < 0 || theOther >= theList->GetCount())
        return;
    // The text is copied first, since the row is deleted before it is inserted again.
    const cDynString theText = theList->GetTextAt(theIndex);
    theList->DeleteAt(theIndex);
    // theOther is right in both directions after the deletion: moving A down in A, B, C leaves B,
    // C, and inserting at 1 gives B, A, C.
    theList->SelectRow(theList->InsertString(theOther, theText.View()));
    ReadDesignControls();
    UpdateUpDown();
}

void zAttributeManagerToolDlgDir::OnOk()
{
    cDynString theName;
    GetControlText(kNameField, theName);
    myAttributeManager.SetLabel(theName.View());
    if (cListBox* theList = GetListBox(kAttributeList))
        myAttributeManager.SetAttributeID(zAttributeIDHelper::GetSelectedID(*theList));
    // Must come before the handover below, while myWidgetManager still points at the manager that
    // is to receive the values.
    ReadDesignControls();
    // Empty when the kind was not changed; the attribute manager then already owns the manager
    // just written.
    if (myOwnWidget) {
        myWidgetManager = nullptr;
        myAttributeManager.SetWidgetManager(std::move(myOwnWidget));
        myWidgetManager = &myAttributeManager.GetWidgetManager();
    }
}

int zAttributeManagerToolDlgDir::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    // Tested ahead of the switch, so a control id within the range of kinds would never reach its
    // case.
    if (IsKind(theCommand)) {
        OnKindChosen(theCommand);
        return 1;
    }
    switch (theCommand) {
    case kAddButton: OnAddValue(); return 1;
    case kRemoveButton: OnRemoveValue(); return 1;
    case kUpButton: OnMoveValue(true); return 1;
    case kDownButton: OnMoveValue(false); return 1;
    case kSelectionChanged:
        // A selection change from elsewhere, such as the values list, only affects the move
        // buttons.
        if (theArgument && theArgument == GetListBox(kAttributeList))
            OnAttributeChosen();
        else
            UpdateUpDown();
        return 1;
    case kTextChanged:
        if (theArgument && theArgument == GetControl(kValueField))
            OnValueTyped();
        else
            UpdateOk();   // the name, and the two texts the radio buttons need
        return 1;
    case 2:
        // The attribute manager is updated before the base class handles Ok.
        OnOk();
        return cDialogBox::HandleCommand(theCommand, theArgument, theWord);
    default:
        // Cancel too: the attribute manager keeps the widget manager it had, and a new one goes
        // with the dialog.
        return cDialogBox::HandleCommand(theCommand, theArgument, theWord);
    }
}
