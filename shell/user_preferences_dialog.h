#pragma once
// The Preferences dialog: edits [Preferences] and [AutoSchedule] (read when it opens, written
// only on OK; nothing is cached), starts the password dialogs, makes sure the scheduler daemon
// runs when automatic connection is on, and tells it after every OK (106).

#include "platform/ui/dialog_box.h"

#include <cstdint>

class cProfile;

class zUserPreferencesDialog : public cDialogBox {
    OV_CLASS(zUserPreferencesDialog, cDialogBox)

    static constexpr uint16_t kTemplateID = 12984;
    enum Control : uint16_t {
        kKeepCopiesBox = 10256,
        kEnterPasswordBox = 10257,
        kAutoConnectBox = 10258,
        kTimeField = 10259,
        kDaysText = 10260,
        kIdleField = 10261,
        kSearchLimitField = 10262,
        kDownloadText = 10263,
        kDirectoryList = 10264,
        kUpdateLinksBox = 10265,
        kDownloadButton = 9127,
        kChangePasswordButton = 9128,
        kDaysButton = 9129,
        kReorderButton = 9130,
    };
    static constexpr uint16_t kDaemonNotStartedNotice = 13299;
    // Ticking a box that keeps the password, where there is no secret service to keep it in.
    static constexpr uint16_t kNoPasswordKeptNotice = 13303;

    explicit zUserPreferencesDialog(cBureaucrat* theOwner);

    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;

    uint8_t GetDays() const { return myDays; }

private:
    void LoadSettings();
    void SaveSettings();
    // Tells the user when no password can be kept on this desktop.
    void WarnIfNoPasswordCanBeKept();
    void SetBox(uint16_t theId, int32_t theValue);
    int IsBoxChecked(uint16_t theId) const;
    void WriteIfNotEmpty(const char* theSection, const char* theKey, uint16_t theId);
    void WriteNumberIfGiven(const char* theKey, uint16_t theId);

    cBureaucrat* myOwner;   // not owned
    cProfile* myProfile;    // not owned
    uint8_t myDays = 0;
};
