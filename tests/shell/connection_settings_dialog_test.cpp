// The Connection Settings dialog from its template over the [COMM] record: what it shows, the
// rules of its fields and lists, and that only OK writes the profile.

#include "platform/ui/check_box.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/edit_control.h"
#include "platform/ui/push_button.h"
#include "platform/ui/radio_group.h"
#include "shell/connection_settings_dialog.h"
#include "tests/shell/shell_fixture.h"

#include <functional>
#include <string>

namespace {

using D = zConnectionSettingsDialog;

// One area code for each key, its numbers separated by commas. The first list has a blank after
// the comma and the second has none, so both forms are read.
const std::string kNumbers = "[AccessNumbers]\n212=555-0101, 555-0102\n415=555-0201,555-0202\n";
// The primary number is the second of its area code and the alternate the first, so a dialog that
// merely showed the list's order would fail. The outside line prefix is stored without its "On"
// key, which makes it a kept prefix that is switched off.
const std::string kStored = "[COMM]\nAreaCode=212\nPrimaryNumber=555-0102\nAlternateNumber=555-0101\nToneDialing=0\n"
                            "CallWaitingPrefixOn=1\nCallWaitingPrefix=*70\nOutsideLinePrefix=9\nModemType=Acme\n"
                            "Port=3\nSpeed=9600\nSpeakerVolume=2\n";

class ConnectionSettingsTest : public ShellTest {
protected:
    // Opens the dialog through its menu command; theUser works in it and closes it.
    void Open(const std::string& theProfile, std::function<void(D&)> theUser)
    {
        // The answer is set up before the command is sent, because HandleCommand returns only
        // after the dialog has closed. That is also why isSeen can be a local captured by
        // reference and checked right after it.
        Start(theProfile);
        bool isSeen = false;
        myDriver->AnswerNextDialog([&](cDialogBox& d) {
            isSeen = true;
            // Guards the cast below. A failed ASSERT leaves only this lambda, not the test.
            ASSERT_EQ(d.GetTemplateId(), D::kTemplateID);
            theUser(static_cast<D&>(d));
            // A test that only looks may leave the dialog open; it is then ended with 3, the
            // number of the Cancel button.
            if (!d.IsEnded())
                d.EndDialog(3);
        });
        // Drops what was recorded during the start, so that a test can count the notices of the
        // dialog alone.
        myRecorder->ClearRecords();
        EXPECT_EQ(myApp->HandleCommand(zzKesApp::ID_CMD_CONNECTION_SETTINGS, nullptr, 1), 1);
        EXPECT_TRUE(isSeen);
    }
    static std::string Text(D& d, uint16_t theList) { return d.GetComboBox(theList)->GetEditText().Std(); }
    static bool IsOkEnabled(D& d) { return d.GetPushButton(2)->IsEnabled(); }
    // The user chooses entry theIndex of a list.
    static void Choose(D& d, uint16_t theList, int32_t theIndex)
    {
        // The entry is set first, so that whoever handles the notification finds the new choice
        // already in the list.
        d.GetComboBox(theList)->SetCurrent(theIndex);
        d.GetComboBox(theList)->Notify(17);
    }
    // Typing is reported with another number than choosing from the list, so the two helpers are
    // not interchangeable.
    static void TypeNumber(D& d, uint16_t theList, std::string_view theText)
    {
        d.GetComboBox(theList)->SetEditText(theText);
        d.GetComboBox(theList)->Notify(13);
    }
    // The field's text replaced at once, as a paste does.
    static void Edit(D& d, uint16_t theField, std::string_view theText)
    {
        cEditControl* theEdit = d.GetEditControl(theField);
        theEdit->SetText(theText);
        // The text is set by the program here, so the mark of a user's edit is added by hand
        // before the notification goes out.
        theEdit->SetModified(true);
        theEdit->Notify(12);
    }
    static void Tick(D& d, uint16_t theBox, int theState)
    {
        // The box gets its new state before the command, as the handler is to act on the state
        // after the click.
        d.GetCheckBox(theBox)->SetCheck(theState);
        d.HandleCommand(theBox, d.GetCheckBox(theBox), 1);
    }
};

TEST_F(ConnectionSettingsTest, ShowsTheStoredRecordAndCancelWritesNothing)
{
    std::string theBefore;
    Open(kStored + kNumbers, [&](D& d) {
        // Read while the dialog is open and not before the start, so that anything the start
        // itself writes is on both sides of the comparison at the end.
        theBefore = myHome.ReadFile("orvane.ini");
        cDynString theText;
        d.GetControlText(D::kAreaCodeField, theText);
        EXPECT_EQ(theText.Std(), "212");
        EXPECT_EQ(d.GetRadioGroup(D::kDialTypeGroup)->GetCheckedId(), D::kPulseButton);
        EXPECT_EQ(d.GetRadioGroup(D::kSpeakerGroup)->GetCheckedId(), D::kSpeakerMediumButton);
        EXPECT_TRUE(d.GetCheckBox(D::kCallWaitingBox)->IsChecked());
        EXPECT_EQ(d.GetEditControl(D::kCallWaitingField)->GetText().Std(), "*70");
        // The 9 is in the record, but without OutsideLinePrefixOn the field stays disabled.
        EXPECT_FALSE(d.GetEditControl(D::kOutsideLineField)->IsEnabled());
        EXPECT_EQ(d.GetComboBox(D::kPrimaryList)->GetCount(), 2);
        EXPECT_EQ(Text(d, D::kPrimaryList), "555-0102");
        EXPECT_EQ(Text(d, D::kAlternateList), "555-0101");
        EXPECT_EQ(d.GetComboBox(D::kSpeedList)->GetCurrentText().Std(), "9600");
        EXPECT_EQ(d.GetComboBox(D::kPortList)->GetCurrentText().Std(), "COM3");
        EXPECT_EQ(d.GetComboBox(D::kModemTypeList)->GetCurrentText().Std(), "Hayes Compatible") << "an unknown type";
        EXPECT_TRUE(IsOkEnabled(d));
        // Two real changes before Cancel; without them an unchanged file would prove nothing.
        Choose(d, D::kPortList, 0);
        d.GetRadioGroup(D::kDialTypeGroup)->Select(D::kToneButton);
        cUiDriver::PressButton(d, 3);
    });
    EXPECT_EQ(myHome.ReadFile("orvane.ini"), theBefore);
}

TEST_F(ConnectionSettingsTest, OkWritesEveryFieldOfTheRecord)
{
    Open(kStored + kNumbers, [&](D& d) {
        d.GetRadioGroup(D::kDialTypeGroup)->Select(D::kToneButton);
        d.GetRadioGroup(D::kSpeakerGroup)->Select(D::kSpeakerOffButton);
        Choose(d, D::kPortList, 1);
        Choose(d, D::kModemTypeList, 1);
        // Entry 1 is 555-0102, already the primary number: the same number may stand in both
        // places.
        Choose(d, D::kAlternateList, 1);
        Tick(d, D::kOutsideLineBox, 1);
        EXPECT_EQ(d.GetEditControl(D::kOutsideLineField)->GetText().Std(), "9") << "the kept prefix comes back";
        Edit(d, D::kOutsideLineField, "8");
        cUiDriver::PressButton(d, 2);
    });
    struct Expected {
        const char* key;
        const char* value;
    };
    // Holds changed and untouched keys together. Port entry 1 is stored as 2, because entries
    // count from 0 and ports from 1, while AreaCode, Speed and CallWaitingPrefix must come through
    // OK as they were.
    for (const Expected& e : {Expected{"ToneDialing", "1"}, Expected{"SpeakerVolume", "0"}, Expected{"Port", "2"},
                              Expected{"ModemType", "Non Hayes"}, Expected{"AlternateNumber", "555-0102"},
                              Expected{"PrimaryNumber", "555-0102"}, Expected{"OutsideLinePrefixOn", "1"},
                              Expected{"OutsideLinePrefix", "8"}, Expected{"CallWaitingPrefix", "*70"},
                              Expected{"AreaCode", "212"}, Expected{"Speed", "9600"}}) {
        SCOPED_TRACE(e.key);
        EXPECT_EQ(ReadSetting("COMM", e.key), e.value);
    }
}

TEST_F(ConnectionSettingsTest, OkNeedsAPrimaryNumber)
{
    // No area code and no access numbers, so nothing can fill in a primary number for the user.
    Open("[COMM]\nPort=0\n", [&](D& d) {
        EXPECT_FALSE(IsOkEnabled(d));
        EXPECT_EQ(d.GetComboBox(D::kPortList)->GetCurrentText().Std(), "COM1");
        TypeNumber(d, D::kPrimaryList, "555-0199");
        EXPECT_TRUE(IsOkEnabled(d));
        // The button follows every change of the number, so emptying the field has to disable it
        // again.
        TypeNumber(d, D::kPrimaryList, "");
        EXPECT_FALSE(IsOkEnabled(d));
        TypeNumber(d, D::kPrimaryList, "555-0199");
        EXPECT_EQ(d.GetRecord().myPort, 0) << "showing COM1 stores nothing";
        cUiDriver::PressButton(d, 2);
    });
    EXPECT_EQ(ReadSetting("COMM", "PrimaryNumber"), "555-0199");
    // The list shows COM1 for a port of 0, and OK keeps the 0 because the user never chose a port.
    EXPECT_EQ(ReadSetting("COMM", "Port"), "0");
}

TEST_F(ConnectionSettingsTest, OnlyAThreeCharacterAreaCodeWithNumbersReplacesThem)
{
    struct Case {
        const char* typed;
        const char* areaCode;   // stored afterwards
        const char* primary;
        const char* alternate;
        bool isRefused;         // notice 13283, the old code back in the field
    };
    // Too short or too long a code leaves the record at 212 while the typed text stays in the
    // field. 999 has the right length but no numbers, so it is refused and the field goes back to
    // 212. 415 is accepted, and its first number, 555-0201, becomes both primary and alternate.
    const Case theCases[] = {
        {"41", "212", "555-0102", "555-0101", false},
        {"4151", "212", "555-0102", "555-0101", false},
        {"999", "212", "555-0102", "555-0101", true},
        {"415", "415", "555-0201", "555-0201", false},
    };
    for (const Case& c : theCases) {
        SCOPED_TRACE(c.typed);
        Open(kStored + kNumbers, [&](D& d) {
            Edit(d, D::kAreaCodeField, c.typed);
            EXPECT_EQ(d.GetRecord().myAreaCode, c.areaCode);
            EXPECT_EQ(d.GetRecord().myPrimaryNumber, c.primary);
            EXPECT_EQ(d.GetRecord().myAlternateNumber, c.alternate);
            EXPECT_EQ(Text(d, D::kPrimaryList), c.primary);
            cDynString theText;
            d.GetControlText(D::kAreaCodeField, theText);
            EXPECT_EQ(theText.Std(), c.isRefused ? "212" : c.typed);
            // The count is tested first, so Last() is not asked for when nothing was recorded.
            // Exactly one notice with this number counts as a refusal.
            EXPECT_EQ(myRecorder->GetCount() == 1 && myRecorder->Last().myNumber == D::kNoAccessNumbersNotice, c.isRefused);
        });
        // Ends this case's application so that the next Open can start another. The framework
        // calls TearDown once more after the last case, so it must stand being run twice.
        TearDown();
    }
}

TEST_F(ConnectionSettingsTest, ALaterEditDoesNotRunTheAreaCodeRuleAgain)
{
    Open(kStored + kNumbers, [&](D& d) {
        Edit(d, D::kAreaCodeField, "415");
        TypeNumber(d, D::kPrimaryList, "555-0999");
        // The area code field still holds 415. If this edit ran its rule again, the typed 555-0999
        // would be replaced by 555-0201.
        Edit(d, D::kCallWaitingField, "*71");
        EXPECT_EQ(d.GetRecord().myPrimaryNumber, "555-0999") << "the chosen number stays";
        EXPECT_EQ(d.GetRecord().myCallWaitingPrefix, "*71");
        Edit(d, D::kCallWaitingField, "");
        EXPECT_EQ(d.GetRecord().myCallWaitingPrefix, "*71") << "an emptied field keeps the prefix";
        // Switching the prefix off clears only the flag; the text stays in the record, ready for
        // the box to be ticked again.
        Tick(d, D::kCallWaitingBox, 0);
        EXPECT_FALSE(d.GetEditControl(D::kCallWaitingField)->IsEnabled());
        EXPECT_EQ(d.GetRecord().myCallWaitingPrefixOn, 0);
        EXPECT_EQ(d.GetRecord().myCallWaitingPrefix, "*71");
    });
}

TEST_F(ConnectionSettingsTest, ASpeedChoiceStoresItsSpeedAndFetchesTheNumbersAgain)
{
    Open(kStored + kNumbers, [&](D& d) {
        TypeNumber(d, D::kPrimaryList, "555-0999");
        // The typed number belongs to no list, so it survives only as long as the numbers are not
        // fetched again.
        Choose(d, D::kSpeedList, 1);   // "9600", as stored
        EXPECT_EQ(d.GetRecord().myPrimaryNumber, "555-0999") << "the stored speed fetches nothing";
        // A speed other than the stored one fetches the numbers of 212 again, and the first of
        // them, 555-0101, takes the place of the typed one.
        Choose(d, D::kSpeedList, 0);
        EXPECT_EQ(d.GetRecord().mySpeed, "19200");
        EXPECT_EQ(d.GetRecord().myPrimaryNumber, "555-0101") << "the numbers were fetched again";
        Choose(d, D::kSpeedList, 2);
        EXPECT_EQ(d.GetRecord().mySpeed, "2400");
        // Goes back to entry 0 before OK, so that the saved speed differs from the 9600 the
        // profile began with.
        Choose(d, D::kSpeedList, 0);
        cUiDriver::PressButton(d, 2);
    });
    EXPECT_EQ(ReadSetting("COMM", "Speed"), "19200");
    // Does not use Open, which would start the application on a fresh profile; this dialog has to
    // read what OK has just saved.
    myDriver->AnswerNextDialog([](cDialogBox& d) {
        EXPECT_EQ(d.GetComboBox(D::kSpeedList)->GetCurrentText().Std(), "14400") << "19200 is not listed";
        d.EndDialog(3);
    });
    myApp->HandleCommand(zzKesApp::ID_CMD_CONNECTION_SETTINGS, nullptr, 1);
}

}   // namespace
