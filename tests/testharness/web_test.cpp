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

#include <optional>

namespace {

using zzWeb = zzWebAndDiscussionTest;

constexpr uint16_t kOK = 2, kCancel = 3;
const std::string kPage = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n"
                          "<HTML><TITLE>Storms</TITLE>Rain<p>all\nweek</HTML>";

class WebTest : public TestMenuTest {
protected:
    // The article design compiled into the store, as the installed store holds it.
    void StartWithProxy(const std::string& theProxy)
    {
        StartWithTestMenu("[WebTest]\nPROXY=" + theProxy + "\n");
        StoreBuiltInDesign(zzWeb::kArticleDesign);
    }
    // WWW from the Test menu, its prompt answered with theURL and OK, or with Cancel without one;
    // the boxes after it are answered with OK and kept.
    void ChooseWWW(std::optional<std::string> theURL)
    {
        bool isPrompted = false;
        myDriver->AnswerNextDialog([this, theURL, &isPrompted](cDialogBox& theDialog) {
            isPrompted = theDialog.GetTemplateId() == zzWeb::kURLDialog;
            AnswerBoxes();
            cEditControl* theField = theDialog.GetEditControl(zzWeb::kURLField);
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
    static std::string BodyText(const zOID& theID)
    {
        zItemLocker theLocker(theID);
        auto* theDocument = theLocker.GetPtrAs<zDocument>();
        zDocumentSecondary* theBody = theDocument ? theDocument->OpenSecondary() : nullptr;
        std::string theText;
        if (theBody && theBody->LoadElements()) {
            auto* theRoot = dynamic_cast<zBOBElement*>(theBody->FindElement(theBody->GetRootElement()));
            if (auto* theStream = theRoot ? dynamic_cast<zTextStream*>(theRoot->GetContentStream()) : nullptr) {
                uint32_t theCount = theStream->GetLength();
                theText.resize(theCount);
                theStream->ReadAt(theText.data(), theCount, 0);
                theText.resize(theCount);
            }
        }
        if (theBody)
            theDocument->CloseSecondary();
        return theText;
    }
    // The item of the active window.
    zOID Shown() const
    {
        cView* theChild = myApp->GetMDIFrame()->GetActiveChild();
        auto* theDirector = theChild ? dynamic_cast<zInspectorDirector*>(theChild->GetDocWindow()) : nullptr;
        auto* theViewer = theDirector ? dynamic_cast<zVWItem*>(theDirector->GetViewer(0)) : nullptr;
        return theViewer ? theViewer->GetItemzOID() : zOID();
    }

    std::vector<std::string> myBoxes;
};

TEST_F(WebTest, TheURLGoesToTheProxyAndThePageOpensAsAnArticleKeptAfterARestart)
{
    cHttpResponder theProxy(kPage);
    ASSERT_NE(theProxy.GetPort(), 0);
    StartWithProxy(theProxy.GetAddress());
    const std::vector<zOID> theBefore = TopChildren();

    ChooseWWW("http://news.example/storms.html");
    EXPECT_EQ(theProxy.GetRequests(), std::vector<std::string>{"GET http://news.example/storms.html HTTP/1.0\r\n\r\n"});
    EXPECT_TRUE(myBoxes.empty()) << myBoxes.front();
    const std::vector<zOID> theAfter = TopChildren();
    ASSERT_EQ(theAfter.size(), theBefore.size() + 1);
    const zOID thePage = theAfter.front();
    EXPECT_TRUE(myDriver->RunUntil([&] { return Shown() == thePage; })) << "the article's window did not open";
    EXPECT_EQ(zzKestrinPane::GetLine(), "WWW: the page is the article \"Storms\"");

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

TEST_F(WebTest, APageIsCutAtItsBoundEvenWhenTheAnswerNeverEnds)
{
    // 9000 bytes without a head, and the connection left open: the reading stops at 8190.
    cHttpResponder theProxy(std::string(9000, 'a'), cHttpResponder::Ending::KeepOpen);
    StartWithProxy(theProxy.GetAddress());
    ChooseWWW("http://long.example/");
    const std::vector<zOID> theTop = TopChildren();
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
    cReportingApp& theApp = Start<cReportingApp>("[KESDBG]\nTMENU=1\n");
    // The loop hands what the entry throws to the program's report, as it does for every error
    // that reaches it.
    try {
        Choose(zzWeb::kCrash);
        ADD_FAILURE() << "Crash did not fail";
    } catch (const xKesGeneral&) {
        EXPECT_TRUE(theApp.ReportException(std::current_exception()));
    }
    EXPECT_EQ(CountNotices(13257), 1u);
    EXPECT_EQ(zzKestrinPane::GetLine(), "Crash: a deliberate failure");
    EXPECT_FALSE(theApp.IsQuitting());
    // The menu still works.
    ASSERT_TRUE(Choose(zzWeb::kTestDiscussions));
    EXPECT_EQ(CountNotices(kNotAvailableYet), 1u);
}

}   // namespace
