#include "platform/ui/application_peer.h"

#include "platform/ui/input_p.h"
#include "platform/ui/mdi_frame.h"
#include "platform/ui/timer.h"
#include "platform/ui/view_peer.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFont>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QStyleFactory>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int theSignalPipe[2] = {-1, -1};

void OnTerminateSignal(int)
{
    char theByte = 1;
    [[maybe_unused]] ssize_t theWritten = write(theSignalPipe[1], &theByte, 1);
}

QAbstractEventDispatcher* Dispatcher()
{
    return QThread::currentThread()->eventDispatcher();
}

}   // namespace

void cApplicationPeer::EnsureQtApplication()
{
    if (QApplication::instance())
        return;
    // A fixed look, the same on every machine: no desktop settings, the Fusion style, DejaVu.
    static int theArgc = 1;
    static char theProgramName[] = "orvane";
    static char* theArgv[] = {theProgramName, nullptr};
    QApplication::setDesktopSettingsAware(false);
    new QApplication(theArgc, theArgv);   // lives as long as the process
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QApplication::setFont(QFont("DejaVu Sans", 8));
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setEffectEnabled(Qt::UI_AnimateMenu, false);
    QApplication::setEffectEnabled(Qt::UI_FadeMenu, false);
    QApplication::setEffectEnabled(Qt::UI_AnimateCombo, false);
    QApplication::setEffectEnabled(Qt::UI_AnimateTooltip, false);
    QApplication::setEffectEnabled(Qt::UI_FadeTooltip, false);
}

cApplicationPeer::cApplicationPeer(cApplication& theApplication) : myApplication(theApplication)
{
    myWakeTimer.setSingleShot(true);
    myWakeTimer.setTimerType(Qt::PreciseTimer);
    qApp->installEventFilter(this);
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) {
        cApplication::Guarded([this] { myApplication.EndSession(); });
    });
}

void cApplicationPeer::InstallSessionSignal()
{
    // SIGTERM ends the session as the session manager would: through a pipe into the loop.
    if (mySignalNotifier)
        return;
    if (theSignalPipe[0] < 0 && pipe2(theSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        theSignalPipe[0] = theSignalPipe[1] = -1;
    if (theSignalPipe[0] < 0)
        return;
    mySignalNotifier = new QSocketNotifier(theSignalPipe[0], QSocketNotifier::Read, this);
    QObject::connect(mySignalNotifier, &QSocketNotifier::activated, this, [this] { OnSessionSignal(); });
    struct sigaction theAction = {};
    theAction.sa_handler = OnTerminateSignal;
    sigemptyset(&theAction.sa_mask);
    theAction.sa_flags = SA_RESTART;
    // A hang-up (the terminal or the display's session gone) ends the session too: its default
    // would end the program at once, the store not written back.
    sigaction(SIGTERM, &theAction, nullptr);
    sigaction(SIGHUP, &theAction, nullptr);
}

cApplicationPeer::~cApplicationPeer()
{
    if (mySignalNotifier) {
        signal(SIGTERM, SIG_DFL);
        signal(SIGHUP, SIG_DFL);
        delete mySignalNotifier;
    }
    qApp->removeEventFilter(this);
    ReapAll();
}

void cApplicationPeer::OnSessionSignal()
{
    char theBuffer[16];
    while (read(theSignalPipe[0], theBuffer, sizeof theBuffer) > 0) {
    }
    cApplication::Guarded([this] { myApplication.EndSession(); });
}

bool cApplicationPeer::ProcessEvents()
{
    // Deferred deletes that Qt posted outside any event handler wait for an event loop that we
    // never run; the outermost step stands for it.
    if (myApplication.GetStepDepth() <= 1) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ForgetModifiers();
    }
    QAbstractEventDispatcher* theDispatcher = Dispatcher();
    return theDispatcher && theDispatcher->processEvents(QEventLoop::AllEvents);
}

void cApplicationPeer::WaitForEvents(int32_t theWaitMs)
{
    QAbstractEventDispatcher* theDispatcher = Dispatcher();
    if (!theDispatcher)
        return;
    if (theWaitMs >= 0)
        myWakeTimer.start(theWaitMs);
    theDispatcher->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    myWakeTimer.stop();
}

void cApplicationPeer::Bury(QObject* theObject, int theStepDepth)
{
    // Outside the loop the next step is soon enough: nothing of ours is on the stack by then.
    if (theObject)
        myGraveyard.emplace_back(theObject, std::max(theStepDepth, 1));
}

void cApplicationPeer::ReapGraveyard(int theStepDepth)
{
    // A peer buried during a step at depth d may still be on the stack of that step's handlers;
    // it goes once a step at depth d or less begins.
    std::vector<QPointer<QObject>> theDead;
    auto theEnd = std::remove_if(myGraveyard.begin(), myGraveyard.end(), [&](const auto& theEntry) {
        if (theEntry.second < theStepDepth)
            return false;
        theDead.push_back(theEntry.first);
        return true;
    });
    myGraveyard.erase(theEnd, myGraveyard.end());
    for (QPointer<QObject>& theObject : theDead)
        delete theObject.data();
}

void cApplicationPeer::ReapAll()
{
    std::vector<std::pair<QPointer<QObject>, int>> theDead;
    theDead.swap(myGraveyard);
    for (auto& theEntry : theDead)
        delete theEntry.first.data();
}

uint32_t cApplicationPeer::AddTimer(cTimer* theTimer, uint16_t theViewHandle, uint16_t theViewTimerId, uint32_t theIntervalMs)
{
    Timer theEntry;
    theEntry.myTimer = theTimer;
    theEntry.myViewHandle = theViewHandle;
    theEntry.myViewTimerId = theViewTimerId;
    theEntry.myIntervalMs = std::max<uint32_t>(theIntervalMs, 1);
    theEntry.myDue = Clock::now() + std::chrono::milliseconds(theEntry.myIntervalMs);
    uint32_t theId = myNextTimerId++;
    myTimers.emplace(theId, theEntry);
    return theId;
}

void cApplicationPeer::RemoveTimer(uint32_t theTimerId)
{
    myTimers.erase(theTimerId);
}

void cApplicationPeer::RemoveViewTimer(uint16_t theViewHandle, uint16_t theViewTimerId)
{
    for (auto it = myTimers.begin(); it != myTimers.end();) {
        const Timer& t = it->second;
        bool isMatch = t.myViewHandle == theViewHandle
                       && (theViewTimerId == 0 ? true : (!t.myTimer && t.myViewTimerId == theViewTimerId));
        it = isMatch ? myTimers.erase(it) : std::next(it);
    }
}

void cApplicationPeer::RescheduleTimer(uint32_t theTimerId, uint32_t theIntervalMs)
{
    auto it = myTimers.find(theTimerId);
    if (it == myTimers.end())
        return;
    it->second.myIntervalMs = std::max<uint32_t>(theIntervalMs, 1);
    it->second.myDue = Clock::now() + std::chrono::milliseconds(it->second.myIntervalMs);
}

bool cApplicationPeer::FireDueTimers()
{
    Clock::time_point theNow = Clock::now();
    std::vector<std::pair<Clock::time_point, uint32_t>> theDue;
    for (const auto& [theId, theTimer] : myTimers)
        if (theTimer.myDue <= theNow)
            theDue.emplace_back(theTimer.myDue, theId);
    std::sort(theDue.begin(), theDue.end());
    for (const auto& [theTime, theId] : theDue) {
        // A timer that an earlier one deleted is gone from the map; look each up afresh.
        auto it = myTimers.find(theId);
        if (it == myTimers.end())
            continue;
        it->second.myDue = Clock::now() + std::chrono::milliseconds(it->second.myIntervalMs);
        Timer theEntry = it->second;
        if (theEntry.myTimer) {
            theEntry.myTimer->Fire();
            continue;
        }
        cView* theView = cView::FromHandle(theEntry.myViewHandle);
        if (!theView) {
            myTimers.erase(theId);
            continue;
        }
        theView->HandleMessage(WM_TIMER, theEntry.myViewTimerId, 0);
    }
    return !theDue.empty();
}

std::optional<int32_t> cApplicationPeer::GetTimeToNextTimer() const
{
    if (myTimers.empty())
        return std::nullopt;
    Clock::time_point theNext = Clock::time_point::max();
    for (const auto& theEntry : myTimers)
        theNext = std::min(theNext, theEntry.second.myDue);
    Clock::time_point theNow = Clock::now();
    if (theNext <= theNow)
        return 0;
    auto theMs = std::chrono::duration_cast<std::chrono::milliseconds>(theNext - theNow).count() + 1;
    return static_cast<int32_t>(std::min<int64_t>(theMs, INT32_MAX));
}

bool cApplicationPeer::eventFilter(QObject* theWatched, QEvent* theEvent)
{
    switch (theEvent->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* theKey = static_cast<QKeyEvent*>(theEvent);
        RecordModifiers(ToKeyModifiers(theKey->modifiers()) | ToMouseButtons(QApplication::mouseButtons()));
        if (IsInputHeld())
            return true;
        if (theEvent->type() == QEvent::KeyPress && theWatched->isWidgetType()
            && FilterKey(static_cast<QWidget*>(theWatched), theEvent))
            return true;
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel: {
        auto* theInput = static_cast<QInputEvent*>(theEvent);
        uint16_t theButtons = 0;
        if (theEvent->type() != QEvent::Wheel)
            theButtons = ToMouseButtons(static_cast<QMouseEvent*>(theEvent)->buttons());
        RecordModifiers(ToKeyModifiers(theInput->modifiers()) | theButtons);
        if (IsInputHeld())
            return true;
        break;
    }
    default:
        break;
    }
    return false;
}

bool cApplicationPeer::FilterKey(QWidget* theReceiver, QEvent* theEvent)
{
    // The frame's accelerators, as the main loop translates them: not while a modal dialog runs
    // and only for keys that go to the frame's own window.
    cMDIFrame* theFrame = myApplication.GetMDIFrame();
    if (!theFrame || myApplication.GetActiveDialog() || !theFrame->GetPeer())
        return false;
    if (theReceiver->window() != theFrame->GetPeer()->GetOuter())
        return false;
    auto* theKey = static_cast<QKeyEvent*>(theEvent);
    uint16_t theVirtualKey = ToVirtualKey(theKey->key());
    if (!theVirtualKey)
        return false;
    uint16_t theCommand = theFrame->FindAccelerator(theVirtualKey, ToKeyModifiers(theKey->modifiers()));
    if (!theCommand)
        return false;
    // The key is taken either way: a greyed item's accelerator does nothing.
    bool isAvailable = false;
    cApplication::Guarded([&] { isAvailable = theFrame->IsCommandAvailable(theCommand); });
    if (isAvailable)
        theFrame->PostMessage(WM_COMMAND, theCommand, 0);
    return true;
}
