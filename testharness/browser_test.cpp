/*
 * Offers test tools for the browser windows behind three menu commands, with the keys held down
 * choosing which tool a command starts. The menu texts and RunTool both work from the pair of held
 * keys and command offset, so a tool added to one needs its counterpart in the other. The tools
 * that need a browser find it through GetActiveBrowser, and those that work on an item take the
 * navigator's selected row. One cursor can stay alive between commands; its navigator and number
 * are kept in the object until it is toggled off or the object is destroyed. Results go to the
 * test report or a message box.
 */
#include "testharness/browser_test.h"

#include "bookdesign/bd_compiler.h"
#include "bookdesign/book_design_id.h"
#include "bookdesign/editor.h"
#include "browsers/browser_grid.h"
#include "browsers/browser_navigator.h"
#include "browsers/browser_row.h"
#include "browsers/browser_viewer.h"
#include "browsers/folder_viewer.h"
#include "documents/article.h"
#include "items/folder.h"
#include "items/item_creation_context.h"
#include "items/item_locker.h"
#include "items/oid.h"
#include "platform/core/dyn_string.h"
#include "platform/core/error.h"
#include "platform/core/profile.h"
#include "platform/frame/app_holders.h"
#include "platform/ui/application.h"
#include "platform/ui/command_status.h"
#include "platform/ui/mdi_frame.h"
#include "platform/ui/show_message.h"
#include "platform/ui/win_constants.h"
#include "protocol/replicate_parameters.h"
#include "protocol/replicate_waiter.h"
#include "testharness/replication_test.h"
#include "testharness/test_report.h"
#include "viewers/inspector_director.h"

#include <filesystem>
#include <string>

namespace {

constexpr uint16_t kArticleCatalog = 4103;
constexpr uint16_t kForceFlags = 0x72C0, kForcePriority = 1, kForceMode = 6;
// Where the cursor is moved when the browser shows more rows than this.
constexpr int32_t kCursorRow = 15;

// Rows are indexed by the Keys value and columns by the command's offset, so their order must
// match the cases in RunTool.
constexpr std::array<std::array<std::string_view, 3>, 4> kEntryTexts = {{
    {"Not used", "Not used", "Not used"},
    {"Upload Articles", "Test zBrowser::GetPageCount()", "Not used"},
    {"Verify Parent List", "Test zNavigator::GetParent()", "Force Replication"},
    {"Compile Browser Book Design", "Browse Archives Folder", "Test Discussion Interface/Start"},
}};
// Stands in for the row without keys while a cursor exists; the third text then offers to end the
// test instead of starting it.
constexpr std::array<std::string_view, 3> kEntryTextsWithCursor = {"Compile Browser Book Design", "Browse Archives Folder",
                                                                   "Test Discussion Interface/End"};

void Report(const std::string& theLine) { zzTestReport::Write("Browser: " + theLine); }

void SelectOneItemFirst() { ShowMessage("Select one item first!", "Browser", MB_OK | MB_ICONEXCLAMATION); }

// The keys are read as the replication test reads them, in the same order.
zzBrowserTest::Keys HeldKeys() { return zzBrowserTest::Keys(zzReplicationTest::GetHeldKeys()); }

// The item of the navigator's first selected row; without one, the user is asked to select one.
zOID SelectedOrAsk(const zBrowserNavigator& theNavigator)
{
    const zOID theSelected = theNavigator.GetSelectedzOID();
    if (theSelected.IsNull())
        SelectOneItemFirst();
    return theSelected;
}

// An absent profile and a key that cannot be read both give an empty string, so callers cannot
// tell them apart.
std::string Setting(std::string_view theSection, std::string_view theKey)
{
    cDynString theValue;
    const cProfile* theProfile = GetAppProfile();
    return theProfile && theProfile->ProfileReadString(theSection, theKey, theValue) ? theValue.Std() : std::string();
}

}   // namespace

zzBrowserTest::zzBrowserTest(cBureaucrat* s) : zzTestObj(s, "Browser", kFirstCommand, {{8219, 8221}}) {}

zzBrowserTest::~zzBrowserTest()
{
    // The cursor was created with a pointer to this object, so it must not outlive it.
    if (myCursorNavigator)
        myCursorNavigator->DeleteCursor(myCursorNumber);
}

// The reference points into constant tables, so it stays valid after the call.
const std::array<std::string_view, 3>& zzBrowserTest::GetEntryTexts(Keys theKeys, bool theHasCursor)
{
    return theKeys == NoKey && theHasCursor ? kEntryTextsWithCursor : kEntryTexts[theKeys];
}

int zzBrowserTest::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t)
{
    if (theCommand == kCursorMoved)
        OnNavigatorChange(theArgument);
    else if (theCommand >= kFirstCommand && theCommand < kFirstCommand + 3)
        RunTool(HeldKeys(), uint16_t(theCommand - kFirstCommand));
    return 1;
}

void zzBrowserTest::UpdateCommandState(cCommandStatus& theStatus, uint16_t theWord)
{
    zzTestObj::UpdateCommandState(theStatus, theWord);
    theStatus.Enable(8220);
    theStatus.Enable(8221);
    // The keys are read here for the texts and once more in HandleCommand, so the tool that runs
    // follows the keys held when the command arrives, not those held when the menu was drawn.
    const std::array<std::string_view, 3>& theTexts = GetEntryTexts(HeldKeys(), HasCursor());
    for (uint16_t i = 0; i < 3; ++i)
        theStatus.SetText(uint16_t(kFirstCommand + i), theTexts[i]);
}

void zzBrowserTest::RunTool(Keys theKeys, uint16_t theIndex)
{
    // Three slots per key state give each pair its own number: the third command with Shift is
    // ShiftKey * 3 + 2. An offset of 3 or more would run into the slots of the next key state.
    // Pairs without a tool land in the default case, which reports their menu text.
    switch (theKeys * 3 + theIndex) {
    case CtrlKey * 3: UploadArticles(); break;
    case CtrlKey * 3 + 1: TestGetPageCount(); break;
    case ShiftKey * 3: VerifyParents(); break;
    case ShiftKey * 3 + 1: TestGetParent(); break;
    case ShiftKey * 3 + 2: ForceReplication(); break;
    case NoKey * 3: CompileBrowserDesign(); break;
    case NoKey * 3 + 1: BrowseArchives(); break;
    case NoKey * 3 + 2: ToggleCursor(); break;
    default: Report(std::string(GetEntryTexts(theKeys, HasCursor())[theIndex]) + ": nothing to do"); break;
    }
}

// Goes from the application's frame to its active child window, from there to the inspector's
// first viewer, and on to a browser inside it. A missing link, or a viewer that is not a folder
// viewer, gives null, which GetActiveGrid and GetActiveNavigator pass on; callers must check for
// it.
zVWBrowser* zzBrowserTest::GetActiveBrowser()
{
    cApplication* theApplication = cApplication::GetCurrent();
    cMDIFrame* theFrame = theApplication ? theApplication->GetMDIFrame() : nullptr;
    cView* theChild = theFrame ? theFrame->GetActiveChild() : nullptr;
    auto* theDirector = theChild ? dynamic_cast<zInspectorDirector*>(theChild->GetDocWindow()) : nullptr;
    auto* theFolder = theDirector ? dynamic_cast<zVWFolder*>(theDirector->GetViewer(0)) : nullptr;
    if (!theFolder)
        return nullptr;
    if (zVWBrowser* theActive = theFolder->FindActiveBrowser())
        return theActive;
    // Before any browser of the window took the focus, its first browser is the current one.
    zVWBrowser* theFirst = nullptr;
    // Each visit overwrites theFirst, so the walk has to end at the 1 returned for a browser; a
    // further visit could replace it with null.
    theFolder->ForEachViewer([&theFirst](zVWView& theViewer) {
        theFirst = dynamic_cast<zVWBrowser*>(&theViewer);
        return theFirst ? 1 : 0;
    });
    return theFirst;
}

zBrowserGrid* zzBrowserTest::GetActiveGrid()
{
    zVWBrowser* theBrowser = GetActiveBrowser();
    return theBrowser ? theBrowser->GetGridWidget() : nullptr;
}

zBrowserNavigator* zzBrowserTest::GetActiveNavigator()
{
    zBrowserGrid* theGrid = GetActiveGrid();
    return theGrid ? theGrid->GetNavigator() : nullptr;
}

void zzBrowserTest::UploadArticles()
{
    // The articles are filed into the clipboard's folder: without one they would belong nowhere.
    const zOID theContainer = zzReplicationTest::GetClipboardLinkTarget();
    if (theContainer.IsNull() || !zItemLocker(theContainer).GetPtrAs<zFolder>()) {
        Report("Upload Articles: no folder on the clipboard");
        return;
    }
    // One article is made when there is no profile. A count of zero or less skips the loop, and
    // the report then says 0 made.
    int32_t theCount = 1;
    if (const cProfile* theProfile = GetAppProfile())
        theProfile->ProfileReadInt("VORDELL", "ARTICLESTOUPLOAD", &theCount);
    int32_t theMade = 0;
    for (int32_t i = 0; i < theCount; ++i) {
        const zOID theID = zArticle::CreateNew(true, zArticle::kClassID, kArticleCatalog);
        zItemLocker theLocker(theID);
        auto* theArticle = theLocker.GetPtrAs<zArticle>();
        // An article that cannot be locked or set busy is skipped and left out of the reported
        // count; the loop goes on with the next.
        if (!theArticle || !theArticle->SetBusy())
            continue;
        // The character is kept in the object, so another upload continues the sequence instead of
        // starting over.
        theArticle->SetTitle(std::string("Article Number ") + myArticleCharacter++);
        // The creation context names the folder and the position at its end for this article. It
        // has to be set before Commit, and the article stays busy until the commit has been made.
        zItemCreationContext::Begin(theID, theContainer, kEndPositionzOID);
        theArticle->Commit(kSystemTaskManagerzOID);
        theArticle->ClearBusy();
        ++theMade;
    }
    Report("Upload Articles: " + std::to_string(theMade) + " made");
}

void zzBrowserTest::CompileBrowserDesign()
{
    const std::string theDirectory = Setting("EDITORIAL", "bookDesignPath");
    // A name that is not there, so that the compiler's file dialog asks, starting in the directory.
    const std::string theFile = (std::filesystem::path(theDirectory) / "Browser.$$$").string();
    zOID theDesign = zBookDesignID(6).GetzOID();
    // The editor's own compiler is used when there is one; otherwise a temporary one serves for
    // this single call. An error of type cError ends here, so a failed compile does not leave the
    // command handler as an exception.
    try {
        if (zBDCompiler* theEditorCompiler = zEditor::GetCompiler()) {
            theEditorCompiler->Compile(theFile, "Select a Browser Book Design", &theDesign, this);
        } else {
            zBDCompiler theCompiler;
            theCompiler.Compile(theFile, "Select a Browser Book Design", &theDesign, this);
        }
    } catch (const cError&) {
        // The compile has shown what failed.
    }
}

void zzBrowserTest::BrowseArchives()
{
    // The folder has a fixed id, so it is created and titled on first use and found in the store
    // afterwards. The inner locker is released at the end of this block, and the folder is locked
    // anew for opening.
    if (!kArchiveFolderzOID.IsInStore()) {
        zFolder::CreateWithzOID(zItem::Secondary::Without, kArchiveFolderzOID, kArchivesType);
        zItemLocker theLocker(kArchiveFolderzOID);
        if (auto* theFolder = theLocker.GetPtrAs<zFolder>(); theFolder && theFolder->SetBusy()) {
            theFolder->SetTitle("Archives");
            theFolder->ClearBusy();
        }
    }
    zItemLocker theLocker(kArchiveFolderzOID);
    if (auto* theFolder = theLocker.GetPtrAs<zFolder>())
        theFolder->Open(-1, -1, 0, 0);
}

void zzBrowserTest::TestGetPageCount()
{
    zBrowserGrid* theGrid = GetActiveGrid();
    zBrowserNavigator* theNavigator = GetActiveNavigator();
    if (!theGrid || !theNavigator)
        return;
    // The height of the first cell stands for that of every row.
    const int32_t theRowHeight = theGrid->GetCellRect(0, 0).GetHeight();
    const int32_t theVisible = theGrid->GetClientRect().GetHeight();
    // Whole pages plus one for the rest: 50 rows of 20 in a window 300 high give 1000 / 300 = 3,
    // plus 1, so 4. A window without height gives 1 and avoids a division by zero.
    const int32_t thePages = theVisible > 0 ? theNavigator->GetRowCount() * theRowHeight / theVisible + 1 : 1;
    ShowMessage(std::to_string(thePages), "Test GetPageCount()", MB_OK);
}

void zzBrowserTest::VerifyParents()
{
    if (zBrowserNavigator* theNavigator = GetActiveNavigator())
        Report(std::string("Verify Parent List: ") + (theNavigator->VerifyParentList() ? "sound" : "broken"));
}

// Calls GetParent for the selected row at level 0 and on through the row's own level; a row at
// level 2 gets three calls. The results are not looked at, so the test lies in making the calls.
// Without a selection it stops before a cursor is made.
void zzBrowserTest::TestGetParent()
{
    zBrowserNavigator* theNavigator = GetActiveNavigator();
    const zOID theSelected = theNavigator ? SelectedOrAsk(*theNavigator) : kNullzOID;
    if (theSelected.IsNull())
        return;
    // This cursor is separate from the one ToggleCursor keeps and gets no object to notify. It is
    // deleted below even when the row is not found and the loop does not run.
    const int32_t theCursor = theNavigator->CreateCursor(1, nullptr, theSelected, nullptr, nullptr);
    const zBrowserRow* theRow = theNavigator->FindRowByzOID(theSelected);
    for (int16_t theLevel = 0; theRow && theLevel <= theRow->GetLevel(); ++theLevel)
        theNavigator->GetParent(theCursor, theLevel);
    theNavigator->DeleteCursor(theCursor);
}

void zzBrowserTest::ForceReplication()
{
    zBrowserNavigator* theNavigator = GetActiveNavigator();
    const zOID theSelected = theNavigator ? SelectedOrAsk(*theNavigator) : kNullzOID;
    if (theSelected.IsNull())
        return;
    uint16_t theStatus = 0;
    const zReplicateParameters theParameters(kForceFlags, kForcePriority);
    // A null waiter means that no request was made; theStatus, passed by reference, is reported in
    // that case.
    const bool isAsked = zReplicateWaiter::ReplicateWithParameters(theSelected, theParameters, kForceMode, theStatus) != nullptr;
    Report(std::string("Force Replication: ") + (isAsked ? "asked for" : "nothing asked, status " + std::to_string(theStatus)));
}

void zzBrowserTest::ToggleCursor()
{
    // The cursor is deleted through the navigator that made it, since another browser may be
    // active by now. Number and navigator are reset together so that neither the next toggle nor
    // the destructor deletes it twice.
    if (HasCursor()) {
        myCursorNavigator->DeleteCursor(myCursorNumber);
        myCursorNumber = kNoCursor;
        myCursorNavigator = nullptr;
        Report("the cursor is gone");
        return;
    }
    zBrowserNavigator* theNavigator = GetActiveNavigator();
    if (!theNavigator)
        return;
    // Passing this object lets the cursor's changes arrive in HandleCommand as kCursorMoved.
    myCursorNumber = theNavigator->CreateCursor(1, this, kNullzOID, nullptr, nullptr);
    myCursorNavigator = theNavigator;
    // Index 15 needs at least 16 rows. With 15 or fewer the cursor stays where it was created.
    if (theNavigator->GetRowCount() > kCursorRow)
        theNavigator->MoveCursorTozOID(myCursorNumber, theNavigator->GetRows()[kCursorRow]->GetzOID());
    Report("the cursor is made");
}

void zzBrowserTest::OnNavigatorChange(cObject* theCursor)
{
    // The command's argument arrives as a plain object; null or another type is ignored.
    auto* theNavigatorCursor = dynamic_cast<zNavigatorCursor*>(theCursor);
    if (!theNavigatorCursor)
        return;
    ShowMessage("ID_CMD_BROWSER_NavigatorChange received, IsBeforeChange() == " +
                    std::to_string(theNavigatorCursor->IsPending()),
                "Test Discussion Viewer Interface", MB_OK);
}
