#include "shell/kes_app.h"

#include "bookdesign/bookd_init.h"
#include "bookdesign/dtools_init.h"
#include "bookdesign/edit_init.h"
#include "bookdesign/tools_init.h"
#include "documents/clipboard_formats.h"
#include "documents/doc_init.h"
#include "documents/element_scrap_converter.h"
#include "platform/comm/comm_init.h"
#include "platform/core/file_spec.h"
#include "platform/core/profile.h"
#include "platform/core/program_exit.h"
#include "platform/core/program_home.h"
#include "platform/frame/app_holders.h"
#include "platform/frame/chore_scheduler.h"
#include "platform/frame/error_message.h"
#include "platform/frame/frame_event.h"
#include "platform/frame/frame_log.h"
#include "platform/frame/kes_general.h"
#include "platform/frame/library.h"
#include "platform/ui/menu.h"
#include "platform/ui/program_link.h"
#include "protocol/circuit_manager.h"
#include "shell/cmd_list.h"
#include "shell/ctrl_editor.h"
#include "shell/ctrl_ztool.h"
#include "shell/companion_programs.h"
#include "shell/command_dict.h"
#include "shell/deferred_clipboard.h"
#include "shell/error_code.h"
#include "shell/frame_init.h"
#include "shell/kestrin_document.h"
#include "shell/login_dialog.h"
#include "shell/mdi_app_desktop.h"
#include "shell/model_services.h"
#include "shell/serv_init.h"
#include "shell/toolbar.h"
#include "shell/toolbar_director.h"
#include "shell/unattended_presenter.h"
#include "shell/user.h"
#include "store/data_recovery.h"
#include "store/db_init.h"
#include "store/object_cache.h"
#include "store/object_store.h"
#include "store/store_chores.h"
#include "testharness/test_harness.h"
#include "text/text_init.h"
#include "viewers/inspector_director.h"
#include "viewers/view_init.h"
#include "viewers/viewer_window.h"
#include "tasks/session_hooks.h"

#include <memory>
#include <string>

namespace {

zzKesApp::StageObserver& Observer()
{
    static zzKesApp::StageObserver theObserver;
    return theObserver;
}

// The menus that the test switch keeps: "Te&st" and "Debug", the fifth and sixth of menu bar 100.
constexpr uint32_t kTestMenuPosition = 4;
constexpr uint32_t kDebugMenuPosition = 5;

// "Not Connected", the toolbar's status text while no session runs.
constexpr uint16_t kStatusStrings = 100;
constexpr uint16_t kNotConnectedText = 11272;

}   // namespace

void zzKesApp::SetStageObserver(StageObserver theObserver)
{
    Observer() = std::move(theObserver);
}

void zzKesApp::Stage(std::string_view theStage)
{
    if (cFrameLog* theLog = GetFrameLog())
        theLog->LogLine(theStage);
    if (Observer())
        Observer()(theStage);
}

zzKesApp::zzKesApp(std::string_view theCommandLine) : cFrameApp(theCommandLine)
{
    InstallModelServices();
    BuildTestObjects();
    BuildStartupObjects();
    myScheduledRun = 0;
    // The circuit manager's end is the line's drop, whoever ends it.
    zCircuitManager::SetConnectionGoneHook([this] { OnLineDropped(); });
    // The send queue puts first what the window the user looks at asked for.
    zCircuitManager::SetActiveContextSource([this] { return reinterpret_cast<intptr_t>(GetActiveDirector()); });
}

zInspectorDirector* zzKesApp::GetActiveDirector() const
{
    zMDIAppDesktop* theDesktop = GetDesktop();
    auto* theWindow = theDesktop ? dynamic_cast<zViewerWindow*>(theDesktop->GetActiveChild()) : nullptr;
    return theWindow ? theWindow->GetDirector() : nullptr;
}

void zzKesApp::BuildTestObjects()
{
    auto theObjects = TestHarness::CreateAll(this);
    for (size_t i = 0; i < kTestObjectCount; ++i)
        myTestObjects[i] = std::move(theObjects[i]);
    Stage("construct test objects");
}

void zzKesApp::BuildStartupObjects()
{
    myStartupObjects[FrameInit] = std::make_unique<zFrameInit>(this);
    myStartupObjects[CommInit] = std::make_unique<cCommInit>(this);
    myStartupObjects[DBInit] = std::make_unique<zDBInit>(this);
    myStartupObjects[ServInit] = std::make_unique<zServInit>(this);
    myStartupObjects[DocInit] = std::make_unique<zDocInit>(
        this, zDocInit::Parts{std::make_unique<zTextInit>(this), std::make_unique<zBookdInit>(this), std::make_unique<zViewInit>(this)});
    // The editorial parts' controllers are command targets of this layer.
    zEditInit::SetControllerFactory(&zCtrlEditor::Make);
    zDToolsInit::SetControllerFactory(&zCtrlzTool::Make);
    myStartupObjects[ToolsInit] = std::make_unique<zToolsInit>(this);
    for (const auto& theObject : myStartupObjects)
        Stage(std::string("construct ") + theObject->GetClassName());
}

zzKesApp::~zzKesApp()
{
    EndConnectionForExit();
    zCircuitManager::SetConnectionGoneHook({});
    zCircuitManager::SetActiveContextSource({});
    DeleteStartupObjects();
    SetAppUser(nullptr);
    SetFrameLog(nullptr);
    GetProgramDirectory() = std::string_view();
    zCommandDict::DeleteCommandDict();
    SetAppProfileObject(nullptr);
    zCmdList::DeleteCommandList();
    UninstallModelServices();
}

void zzKesApp::DeleteStartupObjects()
{
    if (!myStartupObjects[FrameInit])
        return;
    for (auto& theObject : myTestObjects)
        theObject.reset();
    Stage("delete test objects");
    if (auto* theClipboard = dynamic_cast<cClipboard*>(GetClipboard()))
        theClipboard->cClipboard::Clear();
    for (StartupObject theWhich : {DocInit, ServInit, DBInit, CommInit, FrameInit, ToolsInit}) {
        Stage(std::string("delete ") + myStartupObjects[theWhich]->GetClassName());
        myStartupObjects[theWhich].reset();
    }
}

zzTestObj* zzKesApp::GetTestObject(size_t theIndex) const
{
    return theIndex < kTestObjectCount ? myTestObjects[theIndex].get() : nullptr;
}

zToolsInit* zzKesApp::GetToolsInit() const
{
    return static_cast<zToolsInit*>(myStartupObjects[ToolsInit].get());
}

zMDIAppDesktop* zzKesApp::GetDesktop() const
{
    return dynamic_cast<zMDIAppDesktop*>(GetMainWindow());
}

void zzKesApp::StartObject(StartupObject theWhich)
{
    Stage(std::string("start ") + myStartupObjects[theWhich]->GetClassName());
    myStartupObjects[theWhich]->Start();
}

void zzKesApp::StopObject(StartupObject theWhich)
{
    Stage(std::string("stop ") + myStartupObjects[theWhich]->GetClassName());
    myStartupObjects[theWhich]->Stop();
}

int zzKesApp::InitInstance()
{
    try {
        // The profile comes before the main window, which leaves out the test menus before it is
        // shown.
        myProfile = std::make_unique<cProfile>(cProgramHome::Get() / "orvane.ini");
        // A profile written before the program's first run (by a script) is made private too.
        cProgramHome::KeepPrivate(myProfile->GetPath());
        SetAppProfileObject(myProfile.get());
        if (!cFrameApp::InitInstance())
            return 0;
        SetProgramDirectory();
        SetFrameLog(std::make_unique<cFrameLog>(cFrameLog::kApplicationLogName));
        SetAppUser(std::make_unique<zUser>());
        Stage("initialise");
        StartObject(FrameInit);
        StartObject(CommInit);
        Stage("open store");
        InstallStoreChores();
        OpenObjectStore();
        for (StartupObject theWhich : {DBInit, ServInit, DocInit, ToolsInit})
            StartObject(theWhich);
        // Mended before any menu can reach the store.
        Stage("run data recovery tool");
        RunDataRecoveryTool();
        Stage("set up menus");
        CreateEditorialMenus();
        cFrameEvent(cFrameEvent::AfterStart).Post();
        PostDaemonMessage(101);
        return 1;
    } catch (...) {
        if (!ReportException(std::current_exception()))
            throw;
        return 0;
    }
}

cView* zzKesApp::CreateMainWindow()
{
    auto* theDesktop = new zMDIAppDesktop(this);
    SetMainWindow(theDesktop);
    zCommandDict::CreateCommandDict();
    zCmdList::CreateCommandList();
    myToolbarDirector = std::make_unique<zKesTlbDirector>(theDesktop, zKesToolbar::kTemplateId, this);
    theDesktop->PlaceForScreen();
    myMainWindowHandle = theDesktop->GetHandle();
    // Taken out while the bar is not shown yet: a shown bar lays itself out again at each removal.
    myTestMenusOn = myProfile && myProfile->ProfileReadInt("KESDBG", "TMENU", 0) != 0 ? 1 : 0;
    if (!myTestMenusOn)
        RemoveTestMenus();
    if (zKesToolbar* theToolbar = GetToolbar())
        theToolbar->SetStatusText(cDynString::FromResource(kStatusStrings, kNotConnectedText).View());
    // Another copy of the client already takes the messages; this one goes without them.
    try {
        myClientLink = cProgramLink::Listen(zCompanionPrograms::kClientClass, *theDesktop);
    } catch (const cError&) {
        myClientLink.reset();
    }
    return theDesktop;
}

size_t zzKesApp::ReplaceStore(const cDynString& theRoot)
{
    zObjectStore* theStore = zObjectStore::Get();
    if (!theStore)
        return 0;
    StopObject(ServInit);
    theStore->GetCache().FlushAll();
    // A lock left on an object of the old store would outlive the store it points into.
    const size_t theLocked = theStore->GetCache().GetLockedParts().size();
    if (theLocked == 0) {
        Stage("replace store");
        try {
            ReplaceObjectStore(theRoot);
        } catch (...) {
            StartObject(ServInit);
            throw;
        }
    }
    StartObject(ServInit);
    return theLocked;
}

void zzKesApp::RemoveTestMenus()
{
    zMDIAppDesktop* theDesktop = GetDesktop();
    cMenu* theBar = theDesktop ? theDesktop->GetMenuBar() : nullptr;
    if (!theBar)
        return;
    theBar->DeletePopup(kDebugMenuPosition);
    theBar->DeletePopup(kTestMenuPosition);
}

void zzKesApp::CreateEditorialMenus()
{
    if (!GetMainWindow())
        return;
    zToolsInit* theTools = GetToolsInit();
    using MenuEntry = void (*)();
    if (auto theEntry = theTools->GetEditInit()->GetOperation<MenuEntry>("zEditMgr::CreateMenus"); theEntry && theTools->GetEditInit()->IsLoaded())
        theEntry();
    if (theTools->GetDToolsInit()->IsLoaded()) {
        for (const char* theName : {"zDesignTools::CreateMenus", "zDesignTools::AddAllMenus"})
            if (auto theEntry = theTools->GetDToolsInit()->GetOperation<MenuEntry>(theName))
                theEntry();
    }
}

void zzKesApp::SetProgramDirectory()
{
    GetProgramDirectory() += GetModuleFileSpec().GetDirectory();
}

bool zzKesApp::IsScheduledRunCommandLine(std::string_view theCommandLine)
{
    for (std::string_view theToken : cString::Tokens(theCommandLine, " ,/-\t\n"))
        if (theToken == "B" || theToken == "b")
            return true;
    return false;
}

void zzKesApp::ParseCommandLine()
{
    if (!IsScheduledRunCommandLine(GetCommandLine()))
        return;
    myScheduledRun = 1;
    // Nobody is there to acknowledge a notice or to press the dial-up's "Ok".
    if (!myUnattendedPresenter)
        myUnattendedPresenter = std::make_unique<zUnattendedPresenter>();
    if (cView* theWindow = GetMainWindow())
        theWindow->Minimize();
}

void zzKesApp::HandleFrameEvent(const cFrameEvent& theEvent)
{
    switch (theEvent.GetNumber()) {
    case cFrameEvent::ChoreNotice:
    case cFrameEvent::FrameHandling:
        theEvent.Handle();
        break;
    case cFrameEvent::AfterStart:
        AfterInit();
        break;
    default:
        break;
    }
}

void zzKesApp::AfterInit()
{
    if (IsScheduledRun()) {
        StartScheduledUpdate();
        return;
    }
    ShowAutoScheduleStatus();
    zLoginDialog theLogin(this);
}

void zzKesApp::ShowAutoScheduleStatus()
{
    constexpr uint16_t kTexts = 13300;
    cProfile* theProfile = GetAppProfile();
    cDynString theStatus;
    // An empty value is what a successful scheduled run leaves: nothing to report.
    if (!theProfile || !theProfile->ProfileReadString("AutoSchedule", "UpdateStatus", theStatus) || theStatus.GetLength() == 0)
        return;
    const cDynString theCaption = cDynString::FromResource(kTexts, 13245);
    const cDynString theLead = cDynString::FromResource(kTexts, 13246);
    const cDynString theTail = cDynString::FromResource(kTexts, 13301);
    // Why it may have failed: it had no password to log in with.
    cDynString theReason;
    theProfile->ProfileReadString("AutoSchedule", "UpdateReason", theReason);
    const uint16_t theReasonId = theReason.View() == kNoSecretServiceReason ? 13304
                                 : theReason.View() == kNoPasswordReason    ? 13305
                                                                            : 0;
    const cDynString theWhy = theReasonId ? cDynString::FromResource(kTexts, theReasonId) : cDynString();
    if (theCaption.GetLength() == 0 || theLead.GetLength() == 0 || theTail.GetLength() == 0)
        return;
    cDynString theLast;
    if (theProfile->ProfileReadString("AutoSchedule", "LastUpdate", theLast)) {
        const std::vector<std::string_view> theParts = cString::Tokens(theLast.View(), "@");
        const std::string_view theDate = theParts.size() > 0 ? theParts[0] : std::string_view();
        const std::string_view theTime = theParts.size() > 1 ? theParts[1] : std::string_view();
        std::string theText(theLead.View());
        theText.append(theDate).append(" at ").append(theTime).append(theTail.View()).append(theWhy.View());
        cErrorMessage theNotice(theText, theCaption.View());
    }
    theProfile->ProfileWriteString("AutoSchedule", "UpdateStatus", "");
    if (theReasonId)
        theProfile->ProfileWriteString("AutoSchedule", "UpdateReason", "");
}

void zzKesApp::PostDaemonMessage(uint16_t theWord)
{
    // The exit notice follows the main window's destruction; it still names the window it had.
    zCompanionPrograms::PostDaemonMessage(theWord, myMainWindowHandle);
}

bool zzKesApp::ReportException(std::exception_ptr theException)
{
    try {
        std::rethrow_exception(theException);
    } catch (const xKesGeneral& theError) {
        theError.Report();
        if (theError.IsCloseRequested())
            RequestClose();
    } catch (const cError& theError) {
        cErrorMessage theNotice(ErrorCodeFromException(this, theError));
    } catch (...) {
        return false;
    }
    return true;
}

void zzKesApp::Run(cLoopState& theLoop)
{
    while (!IsDone(theLoop)) {
        try {
            RunOneStep(theLoop);
        } catch (...) {
            if (!ReportException(std::current_exception()))
                throw;
        }
    }
}

int zzKesApp::ExitInstance()
{
    // Before the windows and the store go: the store's session ends and BYE goes out.
    EndConnectionForExit();
    Stage("exit");
    myClientLink.reset();
    const int theResult = cFrameApp::ExitInstance();
    GetChoreScheduler().StopAll();
    for (StartupObject theWhich : {DocInit, ServInit, DBInit, CommInit, FrameInit})
        StopObject(theWhich);
    PostDaemonMessage(103);
    return theResult;
}

int zzKesApp::RequestClose()
{
    if (!SessionDisconnecting(true))
        return 0;
    if (!CanClose())
        return 0;
    if (myDisconnecting) {
        myCloseAfterDisconnect = 1;
        return 1;
    }
    if (IsOnline() || myConnecting) {
        myCloseAfterDisconnect = 1;
        Disconnect();
        return 1;
    }
    CloseNow();
    return 1;
}

void zzKesApp::CloseNow()
{
    cFrameApp::HandleCommand(ID_CMD_EXIT, nullptr, 1);
}

void zzKesApp::CloseForSessionEnd()
{
    // Nobody is asked: a refusal would leave the session waiting for a program that never ends.
    if (myIsEndingSession)
        return;
    myIsEndingSession = true;
    // Called from the loop's step: more than one step on the stack is a modal run's loop.
    const bool isInsideRun = GetStepDepth() > 1 || !GetModalDialogs().empty();
    if (IsOnline() || myConnecting || myDisconnecting) {
        myCloseAfterDisconnect = 1;
        if (!myDisconnecting)
            Disconnect();
        // The disconnection ends from the loop; it gets a bounded time to do so.
        constexpr int kDrainSteps = 200;
        for (int i = 0; i < kDrainSteps && !IsQuitting(); ++i) {
            try {
                RunOneStep(GetMainLoop(), 50);
            } catch (...) {
                if (!ReportException(std::current_exception()))
                    break;
            }
        }
    }
    if (!IsQuitting())
        CloseNow();
    if (isInsideRun)
        LeaveFromInsideRun();
}

void zzKesApp::LeaveFromInsideRun()
{
    // The boxes' windows go first, while the windows beneath them stand; then the program's end as
    // from its main loop: the connection, the windows, the chores and the store, which is closed
    // before anything is left to the end of the process.
    TakeDownModalRuns();
    ExitInstance();
    DeleteStartupObjects();
    cProgramExit::Leave(0);
}

cObject* zzKesApp::CreateControl(const cTemplateItem& theItem, uint16_t theValue)
{
    for (const auto& theObject : myStartupObjects)
        if (cObject* theControl = theObject->CreateControl(theItem, theValue))
            return theControl;
    return cFrameApp::CreateControl(theItem, theValue);
}

cObject* zzKesApp::InitClipboard()
{
    auto* theClipboard = new zDeferredClipboard;
    // The program's own formats, known by name to every running copy of the program; the
    // converters take their format ids from the table, so they come after it.
    RegisterProgramClipboardFormats();
    theClipboard->AddConverter(std::make_unique<zElementScrapConverter>());
    theClipboard->AddConverter(std::make_unique<zLinkScrapConverter>());
    return theClipboard;
}

cDocWindow* zzKesApp::CreateDocument()
{
    auto* theDocument = new zzKestrinDocument(GetMainWindow() ? static_cast<cBureaucrat*>(GetMainWindow()) : this);
    theDocument->BuildPane();
    return theDocument;
}

void zzKesApp::TrimMemory(uint16_t theAmount)
{
    if (zObjectStore* theStore = zObjectStore::Get())
        theStore->TrimCache(theAmount, GetMemoryPressureField());
}

int zzKesApp::LoadResourceImage(uint16_t theId, cObject* theTarget)
{
    cFrameApp::LoadResourceImage(theId, theTarget);
    return 1;
}

int zzKesApp::IsEditorialMode() const
{
    const zEditInit* theEditor = GetToolsInit()->GetEditInit();
    return theEditor && theEditor->IsLoaded() && zEditInit::GetEditorialModeFlag() ? 1 : 0;
}

zKesToolbar* zzKesApp::GetToolbar() const
{
    cView* theWindow = GetMainWindow();
    return theWindow ? dynamic_cast<zKesToolbar*>(theWindow->FindChild(zKesToolbar::kPaneId)) : nullptr;
}
