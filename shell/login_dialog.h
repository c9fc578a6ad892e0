#pragma once
// The login dialog, shown once after start-up in every run that is not a scheduled one: the
// member confirms his password and connects (Connect) or works off line against the local store
// (Don't Connect, which needs the stored digest), or quits. While a connection attempt runs the
// dialog waits with its controls disabled but Quit, which gives the attempt up; the attempt's end
// comes back as 8705 or 8706.

#include "platform/ui/dialog_box.h"

#include <cstdint>
#include <string>

class zUser;

class zLoginDialog : public cDialogBox {
    OV_CLASS(zLoginDialog, cDialogBox)

    static constexpr uint16_t kTemplateID = 9626;
    enum Control : uint16_t {
        kNameText = 9627,
        kPasswordField = 9628,
        kLastUpdateText = 9630,
        kConnectButton = 8702,
        kDontConnectButton = 8703,
        kQuitButton = 8704,
    };
    static constexpr uint16_t kWrongPasswordNotice = 13349;
    static constexpr uint32_t kPasswordLimit = 31;

    // Builds, fills and runs the dialog; it has ended when the constructor returns.
    explicit zLoginDialog(cBureaucrat* theOwner);
    ~zLoginDialog() override;

    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
    void ControlChanged() override { UpdateButtons(); }

    // 9630's text for theTime: the template's with the time and date, or the text for none.
    static std::string LastUpdateText(std::string_view theTemplate, const class cTimeStamp& theTime);

private:
    void ShowRememberedPassword();
    void ShowLastUpdate();
    void UpdateButtons();
    void ReadPasswordField();
    void SetEditing(int theIsEditing);
    void Connect();
    void OnConnected(cObject* theArgument, uint16_t theWord);
    void DontConnect(cObject* theArgument, uint16_t theWord);
    bool IsStoredPassword() const;

    zUser* myUser;   // not owned
    std::string myUserName;
    std::string myPassword;   // the stored one at first, then the typed one; wiped when the dialog goes
    bool myIsWaiting = false;
};
