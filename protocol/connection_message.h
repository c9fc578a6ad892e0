#pragma once
// zConnectionMessage: the connection-progress dialog of the dial-up. It makes the modem and the
// dial-up chore, hands the chore to the scheduler and runs modally; it shows the progress and the
// failure texts, and its button cancels a dial-up still running (it reads "Cancel", and "Ok" after
// a failure). It ends with 3 when connected and 2 otherwise.

#include "platform/frame/message_box.h"

#include <cstdint>
#include <memory>
#include <string_view>

class cCommModem;
class zModemChore;

class zConnectionMessage : public cMessageBox {
    OV_CLASS(zConnectionMessage, cMessageBox)

    enum Status : uint16_t { kRunning = 8, kEnded = 16, kPortFailed = 18, kLineFailed = 19 };
    static constexpr uint16_t kButton = 2;
    static constexpr uint16_t kConnectedCommand = 3;
    static constexpr const char* kTitle = " Connection Progress";
    static constexpr const char* kFirstText = " Iniatilizing the modem...";
    static constexpr const char* kCancellingText = "Cancelling the connection...";

    zConnectionMessage(cView* theOwner, const char* theTitle, const char* theText);
    ~zConnectionMessage() override;

    uint16_t HandleCommand(uint16_t theCommand) override;
    // A step of the dial-up: in the dialog and on the toolbar's status panel.
    void ShowProgress(std::string_view theText);
    uint16_t Run() override;

    uint16_t GetStatus() const { return myStatus; }
    // Values of 20 and above are kept as 16.
    void SetStatus(uint16_t theStatus) { myStatus = theStatus >= 20 ? uint16_t(kEnded) : theStatus; }
    cCommModem& GetModem() { return *myModem; }
    zModemChore* GetChore() const { return myChore; }
    // The chore has ended (the scheduler deletes it).
    void ForgetChore() { myChore = nullptr; }

    // The dialog that runs now, for the test driver; null when none.
    static zConnectionMessage* GetRunning();

private:
    std::unique_ptr<cCommModem> myModem;
    zModemChore* myChore = nullptr;   // owned by the scheduler
    uint16_t myStatus = kRunning;
};

// The connect callback: brings the line up through the dialog; 0 when connected, -1 when not.
int ConnectionProgressNotify();
