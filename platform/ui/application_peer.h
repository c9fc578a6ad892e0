#pragma once
// The application's machinery on Qt: the QApplication, the posted queue, the timers, the peers
// waiting to be deleted, the input filter (accelerators, held input, modifier state) and the
// session-end sources. Private to platform/ui.

#include "platform/ui/application.h"
#include "platform/ui/window_message.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <deque>
#include <map>
#include <optional>

class QSocketNotifier;

class cApplicationPeer : public QObject {

public:
    using Clock = std::chrono::steady_clock;

    explicit cApplicationPeer(cApplication& theApplication);
    ~cApplicationPeer() override;

    // The process's QApplication, made on first use with the fixed look (DejaVu fonts, Fusion).
    static void EnsureQtApplication();

    // SIGTERM and SIGHUP end the desktop session (the program's run only, not tests).
    void InstallSessionSignal();
    // One pass over the window system's events without waiting; true when something was processed.
    bool ProcessEvents();
    // Waits for an event, at most theWaitMs (kWaitForever: until one comes), processing it.
    void WaitForEvents(int32_t theWaitMs);
    // Peers of destroyed views, deleted once no handler that might still use them is running.
    void Bury(QObject* theObject, int theStepDepth);
    void ReapGraveyard(int theStepDepth);
    void ReapAll();

    // The posted queue: messages to windows by handle, and objects.
    struct Posted {
        uint16_t myWindowHandle = 0;   // 0 for an object
        cWindowMessage myMessage;
        cPostable* myObject = nullptr;
    };
    std::deque<Posted>& GetQueue() { return myQueue; }
    const std::deque<Posted>& GetQueue() const { return myQueue; }

    // Timers: a cTimer, or a window timer of a view (by handle and id).
    uint32_t AddTimer(cTimer* theTimer, uint16_t theViewHandle, uint16_t theViewTimerId, uint32_t theIntervalMs);
    void RemoveTimer(uint32_t theTimerId);
    void RemoveViewTimer(uint16_t theViewHandle, uint16_t theViewTimerId);   // 0: every timer of the view
    void RescheduleTimer(uint32_t theTimerId, uint32_t theIntervalMs);
    bool FireDueTimers();
    // Milliseconds until the next timer is due (0 when one is due); nullopt when none runs.
    std::optional<int32_t> GetTimeToNextTimer() const;
    bool HasDueTimer() const { auto t = GetTimeToNextTimer(); return t && *t == 0; }

    // Input held away from the user while a hidden modal run waits.
    void HoldInput(int theDelta) { myInputHoldCount += theDelta; }
    bool IsInputHeld() const { return myInputHoldCount > 0; }
    // Modifier keys (MK_SHIFT, MK_CONTROL, 0x10 Alt) of the input being handled, and the mouse
    // buttons (MK_LBUTTON ...); recorded by the input filter.
    uint16_t GetRecordedModifiers() const { return myModifiers; }
    bool HasRecordedModifiers() const { return myHasModifiers; }
    void RecordModifiers(uint16_t theModifiers) { myModifiers = theModifiers; myHasModifiers = true; }
    // The record holds for the step whose input it came with.
    void ForgetModifiers() { myHasModifiers = false; }

    // Memory pressure reported and not yet passed to TrimMemory.
    std::optional<uint16_t> myPendingPressure;

protected:
    bool eventFilter(QObject* theWatched, QEvent* theEvent) override;

private:
    struct Timer {
        cTimer* myTimer = nullptr;
        uint16_t myViewHandle = 0;
        uint16_t myViewTimerId = 0;
        uint32_t myIntervalMs = 1;
        Clock::time_point myDue;
    };
    bool FilterKey(QWidget* theReceiver, QEvent* theEvent);
    void OnSessionSignal();

    cApplication& myApplication;
    std::deque<Posted> myQueue;
    std::map<uint32_t, Timer> myTimers;
    uint32_t myNextTimerId = 1;
    std::vector<std::pair<QPointer<QObject>, int>> myGraveyard;
    QTimer myWakeTimer;
    QSocketNotifier* mySignalNotifier = nullptr;
    int myInputHoldCount = 0;
    uint16_t myModifiers = 0;
    bool myHasModifiers = false;
};
