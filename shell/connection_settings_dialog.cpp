/*
 * Runs the connection settings dialog on a record of settings. Setup fills the controls from the
 * record, and each notification then writes the user's change back into it, so the record is what
 * command 2 saves. The radio groups are the exception: they are read only at the save. An area
 * code change fetches a new set of access numbers, resets the primary and alternate choices and
 * refills both lists. Command 2 is switched off while the primary number is empty.
 */
#include "shell/connection_settings_dialog.h"

#include "platform/core/resource_templates.h"
#include "platform/frame/error_message.h"
#include "platform/ui/check_box.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/control.h"
#include "platform/ui/edit_control.h"
#include "platform/ui/radio_group.h"

#include <algorithm>

namespace {

// These arrive in HandleCommand through the same argument as command ids, so a control id handled
// there must not share their values.
constexpr uint16_t kNotifyEditChanged = 12;
constexpr uint16_t kNotifyTextEdited = 13;
constexpr uint16_t kNotifySelection = 17;

std::vector<std::string> StringListTexts(uint16_t theNumber)
{
    std::vector<std::string> theTexts;
    if (std::optional<cStringListResource> theList = cStringListResource::Find(theNumber))
        for (const cStringListResource::Entry& theEntry : theList->GetEntries())
            theTexts.emplace_back(theEntry.myText);
    return theTexts;
}

void Fill(cComboBox& theList, const std::vector<std::string>& theTexts)
{
    // Emptying first matters because the number lists are filled again after each accepted area
    // code.
    theList.Empty();
    for (const std::string& theText : theTexts)
        theList.AddString(theText);
}

// Selects the entry equal to theText, else the first; answers whether theText was found.
bool SelectText(cComboBox& theList, const std::string& theText)
{
    const int32_t theIndex = theList.FindExact(theText);
    theList.SetCurrent(theIndex != cComboBox::kNone ? theIndex : 0);
    return theIndex != cComboBox::kNone;
}

}   // namespace

zConnectionSettingsDialog::zConnectionSettingsDialog(cBureaucrat* theOwner)
    : cDialogBox(theOwner, kTemplateID), myRecord(mySettings.GetRecord())
{
    // The dialog runs from inside the constructor, so making the object shows it. Setup has to
    // come first, so that the user meets filled controls.
    Setup();
    RunModal();
}

cComboBox* zConnectionSettingsDialog::List(uint16_t theId) const
{
    return GetComboBox(theId);
}

void zConnectionSettingsDialog::ShowPrefix(uint16_t theField, uint16_t theIsOn, const std::string& thePrefix)
{
    cEditControl* theEdit = GetEditControl(theField);
    if (!theEdit)
        return;
    // Switching a prefix off only disables the field; its text stays, and so does the prefix in
    // the record, ready to be shown again.
    if (theIsOn)
        theEdit->SetText(thePrefix);
    theEdit->Enable(theIsOn ? 1 : 0);
}

void zConnectionSettingsDialog::Setup()
{
    SetControlText(kAreaCodeField, myRecord.myAreaCode);
    if (cRadioGroup* theGroup = GetRadioGroup(kDialTypeGroup))
        theGroup->Select(myRecord.myToneDialing ? kToneButton : kPulseButton);
    if (cCheckBox* theBox = GetCheckBox(kCallWaitingBox))
        theBox->SetCheck(myRecord.myCallWaitingPrefixOn ? 1 : 0);
    ShowPrefix(kCallWaitingField, myRecord.myCallWaitingPrefixOn, myRecord.myCallWaitingPrefix);
    if (cCheckBox* theBox = GetCheckBox(kOutsideLineBox))
        theBox->SetCheck(myRecord.myOutsideLinePrefixOn ? 1 : 0);
    ShowPrefix(kOutsideLineField, myRecord.myOutsideLinePrefixOn, myRecord.myOutsideLinePrefix);
    // Indexed by the stored volume, 0 for off to 3 for high; TakeRadioChoices maps the buttons
    // back and must keep the same order. The range check guards the array, and a larger stored
    // value selects no button.
    static constexpr uint16_t kSpeakerButtons[] = {kSpeakerOffButton, kSpeakerLowButton, kSpeakerMediumButton, kSpeakerHighButton};
    if (cRadioGroup* theGroup = GetRadioGroup(kSpeakerGroup); theGroup && myRecord.mySpeakerVolume <= 3)
        theGroup->Select(kSpeakerButtons[myRecord.mySpeakerVolume]);

    // The number vectors have to be loaded before the two fill calls below, which copy them into
    // the lists. Primary and alternate start from the same numbers.
    GetAccessNumbers(myAccessNumbers, myRecord.myAreaCode, mySettings);
    myAlternateNumbers = myAccessNumbers;
    mySpeeds = StringListTexts(kSpeedTexts);
    myPorts = StringListTexts(kPortNames);
    GetModemTypes(myModemTypes, mySettings);

    FillPrimaryList();
    FillAlternateList();
    if (cComboBox* theList = List(kSpeedList)) {
        Fill(*theList, mySpeeds);
        SelectText(*theList, myRecord.mySpeed);
    }
    if (cComboBox* theList = List(kPortList)) {
        Fill(*theList, myPorts);
        // Ports count from 1 and list entries from 0: port 2 selects entry 1. An unset port 0
        // shows the first entry.
        theList->SetCurrent(myRecord.myPort > 0 ? myRecord.myPort - 1 : 0);
    }
    if (cComboBox* theList = List(kModemTypeList)) {
        Fill(*theList, myModemTypes);
        SelectText(*theList, myRecord.myModemType);
    }
}

void zConnectionSettingsDialog::FillPrimaryList()
{
    cComboBox* theList = List(kPrimaryList);
    if (!theList)
        return;
    Fill(*theList, myAccessNumbers);
    if (myRecord.myPrimaryNumber.empty()) {
        theList->SetCurrent(0);
        // The edit text is set after the selection, so that the field ends up empty and the user
        // has to give a number before command 2 is enabled.
        theList->SetEditText({});
        EnableCommand(2, 0);
        return;
    }
    // A number that the list does not hold gives way to the list's first.
    if (!SelectText(*theList, myRecord.myPrimaryNumber) && theList->GetCount() > 0)
        myRecord.myPrimaryNumber = theList->GetTextAt(0).Std();
    theList->SetEditText(myRecord.myPrimaryNumber);
    EnableCommand(2, 1);
}

void zConnectionSettingsDialog::FillAlternateList()
{
    cComboBox* theList = List(kAlternateList);
    if (!theList)
        return;
    Fill(*theList, myAlternateNumbers);
    // Unlike the primary number, an alternate that the list lacks is not replaced: the first entry
    // is selected, but the edit text below still shows the record's number.
    if (myRecord.myAlternateNumber.empty() || !SelectText(*theList, myRecord.myAlternateNumber))
        theList->SetCurrent(0);
    // A number typed before, that no list holds, is still the one the record names.
    theList->SetEditText(myRecord.myAlternateNumber.empty() ? theList->GetTextAt(0).Std() : myRecord.myAlternateNumber);
}

void zConnectionSettingsDialog::PrefixBoxChanged(uint16_t theBox, uint16_t theField, uint16_t& theFlag, const std::string& thePrefix)
{
    const cCheckBox* theCheck = GetCheckBox(theBox);
    // theFlag refers to a field of the record, so the box's state is stored at once. A missing box
    // counts as off.
    theFlag = theCheck && theCheck->IsChecked() ? 1 : 0;
    ShowPrefix(theField, theFlag, thePrefix);
}

bool zConnectionSettingsDialog::TakeEditedPrefix(uint16_t theField, std::string& thePrefix)
{
    cEditControl* theEdit = GetEditControl(theField);
    if (!theEdit || !theEdit->IsModified())
        return false;
    // Cleared even when the text turns out empty, so that one edit is handled once.
    theEdit->SetModified(false);
    const std::string theText = theEdit->GetText().Std();
    // An emptied field leaves the stored prefix as it was.
    if (!theText.empty())
        thePrefix = theText;
    return true;
}

void zConnectionSettingsDialog::EditChanged()
{
    // Each rule runs for the field the user changed, and its modified flag is cleared, so that a
    // later change of another field does not run it again.
    if (cEditControl* theArea = GetEditControl(kAreaCodeField); theArea && theArea->IsModified()) {
        theArea->SetModified(false);
        // Retyping the code already in the record must not reach AreaCodeChanged, which would
        // throw away the chosen numbers.
        if (theArea->GetText().View() != myRecord.myAreaCode)
            AreaCodeChanged();
    }
    TakeEditedPrefix(kOutsideLineField, myRecord.myOutsideLinePrefix);
    TakeEditedPrefix(kCallWaitingField, myRecord.myCallWaitingPrefix);
}

void zConnectionSettingsDialog::AreaCodeChanged()
{
    cEditControl* theArea = GetEditControl(kAreaCodeField);
    if (!theArea)
        return;
    const std::string theCode = theArea->GetText().Std();
    // This runs while the user types: for "415" nothing happens at "4" and "41", and the numbers
    // are looked up at the third character.
    if (theCode.size() != 3)
        return;
    const bool isFirst = myRecord.myAreaCode.empty();
    std::vector<std::string> theNumbers;
    if (!GetAccessNumbers(theNumbers, theCode, mySettings)) {
        // A first area code is kept even without numbers: the user may type the number.
        if (isFirst) {
            myRecord.myAreaCode = theCode;
            return;
        }
        // With an earlier code to go back to, the user is told and the field returns to that code;
        // the record and both lists stay as they were.
        cErrorMessage theNotice(kNoAccessNumbersNotice);
        theArea->SetText(myRecord.myAreaCode);
        return;
    }
    myRecord.myAreaCode = theCode;
    myAccessNumbers = std::move(theNumbers);
    // Taking front() relies on GetAccessNumbers answering true only with at least one number. Both
    // choices drop to the first number of the new area, and the record must be set before the fill
    // calls, which select from it.
    myRecord.myPrimaryNumber = myAccessNumbers.front();
    myAlternateNumbers = myAccessNumbers;
    myRecord.myAlternateNumber = myAlternateNumbers.front();
    FillPrimaryList();
    FillAlternateList();
}

void zConnectionSettingsDialog::SpeedChosen()
{
    cComboBox* theList = List(kSpeedList);
    if (!theList)
        return;
    const std::string theChosen = theList->GetCurrentText().Std();
    if (theChosen == myRecord.mySpeed)
        return;
    // Choosing "14400" records "19200"; other speeds are stored as shown. AreaCodeChanged then
    // works from the code in the field, so with three characters there and numbers found, both
    // number choices are reset to the first.
    myRecord.mySpeed = theChosen == "14400" ? "19200" : theChosen;
    AreaCodeChanged();
}

void zConnectionSettingsDialog::ListTextEdited(const cObject* theList)
{
    // The notification carries the control itself, so the list is recognised by comparing
    // pointers. Typed text goes into the record as it stands, whether or not the list holds it.
    if (theList == List(kPrimaryList)) {
        myRecord.myPrimaryNumber = List(kPrimaryList)->GetEditText().Std();
        EnableCommand(2, myRecord.myPrimaryNumber.empty() ? 0 : 1);
    } else if (theList == List(kAlternateList)) {
        myRecord.myAlternateNumber = List(kAlternateList)->GetEditText().Std();
    }
}

void zConnectionSettingsDialog::SelectionChanged(const cObject* theList)
{
    if (theList == List(kPortList)) {
        // Turns the entry index back into a port number held to 1..4: entry 0 gives 1, and entry 5
        // would give 4.
        myRecord.myPort = uint16_t(std::clamp<int32_t>(List(kPortList)->GetCurrent() + 1, 1, 4));
    } else if (theList == List(kPrimaryList)) {
        myRecord.myPrimaryNumber = List(kPrimaryList)->GetCurrentText().Std();
        // The same rule as for typed text: no primary number, no command 2.
        EnableCommand(2, myRecord.myPrimaryNumber.empty() ? 0 : 1);
    } else if (theList == List(kAlternateList)) {
        myRecord.myAlternateNumber = List(kAlternateList)->GetCurrentText().Std();
    } else if (theList == List(kModemTypeList)) {
        myRecord.myModemType = List(kModemTypeList)->GetCurrentText().Std();
    } else if (theList == List(kSpeedList)) {
        SpeedChosen();
    }
}

void zConnectionSettingsDialog::TakeRadioChoices()
{
    const cRadioGroup* theDial = GetRadioGroup(kDialTypeGroup);
    // Anything but the tone button, including no choice or a missing group, is stored as pulse.
    myRecord.myToneDialing = theDial && theDial->GetCheckedId() == kToneButton ? 1 : 0;
    const cRadioGroup* theSpeaker = GetRadioGroup(kSpeakerGroup);
    // The default takes in the high button as well as no choice or a missing group, so those are
    // stored as volume 3.
    switch (theSpeaker ? theSpeaker->GetCheckedId() : 0) {
    case kSpeakerOffButton: myRecord.mySpeakerVolume = 0; break;
    case kSpeakerLowButton: myRecord.mySpeakerVolume = 1; break;
    case kSpeakerMediumButton: myRecord.mySpeakerVolume = 2; break;
    default: myRecord.mySpeakerVolume = 3; break;
    }
}

int zConnectionSettingsDialog::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    switch (theCommand) {
    case 2:
        // The radio choices must be taken before the save, since no notification has put them into
        // the record. A failed save shows a message, and the command still goes on to the base
        // class.
        TakeRadioChoices();
        if (!SaveCommSettings(myRecord))
            cErrorMessage theNotice("The connection settings could not be saved.", "Connection Settings");
        break;
    case kOutsideLineBox:
        PrefixBoxChanged(kOutsideLineBox, kOutsideLineField, myRecord.myOutsideLinePrefixOn, myRecord.myOutsideLinePrefix);
        break;
    case kCallWaitingBox:
        PrefixBoxChanged(kCallWaitingBox, kCallWaitingField, myRecord.myCallWaitingPrefixOn, myRecord.myCallWaitingPrefix);
        break;
    case kNotifyEditChanged:
        EditChanged();
        break;
    case kNotifyTextEdited:
        ListTextEdited(theArgument);
        break;
    case kNotifySelection:
        SelectionChanged(theArgument);
        break;
    default:
        break;
    }
    // Each case breaks rather than returns, so the base class gets every command after the record
    // has been brought up to date.
    return cDialogBox::HandleCommand(theCommand, theArgument, theWord);
}
