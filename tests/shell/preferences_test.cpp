// The Preferences dialog through the profile: what it shows from each key (or its default), what
// OK writes, and the weekday chooser, the password confirmation and the scheduler daemon on the way.

#include "platform/core/profile.h"
#include "platform/ui/check_box.h"
#include "platform/ui/edit_control.h"
#include "shell/select_days_dialog.h"
#include "shell/time_field.h"
#include "shell/user.h"
#include "shell/user_preferences_dialog.h"
#include "tests/fixtures/frame/secret_store_stand_in.h"
#include "tests/shell/companion_fixture.h"
#include "tests/shell/shell_fixture.h"

#include <string>

namespace {

using P = zUserPreferencesDialog;

// Runs the dialog through the real command and compares the profile afterwards. Button 2 is OK and
// 3 is Cancel, in this dialog and in those it opens.
class PreferencesTest : public ShellTest {
protected:
    static std::string Text(cDialogBox& d, uint16_t theId)
    {
        cDynString theText;
        d.GetControlText(theId, theText);
        return theText.Std();
    }
    static bool IsChecked(cDialogBox& d, uint16_t theId) { return d.GetCheckBox(theId)->IsChecked(); }
    // Runs the dialog with theAnswer, then presses theButton.
    void RunPreferences(std::function<void(cDialogBox&)> theAnswer, uint16_t theButton = 2)
    {
        // The answer is queued before the command is sent, because HandleCommand returns only
        // after the dialog has closed. The lambda copies theAnswer and theButton, and it presses
        // the button last, so theAnswer sees the dialog still open.
        myDriver->AnswerNextDialog([=](cDialogBox& d) {
            theAnswer(d);
            cUiDriver::PressButton(d, theButton);
        });
        myApp->HandleCommand(zzKesApp::ID_CMD_PREFERENCES, nullptr, 1);
    }

    cPrivateDesktop myDesktop;
    cSecretStoreStandIn mySecrets;
};

TEST_F(PreferencesTest, AnEmptyProfileShowsTheDefaultsAndOkWritesThem)
{
    Start();
    RunPreferences([](cDialogBox& d) {
        EXPECT_TRUE(IsChecked(d, P::kKeepCopiesBox));
        EXPECT_FALSE(IsChecked(d, P::kEnterPasswordBox));
        EXPECT_FALSE(IsChecked(d, P::kAutoConnectBox));
        EXPECT_FALSE(IsChecked(d, P::kUpdateLinksBox));
        EXPECT_EQ(Text(d, P::kIdleField), "10");
        EXPECT_EQ(Text(d, P::kSearchLimitField), "100");
        EXPECT_EQ(Text(d, P::kDownloadText), "");
        EXPECT_EQ(Text(d, P::kTimeField), "");
        EXPECT_EQ(Text(d, P::kDaysText), "");
        EXPECT_FALSE(d.FindSubview(P::kDirectoryList)->IsVisible());
        EXPECT_FALSE(d.FindSubview(P::kReorderButton)->IsVisible());
    });
    // ReadSetting gives "<absent>" for a key that is not in the profile. OK writes the defaults
    // out, but an empty download folder gets no key at all.
    const std::pair<const char*, const char*> kWritten[] = {
        {"KeepCopies", "1"}, {"EnterPassword", "0"}, {"UpdateLinks", "0"}, {"Idle", "10"},
        {"SearchLimit", "100"}, {"Directory", "Vorn Computing"}, {"Download", "<absent>"},
    };
    for (const auto& [theKey, theValue] : kWritten)
        EXPECT_EQ(ReadSetting("Preferences", theKey), theValue) << theKey;
    EXPECT_EQ(ReadSetting("AutoSchedule", "AutoConnect"), "0");
    // No chosen days are written as 0, while an empty time leaves its key out.
    EXPECT_EQ(ReadSetting("AutoSchedule", "DOW"), "0");
    EXPECT_EQ(ReadSetting("AutoSchedule", "TOD"), "<absent>");
}

TEST_F(PreferencesTest, StoredValuesShowAndEmptiedFieldsKeepThem)
{
    // DOW is a set of bits, one for each weekday: 104 = 64 + 32 + 8, three bits for the three days
    // shown as "M, W, Su".
    Start("[Preferences]\nKeepCopies=0\nIdle=25\nSearchLimit=40\nDownload=/tmp/files\nUpdateLinks=1\n"
          "[AutoSchedule]\nTOD=07:45\nDOW=104\n");
    RunPreferences([](cDialogBox& d) {
        EXPECT_FALSE(IsChecked(d, P::kKeepCopiesBox));
        EXPECT_TRUE(IsChecked(d, P::kUpdateLinksBox));
        EXPECT_EQ(Text(d, P::kIdleField), "25");
        EXPECT_EQ(Text(d, P::kDownloadText), "/tmp/files");
        EXPECT_EQ(Text(d, P::kDaysText), "M, W, Su");
        // An emptied number or time field does not erase its key: Idle stays 25 and TOD stays
        // 07:45. A number that is too large is cut to the limit instead, so 99999 is stored as
        // 32767.
        d.SetControlText(P::kIdleField, "");
        d.SetControlText(P::kSearchLimitField, "99999");
        d.SetControlText(P::kTimeField, "");
    });
    EXPECT_EQ(ReadSetting("Preferences", "Idle"), "25");
    EXPECT_EQ(ReadSetting("Preferences", "SearchLimit"), "32767");
    EXPECT_EQ(ReadSetting("AutoSchedule", "TOD"), "07:45");
    EXPECT_EQ(ReadSetting("Preferences", "Download"), "/tmp/files");
}

TEST_F(PreferencesTest, CancelWritesNothing)
{
    Start("[Preferences]\nIdle=25\n");
    // The whole file is compared, so a change to a key this test does not name fails it too. It is
    // read after Start, which leaves out whatever start-up writes.
    const std::string theBefore = myHome.ReadFile("orvane.ini");
    RunPreferences([](cDialogBox& d) { d.SetControlText(P::kIdleField, "3"); }, 3);
    EXPECT_EQ(myHome.ReadFile("orvane.ini"), theBefore);
}

TEST_F(PreferencesTest, TheWeekdayChooserRewritesTheSetOnlyOnOk)
{
    Start();
    RunPreferences([&](cDialogBox& d) {
        // The chooser opens inside the Preferences dialog, so its answer is queued from within the
        // outer answer, before the button command that opens it.
        myDriver->AnswerNextDialog([](cDialogBox& theDays) {
            for (uint16_t theBox : {10267, 10269, 10273})
                theDays.GetCheckBox(theBox)->SetCheck(1);
            cUiDriver::PressButton(theDays, 2);
        });
        d.HandleCommand(P::kDaysButton, nullptr, 1);
        EXPECT_EQ(Text(d, P::kDaysText), "M, W, Su");
        // The second visit must start from the set the first one made, so Wednesday is already
        // ticked. Saturday is then ticked and cancelled, and the text must stay as it was.
        myDriver->AnswerNextDialog([](cDialogBox& theDays) {
            EXPECT_TRUE(theDays.GetCheckBox(10269)->IsChecked());
            theDays.GetCheckBox(10272)->SetCheck(1);
            cUiDriver::PressButton(theDays, 3);
        });
        d.HandleCommand(P::kDaysButton, nullptr, 1);
        EXPECT_EQ(Text(d, P::kDaysText), "M, W, Su");
    });
    // The chooser only changes the dialog's text; the key is checked after the outer OK. The three
    // ticked days give 104, the same value that another test reads back as "M, W, Su".
    EXPECT_EQ(ReadSetting("AutoSchedule", "DOW"), "104");
    EXPECT_EQ(FormatDaysOfWeek(127), "M, T, W, Th, F, Sa, Su");
    EXPECT_EQ(FormatDaysOfWeek(0), "");
}

TEST_F(PreferencesTest, EnterPasswordNeedsTheRightPasswordAndThenKeepsItInTheSecretService)
{
    // The profile holds only the digest of the password, and the confirmation is checked against
    // that.
    Start("[Security]\nUSER=pat\nHASH=" + zUser::MakeDigest("tiger") + "\n");
    RunPreferences([&](cDialogBox& d) {
        // Cancelled confirmation: the box goes clear again.
        myDriver->AnswerNextDialog([](cDialogBox& c) { cUiDriver::PressButton(c, 3); });
        // SetCheck and HandleCommand together make up a click: the mark has to be in place when
        // the command arrives, since the handler clears it again if the confirmation fails.
        d.GetCheckBox(P::kEnterPasswordBox)->SetCheck(1);
        d.HandleCommand(P::kEnterPasswordBox, nullptr, 1);
        EXPECT_FALSE(IsChecked(d, P::kEnterPasswordBox));
        myDriver->AnswerNextDialog([](cDialogBox& c) {
            cUiDriver::TypeText(*c.GetEditControl(10266), "tiger");
            cUiDriver::PressButton(c, 2);
        });
        d.GetCheckBox(P::kEnterPasswordBox)->SetCheck(1);
        d.HandleCommand(P::kEnterPasswordBox, nullptr, 1);
        EXPECT_TRUE(IsChecked(d, P::kEnterPasswordBox));
    });
    EXPECT_EQ(ReadSetting("Preferences", "EnterPassword"), "1");
    // The password was never entered in this run, so there is nothing to keep yet; the next
    // login's SetPassword keeps it.
    static_cast<zUser*>(GetAppUser())->SetPassword("tiger");
    // The secret is filed under the user name from the profile, and its clear text must not reach
    // orvane.ini.
    EXPECT_EQ(mySecrets.GetSecrets().at("pat"), "tiger");
    EXPECT_EQ(myHome.ReadFile("orvane.ini").find("tiger"), std::string::npos);
}

// Ticking a box that keeps the password, clicked as the user does: without a secret service the
// user hears that no password can be kept; with one, nothing is said. Clearing a box says nothing.
TEST_F(PreferencesTest, WithoutASecretServiceTickingABoxThatKeepsThePasswordSaysItCannotBeKept)
{
    for (const auto theService : {cSecretStoreStandIn::Service::Absent, cSecretStoreStandIn::Service::Available}) {
        const bool isAbsent = theService == cSecretStoreStandIn::Service::Absent;
        SCOPED_TRACE(isAbsent ? "no secret service" : "a secret service");
        // Declared before Start and inside the loop, so the chosen service is in place when the
        // session begins and is still there when TearDown ends it.
        cSecretStoreStandIn theSecrets(theService);
        Start("[Security]\nUSER=pat\nHASH=" + zUser::MakeDigest("tiger") + "\n");
        RunPreferences([&](cDialogBox& d) {
            // Counts the notices over the whole session, not since the last click. Without a
            // service the count goes 1 when AutoConnect is ticked, still 1 when it is cleared, and
            // 2 when EnterPassword is ticked; with a service it stays 0.
            const auto told = [&] {
                size_t theCount = 0;
                for (const cLogPresenter::Record& r : myRecorder->GetRecords())
                    theCount += r.myNumber == P::kNoPasswordKeptNotice;
                return theCount;
            };
            cUiDriver::Click(*d.GetCheckBox(P::kAutoConnectBox));
            EXPECT_TRUE(IsChecked(d, P::kAutoConnectBox));
            EXPECT_EQ(told(), isAbsent ? 1u : 0u);
            cUiDriver::Click(*d.GetCheckBox(P::kAutoConnectBox));
            EXPECT_FALSE(IsChecked(d, P::kAutoConnectBox));
            EXPECT_EQ(told(), isAbsent ? 1u : 0u);
            // The confirmation comes after the notice; cancelled, the box goes clear again.
            myDriver->AnswerNextDialog([](cDialogBox& c) { cUiDriver::PressButton(c, 3); });
            cUiDriver::Click(*d.GetCheckBox(P::kEnterPasswordBox));
            EXPECT_EQ(told(), isAbsent ? 2u : 0u);
            EXPECT_FALSE(IsChecked(d, P::kEnterPasswordBox));
        }, 3);
        // Ends this pass's session so that the next one can start with the other service. The test
        // framework calls TearDown once more after the body, so it has to bear being called twice.
        TearDown();
    }
}

TEST_F(PreferencesTest, AutoConnectWithoutTheDaemonProgramIsSwitchedOffWithANotice)
{
    myDesktop.WriteRecordingProgram("ovupg");   // no ovdaemon there
    Start();
    RunPreferences([](cDialogBox& d) { d.GetCheckBox(P::kAutoConnectBox)->SetCheck(1); });
    // Last needs at least one record, hence the assertion before it.
    ASSERT_GE(myRecorder->GetCount(), 1u);
    EXPECT_EQ(myRecorder->Last().myNumber, P::kDaemonNotStartedNotice);
    // The box was ticked when OK was pressed, yet 0 is written: a daemon that could not be started
    // turns the setting off again.
    EXPECT_EQ(ReadSetting("AutoSchedule", "AutoConnect"), "0");
    EXPECT_EQ(ReadSetting("Preferences", "KeepCopies"), "1") << "the rest is still saved";
}

TEST_F(PreferencesTest, OkTellsARunningDaemonEveryTime)
{
    std::unique_ptr<cMessageCatcher> theDaemon;
    // The catcher has to exist before the program initialises, or the message sent at start-up
    // would find no receiver. The hook holds theDaemon by reference, which is why the pointer is
    // declared before Start.
    myBeforeInit = [&] { theDaemon = std::make_unique<cMessageCatcher>(zCompanionPrograms::kDaemonClass); };
    Start();
    // Waiting for the start-up message first fixes the positions: index 0 is start-up, 1 and 2 are
    // the two OKs below, neither of which changes a field.
    ASSERT_TRUE(myDriver->RunUntil([&] { return theDaemon->myMessages.size() == 1; }));   // 101
    RunPreferences([](cDialogBox&) {});
    RunPreferences([](cDialogBox&) {});
    ASSERT_TRUE(myDriver->RunUntil([&] { return theDaemon->myMessages.size() == 3; }));
    EXPECT_EQ(theDaemon->myMessages[1].myWParam, zCompanionPrograms::kPreferencesSaved);
    EXPECT_EQ(theDaemon->myMessages[2].myWParam, zCompanionPrograms::kPreferencesSaved);
    // The session is ended here while theDaemon still exists, because a local is destroyed before
    // TearDown runs. Clearing myIsStarted records that the session is over.
    myApp->ExitInstance();
    myIsStarted = false;
}

TEST_F(PreferencesTest, TheTimeFieldTakesParsedTimesInTheProgramsFormAndEmptyText)
{
    Start();
    struct Case {
        const char* typed;
        int valid;
        const char* shown;
    };
    // Validate rewrites a time it accepts as 24-hour HH:MM, so "7:05 pm" becomes 12 + 7 = 19:05.
    // Text it refuses stays as typed, and empty text is valid.
    const Case kCases[] = {{"", 1, ""}, {"7:05", 1, "07:05"}, {"7:05 pm", 1, "19:05"}, {"25:00", 0, "25:00"}, {"soon", 0, "soon"}};
    RunPreferences([&](cDialogBox& d) {
        auto* theField = dynamic_cast<zTimeField*>(d.FindSubview(P::kTimeField));
        ASSERT_NE(theField, nullptr) << "the template's zTimeField is built by the services' start-up object";
        for (const Case& c : kCases) {
            SCOPED_TRACE(c.typed);
            theField->SetText(c.typed);
            EXPECT_EQ(theField->Validate(), c.valid);
            EXPECT_EQ(theField->GetText().Std(), c.shown);
        }
        // The last case leaves "soon" in the field, and RunPreferences presses OK next. Empty text
        // is valid, so the dialog can close.
        theField->SetText("");
    });
}

}   // namespace
