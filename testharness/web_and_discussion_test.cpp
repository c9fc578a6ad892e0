#include "testharness/web_and_discussion_test.h"

#include "documents/article.h"
#include "documents/document_secondary.h"
#include "documents/text_element.h"
#include "items/folder.h"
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
#include "testharness/test_report.h"
#include "testharness/web_page.h"

namespace {

constexpr std::string_view kSection = "WebTest";
constexpr std::string_view kCaption = "WWW";
constexpr uint16_t kNotAvailableYet = 13258;
// "An unexpected error occurred.": what the run loop shows for the deliberate failure.
constexpr uint16_t kCrashNotice = 13257;
constexpr uint16_t kArticleCatalog = 4123;
// The prompt window's OK button.
constexpr int kOKButton = 2;

void Report(std::string_view theLine) { zzTestReport::Write("WWW: " + std::string(theLine)); }

void Tell(std::string_view theText) { MessageBox(theText, kCaption, MB_OK | MB_ICONEXCLAMATION); }

std::string Setting(std::string_view theKey)
{
    cDynString theValue;
    cProfile* theProfile = GetAppProfile();
    if (!theProfile || !theProfile->ProfileReadString(kSection, theKey, theValue))
        return {};
    return theValue.Std();
}

// The local top folder's first child, where the article goes in front of; the end when it is empty.
zOID FirstPlace()
{
    zItemLocker theLocker(kTopzOID);
    auto* theTop = theLocker.GetPtrAs<zFolder>();
    const std::vector<zOID> theChildren = theTop ? theTop->GetChildIDs() : std::vector<zOID>();
    return theChildren.empty() ? kEndPositionzOID : theChildren.front();
}

// The article of a converted page, committed into the local top folder (not sent: no task list).
zOID MakeArticle(const std::string& theText, const std::string& theTitle)
{
    const zOID theID = zArticle::CreateNew(true, zArticle::kClassID, kArticleCatalog);
    if (theID.IsNull())
        return theID;
    zItemCreationContext::Begin(theID, kTopzOID, FirstPlace());
    zItemLocker theLocker(theID);
    auto* theArticle = theLocker.GetPtrAs<zArticle>();
    if (!theArticle)
        return kNullzOID;
    const bool isMarked = theArticle->SetBusy();
    zDocumentSecondary* theBody = theArticle->OpenSecondary();
    if (theBody && theBody->LoadElements()) {
        auto* theRoot = zElement::CreateIn<zTextElement>(*theBody);
        theBody->SetRootElement(theRoot->GetElementID());
        if (auto* theStream = dynamic_cast<zTextStream*>(theRoot->GetContentStream())) {
            uint32_t theCount = uint32_t(theText.size());
            theStream->WriteAt(theText.data(), theCount, 0);
        }
    }
    theArticle->SetTitle(theTitle);
    theArticle->SetPublication("WWW");
    theArticle->SetAuthor("Web Test");
    theArticle->SetDesignID(zzWebAndDiscussionTest::kArticleDesign);
    theArticle->Commit(kNullzOID);
    if (theBody)
        theArticle->CloseSecondary();
    if (isMarked)
        theArticle->ClearBusy();
    return theID;
}

}   // namespace

zzWebAndDiscussionTest::zzWebAndDiscussionTest(cBureaucrat* theSuperior)
    : zzTestObj(theSuperior, "Web and Discussions", kTestDiscussions, {{kTestDiscussions, kCrash}})
{
}

int zzWebAndDiscussionTest::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    switch (theCommand) {
    case kTestDiscussions: {
        cErrorMessage theNotice(kNotAvailableYet);
        break;
    }
    case kWWW:
        RunWWW();
        break;
    case kCrash:
        // The fault trigger fails in order: the run loop reports the error and the program goes on.
        zzTestReport::Write("Crash: a deliberate failure");
        throw xKesGeneral(kCrashNotice, xKesGeneral::KeepRunning, "the Test menu's Crash entry was chosen");
    default:
        break;
    }
    return zzTestObj::HandleCommand(theCommand, theArgument, theWord);
}

void zzWebAndDiscussionTest::UpdateCommandState(cCommandStatus& theStatus, uint16_t theWord)
{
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
        theField->SetText(Setting("StartPage"));
    }
    if (theDialog.RunModal() != kOKButton || !theField)
        return {};
    return theField->GetText().Std();
}

zOID zzWebAndDiscussionTest::FetchWebPage(std::string_view theURL)
{
    zzWebPage::Failure theFailure = zzWebPage::Failure::None;
    std::string thePage = zzWebPage::Read(Setting("PROXY"), theURL, kWait, theFailure);
    if (theFailure != zzWebPage::Failure::None) {
        Report(zzWebPage::GetFailureText(theFailure));
        Tell(zzWebPage::GetFailureText(theFailure));
        return kNullzOID;
    }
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
    zItemLocker theLocker(theArticle);
    if (auto* theItem = theLocker.GetPtrAs<zItem>()) {
        Report("the page is the article \"" + theItem->GetTitle().Std() + "\"");
        theItem->OpenDefault(0);
    }
}
