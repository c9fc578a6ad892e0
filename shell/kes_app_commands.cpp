// zzKesApp: the application's own commands, its command states, the routing through the command
// dictionary, and the connection's state machine.
#include "shell/kes_app.h"

#include "bookdesign/tools_init.h"
#include "items/folder.h"
#include "items/item_surrogate.h"
#include "items/list_folder.h"
#include "items/item_locker.h"
#include "items/transferable.h"
#include "messaging/address_book.h"
#include "messaging/mail_msg.h"
#include "platform/core/profile.h"
#include "platform/core/resource_templates.h"
#include "platform/frame/app_holders.h"
#include "platform/frame/error_message.h"
#include "platform/frame/frame_log.h"
#include "platform/frame/secret_store.h"
#include "platform/ui/command_status.h"
#include "platform/ui/doc_window.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/help.h"
#include "platform/ui/mdi_frame.h"
#include "platform/ui/menu.h"
#include "platform/ui/postable.h"
#include "platform/ui/show_message.h"
#include "platform/ui/system_metrics.h"
#include "platform/ui/win_constants.h"
#include "protocol/circuit_manager.h"
#include "protocol/connection_message.h"
#include "protocol/replicate_parameters.h"
#include "protocol/replicate_waiter.h"
#include "protocol/status_response.h"
#include "protocol/waiter_notifyee.h"
#include "shell/bureaucrat_callback.h"
#include "shell/cmd_list.h"
#include "shell/command_dict.h"
#include "shell/about_box.h"
#include "shell/companion_programs.h"
#include "shell/ctrl_ztool.h"
#include "shell/info_box.h"
#include "shell/mdi_app_desktop.h"
#include "shell/connection_settings_dialog.h"
#include "shell/user_preferences_dialog.h"
#include "shell/user.h"
#include "tasks/session_hooks.h"
#include "tasks/task_manager.h"
#include "store/object_store.h"
#include "testharness/test_harness.h"
#include "viewers/inspect_notifyee.h"
#include "viewers/inspector_director.h"

#include <string>

namespace {

bool theIsUpdatingCommandStates = false;

constexpr uint16_t kStringList = 100;
constexpr uint16_t kExportText = 11278;
constexpr uint16_t kImportText = 11277;
constexpr uint16_t kImportFileType = 11279;
constexpr uint16_t kConnectTexts = 12694;
constexpr uint16_t kConnectText = 1;
constexpr uint16_t kDisconnectText = 2;
constexpr uint16_t kNotImplementedNotice = 13258;
constexpr uint16_t kNotConnectedNotStored = 13272;
constexpr uint16_t kServiceHomeUnavailable = 13212, kServiceHomeNotRetrieved = 13213;
// The service's top folder is asked for with its record only, at the priority of an open.
constexpr uint16_t kServiceHomeFlags = 0x40, kServiceHomePriority = 6;
constexpr uint16_t kUpgradeNotStartedNotice = 13302;
constexpr uint16_t kLoggingTestObject = 5;   // the logging controls, sixth of the test objects
constexpr uint16_t kFirstLoggingCommand = 8322;
constexpr uint16_t kLastLoggingCommand = 8361;
constexpr uint16_t kFirstControlToolCommand = zCtrlzTool::kFirstCommand;
constexpr uint16_t kLastControlToolCommand = zCtrlzTool::kLastCommand;
constexpr uint16_t kInboxButton = 8962;
constexpr uint16_t kKeyF6 = 0x75;

std::string LoadString(uint16_t theList, uint16_t theId)
{
    std::optional<cStringListResource> theStrings = cStringListResource::Find(theList);
    std::optional<std::string_view> theText = theStrings ? theStrings->FindText(theId) : std::nullopt;
    return theText ? std::string(*theText) : std::string();
}

// The connection layer's report that the disconnection has ended, from the loop: never inside
// the circuit or connection code whose end brought it.
class cDisconnectionEnded : public cPostable {
public:
    cDisconnectionEnded(zzKesApp& theApplication, cPostable*& theSlot) : myApplication(theApplication), mySlot(theSlot) {}
    int Run() override
    {
        mySlot = nullptr;
        myApplication.OnDisconnected();
        return 1;
    }

private:
    zzKesApp& myApplication;
    cPostable*& mySlot;
};

}   // namespace

bool zzKesApp::IsUpdatingCommandStates()
{
    return theIsUpdatingCommandStates;
}

bool zzKesApp::IsOnline() const
{
    return ::IsConnected();
}

int zzKesApp::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    const int theResult = HandleOwnCommand(theCommand, theArgument, theWord);
    RouteThroughDictionary(theCommand, theArgument);
    return theResult;
}

int zzKesApp::HandleOwnCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    switch (theCommand) {
    case ID_CMD_EXIT:
        RequestClose();
        return 1;
    case ID_CMD_ALIGN: {
        cErrorMessage theNotice(kNotImplementedNotice);
        return 1;
    }
    // The File menu's Import and Export items are the two file commands.
    case ID_CMD_EXPORT:
    case ID_CMD_EXPORT_TEXT:
        ExportFile();
        return 1;
    case ID_CMD_IMPORT:
    case ID_CMD_IMPORT_TEXT:
        ImportFile();
        return 1;
    case ID_CMD_CLOSE_ALL_WINDOWS:
        CloseAllWindows();
        return 1;
    case kServiceHomeCommand:
        if (auto* theWaiter = dynamic_cast<zReplicateWaiter*>(theArgument))
            OnServiceHomeArrived(*theWaiter);
        else
            OpenServiceHome();
        return 1;
    case 8483:
        OpenHomeBase();
        return 1;
    case 8516:
        OpenTaskList();
        return 1;
    case 8517:
        OpenTheList();
        return 1;
    case ID_CMD_CONNECT:
        if (!IsOnline())
            ConnectAsUser(nullptr);
        else if (SessionDisconnecting(true))
            Disconnect();
        return 1;
    case ID_CMD_CONNECTED:
        OnConnected();
        return 1;
    case ID_CMD_CONNECT_FAILED:
        OnConnectionFailed();
        return 1;
    case ID_CMD_RUN_TASKS_NOW:
        RunTasksNow();
        return 1;
    case 8528: case 8465: case 8529: case 8530: case 8531:
        GetHelp().Show(1, theCommand);
        return 1;
    case ID_CMD_ABOUT:
        ShowAbout();
        return 1;
    case ID_CMD_PREFERENCES: {
        zUserPreferencesDialog thePreferences(this);
        return 1;
    }
    case ID_CMD_CONNECTION_SETTINGS: {
        zConnectionSettingsDialog theSettings(this);
        return 1;
    }
    case 8472:
        zMailMsg::OpenInWindow(zMailMsg::CreateDraft());
        return 1;
    case 8485: {
        zItemLocker theBook(kPersonalAddressBookzOID);
        if (!theBook.GetPtrAs<zItem>()) {
            zAddressBook::Create(1, kPersonalAddressBookzOID);
            theBook.Lock(kPersonalAddressBookzOID, kPrimaryIndex);
        }
        if (auto* theItem = theBook.GetPtrAs<zItem>())
            theItem->OpenDefault(1);
        return 1;
    }
    // Go to and Next Unread are not built yet: the user is told so.
    case 8496: case 8499: {
        cErrorMessage theNotice(kNotImplementedNotice);
        return 1;
    }
    case 257: case 8271:
        return 1;
    default:
        break;
    }
    // The test and logging ranges reach the test objects only while the test menus are on.
    if (myTestMenusOn) {
        for (const auto& theObject : myTestObjects) {
            if (theObject->OwnsCommand(theCommand)) {
                theObject->HandleCommand(theCommand, theArgument, theWord);
                return 1;
            }
        }
        if (theCommand >= kFirstLoggingCommand && theCommand <= kLastLoggingCommand) {
            myTestObjects[kLoggingTestObject]->HandleCommand(theCommand, theArgument, theWord);
            return 1;
        }
    }
    if (theCommand >= kFirstControlToolCommand && theCommand <= kLastControlToolCommand) {
        if (cBureaucrat* theTool = GetToolsInit()->GetControlTool(theCommand)) {
            theTool->HandleCommand(theCommand, theArgument, theWord);
            return 1;
        }
    }
    return cFrameApp::HandleCommand(theCommand, theArgument, theWord);
}

void zzKesApp::RouteThroughDictionary(uint16_t theCommand, cObject* theArgument)
{
    uint16_t theOut = 0;
    switch (zCommandDict::LookupRouteFlag(theCommand)) {
    case zCommandDict::InnermostFirst:
        RouteCommand(theCommand, theArgument, 0, &theOut);
        break;
    case zCommandDict::ApplicationFirst:
        RouteCommandAppFirst(theCommand, theArgument, 0, &theOut);
        break;
    default:
        break;
    }
}

namespace {

// The inspector director behind the active desktop window, when an item window is active.
zInspectorDirector* ActiveRouter(const cApplication& theApplication)
{
    cMDIFrame* theFrame = theApplication.GetMDIFrame();
    cView* theChild = theFrame ? theFrame->GetActiveChild() : nullptr;
    return theChild ? dynamic_cast<zInspectorDirector*>(theChild->GetDocWindow()) : nullptr;
}

}   // namespace

uint16_t zzKesApp::RouteCommand(uint16_t theCommand, cObject* theArgument, uint16_t theQuery, uint16_t* theOut)
{
    uint16_t theResult = zCommandDict::kNoHandler;
    if (zInspectorDirector* theRouter = ActiveRouter(*this))
        theResult = theRouter->RouteCommand(theCommand, theArgument, theQuery, theOut);
    if (zCommandDict::IsPassedOn(theResult))
        theResult = zCommandDict::Dispatch(theCommand, zCommandDict::Application, this, theArgument, theQuery, theOut);
    return theResult;
}

uint16_t zzKesApp::RouteCommandAppFirst(uint16_t theCommand, cObject* theArgument, uint16_t theQuery, uint16_t* theOut)
{
    uint16_t theResult = zCommandDict::Dispatch(theCommand, zCommandDict::Application, this, theArgument, theQuery, theOut);
    if (zCommandDict::IsPassedOn(theResult))
        if (zInspectorDirector* theRouter = ActiveRouter(*this))
            theResult = theRouter->RouteCommandDictFirst(theCommand, theArgument, theQuery, theOut);
    return theResult;
}

void zzKesApp::UpdateCommandStates(const zCmdList& theList, cObject* theArgument)
{
    // A handler may change the list; walk a copy and skip entries that went meanwhile.
    const cObjectList theEntries(theList);
    for (int32_t i = 0; i < theEntries.GetCount(); ++i) {
        auto* theEntry = static_cast<zCommandID*>(theEntries.GetAt(i));
        if (!theList.HasElement(theEntry))
            continue;
        uint16_t theState = 0;
        switch (zCommandDict::LookupRouteFlag(theEntry->GetCommand())) {
        case zCommandDict::InnermostFirst:
            RouteCommand(theEntry->GetCommand(), theArgument, 1, &theState);
            break;
        case zCommandDict::ApplicationFirst:
            RouteCommandAppFirst(theEntry->GetCommand(), theArgument, 1, &theState);
            break;
        default:
            continue;
        }
        theEntry->ApplyState(theState);
    }
}

void zzKesApp::UpdateCommandState(cCommandStatus& theStatus, uint16_t theWord)
{
    cFrameApp::UpdateCommandState(theStatus, theWord);
    if (cBureaucrat* theTool = GetToolsInit()->GetControlTool())
        theTool->UpdateCommandState(theStatus, theWord);
    for (uint16_t theCommand : {8472, 8485, 8466, 8267, 8271, 8266, 8516, 8517, 8526, 8496, 8499})
        theStatus.Enable(theCommand);
    // The other menu commands that the handler above takes; the pass greys what nobody enables.
    for (uint16_t theCommand : std::initializer_list<uint16_t>{ID_CMD_IMPORT_TEXT, ID_CMD_EXPORT_TEXT, ID_CMD_ALIGN,
                                                             ID_CMD_ABOUT, kServiceHomeCommand, 8528, 8465, 8529, 8530, 8531})
        theStatus.Enable(theCommand);
    theStatus.Enable(ID_CMD_CLOSE_ALL_WINDOWS, GetDocWindowCount() != 0 ? 1 : 0);
    theStatus.Enable(ID_CMD_CONNECT, !myConnecting && !myDisconnecting ? 1 : 0);
    theStatus.Enable(8483);
    theStatus.Enable(8482, IsOnline() ? 1 : 0);
    if (myTestMenusOn) {
        for (size_t theIndex : TestHarness::GetStateOrder())
            myTestObjects[theIndex]->UpdateCommandState(theStatus, theWord);
    } else {
        for (uint16_t theCommand = 497; theCommand <= 502; ++theCommand)
            theStatus.Disable(theCommand);
        HandleCommand(ID_CMD_HEAPDEBUG_OFF, this, 1);
    }
    if (zCmdList* theList = zCmdList::Get()) {
        theIsUpdatingCommandStates = true;
        UpdateCommandStates(*theList, nullptr);
        theIsUpdatingCommandStates = false;
    }
}

int zzKesApp::HandleKey(uint16_t theKey, uint16_t theRepeat, uint16_t theFlags)
{
    if (theKey != kKeyF6)
        return cFrameApp::HandleKey(theKey, theRepeat, theFlags);
    if (GetToolbar())
        if (cView* theButton = GetMainWindow()->FindSubview(kInboxButton))
            theButton->TakeFocus();
    return 1;
}

void zzKesApp::CloseAllWindows()
{
    // Each document window asks its own question; one that refuses stays, the others close.
    for (cDocWindow* theDoc : std::vector<cDocWindow*>(GetDocWindows()))
        if (!theDoc->IsDeleting())
            theDoc->CloseAll();
}

void zzKesApp::ExportFile()
{
    cFileDialog theDialog(GetMainWindow(), cFileDialog::Mode::Save);
    theDialog.SetFileName("Kestrin.out");
    if (theDialog.RunModal() != 2)
        return;
    ShowMessage(LoadString(kStringList, kExportText) + theDialog.GetPath().string(), "AAARRRGH!", 0x10);
}

void zzKesApp::ImportFile()
{
    cFileDialog theDialog(GetMainWindow(), cFileDialog::Mode::Open);
    theDialog.SetFilters({{cDynString(LoadString(kStringList, kImportFileType)), cDynString("*.*")}});
    if (theDialog.RunModal() != 2)
        return;
    ShowMessage(LoadString(kStringList, kImportText) + theDialog.GetPath().string(), "AAARRRGH!", 0x10);
}

// The item's own open, as a menu command opens it.
void zzKesApp::OpenItem(const zOID& theItem)
{
    zItemLocker theLocker(theItem);
    if (auto* theFound = theLocker.GetPtrAs<zItem>())
        theFound->OpenDefault(1);
}

void zzKesApp::OpenServiceHome()
{
    cProfile* theProfile = GetProfile() ? GetProfile() : GetAppProfile();
    if (theProfile)
        SetAppProfileObject(theProfile);
    const bool usesTheService = theProfile && theProfile->ProfileReadInt("Preferences", "UseTheService", 0) == 1;
    if (!usesTheService) {
        if (zObjectStore::Get())
            zItemSurrogate::EnsureForItem(kChannelChangerzOID);
        OpenItem(kChannelChangerzOID);
        return;
    }
    if (kSuperFolderzOID.IsInStore()) {
        OpenItem(kSuperFolderzOID);
        return;
    }
    if (IsOnline()) {
        // Its record is enough: once it has come it goes first on the desktop.
        uint16_t theStatus = 0;
        zWaiter* theWaiter = zReplicateWaiter::ReplicateWithParameters(
            kSuperFolderzOID, zReplicateParameters(kServiceHomeFlags, kServiceHomePriority), kServiceHomePriority, theStatus);
        if (theWaiter)
            theWaiter->AddBureaucratNotifyee(this, kServiceHomeCommand, zWaiterNotifyee::kWhenDone);
        else
            ReportServiceHomeFailure(theStatus);
        return;
    }
    cErrorMessage theNotice(kNotConnectedNotStored);
}

void zzKesApp::OnServiceHomeArrived(zReplicateWaiter& theWaiter)
{
    if (kSuperFolderzOID.IsInStore()) {
        zItemLocker theLocker(kDesktopzOID);
        if (auto* theDesktop = theLocker.GetPtrAs<zFolder>())
            theDesktop->AddChild(kSuperFolderzOID, zOID(), 1);
        return;
    }
    const auto* theAnswer = dynamic_cast<const zStatusResponseSM*>(theWaiter.GetAnswer());
    ReportServiceHomeFailure(theAnswer ? theAnswer->GetStatus() : theWaiter.GetStatus());
}

void zzKesApp::ReportServiceHomeFailure(uint16_t theStatus)
{
    if (theStatus == zStatusResponseSM::kItemUnavailable) {
        cErrorMessage theNotice(kServiceHomeUnavailable);
    } else if (theStatus == 1 || theStatus == zStatusResponseSM::kCircuitAborted) {
        cErrorMessage theNotice(kServiceHomeNotRetrieved);
    }
}

void zzKesApp::OpenHomeBase()
{
    if (zObjectStore::Get() && !kTopzOID.IsInStore()) {
        zFolder::CreateWithzOID(zItem::Secondary::Without, kTopzOID);
        zItemLocker theLocker(kTopzOID);
        auto* theFolder = theLocker.GetPtrAs<zFolder>();
        if (theFolder && theFolder->SetBusy()) {
            theFolder->SetTitle("Home Base");
            theFolder->ClearBusy();
        }
    }
    OpenItem(kTopzOID);
}

void zzKesApp::OpenTaskList()
{
    zItemLocker theLocker(kTaskManagerzOID);
    if (auto* theList = theLocker.GetPtrAs<zSMTaskManager>())
        theList->OpenWindow();
}

void zzKesApp::OpenTheList()
{
    if (zObjectStore::Get() && !kListFolderzOID.IsInStore()) {
        zListFolder::Create(kListFolderzOID);
        zItemLocker theLocker(kListFolderzOID);
        if (auto* theFolder = theLocker.GetPtrAs<zItem>()) {
            theFolder->SetTitle("The List");
            theFolder->ClearBusy();
        }
    }
    OpenItem(kListFolderzOID);
}

void zzKesApp::WriteUpdateStatus(std::string_view theValue)
{
    if (cProfile* theProfile = GetAppProfile())
        theProfile->ProfileWriteString("AutoSchedule", "UpdateStatus", theValue);
}

void zzKesApp::OnConnected()
{
    WriteUpdateStatus("");
    if (IsScheduledRun() && GetMainWindow())
        GetMainWindow()->Enable(0);
}

void zzKesApp::OnConnectionFailed()
{
    WriteUpdateStatus("ConnectionFailure");
    if (cProfile* theProfile = GetAppProfile(); theProfile && IsScheduledRun())
        theProfile->ProfileWriteString("AutoSchedule", "UpdateReason", myScheduledReason);
    SetTaskListDisconnectWhenFinished(false);
    if (!IsScheduledRun())
        return;
    if (GetMainWindow())
        GetMainWindow()->Enable(0);
    RequestClose();
}

void zzKesApp::SetTaskListDisconnectWhenFinished(bool theOn)
{
    zItemLocker theLocker(kTaskManagerzOID);
    if (auto* theList = theLocker.GetPtrAs<zSMTaskManager>())
        theList->SetDisconnectWhenFinished(theOn, true);
}

void zzKesApp::RunTasksNow()
{
    if (IsOnline()) {
        zItemLocker theLocker(kTaskManagerzOID);
        auto* theList = theLocker.GetPtrAs<zSMTaskManager>();
        // A list that has begun its session in this connection is running already.
        if (theList && !theList->IsSessionBegun()) {
            theList->ResetTasks();
            theList->RunTasks();
        }
        return;
    }
    SetTaskListDisconnectWhenFinished(true);
    ConnectAsUser(std::make_unique<zBureaucratCallback>(this));
}

void zzKesApp::StartScheduledUpdate()
{
    if (GetMainWindow())
        GetMainWindow()->Enable(0);
    // Nobody is there to type the password: without a kept one the login can fail, and then the
    // next start says that no password was kept, and why.
    const auto* theUser = dynamic_cast<const zUser*>(GetAppUser());
    myScheduledReason = {};
    if (!theUser || theUser->GetPassword().empty()) {
        const bool hasService = cSecretStore::Get().IsAvailable();
        myScheduledReason = hasService ? kNoPasswordReason : kNoSecretServiceReason;
        if (cFrameLog* theLog = GetFrameLog())
            theLog->LogLine(hasService ? "Scheduled update: no password is kept for the member"
                                       : "Scheduled update: no password is kept, since there is no secret service");
    }
    // The run ends when its Task List has: the list's end-of-list question answers Exit.
    SetTaskListDisconnectWhenFinished(true);
    ConnectAsUser(std::make_unique<zBureaucratCallback>(this));
}

void zzKesApp::SetConnectItemText(uint16_t theStringId)
{
    zMDIAppDesktop* theDesktop = GetDesktop();
    cMenu* theBar = theDesktop ? theDesktop->GetMenuBar() : nullptr;
    if (theBar)
        theBar->SetItemText(ID_CMD_CONNECT, LoadString(kConnectTexts, theStringId));
}

void zzKesApp::ForgetConnectRequester(const cBureaucrat* theTarget)
{
    const auto* theCallback = dynamic_cast<const zBureaucratCallback*>(myConnectRequester.get());
    if (theCallback && theCallback->GetTarget() == theTarget)
        myConnectRequester.reset();
}

void zzKesApp::ConnectAsUser(std::unique_ptr<zCallback> theRequester)
{
    const auto* theUser = dynamic_cast<const zUser*>(GetAppUser());
    Connect(theUser ? std::string_view(theUser->GetUserName()) : std::string_view(),
            theUser ? theUser->GetPassword() : std::string_view(), std::move(theRequester));
}

void zzKesApp::Connect(std::string_view theName, std::string_view thePassword, std::unique_ptr<zCallback> theRequester)
{
    // What the last session left (its line is closed) ends before a new one begins.
    if (myPostedDisconnected)
        OnDisconnected();
    // A second attempt would take the connection from under the first one's dial-up.
    if (myConnecting || myDisconnecting || IsOnline() || IsQuitting()) {
        if (theRequester)
            theRequester->Invoke(IsOnline() ? ID_CMD_CONNECTED : ID_CMD_CONNECT_FAILED);
        return;
    }
    myConnecting = 1;
    SessionConnecting();
    myConnectRequester = std::move(theRequester);
    SetAppConnection(nullptr);
    myConnection = std::make_unique<cCommConnection>();
    SetAppConnection(myConnection.get());
    myConnection->SetResultTarget(this);
    myConnection->SetNotify(ConnectionProgressNotify);
    // Over TCP or through the modem, as [COMM] Transport says; the outcome comes from the loop.
    try {
        myConnection->Open(theName, thePassword);
    } catch (...) {
        // The dial-up failed on the way: the attempt is over, and the requester hears so.
        OnConnectFailed(0);
        throw;
    }
    // A disconnection asked for while the line was coming up: the attempt ends here, now that
    // Open has returned and its connection can go.
    if (myDisconnecting && myConnecting)
        OnDisconnected();
}

void zzKesApp::OnConnectFailed(uint16_t theIsConnectionGone)
{
    myConnecting = 0;
    if (!theIsConnectionGone) {
        SetAppConnection(nullptr);
        myConnection.reset();
        ShowNotConnected();
    }
    // The requester's last call: it goes with it, so a later attempt cannot find it stale.
    if (std::unique_ptr<zCallback> theRequester = std::move(myConnectRequester))
        theRequester->Invoke(ID_CMD_CONNECT_FAILED);
}

void zzKesApp::OnConnectResult(uint16_t theCode)
{
    myConnecting = 0;
    if (RunUpgradeStep(theCode)) {
        ShowNotConnected();
        return;
    }
    // The session can end between its welcome and this call: then it never started.
    if (!myConnection || !myConnection->IsEstablished()) {
        OnConnectFailed(0);
        return;
    }
    StartCircuitManager(GetMainWindow(), zCircuitManager::kTickMs);
    if (zObjectStore* theStore = zObjectStore::Get())
        theStore->BeginSession();
    SessionConnected();
    if (IsOnline())
        SetConnectItemText(kDisconnectText);
    // Every result that starts a session tells the requester, so nobody waits for an answer that
    // never comes.
    if (std::unique_ptr<zCallback> theRequester = std::move(myConnectRequester))
        theRequester->Invoke(ID_CMD_CONNECTED);
}

bool zzKesApp::IsLineComingUp() const
{
    return myConnection && cCommConnection::GetOpening() == myConnection.get();
}

void zzKesApp::Disconnect()
{
    myDisconnecting = 1;
    // The callers that may be refused have asked already; this tells the lists, once.
    SessionDisconnecting(false);
    if (GetMainWindow())
        GetMainWindow()->Enable(0);
    CloseAllCircuits();
    // The circuits' logouts and closes run on; the line is dropped with the last of them.
    if (HasCircuitManager())
        return;
    // The dial-up is cancelled; Connect ends the attempt when the connection's Open returns.
    if (IsLineComingUp()) {
        if (zConnectionMessage* theDialog = zConnectionMessage::GetRunning())
            theDialog->HandleCommand(zConnectionMessage::kButton);
        return;
    }
    PostDisconnected();
}

void zzKesApp::OnLineDropped()
{
    // Their waiters went with the connection without a word.
    zInspectNotifyee::DropAllWaiting();
    zObjectStore* theStore = zObjectStore::Get();
    if (theStore && !theStore->IsPaused())
        theStore->EndSession();
    if (myConnection)
        myConnection->Close();
    PostDisconnected();
}

void zzKesApp::PostDisconnected()
{
    if (myPostedDisconnected)
        return;
    auto thePosted = std::make_unique<cDisconnectionEnded>(*this, myPostedDisconnected);
    myPostedDisconnected = thePosted.get();
    PostLater(std::move(thePosted));
}

void zzKesApp::CancelPostedDisconnected()
{
    // Deleting a posted object takes it out of the queue.
    delete myPostedDisconnected;
    myPostedDisconnected = nullptr;
}

void zzKesApp::EndConnectionForExit()
{
    // The manager's end drops the line (OnLineDropped): the store's session ends, BYE goes out.
    DeleteCircuitManager();
    SetAppConnection(nullptr);
    myConnection.reset();
    CancelPostedDisconnected();
    myConnecting = 0;
    myDisconnecting = 0;
}

void zzKesApp::OnDisconnected()
{
    const bool wasConnecting = myConnecting != 0;
    myDisconnecting = 0;
    CancelPostedDisconnected();
    SetConnectItemText(kConnectText);
    SetAppConnection(nullptr);
    myConnection.reset();
    if (GetMainWindow())
        GetMainWindow()->Enable(1);
    if (wasConnecting)
        ShowNotConnected();
    else
        SessionDisconnected();
    if (wasConnecting) {
        myConnecting = 0;
        if (std::unique_ptr<zCallback> theRequester = std::move(myConnectRequester))
            theRequester->Invoke(ID_CMD_CONNECT_FAILED);
        return;
    }
    if (myCloseAfterDisconnect)
        CloseNow();
}

bool zzKesApp::RunUpgradeStep(uint16_t theCode)
{
    zCompanionPrograms::CloseUpgradeProgram();
    // 5 and 6 ask for an upgrade instead of a session.
    if (theCode != 5 && theCode != 6 && !zCompanionPrograms::IsUpgradeForced(GetAppProfile()))
        return false;
    // The requester's wait ends here, though no session started: it must look at IsConnected
    // before it takes this for a login.
    if (std::unique_ptr<zCallback> theRequester = std::move(myConnectRequester))
        theRequester->Invoke(ID_CMD_CONNECTED);
    if (GetMainWindow())
        GetMainWindow()->Enable(0);
    if (!zCompanionPrograms::StartUpgradeProgram(zCompanionPrograms::UpgradeFromVersion(GetAppProfile()))) {
        cErrorMessage theNotice(kUpgradeNotStartedNotice);
        if (GetMainWindow())
            GetMainWindow()->Enable(1);
    }
    // Nobody is there to wait for the upgrade in a scheduled run.
    if (IsScheduledRun())
        RequestClose();
    return true;
}

void zzKesApp::ShowAbout()
{
    // Held Shift asks for the information box.
    if (GetKeyState(VK_SHIFT) < 0) {
        if (IsOnline() && myConnection) {
            const zInfoBox::Connection theTexts{myConnection->GetServerPortText(), myConnection->GetServerAddressText(),
                                               myConnection->GetClientAddressText()};
            zInfoBox theInfo(this, &theTexts);
            return;
        }
        zInfoBox theInfo(this);
        return;
    }
    zAboutBox theAbout(this);
}
