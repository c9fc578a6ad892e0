#pragma once
// Changes the member's password on the service and, once the service has accepted it, makes it
// the local one. Not connected, it first offers to connect; it is shown only when a session is
// up. While the change is under way the dialog waits with Change disabled; the answer comes back
// as command 12819. Anything but an accepting status answer changes nothing locally.

#include "platform/ui/dialog_box.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class zChangePasswordSM;
class zServiceMessage;

class zChangePasswordDialog : public cDialogBox {
    OV_CLASS(zChangePasswordDialog, cDialogBox)

    static constexpr uint16_t kTemplateID = 12814;
    enum Control : uint16_t { kChangeButton = 2, kOldField = 12815, kNewField = 12816, kConfirmField = 12817 };
    static constexpr uint16_t kServiceAnswer = 12819;
    enum Notice : uint16_t { kOldPasswordWrong = 13346, kRefused = 13347, kNotTheSame = 13350 };

    explicit zChangePasswordDialog(cBureaucrat* theOwner);
    ~zChangePasswordDialog() override;

    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
    void ControlChanged() override;

    // The request for a change: it owns copies of both passwords, which it wipes once it has been
    // written out (and when it goes), so a deferred send never reads a dialog's freed strings.
    static std::unique_ptr<zChangePasswordSM> MakeRequest(std::string_view theOld, std::string_view theNew);
    // The service's answer (or none): theNewPassword becomes the local one only for a status
    // answer of 0; anything else shows notice 13347. Answers whether the change was taken.
    static bool ApplyAnswer(const cObject* theAnswer, std::string_view theNewPassword);

    bool IsShown() const { return myIsShown; }
    bool IsWaiting() const { return myIsWaiting; }

private:
    void Change();
    void SendChange(const std::string& theOld);

    std::string myNewPassword;   // wiped when the dialog goes
    bool myIsShown = false;
    bool myIsWaiting = false;    // a request is out and its answer not yet in
};
