#pragma once
// The application base: the program's application class derives from it and the library drives it
// through its virtual operations. It owns the main window, runs the one message loop (and the
// nested loops of modal dialogs), keeps the queue of posted messages and objects in posting order,
// the timers, the idle hook, the document windows and the messages between programs.
//
// One thread. RunOneStep processes the window system's events once, fires the timers that are due,
// delivers what was posted before the step, and, when none of that found anything to do, runs one
// idle step (the hook that the framing layer installs to run its chores); it waits only when
// nothing is due. An exception thrown by our code while the window system calls it is kept (the
// first one) and rethrown by RunOneStep, so it reaches the run loop, leaving any modal loop.

#include "platform/core/dyn_string.h"
#include "platform/ui/bureaucrat.h"
#include "platform/ui/forward.h"
#include "platform/ui/help.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

class cApplicationPeer;
struct cTemplateItem;

class cApplication : public cBureaucrat {
    OV_CLASS(cApplication, cBureaucrat)

    // The state of one message loop: the application's own, or a modal dialog's. A loop is done
    // when it was ended or when the application is quitting.
    class cLoopState {
    public:
        cLoopState() = default;
        cLoopState(const cLoopState&) = delete;
        cLoopState& operator=(const cLoopState&) = delete;
        void End() { myIsEnded = true; }
        bool IsEnded() const { return myIsEnded; }
    private:
        bool myIsEnded = false;
    };

    // The idle hook answers when it wants to run again: 0 at once (it has more work), a number of
    // milliseconds, or kIdleNothingDue (nothing until something happens).
    using IdleHook = std::function<int32_t()>;
    static constexpr int32_t kIdleNothingDue = -1;
    static constexpr int32_t kWaitForever = -1;

    // Observes the start of every modal run (after the dialog is shown), for the test driver.
    using ModalObserver = std::function<void(cDialogBox& theDialog)>;

    // theCommandLine is the program's command-line text without the program name.
    explicit cApplication(std::string_view theCommandLine = {});
    ~cApplication() override;

    // The running application; null when there is none.
    static cApplication* GetCurrent();

    // The whole run: InitInstance; when it succeeds ParseCommandLine and the loop (Run with the
    // main loop state); then ExitInstance. Answers the exit code.
    static int Run(cApplication& theApplication);

    // The library's part builds the main window through CreateMainWindow and keeps it; answers
    // non-zero when the application can run.
    virtual int InitInstance();
    // Makes the main window (the program's MDI frame); the library keeps and owns it.
    virtual cView* CreateMainWindow();
    virtual void ParseCommandLine() {}
    // The loop: RunOneStep until IsDone. The program's loop wraps each step in its own handlers.
    virtual void Run(cLoopState& theLoop);
    // The library's part destroys the document windows and the main window.
    virtual int ExitInstance();

    // 496 with word 1 ends the loop; 497..502 (the heap debugging commands) are taken and do
    // nothing; 3840 and 3841 tile and cascade the MDI frame's windows, as the class
    // library's frame does. Others: 0.
    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
    int HandleKey(uint16_t theKey, uint16_t theRepeat, uint16_t theFlags) override;
    int HandleChar(uint8_t theChar, uint16_t theRepeat, uint16_t theFlags) override;
    // The library's own states: the commands it handles itself are enabled.
    void UpdateCommandState(cCommandStatus& theStatus, uint16_t theWord) override;
    int QueryCommand(uint16_t theCommand) override;
    // 0 refuses the close. The library's part asks every document window.
    virtual int CanClose();
    // The last-resort control factory for a template class name that the library does not build:
    // the library's part makes the advanced controls it knows by name and answers null otherwise.
    // The program's override asks its start-up objects first. A result that is not a view is a
    // helper object that the window built from the template keeps until it goes.
    virtual cObject* CreateControl(const cTemplateItem& theItem, uint16_t theValue);
    virtual cObject* InitClipboard() { return nullptr; }
    virtual cDocWindow* CreateDocument() { return nullptr; }
    // Memory pressure: theAmount is the shortfall scaled to 0..65535.
    virtual void TrimMemory(uint16_t theAmount) { (void)theAmount; }
    // Loads bitmap resource theId into theTarget (a cBitmap); answers 1 when done, 0 for a target
    // that takes no image. A missing or broken resource raises the resource error.
    virtual int LoadResourceImage(uint16_t theId, cObject* theTarget);

    // The help object (the library's own until the program sets another).
    cHelp& GetHelp();
    void SetHelp(std::unique_ptr<cHelp> theHelp);

    const cDynString& GetCommandLine() const { return myCommandLine; }
    void SetCommandLine(std::string_view theCommandLine) { myCommandLine = theCommandLine; }
    cView* GetMainWindow() const { return myMainWindow.get(); }
    // The application owns the main window from here on (CreateMainWindow's result is kept so).
    void SetMainWindow(cView* theWindow);
    // The main window as an MDI frame; null when it is none.
    cMDIFrame* GetMDIFrame() const;
    // The clipboard object that InitClipboard made, owned by the application.
    cObject* GetClipboard() const { return myClipboard.get(); }
    // The field that memory pressure reports with the amount (1 when reported).
    uint16_t GetMemoryPressureField() const { return myMemoryPressureField; }

    // The loop.
    cLoopState& GetMainLoop() { return myMainLoop; }
    bool IsDone(const cLoopState& theLoop) const;
    void RunOneStep(cLoopState& theLoop, int32_t theMaxWaitMs = kWaitForever);
    void RunOneStep() { RunOneStep(myMainLoop); }
    // Ends the main loop (and with it every modal loop) after the current step.
    void Quit();
    bool IsQuitting() const { return myMainLoop.IsEnded(); }
    // True while anything is due now: a posted entry, a timer or a memory-pressure report.
    bool HasPendingWork() const;
    // The last step found nothing to do and its idle step had nothing due at once.
    bool WasLastStepIdle() const { return myLastStepWasIdle; }
    // Nesting of RunOneStep calls; 0 outside the loop.
    int GetStepDepth() const { return myStepDepth; }

    // Runs theCall as a call from the window system into our code: an exception is kept (the
    // first one only) for RunOneStep to rethrow and goes no further.
    template <class Call>
    static void Guarded(Call&& theCall) noexcept
    {
        try {
            theCall();
        } catch (...) {
            KeepException(std::current_exception());
        }
    }
    static void KeepException(std::exception_ptr theException) noexcept;
    static bool HasKeptException();
    // Rethrows the kept exception, if any, and forgets it.
    static void RethrowKept();

    // Posting, one queue in posting order. The application owns a posted object from here on.
    void PostLater(cPostable* theObject);
    void PostLater(std::unique_ptr<cPostable> theObject) { PostLater(theObject.release()); }
    // Whether theObject is the last thing posted and still waits: what is posted next comes
    // straight after it. Whether anything posted waits at all.
    bool IsLastPosted(const cPostable* theObject) const;
    bool HasPosted() const;
    // Posts a message to a window, delivered later to its HandleMessage; answers false when the
    // window does not exist. A window that goes before its turn loses its messages.
    bool PostMessage(cView* theWindow, uint16_t theMessage, uint16_t theWParam, intptr_t theLParam);
    bool PostMessage(uint16_t theWindowHandle, uint16_t theMessage, uint16_t theWParam, intptr_t theLParam);
    // Delivers at once; 0 when the window does not exist.
    intptr_t SendMessage(cView* theWindow, uint16_t theMessage, uint16_t theWParam, intptr_t theLParam);
    // A number from 0xC000 for a name (compared without regard to case), the same for the same
    // name throughout the run; between programs the name travels with the message, so each
    // program maps it to its own number.
    static uint16_t RegisterWindowMessage(std::string_view theName);
    static std::string_view GetRegisteredMessageName(uint16_t theMessage);   // empty when unknown

    // Idle work and memory pressure.
    void SetIdleHook(IdleHook theHook) { myIdleHook = std::move(theHook); }
    bool HasIdleHook() const { return static_cast<bool>(myIdleHook); }
    // Reported by the memory budget; TrimMemory runs from the loop, once per report.
    void ReportMemoryPressure(uint16_t theAmount, uint16_t theField = 1);

    // Document windows, in order of creation.
    const std::vector<cDocWindow*>& GetDocWindows() const { return myDocWindows; }
    uint32_t GetDocWindowCount() const { return static_cast<uint32_t>(myDocWindows.size()); }

    // Modal runs, innermost last.
    cDialogBox* GetActiveDialog() const { return myModalDialogs.empty() ? nullptr : myModalDialogs.back(); }
    const std::vector<cDialogBox*>& GetModalDialogs() const { return myModalDialogs; }
    // For a program that ends from inside its modal runs, never returning to the code that runs
    // them: every running dialog, the innermost first, ends its loop and its window is deleted now,
    // while the windows beneath it and the window system still stand. The dialogs themselves
    // belong to that code and stay as they are, without windows.
    void TakeDownModalRuns();
    void SetModalObserver(ModalObserver theObserver) { myModalObserver = std::move(theObserver); }

    // The state pass: the main window, the application, the active document window and its
    // active view, then the active modal dialog, each setting the states it knows; later ones win.
    void RunCommandStatePass(cCommandStatus& theStatus, uint16_t theWord = 0);

    // The end of the desktop session (the session manager's request, SIGTERM or SIGHUP): the main
    // window gets WM_ENDSESSION with 1.
    void EndSession();

    cApplicationPeer& GetPeer() const { return *myPeer; }

private:
    friend class cDocWindow;
    friend class cDialogBox;
    friend class cApplicationPeer;
    friend class cPostable;

    void DeliverPosted(uint32_t theCount, bool* theDidWork);
    void Unpost(cPostable* theObject);
    void AddDocWindow(cDocWindow* theDoc);
    void RemoveDocWindow(cDocWindow* theDoc);
    void BeginModal(cDialogBox& theDialog);
    void EndModal(cDialogBox& theDialog);
    void DestroyWindows();

    std::unique_ptr<cApplicationPeer> myPeer;
    cDynString myCommandLine;
    std::unique_ptr<cView> myMainWindow;
    std::unique_ptr<cObject> myClipboard;
    std::unique_ptr<cHelp> myHelp;
    cLoopState myMainLoop;
    IdleHook myIdleHook;
    ModalObserver myModalObserver;
    std::vector<cDocWindow*> myDocWindows;    // not owned: each deletes itself
    std::vector<cDialogBox*> myModalDialogs;  // not owned
    int myStepDepth = 0;
    uint16_t myMemoryPressureField = 0;
    bool myLastStepWasIdle = false;
};
