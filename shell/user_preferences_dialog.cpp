/*
 * Fills the dialog's controls from the profile, runs it modally from its constructor and writes
 * the controls back when command 2 arrives. Until then changes live only in the controls and in
 * myDays, which has no control of its own to be read back from. Saving also starts the daemon or
 * removes its autostart entry, and hands the current password to zUser again so that its kept copy
 * follows the new settings.
 */
#include "shell/user_preferences_dialog.h"

#include "platform/core/dyn_string.h"
#include "platform/core/profile.h"
#include "platform/frame/app_holders.h"
#include "platform/frame/error_message.h"
#include "platform/frame/secret_store.h"
#include "platform/ui/check_box.h"
#include "platform/ui/number_field.h"
#include "shell/browse_preference_dialog.h"
#include "shell/change_password_dialog.h"
#include "shell/companion_programs.h"
#include "shell/enter_password_dialog.h"
#include "shell/kes_app.h"
#include "shell/select_days_dialog.h"
#include "shell/user.h"

#include <algorithm>
#include <string>

namespace {

constexpr const char* kPreferences = "Preferences";
constexpr const char* kAutoSchedule = "AutoSchedule";

// The default is put into theText first and the call's answer is ignored, so a missing key counts
// on ProfileReadString leaving the text alone.
std::string ReadText(const cProfile& theProfile, const char* theSection, const char* theKey, std::string_view theDefault)
{
    cDynString theText(theDefault);
    theProfile.ProfileReadString(theSection, theKey, theText);
    return std::string(theText.View());
}

}   // namespace

zUserPreferencesDialog::zUserPreferencesDialog(cBureaucrat* theOwner)
    : cDialogBox(theOwner, kTemplateID), myOwner(theOwner), myProfile(GetAppProfile())
{
    // The controls are filled before RunModal, which returns only when the dialog has ended. The
    // directory list is hidden but still loaded and saved, so it goes on carrying the Directory
    // setting.
    LoadSettings();
    ShowControl(kDirectoryList, 0);
    ShowControl(kReorderButton, 0);
    RunModal();
}

void zUserPreferencesDialog::SetBox(uint16_t theId, int32_t theValue)
{
    if (cCheckBox* theBox = GetCheckBox(theId))
        theBox->SetCheck(theValue != 0 ? 1 : 0);
}

// A control that is missing counts as not ticked.
int zUserPreferencesDialog::IsBoxChecked(uint16_t theId) const
{
    const cCheckBox* theBox = GetCheckBox(theId);
    return theBox && theBox->IsChecked() ? 1 : 0;
}

void zUserPreferencesDialog::LoadSettings()
{
    if (!myProfile)
        return;
    const cProfile& p = *myProfile;
    SetBox(kKeepCopiesBox, p.ProfileReadInt(kPreferences, "KeepCopies", 1));
    SetBox(kEnterPasswordBox, p.ProfileReadInt(kPreferences, "EnterPassword", 0));
    SetBox(kAutoConnectBox, p.ProfileReadInt(kAutoSchedule, "AutoConnect", 0));
    SetControlText(kTimeField, ReadText(p, kAutoSchedule, "TOD", ""));
    // Only the low eight bits are kept, so a stored 300 becomes 44.
    myDays = static_cast<uint8_t>(p.ProfileReadInt(kAutoSchedule, "DOW", 0) & 0xFF);
    SetControlText(kDaysText, FormatDaysOfWeek(myDays));
    SetControlText(kIdleField, ReadText(p, kPreferences, "Idle", "10"));
    SetControlText(kSearchLimitField, ReadText(p, kPreferences, "SearchLimit", "100"));
    SetControlText(kDownloadText, ReadText(p, kPreferences, "Download", ""));
    SetControlText(kDirectoryList, ReadText(p, kPreferences, "Directory", "Vorn Computing"));
    SetBox(kUpdateLinksBox, p.ProfileReadInt(kPreferences, "UpdateLinks", 0));
}

// An emptied field leaves the stored value as it was. The profile is not tested here: SaveSettings
// has already returned if there is none.
void zUserPreferencesDialog::WriteIfNotEmpty(const char* theSection, const char* theKey, uint16_t theId)
{
    cDynString theText;
    if (GetControlText(theId, theText) != 0)
        myProfile->ProfileWriteString(theSection, theKey, theText.View());
}

// The readers take these as the system's 16-bit numbers: held to 0..32767, and a text without a
// digit keeps what was stored.
void zUserPreferencesDialog::WriteNumberIfGiven(const char* theKey, uint16_t theId)
{
    const auto* theField = dynamic_cast<const cNumberField*>(GetControl(theId));
    int32_t theValue = 0;
    // The clamp turns 40000 into 32767 and -5 into 0 before the number is written as text.
    if (theField && theField->GetValue(theValue))
        myProfile->ProfileWriteString(kPreferences, theKey, std::to_string(std::clamp<int32_t>(theValue, 0, 32767)));
}

// EnterPassword and AutoConnect have to be written before the closing SetPassword call, because
// zUser::KeepPassword reads both from the profile to choose between storing and clearing the
// password. SetPassword also makes a fresh digest unless the password is empty.
void zUserPreferencesDialog::SaveSettings()
{
    if (!myProfile)
        return;
    cProfile& p = *myProfile;
    p.ProfileWriteInt(kPreferences, "KeepCopies", IsBoxChecked(kKeepCopiesBox));
    p.ProfileWriteInt(kPreferences, "EnterPassword", IsBoxChecked(kEnterPasswordBox));
    int32_t theAutoConnect = 0;
    if (IsBoxChecked(kAutoConnectBox)) {
        const uint16_t theWindow = GetApplication() && GetApplication()->GetMainWindow() ? GetApplication()->GetMainWindow()->GetHandle() : 0;
        // The result, not the tick, is what gets saved: if the daemon could not be started,
        // AutoConnect is written as 0 although the box was ticked.
        theAutoConnect = zCompanionPrograms::EnsureDaemonRunning(theWindow);
        if (!theAutoConnect) {
            cErrorMessage theNotice(kDaemonNotStartedNotice);
        }
    } else {
        // Nothing is to start the daemon at login any more.
        zCompanionPrograms::RemoveAutostartEntry();
    }
    p.ProfileWriteInt(kAutoSchedule, "AutoConnect", theAutoConnect);
    p.ProfileWriteInt(kPreferences, "UpdateLinks", IsBoxChecked(kUpdateLinksBox));
    WriteIfNotEmpty(kAutoSchedule, "TOD", kTimeField);
    p.ProfileWriteInt(kAutoSchedule, "DOW", myDays);
    WriteNumberIfGiven("Idle", kIdleField);
    WriteNumberIfGiven("SearchLimit", kSearchLimitField);
    WriteIfNotEmpty(kPreferences, "Download", kDownloadText);
    WriteIfNotEmpty(kPreferences, "Directory", kDirectoryList);
    // The kept copy of the password follows the new EnterPassword and AutoConnect.
    if (auto* theUser = dynamic_cast<zUser*>(GetAppUser()))
        theUser->SetPassword(std::string(theUser->GetPassword()));
}

// This only informs: the box stays ticked and the setting can still be saved, while the password
// then lasts only for the run.
void zUserPreferencesDialog::WarnIfNoPasswordCanBeKept()
{
    if (!cSecretStore::Get().IsAvailable()) {
        cErrorMessage theNotice(kNoPasswordKeptNotice);
    }
}

int zUserPreferencesDialog::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    switch (theCommand) {
    case 2:
        // The settings are written before the daemon is told, and both happen before the base
        // class handles the command.
        SaveSettings();
        if (auto* theApp = dynamic_cast<zzKesApp*>(GetApplication()))
            theApp->PostDaemonMessage(zCompanionPrograms::kPreferencesSaved);
        return cDialogBox::HandleCommand(theCommand, theArgument, theWord);
    case kEnterPasswordBox:
        if (IsBoxChecked(kEnterPasswordBox)) {
            WarnIfNoPasswordCanBeKept();
            // The confirmation has already run when its constructor returns, so the end code can
            // be read at once. A result of 3 takes the tick back.
            zEnterPasswordDialog theConfirmation(this);
            if (theConfirmation.GetEndCode() == 3)
                SetBox(kEnterPasswordBox, 0);
        }
        return 1;
    case kDaysButton: {
        // The days dialog works on myDays through the pointer, and SaveSettings later writes that
        // field.
        zSelectDaysDialog theDays(&myDays, myOwner);
        if (theDays.GetEndCode() == 2)
            SetControlText(kDaysText, FormatDaysOfWeek(myDays));
        return 1;
    }
    case kDownloadButton: {
        cDynString theDirectory;
        // The chosen directory goes only into the control and reaches the profile when the
        // settings are saved.
        if (zBrowsePreferenceDialog(&theDirectory, myOwner).Run() == 2)
            SetControlText(kDownloadText, theDirectory.View());
        return 1;
    }
    case kChangePasswordButton: {
        zChangePasswordDialog theChange(this);
        return 1;
    }
    case kAutoConnectBox:
        // Automatic connection also makes IsKeepingPassword true, so it needs the same warning as
        // the password box.
        if (IsBoxChecked(kAutoConnectBox))
            WarnIfNoPasswordCanBeKept();
        return 1;
    case kReorderButton:
        return 1;
    default:
        return cDialogBox::HandleCommand(theCommand, theArgument, theWord);
    }
}
