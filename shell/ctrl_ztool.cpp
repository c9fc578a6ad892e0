/*
 * Carries out the commands of a design and testing menu: compiling book designs, making sample
 * documents, opening the tool's folders and making query managers. HandleCommand sends each
 * command to a method; the compile commands lead to the editor's compiler and do nothing when
 * there is none. Documents are made in two steps: MakeDocument creates one and names the tool
 * folder as its place, then a commit follows, with or without filling the body. EnsureToolFolders
 * sets myToolFolder and so must run before a document is made. Making a query manager may first
 * have to fetch its folder, and the end of that fetch comes back as another command.
 */
#include "shell/ctrl_ztool.h"

#include "bookdesign/bd_compiler.h"
#include "bookdesign/bd_exceptions.h"
#include "bookdesign/bd_item.h"
#include "bookdesign/book_design_id.h"
#include "bookdesign/edit_init.h"
#include "bookdesign/editor.h"
#include "documents/aggregate_element.h"
#include "documents/article.h"
#include "documents/clipboard_formats.h"
#include "documents/document.h"
#include "documents/document_secondary.h"
#include "documents/highlights_document.h"
#include "documents/link_element.h"
#include "documents/ordered_collection.h"
#include "documents/text_element.h"
#include "items/folder.h"
#include "items/item_creation_context.h"
#include "items/item_locker.h"
#include "items/transferable.h"
#include "messaging/address.h"
#include "messaging/library_msg.h"
#include "messaging/mail_msg.h"
#include "platform/core/dyn_string.h"
#include "platform/core/profile.h"
#include "platform/frame/app_holders.h"
#include "platform/frame/error_message.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/command_status.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/system_metrics.h"
#include "platform/ui/win_constants.h"
#include "platform/ui/show_message.h"
#include "protocol/replicate_parameters.h"
#include "protocol/replicate_waiter.h"
#include "protocol/waiter_notifyee.h"
#include "query/query_manager.h"
#include "shell/command_dict.h"
#include "shell/kes_app.h"
#include "store/text_stream.h"
#include "viewers/view.h"

#include <fstream>
#include <iterator>

namespace {

// Set by the constructor to the newest tool. The destructor clears it only when it still points to
// itself, so destroying an older tool leaves a newer one in place.
zCtrlzTool* theInstance = nullptr;

constexpr uint16_t kFolderViewerType = 405;
constexpr uint16_t kQuery = 1;
constexpr uint16_t kMailClass = 61, kHighlightsClass = 57, kArticleClass = 6, kLibraryClass = zLibraryMsg::kClassID;
constexpr uint16_t kLibraryCatalog = 4112;
constexpr uint16_t kHomeCatalog = 4101;

// The built-in sources the Design menu compiles, by command: the file and the design number.
struct BuiltInSource {
    uint16_t myCommand;
    const char* myFileName;
    int32_t myDesign;
};
constexpr BuiltInSource kBuiltInSources[] = {
    {8914, "mailmsg.bdl", 10}, {8915, "highlt.bdl", 9},  {8916, "gazetta.bdl", 14}, {8917, "generic.bdl", 7},
    {8918, "genitem.bdl", 5},  {8919, "serf.bdl", 25},   {8920, "adi.bdl", 34},     {8921, "archive.bdl", 26},
    {8922, "rfu2.bdl", 27},    {8931, "channels.bdl", 33},
};

const BuiltInSource* FindBuiltInSource(uint16_t theCommand)
{
    for (const BuiltInSource& theSource : kBuiltInSources)
        if (theSource.myCommand == theCommand)
            return &theSource;
    return nullptr;
}

// Used both to enable the commands and to carry them out, so a compile command added here is
// covered in both places.
bool IsCompileCommand(uint16_t theCommand)
{
    return FindBuiltInSource(theCommand) || theCommand == zCtrlzTool::kCompileBookDesign
        || theCommand == zCtrlzTool::kCompileFromClipboard;
}

// 8927 in a folder viewer: a query manager, while editorial mode is on.
uint16_t OnMakeQueryManager(cObject*, cObject*, uint16_t, uint16_t theQuery, uint16_t* theOut)
{
    // The query only reports whether editorial mode is on; making the manager is left to the tool,
    // if there is one.
    if (theQuery == kQuery) {
        if (theOut)
            *theOut = zEditInit::GetEditorialModeFlag() ? 1 : 0;
        return 0;
    }
    if (zCtrlzTool* theTool = zCtrlzTool::Get())
        theTool->MakeQueryManager(0);
    return 0;
}

zzKesApp* Application()
{
    return dynamic_cast<zzKesApp*>(cApplication::GetCurrent());
}

// The folder theID, made with theTitle when the store lacks it; answers whether it was made.
bool EnsureFolder(const zOID& theID, std::string_view theTitle)
{
    // False means "not newly made": the folder was there already, or it could not be locked after
    // its creation. Callers cannot tell these apart.
    if (theID.IsInStore())
        return false;
    zFolder::CreateWithzOID(zItem::Secondary::With, theID);
    zItemLocker theLocker(theID);
    auto* theFolder = theLocker.GetPtrAs<zFolder>();
    if (!theFolder)
        return false;
    // SetBusy's answer is kept so that ClearBusy undoes only a mark made here; a mark that was
    // already set stays for whoever set it.
    const bool theIsMarked = theFolder->SetBusy();
    theFolder->SetTitle(theTitle);
    theFolder->Commit(kSystemTaskManagerzOID);
    if (theIsMarked)
        theFolder->ClearBusy();
    return true;
}

void AddToHomeBase(const zOID& theChild)
{
    // Does nothing when HomeBase cannot be locked, so HomeBase has to be ensured first. The
    // HasChild test makes repeated calls harmless.
    zItemLocker theLocker(kTopzOID);
    auto* theHome = theLocker.GetPtrAs<zFolder>();
    if (theHome && !theHome->HasChild(theChild))
        theHome->AddChild(theChild, zOID(), 1);
}

void OpenFolder(const zOID& theID)
{
    // Locked as a zItem rather than a zFolder because MakeQueryManager opens a query manager
    // through here too.
    zItemLocker theLocker(theID);
    if (auto* theFolder = theLocker.GetPtrAs<zItem>())
        theFolder->Open(-1, -1, 0, 1);
}

}   // namespace

zCtrlzTool::zCtrlzTool(cApplication* theApplication) : cBureaucrat(theApplication)
{
    theInstance = this;
    // Registered for folder viewers only. The destructor must unregister with the same command and
    // viewer type.
    zCommandDict::RegisterFunction(kMakeQueryManager, &OnMakeQueryManager, kFolderViewerType, 1, 1);
}

zCtrlzTool::~zCtrlzTool()
{
    zCommandDict::Unregister(kMakeQueryManager, kFolderViewerType);
    if (theInstance == this)
        theInstance = nullptr;
}

std::unique_ptr<cBureaucrat> zCtrlzTool::Make(cApplication* theApplication)
{
    return std::make_unique<zCtrlzTool>(theApplication);
}

zCtrlzTool* zCtrlzTool::Get()
{
    return theInstance;
}

void zCtrlzTool::UpdateCommandState(cCommandStatus& theStatus, uint16_t theWord)
{
    cBureaucrat::UpdateCommandState(theStatus, theWord);
    // Without the editor there is no compiler: its commands cannot do anything.
    const bool theCanCompile = zEditor::GetCompiler() != nullptr;
    // Make Query Manager is left out because its state comes from OnMakeQueryManager's query,
    // which looks at editorial mode.
    for (uint16_t theCommand = 8913; theCommand <= 8931; ++theCommand) {
        if (theCommand == kMakeQueryManager)
            continue;
        // The condition groups as (not a compile command, or a compiler exists) ? 1 : 0. Without a
        // compiler 8914 gets 0, while the sample document commands still get 1.
        theStatus.Enable(theCommand, !IsCompileCommand(theCommand) || theCanCompile ? 1 : 0);
    }
}

int zCtrlzTool::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    // The command counts as handled though nothing is done, so it is not passed further up. This
    // covers a command that arrives without its menu state having been consulted.
    if (IsCompileCommand(theCommand) && !zEditor::GetCompiler())
        return 1;
    if (FindBuiltInSource(theCommand)) {
        CompileBuiltIn(theCommand);
        return 1;
    }
    switch (theCommand) {
    case kMakeSampleDocuments: MakeSampleDocuments(); return 1;
    case kOpenBookDesignFolder: OpenBookDesignFolder(); return 1;
    case kCompileBookDesign: CompileBookDesign(); return 1;
    case kMakeGraphicsDocument: MakeGraphicsDocument(); return 1;
    case kMakeHighlightsSample: MakeHighlightsSample(); return 1;
    case kMakeArticleSample: MakeArticleSample(); return 1;
    case kOpenHomeBase:
        if (zzKesApp* theApplication = Application())
            theApplication->OpenHomeBase();
        return 1;
    // The argument 1 marks this as the second try, so a folder that still has not arrived ends in
    // a message instead of another request.
    case kQueryManagerFolderArrived:
        return MakeQueryManager(1);
    case kCompileFromClipboard:
        try {
            CompileFromClipboard();
        } catch (const xBDGeneral& theError) {
            // Only an error whose spare word is 0 is shown; any other value ends the command
            // silently.
            if (theError.GetSpareWord() == 0) {
                cDynString theText;
                theError.AsText(theText);
                ShowMessage(std::string("## Exception Thrown: ") + std::string(theText.View())
                                + "\r\nDid you copy a book design zOID to the clipboard?",
                            "Book Design Error!", 0);
                const_cast<xBDGeneral&>(theError).SetSpareWord(1);
            }
        } catch (const cError&) {
            cErrorMessage theNotice(kUnexpected);
        }
        return 1;
    default:
        // The application hands this tool every command of its range (Make Query Manager too,
        // which the folder viewers carry out): one passed back up would come straight back here.
        if (theCommand >= kFirstCommand && theCommand <= kLastCommand)
            return 0;
        return cBureaucrat::HandleCommand(theCommand, theArgument, theWord);
    }
}

void zCtrlzTool::CompileSource(std::string_view theTitle, const std::string& thePath, zOID theDesign)
{
    // The folders are ensured before the compiler is looked up, so they are made even when no
    // compile follows.
    EnsureToolFolders();
    zBDCompiler* theCompiler = zEditor::GetCompiler();
    if (!theCompiler)
        return;
    // The compile has shown what went wrong already.
    try {
        // theDesign was passed by value, so anything the compiler writes through this pointer
        // reaches only the local copy, not the caller's id.
        theCompiler->Compile(thePath, theTitle, &theDesign, this);
    } catch (const cError&) {
    }
}

void zCtrlzTool::CompileBuiltIn(uint16_t theCommand)
{
    // Used without a null test: theCommand must be in the table, which HandleCommand checks before
    // calling.
    const BuiltInSource* theSource = FindBuiltInSource(theCommand);
    cDynString thePath;
    zBDCompiler::GetBookDesignPath(thePath);
    // 8914 gives the title "Where is mailmsg.bdl?", the design path followed directly by
    // "mailmsg.bdl", and the id of design 10. No separator is put in, so the design path has to
    // end with its own.
    CompileSource(std::string("Where is ") + theSource->myFileName + "?", std::string(thePath.View()) + theSource->myFileName,
                  zBookDesignID(theSource->myDesign).GetzOID());
}

void zCtrlzTool::CompileBookDesign()
{
    EnsureToolFolders();
    zBDCompiler* theCompiler = zEditor::GetCompiler();
    if (!theCompiler)
        return;
    // A name that is not there, so that the file dialog always asks. What fails has been shown by
    // the compile.
    zOID theNew;
    try {
        theCompiler->Compile("Foobar.$$$", "Compile Which Book Design?", &theNew, this);
    } catch (const cError&) {
    }
}

void zCtrlzTool::CompileFromClipboard()
{
    const uint16_t theFormats[] = {GetProgramClipboardFormat(kLinksClipboardFormat)};
    std::unique_ptr<cObject> theScrap = cClipboard::Get().GetScrap(theFormats);
    auto* theLinks = dynamic_cast<zOrderedCollection*>(theScrap.get());
    // Clipboard content that is not a collection of links, or a first entry without a target,
    // throws and is left to HandleCommand. An empty collection takes the milder road: theID stays
    // null and the notice below appears.
    if (!theLinks)
        throw xBDBookDesignNotFound(0);
    zOID theID;
    if (theLinks->GetCount() > 0) {
        // Only the first link counts; further ones are ignored.
        auto* theLink = dynamic_cast<zLinkElement*>(theLinks->GetAt(0));
        if (!theLink || !theLink->GetTargetzOID())
            throw xBDBookDesignNotFound(0);
        theID = *theLink->GetTargetzOID();
    }
    bool theIsDesign = false;
    if (!theID.IsNull()) {
        // The lock is released with this block, before any compile of the same design begins.
        zItemLocker theLocker(theID);
        theIsDesign = theLocker.GetPtrAs<zBDItem>() != nullptr;
    }
    if (!theIsDesign) {
        cErrorMessage theNotice(kNoDesignOnClipboard);
        return;
    }
    const zBookDesignID theDesign(theID);
    // A built-in design goes to the compiler by its id. For another one the wildcard path stands
    // in for a file name, while the id from the clipboard is still passed on as the design.
    if (zBDCompiler::IsBuiltInDesign(theDesign)) {
        if (zBDCompiler* theCompiler = zEditor::GetCompiler())
            theCompiler->CompileDesign(theDesign, this);
        return;
    }
    CompileSource("Not a blessed zOID.  Please specify file location.", "*.*", theID);
}

void zCtrlzTool::OpenBookDesignFolder()
{
    EnsureToolFolders();
    OpenFolder(kBookDesignsFolderzOID);
}

void zCtrlzTool::EnsureToolFolders()
{
    // HomeBase comes first because the two folders below are added to it.
    EnsureFolder(kTopzOID, "HomeBase");
    // The design folder joins HomeBase only when it was newly made, so if it is later taken out it
    // is not put back. The test folder is added again on each call when it is not there.
    if (EnsureFolder(kBookDesignsFolderzOID, "Book Design Folder"))
        AddToHomeBase(kBookDesignsFolderzOID);
    EnsureFolder(kDocTestFolderzOID, "Test Documents Folder");
    myToolFolder = kDocTestFolderzOID;
    AddToHomeBase(myToolFolder);
}

void zCtrlzTool::LoadTestText(std::string_view theFileName, zDocumentSecondary& theBody)
{
    std::string thePath(theFileName);
    if (const cProfile* theProfile = GetAppProfile()) {
        cDynString theDirectory;
        // With the setting "C:\texts" and the file "test2.txt" the path becomes
        // "C:\texts/test2.txt"; a slash is added only when the setting ends in neither kind.
        // Without a setting, or after the notice for an empty one, the bare file name is tried.
        if (theProfile->ProfileReadString("EDITORIAL", "TestTextPath", theDirectory)) {
            if (theDirectory.View().empty()) {
                cErrorMessage theNotice(kEmptyTestTextPath);
            } else {
                std::string theBase(theDirectory.View());
                if (theBase.back() != '/' && theBase.back() != '\\')
                    theBase += '/';
                thePath = theBase + std::string(theFileName);
            }
        }
    }
    // Binary mode keeps the line ends as they are in the file.
    std::ifstream theFile(thePath, std::ios::binary);
    if (!theFile) {
        cFileDialog theDialog(this, cFileDialog::Mode::Open);
        theDialog.SetTitle("Please find " + std::string(theFileName));
        theDialog.SetFilters({{cDynString("Text (*.txt)"), cDynString("*.txt")}});
        theDialog.SetFileName(theFileName);
        // Only the answer 2 leads to another attempt. A successful open also clears the failure
        // state left by the first one, so the test below sees the new result.
        if (theDialog.RunModal() == 2)
            theFile.open(theDialog.GetPath(), std::ios::binary);
    }
    if (!theFile) {
        cErrorMessage theNotice(kNoTestText);
        return;
    }
    const std::string theText((std::istreambuf_iterator<char>(theFile)), std::istreambuf_iterator<char>());
    // The root element is made only once the text has been read, so giving up on the file leaves
    // the body's root as it was.
    auto* theRoot = zElement::CreateIn<zTextElement>(theBody);
    theBody.SetRootElement(theRoot->GetElementID());
    if (auto* theStream = dynamic_cast<zTextStream*>(theRoot->GetContentStream())) {
        uint32_t theCount = uint32_t(theText.size());
        theStream->WriteAt(theText.data(), theCount, 0);
    }
}

zOID zCtrlzTool::MakeDocument(uint16_t theClass, std::string_view theTitle, int32_t theDesign)
{
    // Must come before the switch: the library document is created with myToolFolder, and the
    // creation context below needs it too.
    EnsureToolFolders();
    zOID theID;
    switch (theClass) {
    case kMailClass: theID = zMailMsg::Create(); break;
    case kHighlightsClass: theID = zHighlightsDocument::CreateNew(true, kHighlightsClass, kHomeCatalog); break;
    case kLibraryClass: theID = zLibraryMsg::Create(kLibraryCatalog, myToolFolder, true); break;
    // Any class without a case of its own ends up as an article, whatever number was passed.
    default: theID = zArticle::CreateNew(true, kArticleClass, kHomeCatalog); break;
    }
    // A failed creation gives the null id, and callers pass it on without a test; they rely on
    // their own locks finding no item.
    if (theID.IsNull())
        return theID;
    // Names the place for the new document, at the end of the tool folder. The document is
    // returned uncommitted, so the caller has to commit it.
    zItemCreationContext::Begin(theID, myToolFolder, kEndPositionzOID);
    zItemLocker theLocker(theID);
    if (auto* theItem = theLocker.GetPtrAs<zItem>()) {
        const bool theIsMarked = theItem->SetBusy();
        theItem->SetTitle(theTitle);
        theItem->SetDesignID(theDesign);
        theItem->SetStateFlags(zStorable::kMarkChanged, true);
        if (theIsMarked)
            theItem->ClearBusy();
    }
    return theID;
}

// The document's body, filled by theFill, then the document committed into the tool folder.
template <class Fill>
void FillAndCommit(const zOID& theID, Fill theFill)
{
    zItemLocker theLocker(theID);
    auto* theDocument = theLocker.GetPtrAs<zDocument>();
    if (!theDocument)
        return;
    // The document stays busy from before the filling until after the commit, including any time
    // theFill spends in a file dialog.
    const bool theIsMarked = theDocument->SetBusy();
    zDocumentSecondary* theBody = theDocument->OpenSecondary();
    // When the body cannot be opened or its elements do not load, theFill is skipped, but the
    // document is still committed, with its title and design.
    if (theBody && theBody->LoadElements())
        theFill(*theDocument, *theBody);
    // The commit comes before the body is closed, while the elements that theFill made are still
    // open.
    theDocument->Commit(zOID());
    if (theBody)
        theDocument->CloseSecondary();
    if (theIsMarked)
        theDocument->ClearBusy();
}

void CommitInToolFolder(const zOID& theID)
{
    // No folder is passed here; the place was given by the creation context that MakeDocument
    // began.
    zItemLocker theLocker(theID);
    if (auto* theItem = theLocker.GetPtrAs<zItem>())
        theItem->Commit(zOID());
}

void zCtrlzTool::MakeGraphicsDocument()
{
    constexpr int32_t kLogoDesign = 32;
    // A graphics document is a highlights document that differs in its design number.
    CommitInToolFolder(MakeDocument(kHighlightsClass, "Untitled Graphics Document", kLogoDesign));
}

void zCtrlzTool::MakeHighlightsSample()
{
    constexpr int32_t kHighlightsDesign = 9;
    const zOID theID = MakeDocument(kHighlightsClass, "Highlights Sample", kHighlightsDesign);
    {
        // The product has to be set before the commit below. The block releases this lock first,
        // since CommitInToolFolder takes its own.
        zItemLocker theLocker(theID);
        if (auto* theItem = theLocker.GetPtrAs<zItem>())
            theItem->SetProduct(myToolFolder);
    }
    CommitInToolFolder(theID);
}

void zCtrlzTool::MakeArticleSample()
{
    constexpr int32_t kPerioxDesign = 14;
    CommitInToolFolder(MakeDocument(kArticleClass, "Article Sample", kPerioxDesign));
}

void zCtrlzTool::MakeSampleDocuments()
{
    constexpr int32_t kMailDesign = 10, kHighlightsDesign = 9, kPerioxDesign = 14, kLibraryDesign = 20;
    // The mail comes first because the Flow Document further down links to its id.
    const zOID theMail = MakeDocument(kMailClass, "Mail Message", kMailDesign);
    FillAndCommit(theMail, [&](zDocument& theDocument, zDocumentSecondary& theBody) {
        if (auto* theMessage = dynamic_cast<zMailMsg*>(&theDocument)) {
            theMessage->SetFromAddress(zAddress(1, "Sample Sender"));
            theMessage->AddToRecipient(zAddress(1, "Sample Recipient"));
            theMessage->SetReturnReceiptReq(true);
        }
        LoadTestText("test2.txt", theBody);
        theDocument.SetRead(false);
    });
    {
        // The sample mail starts unread.
        zItemLocker theLocker(theMail);
        if (auto* theItem = theLocker.GetPtrAs<zItem>())
            theItem->SetRead(false);
    }
    const zOID theHighlights = MakeDocument(kHighlightsClass, "Highlights Document", kHighlightsDesign);
    // test6.txt is loaded anew for the highlights, library and article samples, so when it cannot
    // be found the file dialog can appear three times.
    FillAndCommit(theHighlights, [&](zDocument&, zDocumentSecondary& theBody) { LoadTestText("test6.txt", theBody); });
    const zOID theLibrary = MakeDocument(kLibraryClass, "library Document", kLibraryDesign);
    FillAndCommit(theLibrary, [&](zDocument&, zDocumentSecondary& theBody) { LoadTestText("test6.txt", theBody); });
    const zOID theFlow = MakeDocument(kHighlightsClass, "Flow Document", kHighlightsDesign);
    FillAndCommit(theFlow, [&](zDocument&, zDocumentSecondary& theBody) {
        // This body holds no text: an aggregate is the root and the link is its child. Both are
        // created in the same body and joined by element id.
        auto* theAggregate = zElement::CreateIn<zAggregateElement>(theBody);
        theBody.SetRootElement(theAggregate->GetElementID());
        auto* theLink = zElement::CreateIn<zLinkElement>(theBody);
        theLink->SetTargetIconID(0);
        theLink->SetTargetSurcharge(2);
        theLink->SetLinkText("Link To Mail Msg");
        theLink->SetTargetzOID(theMail);
        theAggregate->AddChild(theLink->GetElementID());
    });
    const zOID theArticle = MakeDocument(kArticleClass, "Article (Gazetta)", kPerioxDesign);
    FillAndCommit(theArticle, [&](zDocument& theDocument, zDocumentSecondary& theBody) {
        if (auto* theTyped = dynamic_cast<zArticle*>(&theDocument)) {
            theTyped->SetPublication("Gazetta");
            theTyped->SetAuthor("A. Tester");
        }
        LoadTestText("test6.txt", theBody);
    });
}

// Answers 1 only when a query manager was made and opened. The 0 returned after a request to the
// service means that the work goes on when the folder arrives.
uint16_t zCtrlzTool::MakeQueryManager(uint16_t theIsRetry)
{
    if (!IsConnected()) {
        ShowMessage("You must be on line to make a query manager.", "Not On Line", 1);
        return 0;
    }
    if (kQueryManagerFolderzOID.IsInStore()) {
        // A negative key state means that Shift is held down. The manager is then made under the
        // fixed default id instead of a new one.
        const bool theIsDefault = GetKeyState(VK_SHIFT) < 0;
        const zOID theID = theIsDefault ? zQueryManager::CreateWithzOID(kDefaultQueryManagerzOID)
                                        : zQueryManager::Create(zQueryManager::kTypeWord, false);
        if (theID.IsNull())
            return 0;
        // The creation context has to name the folder before the new manager is opened.
        zItemCreationContext::Begin(theID, kQueryManagerFolderzOID, kEndPositionzOID);
        OpenFolder(theID);
        return 1;
    }
    if (theIsRetry) {
        ShowMessage("Unable to acquire Query Manager Folder.", "Server Problem", 1);
        return 0;
    }
    // Asked for once; its arrival (or not) comes back as 8933.
    uint16_t theStatus = 0;
    constexpr uint16_t kFolderFlags = 0x40, kWaiterPriority = 6;
    zWaiter* theWaiter = zReplicateWaiter::ReplicateWithParameters(kQueryManagerFolderzOID,
                                                                   zReplicateParameters(kFolderFlags, 0), kWaiterPriority, theStatus);
    // The waiter sends the command to this tool when it is done, and HandleCommand then calls this
    // method again with 1. No waiter means that the request could not be started, so the user is
    // told at once.
    if (theWaiter)
        theWaiter->AddBureaucratNotifyee(this, kQueryManagerFolderArrived, zWaiterNotifyee::kWhenDone);
    else
        ShowMessage("Unable to acquire Query Manager Folder.", "Server Problem", 1);
    return 0;
}
