/*
 * Handles three test commands from one HandleCommand. For a web page, RunWWW takes the URL from
 * AskForURL, checks it and passes it to FetchWebPage, which has zzWebPage read and convert the
 * page and MakeArticle store it. For a discussion, RunTestDiscussions finds the target folder,
 * then calls CreateTestBranch and CreateTestNote in a loop and keeps the top discussion's ID in
 * myDiscussionzOID. Each new item goes through the same order: create it, begin its creation
 * context with a container, lock it, fill it and commit it.
 */
#include "testharness/web_and_discussion_test.h"

#include "documents/article.h"
#include "documents/document_secondary.h"
#include "documents/text_element.h"
#include "items/folder.h"
#include "messaging/discussion_folder.h"
#include "messaging/note_message.h"
#include "platform/ui/file_dialog.h"
#include "items/item_creation_context.h"
#include "items/item_locker.h"
#include "platform/core/dyn_string.h"
#include "platform/core/profile.h"
#include "platform/frame/app_holders.h"
#include "platform/frame/error_message.h"
#include "platform/frame/kes_general.h"
#include "platform/ui/application.h"
#include "platform/ui/command_status.h"
#include "platform/ui/dialog_box.h"
#include "platform/ui/draw_text.h"
#include "platform/ui/edit_control.h"
#include "platform/ui/show_message.h"
#include "platform/ui/win_constants.h"
#include "store/text_stream.h"
#include "testharness/replication_test.h"
#include "testharness/test_report.h"
#include "testharness/web_page.h"

#include <filesystem>
#include <fstream>
#include <optional>

namespace {

// The profile section that holds StartPage, PROXY and DiscussionSize.
constexpr std::string_view kSection = "WebTest";
constexpr std::string_view kCaption = "WWW";
// "An unexpected error occurred.": what the run loop shows for the deliberate failure.
constexpr uint16_t kCrashNotice = 13257;
constexpr uint16_t kArticleCatalog = 4123;
// The prompt window's OK button.
constexpr int kOKButton = 2;

// Writes to the test report without stopping the user; a message that the user has to acknowledge
// goes through Tell as well.
void Report(std::string_view theLine) { zzTestReport::Write("WWW: " + std::string(theLine)); }

void Tell(std::string_view theText) { MessageBox(theText, kCaption, MB_OK | MB_ICONEXCLAMATION); }

std::string Setting(std::string_view theKey)
{
    cDynString theValue;
    cProfile* theProfile = GetAppProfile();
    // A missing profile and a missing key both come out as an empty string. For PROXY that is
    // enough to stop the fetch, since zzWebPage::Read refuses an empty host with NoProxy.
    if (!theProfile || !theProfile->ProfileReadString(kSection, theKey, theValue))
        return {};
    return theValue.Std();
}

// The local top folder's first child, where the article goes in front of; the end when it is empty.
zOID FirstPlace()
{
    zItemLocker theLocker(kTopzOID);
    auto* theTop = theLocker.GetPtrAs<zFolder>();
    // A top item that cannot be had as a folder counts as a folder without children, so the
    // article then goes to the end.
    const std::vector<zOID> theChildren = theTop ? theTop->GetChildIDs() : std::vector<zOID>();
    return theChildren.empty() ? kEndPositionzOID : theChildren.front();
}

// theText becomes the root of theBody: a text element of its own.
void SetBodyText(zDocumentSecondary& theBody, const std::string& theText)
{
    auto* theRoot = zElement::CreateIn<zTextElement>(theBody);
    // The element has to exist in the body first, because the body refers to its root by element
    // ID.
    theBody.SetRootElement(theRoot->GetElementID());
    if (auto* theStream = dynamic_cast<zTextStream*>(theRoot->GetContentStream())) {
        // The count fits 32 bits: a page has at most 8191 bytes with its closing CR, and a text
        // file is cut at 65536.
        uint32_t theCount = uint32_t(theText.size());
        theStream->WriteAt(theText.data(), theCount, 0);
    }
}

// The article of a converted page, committed into the local top folder (not sent: no task list).
zOID MakeArticle(const std::string& theText, const std::string& theTitle)
{
    const zOID theID = zArticle::CreateNew(true, zArticle::kClassID, kArticleCatalog);
    if (theID.IsNull())
        return theID;
    // The container and the place are set before the article is locked and filled;
    // CreateTestBranch and CreateTestNote keep the same order.
    zItemCreationContext::Begin(theID, kTopzOID, FirstPlace());
    zItemLocker theLocker(theID);
    auto* theArticle = theLocker.GetPtrAs<zArticle>();
    if (!theArticle)
        return kNullzOID;
    // Remembers whether this call set the busy mark, so that the end clears only a mark of its
    // own. Unlike InChange, the work goes on when the mark could not be set.
    const bool isMarked = theArticle->SetBusy();
    zDocumentSecondary* theBody = theArticle->OpenSecondary();
    // A body that does not open or load leaves the article without the page's text, but it still
    // gets its title and is committed.
    if (theBody && theBody->LoadElements())
        SetBodyText(*theBody, theText);
    theArticle->SetTitle(theTitle);
    theArticle->SetPublication("WWW");
    theArticle->SetAuthor("Web Test");
    theArticle->SetDesignID(zzWebAndDiscussionTest::kArticleDesign);
    // The commit comes while the secondary is still open; it is closed only afterwards, and only
    // if it was opened.
    theArticle->Commit(kNullzOID);
    if (theBody)
        theArticle->CloseSecondary();
    if (isMarked)
        theArticle->ClearBusy();
    return theID;
}

void TellDiscussion(std::string_view theText) { MessageBox(theText, "Discussion test", MB_OK | MB_ICONEXCLAMATION); }

// A text file's bytes as body text: at most theLimit bytes, line ends (CR LF, LF) as CRs.
std::optional<std::string> ReadTextFile(const std::filesystem::path& thePath, size_t theLimit)
{
    std::error_code theError;
    // With an error code the check answers false for a missing path instead of throwing. It also
    // turns away directories, before the stream is opened.
    if (!std::filesystem::is_regular_file(thePath, theError))
        return std::nullopt;
    std::ifstream theFile(thePath, std::ios::binary);
    if (!theFile)
        return std::nullopt;
    // The buffer starts at the full limit and is cut to what was read. A file shorter than the
    // limit ends the read early, and gcount still gives the right length. An empty file gives an
    // empty text, not nullopt, so it counts as read.
    std::string theBytes(theLimit, '\0');
    theFile.read(theBytes.data(), std::streamsize(theLimit));
    theBytes.resize(size_t(theFile.gcount()));
    std::string theText;
    theText.reserve(theBytes.size());
    for (size_t i = 0; i < theBytes.size(); ++i) {
        // The CR of a CR LF pair is dropped and its LF then becomes the CR: "a\r\nb\nc" turns into
        // "a\rb\rc". A lone CR stays, and so does a CR that the limit cut off from its LF, so that
        // line end still counts once.
        if (theBytes[i] == '\r' && i + 1 < theBytes.size() && theBytes[i + 1] == '\n')
            continue;
        theText.push_back(theBytes[i] == '\n' ? '\r' : theBytes[i]);
    }
    return theText;
}

// Begins a change of theItem, runs theChange and ends the change; nothing when the item is busy.
template <typename Change>
bool InChange(zItem& theItem, Change theChange)
{
    if (!theItem.SetBusy())
        return false;
    // theChange runs between the two marks, so a commit inside it happens while the item is still
    // busy.
    theChange();
    theItem.ClearBusy();
    return true;
}

}   // namespace

zzWebAndDiscussionTest::zzWebAndDiscussionTest(cBureaucrat* theSuperior)
    : zzTestObj(theSuperior, "Web and Discussions", kTestDiscussions, {{kTestDiscussions, kCrash}})
{
}

int zzWebAndDiscussionTest::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    switch (theCommand) {
    case kTestDiscussions:
        // A discussion test that answers false ends the command here with 0, and the base class
        // does not see it. WWW goes on to the base class even when nothing was fetched.
        if (!RunTestDiscussions())
            return 0;
        break;
    case kWWW:
        RunWWW();
        break;
    case kCrash:
        // The fault trigger fails in order: the run loop reports the error and the program goes on.
        zzTestReport::Write("Crash: a deliberate failure");
        // The line above is reported before the throw, so the report shows the choice although
        // control leaves this method here.
        throw xKesGeneral(kCrashNotice, xKesGeneral::KeepRunning, "the Test menu's Crash entry was chosen");
    default:
        break;
    }
    return zzTestObj::HandleCommand(theCommand, theArgument, theWord);
}

void zzWebAndDiscussionTest::UpdateCommandState(cCommandStatus& theStatus, uint16_t theWord)
{
    // The base class goes first, so that the three commands are enabled whatever state it gave
    // them.
    zzTestObj::UpdateCommandState(theStatus, theWord);
    for (uint16_t theCommand : {kTestDiscussions, kWWW, kCrash})
        theStatus.Enable(theCommand);
}

std::string zzWebAndDiscussionTest::AskForURL()
{
    cDialogBox theDialog(cApplication::GetCurrent(), kURLDialog);
    theDialog.SetTitle("Web Viewer");
    if (auto* thePrompt = theDialog.GetControl(kPromptText))
        thePrompt->SetText("Please enter a URL:");
    cEditControl* theField = theDialog.GetEditControl(kURLField);
    if (theField) {
        theField->SetTextLimit(kURLLimit);
        // The prompt starts with the StartPage setting, or blank without one.
        theField->SetText(Setting("StartPage"));
    }
    // The dialog runs even when it has no URL field, but the answer is then empty. The field is
    // read while theDialog is alive, since the dialog owns the window that it belongs to.
    if (theDialog.RunModal() != kOKButton || !theField)
        return {};
    return theField->GetText().Std();
}

zOID zzWebAndDiscussionTest::FetchWebPage(std::string_view theURL)
{
    zzWebPage::Failure theFailure = zzWebPage::Failure::None;
    std::string thePage = zzWebPage::Read(Setting("PROXY"), theURL, kWait, theFailure);
    // A failure is reported and shown here with its own text; RunWWW then adds its general
    // message. When the page came but no article could be made, only the general message appears.
    if (theFailure != zzWebPage::Failure::None) {
        Report(zzWebPage::GetFailureText(theFailure));
        Tell(zzWebPage::GetFailureText(theFailure));
        return kNullzOID;
    }
    // The title for a page without a complete <TITLE> pair; ConvertPage replaces it only when it
    // finds one, and turns thePage into plain text in place.
    std::string theTitle = "Test Web Page";
    zzWebPage::ConvertPage(thePage, theTitle);
    return MakeArticle(thePage, theTitle);
}

void zzWebAndDiscussionTest::RunWWW()
{
    const std::string theURL = AskForURL();
    // A cancelled or empty prompt asks for nothing.
    if (theURL.empty()) {
        Report("no URL, nothing fetched");
        return;
    }
    // The check has to come before the fetch, because Read puts the URL into its request line as
    // it stands.
    if (!zzWebPage::IsAcceptableURL(theURL)) {
        Report("the URL was refused");
        Tell("A URL may not hold blanks or control characters.");
        return;
    }
    const zOID theArticle = FetchWebPage(theURL);
    if (theArticle.IsNull()) {
        Tell("Web retrieval failed");
        return;
    }
    // The lock is held while the title is read and the article is opened.
    zItemLocker theLocker(theArticle);
    if (auto* theItem = theLocker.GetPtrAs<zItem>()) {
        Report("the page is the article \"" + theItem->GetTitle().Std() + "\"");
        theItem->OpenDefault(0);
    }
}

bool zzWebAndDiscussionTest::RunTestDiscussions()
{
    const std::optional<std::vector<zOID>> theLinks = zzReplicationTest::GetClipboardLinkTargets();
    // No list at all and a list without a usable folder are told apart, each with its own message.
    if (!theLinks) {
        zzTestReport::Write("Test Discussions: no folder on the clipboard");
        TellDiscussion("Please put a destination folder zOID on the clipboard first!");
        return false;
    }
    // The test fills the folder with hundreds of items: it has to be a folder of this store.
    const zOID theTopic = theLinks->empty() ? kNullzOID : theLinks->back();
    // The cheap tests come first, so that a null ID or one outside the store is never locked.
    const bool isFolder = !theTopic.IsNull() && theTopic.IsInStore() && zItemLocker(theTopic).GetPtrAs<zFolder>();
    if (!isFolder) {
        zzTestReport::Write("Test Discussions: the clipboard's link names no folder of the store");
        TellDiscussion("The link on the clipboard names no folder in the store.");
        return false;
    }
    myDiscussionzOID = CreateTestBranch(theTopic, "Test discussion", myUserName);
    // The size stays at 250 unless the profile supplies another; with zero or less the loop makes
    // no entries and the discussion stays empty.
    int32_t theSize = kDefaultDiscussionSize;
    if (const cProfile* theProfile = GetAppProfile())
        theProfile->ProfileReadInt(kSection, "DiscussionSize", &theSize);
    size_t theNotes = 0, theBranches = 0;
    for (int32_t i = 1; i <= theSize && !myDiscussionzOID.IsNull(); ++i) {
        const std::string theTitle = "Entry " + std::to_string(i);
        zOID theNote;
        // Each tenth entry is a branch with one note inside, the others are notes directly in the
        // discussion. With 250 entries that makes 225 direct notes and 25 branches with a note
        // each, reported as 250 notes and 25 branches; the top discussion is not counted.
        if (i % 10 != 0) {
            theNote = CreateTestNote(myDiscussionzOID, theTitle, kTextFileName, kAutomatedTest);
        } else {
            const zOID theBranch = CreateTestBranch(myDiscussionzOID, theTitle, kAutomatedTest);
            theBranches += theBranch.IsNull() ? 0 : 1;
            if (!theBranch.IsNull())
                theNote = CreateTestNote(theBranch, "A branch note", kTextFileName, kAutomatedTest);
        }
        zItemLocker theLocker(theNote);
        // Only a note that can be locked is counted, so an entry whose branch failed adds nothing
        // to theNotes.
        if (auto* theItem = theLocker.GetPtrAs<zItem>()) {
            theItem->Commit(kSystemTaskManagerzOID);
            ++theNotes;
        }
    }
    zzTestReport::Write("Test Discussions: " + std::to_string(theNotes) + " notes and " + std::to_string(theBranches) +
                        " branches in \"Test discussion\"");
    return true;
}

zOID zzWebAndDiscussionTest::CreateTestBranch(const zOID& theContainer, std::string_view theTitle,
                                               std::string_view theAuthor)
{
    // Serves for the top discussion as well as for the branches inside it; only the container and
    // the author differ.
    const zOID theID = zDiscussionFolder::Create(kNullzOID);
    if (theID.IsNull())
        return theID;
    zItemCreationContext::Begin(theID, theContainer, kEndPositionzOID);
    zItemLocker theLocker(theID);
    auto* theDiscussion = theLocker.GetPtrAs<zDiscussionFolder>();
    if (!theDiscussion)
        return kNullzOID;
    InChange(*theDiscussion, [&] {
        theDiscussion->SetTitle(theTitle);
        theDiscussion->SetFromDisplay(theAuthor);
        // The changed mark is set before the commit, within the same busy period.
        theDiscussion->SetStateFlags(zStorable::kMarkChanged, true);
        theDiscussion->Commit(kSystemTaskManagerzOID);
    });
    return theID;
}

zOID zzWebAndDiscussionTest::CreateTestNote(const zOID& theContainer, std::string_view theTitle,
                                             std::string_view theTextFile, std::string_view theAddressee)
{
    const zOID theID = zNoteMessage::Create();
    if (theID.IsNull())
        return theID;
    zItemCreationContext::Begin(theID, theContainer, kEndPositionzOID);
    zItemLocker theLocker(theID);
    auto* theNote = theLocker.GetPtrAs<zNoteMessage>();
    if (!theNote)
        return kNullzOID;
    InChange(*theNote, [&] {
        zDocumentSecondary* theBody = theNote->OpenSecondary();
        // The import's answer is not used: without a readable file the note keeps its body as it
        // was and still gets its title and addressee.
        if (theBody && theBody->LoadElements())
            ImportTextFile(*theBody, theTextFile);
        theNote->SetTitle(theTitle);
        theNote->SetToDisplay(theAddressee);
        theNote->Commit(kSystemTaskManagerzOID);
        if (theBody)
            theNote->CloseSecondary();
    });
    return theID;
}

std::filesystem::path zzWebAndDiscussionTest::GetTextFilePath(std::string_view theFileName)
{
    cDynString theDirectory;
    const cProfile* theProfile = GetAppProfile();
    // An empty setting counts as none, and the bare name is then looked up from the current
    // directory. An absolute theFileName would replace the configured directory, as path joining
    // does.
    if (!theProfile || !theProfile->ProfileReadString("EDITORIAL", "TestTextPath", theDirectory) || theDirectory.IsEmpty())
        return std::filesystem::path(theFileName);
    return std::filesystem::path(theDirectory.Std()) / theFileName;
}

bool zzWebAndDiscussionTest::ImportTextFile(zDocumentSecondary& theBody, std::string_view theFileName)
{
    // Without a name there is nothing to look for, so no file dialog is shown either.
    if (theFileName.empty())
        return false;
    std::optional<std::string> theText = ReadTextFile(GetTextFilePath(theFileName), kMaxTextFileBytes);
    if (!theText) {
        // Only the file that the user picks is read in its place.
        cFileDialog theDialog(cApplication::GetCurrent(), cFileDialog::Mode::Open);
        theDialog.SetTitle("Please find " + std::string(theFileName));
        theDialog.SetFilters({{cDynString("Text files"), cDynString("*.txt")}});
        theDialog.SetFileName("*.txt");
        // End code 2 means that a file was picked. The pick is read with the same limit and serves
        // this call only.
        if (theDialog.RunModal() == 2)
            theText = ReadTextFile(theDialog.GetPath(), kMaxTextFileBytes);
        if (!theText)
            return false;
    }
    // The body is changed only once the text is in hand, which is why the early returns above
    // leave it untouched.
    SetBodyText(theBody, *theText);
    return true;
}
