#pragma once
// The idle-disconnect warning: zTimedError is a one-second timer that shows zErrorChronos, the
// notice of its message code (13185, naming the idle time in minutes), and counts down; when the
// count-down runs out, or the user answers 3 ("Disconnect"), the client disconnects by posting its
// connect command (8468) to the main window. Made by the circuit manager's tick; it deletes itself.

#include "platform/frame/error_message.h"
#include "platform/ui/timer.h"

#include <cstdint>
#include <memory>

class cView;
class zTimedError;

class zErrorChronos : public cErrorMessage {
    OV_CLASS(zErrorChronos, cErrorMessage)

    zErrorChronos(uint16_t theCode, zTimedError& theTimer);
    zTimedError& GetTimer() const { return myTimer; }

private:
    zTimedError& myTimer;
};

class zTimedError : public cTimer {
    OV_CLASS(zTimedError, cTimer)

    static constexpr uint32_t kIntervalMs = 1000;
    static constexpr uint16_t kDisconnectAnswer = 3;
    static constexpr uint16_t kPrivateCommand = 0x501;
    static constexpr uint16_t kConnectCommand = 8468;

    // Starts the warning; it owns and deletes itself.
    static zTimedError* Make(cView* theOwner, uint16_t theCountdown, uint16_t theCode);
    ~zTimedError() override;

    void Tick() override;

    uint16_t GetCountdown() const { return myCountdown; }
    zErrorChronos* GetNotice() const { return myNotice.get(); }
    static zTimedError* GetCurrent();
    // Drops a warning that is not being shown (the program is going).
    static void Discard();

private:
    zTimedError(cView* theOwner, uint16_t theCountdown, uint16_t theCode);
    void ShowAndWait();

    std::unique_ptr<zErrorChronos> myNotice;
    uint16_t myCountdown;
    uint16_t myCode;
    bool myIsShowing = false;
};
