// The web and discussion test as the developer uses it: WWW chosen from the Test menu asks for a
// URL, the proxy of [WebTest] PROXY (a loopback responder here) is asked for it, and the page
// comes back as an article in the local top folder, opened in its window and kept after a
// restart; what the prompt or the setting does not allow asks nothing; a page is cut at its
// bound even when the answer never ends; Crash fails in order and the program goes on.

#include "documents/article.h"
#include "documents/document_secondary.h"
#include "documents/element.h"
#include "documents/bob_element.h"
#include "items/attribute_ids.h"
#include "items/attribute_list.h"
#include "items/folder.h"
#include "items/item_locker.h"
#include "documents/link_element.h"
#include "documents/ordered_collection.h"
#include "messaging/discussion_folder.h"
#include "messaging/note_message.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/file_dialog.h"
#include "platform/frame/kes_general.h"
#include "platform/ui/edit_control.h"
#include "platform/ui/mdi_frame.h"
#include "platform/ui/win_constants.h"
#include "shell/kes_app.h"
#include "store/text_stream.h"
#include "testharness/kestrin_pane.h"
#include "testharness/web_and_discussion_test.h"
#include "testharness/web_page.h"
#include "tests/support/http_responder.h"
#include "tests/testharness/test_menu_fixture.h"
#include "viewers/inspector_director.h"
#include "viewers/item_viewer.h"

#include <filesystem>
#include <fstream>
#include <optional>

namespace {

using zzWeb = zzWebAndDiscussionTest;

// The button ids of the URL prompt, which differ from the IDOK that the plain message boxes take.
constexpr uint16_t kOK = 2, kCancel = 3;
// The title goes to the article, and the paragraph tag and the line feed become CRs. The body has
// no CR at its end, yet the article's text is expected as "Rain\rall\rweek\r", with one added.
const std::string kPage = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n"
                          "<HTML><TITLE>Storms</TITLE>Rain<p>all\nweek</HTML>";

// Drives the web entries of the Test menu and reads the results back from the store. Dialogs are
// answered by handlers set before the entry is chosen, since a dialog opens and must be closed
// while Choose is still running.
class WebTest : public TestMenuTest {
protected:
    // The article design compiled into the store, as the installed store holds it.
    void StartWithProxy(const std::string& theProxy)
    {
        // An empty theProxy writes the setting with no value, which is how the case without a
        // proxy is made. The design is stored after the start because it goes into the started
        // program's store.
        StartWithTestMenu("[WebTest]\nPROXY=" + theProxy + "\n");
        StoreBuiltInDesign(zzWeb::kArticleDesign);
    }
    // WWW from the Test menu, its prompt answered with theURL and OK, or with Cancel without one;
    // the boxes after it are answered with OK and kept.
    void ChooseWWW(std::optional<std::string> theURL)
    {
        // Stays false when no dialog opens or when the first one has another template, so a
        // message box in the prompt's place is noticed.
        bool isPrompted = false;
        // The handler serves one dialog. It sets up AnswerBoxes before it presses a button,
        // because the press lets the entry go on and its message boxes may follow at once.
        myDriver->AnswerNextDialog([this, theURL, &isPrompted](cDialogBox& theDialog) {
            isPrompted = theDialog.GetTemplateId() == zzWeb::kURLDialog;
            AnswerBoxes();
            cEditControl* theField = theDialog.GetEditControl(zzWeb::kURLField);
            // A prompt without the expected field is cancelled too, so that it does not stay open
            // and hold up the run.
            if (!theURL || !theField) {
                cUiDriver::PressButton(theDialog, kCancel);
                return;
            }
            // Pasted rather than typed: a typed line end would end the prompt.
            theField->SetText(*theURL);
            cUiDriver::PressButton(theDialog, kOK);
        });
        ASSERT_TRUE(Choose(zzWeb::kWWW));
        EXPECT_TRUE(isPrompted) << "the prompt did not open";
    }
    // Sets itself up again after each box, so a chain of boxes of any length is answered. Titles
    // are added to myBoxes in the order the boxes appear: a refusal followed by a second box gives
    // two entries.
    void AnswerBoxes()
    {
        myDriver->AnswerNextDialog([this](cDialogBox& theDialog) {
            myBoxes.push_back(theDialog.GetTitle().Std());
            cUiDriver::PressButton(theDialog, IDOK);
            AnswerBoxes();
        });
    }
    static std::vector<zOID> TopChildren()
    {
        zItemLocker theLocker(kTopzOID);
        auto* theTop = theLocker.GetPtrAs<zFolder>();
        return theTop ? theTop->GetChildIDs() : std::vector<zOID>();
    }
    // Goes from the document to its secondary part, loads the elements and reads the root
    // element's text stream. A failure at any of these steps gives an empty string, the same
    // answer as for an empty body.
    static std::string BodyText(const zOID& theID)
    {
        zItemLocker theLocker(theID);
        auto* theDocument = theLocker.GetPtrAs<zDocument>();
        zDocumentSecondary* theBody = theDocument ? theDocument->OpenSecondary() : nullptr;
        std::string theText;
        if (theBody && theBody->LoadElements()) {
            auto* theRoot = dynamic_cast<zBOBElement*>(theBody->FindElement(theBody->GetRootElement()));
            if (auto* theStream = theRoot ? dynamic_cast<zTextStream*>(theRoot->GetContentStream()) : nullptr) {
                // The count goes into ReadAt and is used again for the second resize, so the text
                // ends where the count says after the reading.
                uint32_t theCount = theStream->GetLength();
                theText.resize(theCount);
                theStream->ReadAt(theText.data(), theCount, 0);
                theText.resize(theCount);
            }
        }
        // Each opened body is closed, also when its elements did not load. This comes after the
        // last use of the stream and while theLocker still holds the document.
        if (theBody)
            theDocument->CloseSecondary();
        return theText;
    }
    // The item of the active window.
    zOID Shown() const
    {
        // With no active child, or one that shows no item viewer, the answer is a default zOID.
        // Tests can therefore poll this until the window they wait for is in front.
        cView* theChild = myApp->GetMDIFrame()->GetActiveChild();
        auto* theDirector = theChild ? dynamic_cast<zInspectorDirector*>(theChild->GetDocWindow()) : nullptr;
        auto* theViewer = theDirector ? dynamic_cast<zVWItem*>(theDirector->GetViewer(0)) : nullptr;
        return theViewer ? theViewer->GetItemzOID() : zOID();
    }

    // Grows over the whole test; a test that goes through several cases must clear it before each
    // one.
    std::vector<std::string> myBoxes;
};

// The request line carries the full URL, as a proxy needs it, and the exact comparison also shows
// that no header is sent and that the page is asked for once.
TEST_F(WebTest, TheURLGoesToTheProxyAndThePageOpensAsAnArticleKeptAfterARestart)
{
    // The responder must exist before the program starts, since its address with the port it got
    // goes into the settings.
    cHttpResponder theProxy(kPage);
    ASSERT_NE(theProxy.GetPort(), 0);
    StartWithProxy(theProxy.GetAddress());
    const std::vector<zOID> theBefore = TopChildren();

    ChooseWWW("http://news.example/storms.html");
    EXPECT_EQ(theProxy.GetRequests(), std::vector<std::string>{"GET http://news.example/storms.html HTTP/1.0\r\n\r\n"});
    // The message is built only when the expectation fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(myBoxes.empty()) << myBoxes.front();
    const std::vector<zOID> theAfter = TopChildren();
    ASSERT_EQ(theAfter.size(), theBefore.size() + 1);
    // A new article stands first in the top folder, unlike a new discussion, which is last in its
    // folder.
    const zOID thePage = theAfter.front();
    EXPECT_TRUE(myDriver->RunUntil([&] { return Shown() == thePage; })) << "the article's window did not open";
    EXPECT_EQ(zzKestrinPane::GetLine(), "WWW: the page is the article \"Storms\"");

    // The restart sets no proxy. What is checked from here on can only come from the store.
    Restart();
    {
        zItemLocker theLocker(thePage);
        auto* theArticle = theLocker.GetPtrAs<zArticle>();
        ASSERT_NE(theArticle, nullptr);
        EXPECT_EQ(theArticle->GetTitle().Std(), "Storms");
        EXPECT_EQ(AttributeText(theArticle->GetAttribute(aidPublication)), "WWW");
        EXPECT_EQ(theArticle->GetDesignID(), zzWeb::kArticleDesign);
    }
    EXPECT_EQ(BodyText(thePage), "Rain\rall\rweek\r");
}

// Each case has a responder listening, even the one without a proxy setting, so an unwanted
// request would be seen there.
TEST_F(WebTest, NothingIsAskedForWhatThePromptOrTheSettingDoesNotAllow)
{
    struct Case {
        const char* myName;
        std::optional<std::string> myURL;
        bool myHasProxy;
        std::vector<std::string> myBoxes;
        const char* myLine;
    };
    const std::string kRefused = "A URL may not hold blanks or control characters.";
    // An absent URL presses Cancel, while an empty one presses OK on an empty field; both end with
    // the same line and no box. The missing proxy brings two boxes, a refused URL only one.
    const Case kCases[] = {
        {"cancelled", std::nullopt, true, {}, "WWW: no URL, nothing fetched"},
        {"empty", "", true, {}, "WWW: no URL, nothing fetched"},
        {"a line end that would add a header", "http://a.example/\r\nHost: b.example", true, {"WWW"}, "WWW: the URL was refused"},
        {"a blank that would end the request's URL", "http://a.example/x HTTP/1.1", true, {"WWW"}, "WWW: the URL was refused"},
        {"no proxy set", "http://a.example/", false, {"WWW", "WWW"},
         "WWW: The web test has no proxy: set [WebTest] PROXY to host:port."},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.myName);
        // Declared inside the loop, the responder outlives the program of its case, which Stop
        // ends before the pass is over.
        cHttpResponder theProxy(kPage);
        StartWithProxy(c.myHasProxy ? theProxy.GetAddress() : std::string());
        const size_t theCount = TopChildren().size();
        myBoxes.clear();
        ChooseWWW(c.myURL);
        EXPECT_TRUE(theProxy.GetRequests().empty());
        EXPECT_EQ(myBoxes, c.myBoxes);
        EXPECT_EQ(zzKestrinPane::GetLine(), c.myLine);
        EXPECT_EQ(TopChildren().size(), theCount);
        Stop();
    }
}

// The answer has no head and no title, so the letters are all body text: kMaxPageBytes of them are
// kept, and the closing CR comes on top of that bound.
TEST_F(WebTest, APageIsCutAtItsBoundEvenWhenTheAnswerNeverEnds)
{
    // 9000 bytes without a head, and the connection left open: the reading stops at 8190.
    cHttpResponder theProxy(std::string(9000, 'a'), cHttpResponder::Ending::KeepOpen);
    StartWithProxy(theProxy.GetAddress());
    ChooseWWW("http://long.example/");
    const std::vector<zOID> theTop = TopChildren();
    // Stops the test before front() would be called on an empty list.
    ASSERT_FALSE(theTop.empty());
    EXPECT_EQ(BodyText(theTop.front()), std::string(zzWebPage::kMaxPageBytes, 'a') + "\r");
}

// The program as it runs, whose loop reports what reaches it.
class cReportingApp : public zzKesApp {
public:
    using zzKesApp::zzKesApp;
    using zzKesApp::ReportException;
};

TEST_F(WebTest, CrashFailsInOrderAndTheProgramGoesOn)
{
    // Started directly rather than through StartWithTestMenu, because the test needs the derived
    // class that makes ReportException callable. The menu setting is therefore written out here.
    cReportingApp& theApp = Start<cReportingApp>("[KESDBG]\nTMENU=1\n");
    // The loop hands what the entry throws to the program's report, as it does for every error
    // that reaches it.
    try {
        // The exception passes through Choose to this test, so the line after it is reached only
        // if nothing was thrown.
        Choose(zzWeb::kCrash);
        ADD_FAILURE() << "Crash did not fail";
    } catch (const xKesGeneral&) {
        // current_exception() refers to the failure only while it is being handled, so the report
        // is made inside the catch block.
        EXPECT_TRUE(theApp.ReportException(std::current_exception()));
    }
    EXPECT_EQ(CountNotices(13257), 1u);
    EXPECT_EQ(zzKestrinPane::GetLine(), "Crash: a deliberate failure");
    EXPECT_FALSE(theApp.IsQuitting());
    // The menu still works: Test Discussions runs and stops at the empty clipboard.
    AnswerBoxes();
    // Needs the box handler set just before: with no folder on the clipboard the entry stops with
    // a message box.
    ASSERT_TRUE(Choose(zzWeb::kTestDiscussions));
    EXPECT_EQ(zzKestrinPane::GetLine(), "Test Discussions: no folder on the clipboard");
}

}   // namespace

// Test Discussions: the folder whose link is on the clipboard receives a discussion of
// [WebTest] DiscussionSize entries, each note's body read from test.txt in
// [EDITORIAL] TestTextPath (or a file the developer picks when it is missing).
class DiscussionMenuTest : public WebTest {
protected:
    void SetUp() override
    {
        WebTest::SetUp();
        // A writable array, not a pointer to a literal, because mkdtemp replaces the six X
        // characters in place with the name it made.
        char thePattern[] = "/tmp/orvane-texts-XXXXXX";
        ASSERT_NE(::mkdtemp(thePattern), nullptr);
        myTexts = thePattern;
    }
    void TearDown() override
    {
        // The base class is taken down first and the directory removed after it. The error_code
        // form reports a failed removal without throwing.
        WebTest::TearDown();
        std::error_code theError;
        std::filesystem::remove_all(myTexts, theError);
    }
    void StartWithTexts(int theSize)
    {
        StartWithTestMenu("[WebTest]\nDiscussionSize=" + std::to_string(theSize) + "\n[EDITORIAL]\nTestTextPath=" +
                          myTexts.string() + "\n");
    }
    static void PutLinkOnClipboard(const zOID& theTarget)
    {
        // The link is wrapped in a collection, the form in which the entry finds it on the
        // clipboard. The collection is moved into SetScrap, so it cannot be used here afterwards.
        auto theCollection = std::make_unique<zOrderedCollection>();
        theCollection->Add(new zLinkElement(theTarget));
        cClipboard::Get().SetScrap(std::move(theCollection));
    }
    std::filesystem::path myTexts;
};

// The counts fit together like this: of 12 entries 11 are notes and one is a branch, and the
// branch holds one note of its own, so the line reports 11 + 1 = 12 notes and 1 branch.
TEST_F(DiscussionMenuTest, TwelveEntriesMakeElevenNotesAndABranchWithItsNoteKeptAfterARestart)
{
    // Binary mode keeps the CR LF pair as written. The pair becomes a single CR and so does the
    // lone line feed, giving "First line\rsecond\rthird". The temporary stream closes the file at
    // the end of this statement, before the program reads it.
    std::ofstream(myTexts / "test.txt", std::ios::binary) << "First line\r\nsecond\nthird";
    StartWithTexts(12);
    PutLinkOnClipboard(kCustomFolderzOID);
    const size_t theBefore = ChildrenOf(kCustomFolderzOID).size();
    ASSERT_TRUE(Choose(zzWeb::kTestDiscussions));
    EXPECT_EQ(zzKestrinPane::GetLine(), "Test Discussions: 12 notes and 1 branches in \"Test discussion\"");
    EXPECT_TRUE(IsCheckedOnOpening(zzWeb::kTestDiscussions));
    Restart();
    const std::vector<zOID> theCustom = ChildrenOf(kCustomFolderzOID);
    ASSERT_EQ(theCustom.size(), theBefore + 1);
    // The new discussion is taken as the last child, which the count of one more than before makes
    // meaningful.
    const zOID theDiscussion = theCustom.back();
    EXPECT_EQ(TitleOf(theDiscussion), "Test discussion");
    {
        zItemLocker theLocker(theDiscussion);
        auto* theFolder = theLocker.GetPtrAs<zDiscussionFolder>();
        ASSERT_NE(theFolder, nullptr);
        EXPECT_EQ(theFolder->GetFromDisplay().Std(), "Harness Tester");
        EXPECT_EQ(theFolder->GetBranchList().GetIDs().size(), 1u);
    }
    std::vector<std::string> theTitles;
    zOID theBranch;
    for (const zOID& theChild : ChildrenOf(theDiscussion)) {
        theTitles.push_back(TitleOf(theChild));
        // Only the type is asked here: the unnamed locker lasts just for this condition. The
        // branch is found by its type because its title follows the same "Entry" numbering as the
        // notes.
        if (zItemLocker(theChild).GetPtrAs<zDiscussionFolder>())
            theBranch = theChild;
    }
    EXPECT_EQ(theTitles, (std::vector<std::string>{"Entry 1", "Entry 2", "Entry 3", "Entry 4", "Entry 5", "Entry 6",
                                                    "Entry 7", "Entry 8", "Entry 9", "Entry 10", "Entry 11", "Entry 12"}));
    const std::vector<zOID> theBranchNotes = ChildrenOf(theBranch);
    ASSERT_EQ(theBranchNotes.size(), 1u);
    EXPECT_EQ(TitleOf(theBranchNotes[0]), "A branch note");
    zItemLocker theNote(ChildrenOf(theDiscussion).front());
    ASSERT_NE(theNote.GetPtrAs<zNoteMessage>(), nullptr);
    EXPECT_EQ(theNote.GetPtrAs<zNoteMessage>()->GetToDisplay().Std(), "Automated test");
    // theNote lives until the end of the test, so it is unlocked by hand before BodyText takes its
    // own lock on the same item.
    theNote.Unlock();
    EXPECT_EQ(BodyText(ChildrenOf(theDiscussion).front()), "First line\rsecond\rthird");
    EXPECT_EQ(BodyText(theBranchNotes[0]), "First line\rsecond\rthird");
}

TEST_F(DiscussionMenuTest, WithoutAFolderOfTheStoreOnTheClipboardNothingIsMade)
{
    struct Case {
        const char* myName;
        std::optional<zOID> myLink;   // nothing: the clipboard holds no links
        const char* myLine;
    };
    static constexpr const char* kNoFolder = "Test Discussions: the clipboard's link names no folder of the store";
    // An empty optional puts plain text on the clipboard, while the null id is a real link with no
    // target. The two stop with different lines.
    const Case theCases[] = {
        {"no links", std::nullopt, "Test Discussions: no folder on the clipboard"},
        {"a null link", kNullzOID, kNoFolder},
        {"an item not in the store", zOID{4101, 0, 0, 0, 0x23, 0x71}, kNoFolder},
        {"an item that is no folder", kCheckMailTaskzOID, kNoFolder},
    };
    // One program serves all the cases, so each pass replaces the clipboard and clears the boxes
    // left by the one before.
    StartWithTexts(3);
    for (const Case& theCase : theCases) {
        SCOPED_TRACE(theCase.myName);
        if (theCase.myLink)
            PutLinkOnClipboard(*theCase.myLink);
        else
            cClipboard::Get().SetText("text");
        const size_t theCustom = ChildrenOf(kCustomFolderzOID).size();
        myBoxes.clear();
        AnswerBoxes();
        ASSERT_TRUE(Choose(zzWeb::kTestDiscussions));
        EXPECT_EQ(myBoxes, std::vector<std::string>{"Discussion test"});
        EXPECT_EQ(zzKestrinPane::GetLine(), theCase.myLine);
        EXPECT_EQ(ChildrenOf(kCustomFolderzOID).size(), theCustom);
        EXPECT_FALSE(IsCheckedOnOpening(zzWeb::kTestDiscussions)) << "a stop takes no check mark";
    }
}

// Two entries are enough to show that the picked file serves one note only: the second note asks
// again.
TEST_F(DiscussionMenuTest, AMissingTextFileIsReplacedOnlyByTheFileTheDeveloperPicks)
{
    // The file lies in a subdirectory and under another name, so it can be reached only through
    // the dialog.
    std::filesystem::create_directory(myTexts / "elsewhere");
    std::ofstream(myTexts / "elsewhere" / "mine.txt") << "picked";
    StartWithTexts(2);
    PutLinkOnClipboard(kCustomFolderzOID);
    // The first note's file is picked in another directory; the second note's search is cancelled.
    std::vector<std::string> theTitles;
    // The handler for the second search is set before OK is pressed in the first, because that
    // press lets the run go on to the second note.
    myDriver->AnswerNextDialog([&](cDialogBox& theDialog) {
        theTitles.push_back(theDialog.GetTitle().Std());
        auto* theFiles = dynamic_cast<cFileDialog*>(&theDialog);
        // A failed ASSERT leaves only this handler, not the whole test.
        ASSERT_NE(theFiles, nullptr);
        theFiles->ChangeDirectory(myTexts / "elsewhere");
        theFiles->SetFileName("mine.txt");
        myDriver->AnswerNextDialog([&](cDialogBox& theSecond) {
            theTitles.push_back(theSecond.GetTitle().Std());
            cUiDriver::PressButton(theSecond, cFileDialog::kCancelId);
        });
        cUiDriver::PressButton(theDialog, cFileDialog::kOkId);
    });
    ASSERT_TRUE(Choose(zzWeb::kTestDiscussions));
    EXPECT_EQ(theTitles, (std::vector<std::string>{"Please find test.txt", "Please find test.txt"}));
    const std::vector<zOID> theNotes = ChildrenOf(ChildrenOf(kCustomFolderzOID).back());
    // The note whose search was cancelled is still made; only its text is missing.
    ASSERT_EQ(theNotes.size(), 2u);
    EXPECT_EQ(BodyText(theNotes[0]), "picked");
    EXPECT_EQ(BodyText(theNotes[1]), "") << "a cancelled search leaves the body empty";
}
