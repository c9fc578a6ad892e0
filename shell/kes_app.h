#pragma once
// The program's application object: it builds the developer test objects and the six start-up
// objects of the subsystems, starts them in InitInstance, opens the object store, runs the message
// loop (turning exceptions into notices), routes every command through the command dictionary,
// keeps the connection's state, and shuts down in order. One per run.
//
// Start-up order: the 22 test objects, then zFrameInit, cCommInit, zDBInit, zServInit, zDocInit,
// zToolsInit are built; InitInstance starts zFrameInit and cCommInit, opens the store, starts the
// other four; ExitInstance stops zDocInit, zServInit, zDBInit, cCommInit, zFrameInit (the tools
// object gets no stop); the destructor deletes the test objects, then zDocInit, zServInit,
// zDBInit, cCommInit, zFrameInit and zToolsInit.

#include "platform/comm/comm_connection.h"
#include "platform/frame/frame_app.h"
#include "shell/callback.h"
#include "shell/forward.h"

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string_view>

class cBureaucrat;
class cCommandStatus;
class cFrameEvent;
class cPostable;
class cProfile;
class cProgramLink;
class cSubsystemInit;
class zOID;
class zKesTlbDirector;
class zToolsInit;
class zInspectorDirector;
class zReplicateWaiter;
class zUnattendedPresenter;
class zzTestObj;

// It hears the outcome of its connection's Open itself (OnConnectResult, OnConnectFailed).
class zzKesApp : public cFrameApp, public cCommConnection::cResultTarget {
    OV_CLASS(zzKesApp, cFrameApp)

    static constexpr size_t kTestObjectCount = 22;
    static constexpr size_t kStartupObjectCount = 6;
    enum StartupObject : size_t { FrameInit = 0, CommInit, DBInit, ServInit, DocInit, ToolsInit };

    // The commands the application takes itself.
    enum Command : uint16_t {
        ID_CMD_EXIT = 496,
        ID_CMD_HEAPDEBUG_OFF = 498,
        ID_CMD_ALIGN = 3840,
        ID_CMD_IMPORT = 8266,
        ID_CMD_EXPORT = 8267,
        ID_CMD_ABOUT = 8286,
        ID_CMD_IMPORT_TEXT = 8463,
        ID_CMD_EXPORT_TEXT = 8464,
        ID_CMD_CLOSE_ALL_WINDOWS = 8487,
        ID_CMD_PREFERENCES = 8466,
        ID_CMD_CONNECTION_SETTINGS = 8526,
        ID_CMD_CONNECT = 8468,
        ID_CMD_CONNECTED = 8705,
        ID_CMD_CONNECT_FAILED = 8706,
        ID_CMD_RUN_TASKS_NOW = 9197,
    };

    // A step of the start-up and shutdown ("construct zDBInit", "start zDBInit", "open store",
    // "stop zDBInit", "delete zDBInit", ...), for the diagnostic log and for tests.
    using StageObserver = std::function<void(std::string_view theStage)>;
    static void SetStageObserver(StageObserver theObserver);

    // theCommandLine is the program's arguments joined by blanks.
    explicit zzKesApp(std::string_view theCommandLine = {});
    ~zzKesApp() override;

    // The class library's slots. HandleCommand forwards the test objects' ranges only while the
    // test menus are on, so their ids do nothing through accelerators or posted commands otherwise.
    int InitInstance() override;
    cView* CreateMainWindow() override;
    void ParseCommandLine() override;
    void Run(cLoopState& theLoop) override;
    int ExitInstance() override;
    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
    int HandleKey(uint16_t theKey, uint16_t theRepeat, uint16_t theFlags) override;
    void UpdateCommandState(cCommandStatus& theStatus, uint16_t theWord) override;
    cObject* CreateControl(const cTemplateItem& theItem, uint16_t theValue) override;
    cObject* InitClipboard() override;
    cDocWindow* CreateDocument() override;
    void TrimMemory(uint16_t theAmount) override;
    int LoadResourceImage(uint16_t theId, cObject* theTarget) override;

    // Closing: 0 when refused.
    virtual int RequestClose();
    virtual void CloseNow();
    // The end of the desktop session, SIGTERM, SIGINT and SIGHUP: closes without asking, since
    // nobody is there to answer (the connection goes down, the store is written back at exit), and
    // quits with 0, also when a question would have refused. Inside a box's loop the program ends
    // there (LeaveFromInsideRun).
    virtual void CloseForSessionEnd();

    // Routing (the command dictionary's levels).
    virtual uint16_t RouteCommand(uint16_t theCommand, cObject* theArgument, uint16_t theQuery, uint16_t* theOut);
    virtual uint16_t RouteCommandAppFirst(uint16_t theCommand, cObject* theArgument, uint16_t theQuery, uint16_t* theOut);
    virtual void UpdateCommandStates(const zCmdList& theList, cObject* theArgument);

    // The About box, or the information box while Shift is held.
    void ShowAbout();
    // Window > Close All Windows: every document window is closed as its own close would.
    void CloseAllWindows();
    // Closes the program's store and opens the one under theRoot in its place; the service layer
    // lets go of the old store's objects and takes its own from the new one. Answers the number
    // of the old store's objects that something else still locks: when it is not 0, nothing
    // changed. Raises what the new store's open raises, the old store open again.
    size_t ReplaceStore(const cDynString& theRoot);
    virtual void ExportFile();
    virtual void ImportFile();
    virtual void AfterInit();
    virtual void OpenServiceHome();
    // The Super Folder's fetch ended: filed on the Desktop when it came, else the failure told.
    void OnServiceHomeArrived(zReplicateWaiter& theWaiter);
    void ReportServiceHomeFailure(uint16_t theStatus);
    // [AutoSchedule] UpdateReason beside a failed scheduled run's status: it had no password to
    // log in with, and no secret service either.
    static constexpr std::string_view kNoPasswordReason = "NoPassword", kNoSecretServiceReason = "NoSecretService";
    // Command 8522: the service's top folder asked for, or the answer to that request.
    static constexpr uint16_t kServiceHomeCommand = 8522;
    virtual void OpenHomeBase();
    virtual void OpenTaskList();
    virtual void OpenTheList();

    // The connection. The requester is told 8705 when a session starts and 8706 when the attempt
    // fails; it is deleted after its last call. One attempt at a time: a Connect while one is under
    // way (or while connected, or disconnecting) only answers its requester. The session runs on
    // the connection the application holds (and hands to the framing library) from Connect until
    // the disconnection has ended; the circuit manager lives from the result to the line's drop.
    virtual void ConnectAsUser(std::unique_ptr<zCallback> theRequester);
    virtual void Connect(std::string_view theName, std::string_view thePassword, std::unique_ptr<zCallback> theRequester);
    void OnConnectFailed(uint16_t theIsConnectionGone) override;
    void OnConnectResult(uint16_t theCode) override;
    virtual void Disconnect();
    virtual void OnLineDropped();
    virtual void OnDisconnected();

    // Framing events that reach the main window while zFrameInit is started.
    void HandleFrameEvent(const cFrameEvent& theEvent);
    void StartScheduledUpdate();
    void ShowAutoScheduleStatus();
    void PostDaemonMessage(uint16_t theWord);
    void SetProgramDirectory();
    int IsEditorialMode() const;
    zKesToolbar* GetToolbar() const;

    // State.
    zMDIAppDesktop* GetDesktop() const;
    // The director of the active viewer window on the desktop, null when none.
    zInspectorDirector* GetActiveDirector() const;
    bool IsScheduledRun() const { return myScheduledRun != 0; }
    // "Disconnect When Finished" of the Task List, its window's check box with it.
    static void SetTaskListDisconnectWhenFinished(bool theOn);
    bool AreTestMenusOn() const { return myTestMenusOn != 0; }
    bool IsConnecting() const { return myConnecting != 0; }
    bool IsDisconnecting() const { return myDisconnecting != 0; }
    bool IsCloseAfterDisconnect() const { return myCloseAfterDisconnect != 0; }
    zCallback* GetConnectRequester() const { return myConnectRequester.get(); }
    // A requester that answers to theTarget is dropped: the target is going, and the attempt's
    // result must not reach it.
    void ForgetConnectRequester(const cBureaucrat* theTarget);
    cCommConnection* GetConnection() const { return myConnection.get(); }
    cSubsystemInit* GetStartupObject(StartupObject theWhich) const { return myStartupObjects[theWhich].get(); }
    zToolsInit* GetToolsInit() const;
    zzTestObj* GetTestObject(size_t theIndex) const;   // in the order of construction
    cProfile* GetProfile() const { return myProfile.get(); }

    // Whether a command line marks a scheduled run: a token "B" in any case, tokens split at
    // blanks, commas, slashes, hyphens, tabs and newlines.
    static bool IsScheduledRunCommandLine(std::string_view theCommandLine);
    // True while the application refreshes the command list at the end of its state update.
    static bool IsUpdatingCommandStates();

protected:
    // Whether the service connection is up (the circuit manager exists and is not closing).
    virtual bool IsOnline() const;
    // Reports a caught exception as the run loop does; answers false for an exception of neither
    // family (the caller passes it on).
    bool ReportException(std::exception_ptr theException);
    static void Stage(std::string_view theStage);

private:
    void BuildTestObjects();
    void BuildStartupObjects();
    void StartObject(StartupObject theWhich);
    void StopObject(StartupObject theWhich);
    void RemoveTestMenus();
    void CreateEditorialMenus();
    int HandleOwnCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord);
    void RouteThroughDictionary(uint16_t theCommand, cObject* theArgument);
    void OnConnected();
    // The end of a disconnection, posted once; PostDisconnected does nothing while one waits.
    void PostDisconnected();
    void CancelPostedDisconnected();
    // The connection's Open is bringing its line up (its dial-up dialog runs).
    bool IsLineComingUp() const;
    // At exit: the circuits, the store's session and the connection go now, whatever is pending.
    void EndConnectionForExit();
    // The end of the session came while a modal run (a box, a dialog, a wait) was on the stack:
    // the code that ran it would go on as if the user had answered, so the program ends here.
    [[noreturn]] void LeaveFromInsideRun();
    // The test objects and the start-up objects, the last first (the store is closed with its
    // own); what the destructor deletes, also when the program leaves without it.
    void DeleteStartupObjects();
    // Closes a running upgrade program and, when the result (or the developer switch) asks for an
    // upgrade, starts it instead of a session; true then.
    bool RunUpgradeStep(uint16_t theCode);
    void OnConnectionFailed();
    void RunTasksNow();
    void SetConnectItemText(uint16_t theStringId);
    void WriteUpdateStatus(std::string_view theValue);
    void OpenItem(const zOID& theID);

    std::unique_ptr<cProfile> myProfile;
    std::unique_ptr<cProgramLink> myClientLink;   // messages from the other programs (9197)
    std::array<std::unique_ptr<zzTestObj>, kTestObjectCount> myTestObjects;
    std::array<std::unique_ptr<cSubsystemInit>, kStartupObjectCount> myStartupObjects;
    std::unique_ptr<zCallback> myConnectRequester;
    std::unique_ptr<cCommConnection> myConnection;
    cPostable* myPostedDisconnected = nullptr;   // owned by the message queue until it runs
    std::unique_ptr<zUnattendedPresenter> myUnattendedPresenter;   // in a scheduled run
    std::unique_ptr<zKesTlbDirector> myToolbarDirector;   // the toolbar's controls' handler, with the main window
    uint16_t myMainWindowHandle = 0;
    uint16_t myConnecting = 0;
    uint16_t myDisconnecting = 0;
    uint16_t myCloseAfterDisconnect = 0;
    uint16_t myScheduledRun = 0;
    // Why a scheduled run may fail to log in (kNoPasswordReason, ...); empty when it has a password.
    std::string_view myScheduledReason;
    uint8_t myTestMenusOn = 0;
    bool myIsEndingSession = false;
};
