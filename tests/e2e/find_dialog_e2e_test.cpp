// The Find dialog as the user meets it, the real client against the real local service: Find
// chosen by its accelerator in a folder's window opens the dialog with the folder's search form;
// terms typed into its rows, Count, Add Term and Find send the query and the results come into
// the results folder, which keeps them after a restart; a malformed date is refused with the
// date field's message and the dialog stays; the Attribute Search dialog lists the service's
// values and writes the chosen ones into the row, and says when nothing matched; a check-box
// term's values are chosen in their own dialog, which its "..." button opens again.

#include "platform/ui/edit_control.h"
#include "platform/ui/entry_list_box.h"
#include "platform/ui/list_box.h"
#include "platform/ui/push_button.h"
#include "platform/ui/win_constants.h"
#include "platform/ui/check_box.h"
#include "query/check_box_dialog.h"
#include "query/query_results_folder.h"
#include "query/search_dialog.h"
#include "query/subquery_dialog.h"
#include "query/term_row.h"
#include "shell/toolbar.h"
#include "viewers/inspect_notifyee.h"
#include "viewers/inspector_director.h"
#include "tests/e2e/e2e_fixture.h"

namespace {


// Drives the Find dialog by simulated keys and clicks and checks the outcome in the dialog while
// it runs, in the results folder it leaves and in the service's log. Each test hands FindWith a
// function that works the dialog; FindWith queues it with the driver, then opens the dialog. What
// a test learns inside goes out through captured locals and is checked afterwards. FindWith also
// records the results folder's id in myResults, which later waits and checks read. Answers to
// nested dialogs and message boxes are queued before the click that opens them.
class FindDialogEndToEndTest : public EndToEndTest {
protected:
    // The tree is seeded before the service starts, and the folder is fetched before its window
    // opens. A fatal failure here makes GoogleTest skip the test body.
    void SetUp() override
    {
        EndToEndTest::SetUp();
        myIDs = Seed(kSearchTree);
        StartService();
        StartClient();
        myNews = myIDs.at("top/10-news");
        ASSERT_EQ(Fetch(myNews), 0) << myService.ReadLog();
        OpenInWindow(myNews);
        myWindow = myApp->GetMDIFrame()->GetActiveChild();
    }

    // Ctrl+F in the folder's window (or theOpen, as the user opens it otherwise); theAnswer works
    // the Find dialog while it runs.
    void FindWith(std::function<void(zSearchDialogDir&)> theAnswer, std::function<void()> theOpen = {})
    {
        // Queued before the key is sent, since the dialog runs modally and only the driver can
        // work it meanwhile. A failed ASSERT in theAnswer returns from theAnswer alone; the steps
        // after it here still run.
        myDriver->AnswerNextDialog([this, theAnswer](cDialogBox& theDialog) {
            auto* theFind = dynamic_cast<zSearchDialogDir*>(&theDialog);
            ASSERT_NE(theFind, nullptr) << theDialog.GetTitle().Std();
            // Read before theAnswer runs, because pressing Find ends the dialog. Each call
            // overwrites myResults, so a test that needs the earlier folder keeps its id first.
            myResults = theFind->GetResultsFolderzOID();
            theAnswer(*theFind);
            // An answer that stopped early leaves the dialog open; ending it here keeps the modal
            // run from waiting for ever.
            if (!theDialog.IsEnded())
                theDialog.EndDialog(3);
        });
        ASSERT_NE(myWindow, nullptr);
        if (theOpen)
            theOpen();
        else
            cUiDriver::SendKey(*myWindow, 'F', MK_CONTROL);
        EXPECT_TRUE(myDriver->RunUntilIdle());
        // A key or click that opened nothing leaves the answer queued, where the next dialog would
        // take it.
        EXPECT_EQ(myDriver->GetPendingAnswerCount(), 0u) << "the Find dialog did not open: " << Notices();
    }

    // Returns a reference, so the range check cannot be a fatal ASSERT, which needs a void
    // function; at() throws for a bad index once the EXPECT has recorded it. Rows count from 0, so
    // the first Add Term makes row 1.
    static zTerm& Row(zSearchDialogDir& theDialog, size_t theIndex)
    {
        EXPECT_LT(theIndex, theDialog.GetTermRows().size());
        return *theDialog.GetTermRows().at(theIndex);
    }
    // Clicks into theRow's control theId and replaces its text with theText, typed.
    static void Type(zTerm& theRow, uint16_t theId, std::string_view theText)
    {
        auto* theField = theRow.GetEditControl(theId);
        ASSERT_NE(theField, nullptr) << theId;
        ASSERT_TRUE(theField->IsVisible()) << theId;
        cUiDriver::Click(*theField);
        cUiDriver::SendKey(*theField, VK_END);
        // The caret is at the end, so one backspace for each character empties the field:
        // "13/45/99" takes 8, an empty field none. The length is read once, before the first key.
        for (uint32_t i = theField->GetTextLength(); i > 0; --i)
            cUiDriver::SendKey(*theField, VK_BACK);
        cUiDriver::TypeText(*theField, theText);
    }
    // Chooses theLabel in theRow's attribute list with the mouse.
    static void ChooseAttribute(zTerm& theRow, std::string_view theLabel)
    {
        cEntryListBox* theList = theRow.GetAttributeList();
        ASSERT_NE(theList, nullptr);
        const int32_t theIndex = theList->FindText(theLabel);
        ASSERT_NE(theIndex, cListBox::kNone) << theLabel;
        cUiDriver::ClickRow(*theList, theIndex);
    }
    static std::string Text(cView& theView, uint16_t theId)
    {
        cDynString theText;
        theView.GetControlText(theId, theText);
        return theText.Std();
    }

    // Waits until the results folder that Find opened shows in the active window, with its hits.
    void WaitForResultsWindow(size_t theHits)
    {
        // The hit count alone is not enough, as a stored folder opened again can hold its old hits
        // already. So the window must also be laid out, with no notifyee or replicate waiter left.
        // The tests run left to right, so a missing director or viewer is not dereferenced.
        ASSERT_TRUE(Eventually([&] {
            zInspectorDirector* theDirector = zInspectorDirector::FindForItem(myResults);
            return theDirector && theDirector->GetViewer(0) && theDirector->GetViewer(0)->IsState(zVWView::VW_LAID_OUT_STATE)
                   && ChildrenOf(myResults).size() == theHits && zInspectNotifyee::GetLiveCount() == 0
                   && zReplicateWaiter::GetLiveCount() == 0;
        })) << Notices() << myService.ReadLog();
        EXPECT_TRUE(myDriver->RunUntilIdle());
        // The results window is now the active one, so the next FindWith sends Ctrl+F there and
        // searches within the results.
        myWindow = myApp->GetMDIFrame()->GetActiveChild();
        ASSERT_EQ(myWindow, zInspectorDirector::FindForItem(myResults)->GetViewerWindow());
    }
    // The number of queries the service has answered.
    size_t QueriesAnswered() const
    {
        const std::string theLog = myService.ReadLog();
        size_t theCount = 0;
        // Counts over the whole log, so a caller compares the numbers before and after a step.
        // Going on from at + 1 keeps the same match from being found again.
        for (size_t at = theLog.find(" query found "); at != std::string::npos; at = theLog.find(" query found ", at + 1))
            ++theCount;
        return theCount;
    }
    std::string QueryOf(const zOID& theResults)
    {
        zItemLocker theLocker(theResults);
        auto* theFolder = theLocker.GetPtrAs<zQueryResultsFolder>();
        return theFolder ? theFolder->GetBaseString().Std() + " | " + theFolder->GetQueryString().Std() : "<none>";
    }

    std::map<std::string, zOID> myIDs;
    zOID myNews;
    zOID myResults;
    // Not owned: it belongs to the running client. In this class SetUp and WaitForResultsWindow
    // set it, so after a restart it has to be set again before FindWith sends it a key.
    cView* myWindow = nullptr;
};

// The empty third row must not narrow the search: it goes out as 4 = "*", so Count and Find both
// give the two articles that match "storm" and "weather".
TEST_F(FindDialogEndToEndTest, TermsTypedInTheDialogSearchTheServiceAndTheResultsStayAfterARestart)
{
    const zOID storms = myIDs.at("top/10-news/10-storms.article");
    const zOID warning = myIDs.at("top/10-news/30-warning.article");
    std::string theCount;
    FindWith([&](zSearchDialogDir& theDialog) {
        // The folder's own form and the folder as the domain.
        ASSERT_EQ(theDialog.GetTermRows().size(), 1u);
        cEntryListBox* theDomains = theDialog.GetEntryList(zSearchDialogDir::kDomainList);
        ASSERT_NE(theDomains, nullptr);
        EXPECT_EQ(theDomains->GetEntryText(theDomains->GetSelectedIndex()).Std(), "News");
        Type(Row(theDialog, 0), zTerm::kValueText, "storm");
        // A second row, by author; a third left empty searches for anything.
        cUiDriver::PressButton(theDialog, zSearchDialogDir::kAddTermButton);
        ASSERT_EQ(theDialog.GetTermRows().size(), 2u);
        ChooseAttribute(Row(theDialog, 1), "Author");
        Type(Row(theDialog, 1), zTerm::kValueText, "weather");
        cUiDriver::PressButton(theDialog, zSearchDialogDir::kAddTermButton);
        cUiDriver::PressButton(theDialog, zSearchDialogDir::kCountButton);
        // The status text is a single space until the count arrives, which is some time after the
        // click, so the loop runs until the text changes.
        EXPECT_TRUE(myDriver->RunUntil([&] { return Text(theDialog, zSearchDialogDir::kStatusText) != " "; }));
        theCount = Text(theDialog, zSearchDialogDir::kStatusText);
        cUiDriver::PressButton(theDialog, zSearchDialogDir::kFindButton);
        EXPECT_TRUE(theDialog.IsEnded());
    });
    EXPECT_EQ(theCount, "2 Found.");
    ASSERT_FALSE(myResults.IsNull());
    ASSERT_TRUE(Eventually([&] { return ChildrenOf(myResults).size() == 2; })) << Notices() << myService.ReadLog();
    // Sorted by title, as the form says.
    EXPECT_EQ(ChildrenOf(myResults), (std::vector<zOID>{warning, storms}));
    {
        zItemLocker locker(myResults);
        auto* folder = locker.GetPtrAs<zQueryResultsFolder>();
        ASSERT_NE(folder, nullptr);
        // Each row gives one bracketed term, joined by AND in the order of the rows. Attribute 4
        // is the title and 137 the author; the empty row is "*" here but "" in the folder's title
        // below.
        EXPECT_EQ(folder->GetQueryString().Std(), R"(( 4 = "storm" ) AND ( 137 = "weather" ) AND ( 4 = "*" ))");
        EXPECT_EQ(folder->GetTitle().Std(), R"(News: Title  "storm", Author  "weather", Title  "")");
        EXPECT_EQ(folder->GetFoundCount(), 2);
        ASSERT_EQ(folder->GetAttributeStates().GetCount(), 3);
        EXPECT_EQ(folder->GetAttributeStates().Get(1)->GetAttributeID(), 137);
        EXPECT_EQ(folder->GetAttributeStates().Get(1)->GetValue().Std(), "weather");
        // Kept: filed into Custom.
        ASSERT_EQ(folder->DoItemCommand(108, 1, nullptr), 1);
        folder->DoItemCommand(108, 0, nullptr);
    }
    // The block above has released its locker before the client stops. This start does not
    // connect, so the folder, its query and its hits have to come from the client's own store.
    StopClient();
    StartClient(false);
    zItemLocker locker(myResults);
    auto* folder = locker.GetPtrAs<zQueryResultsFolder>();
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->GetChildIDs(), (std::vector<zOID>{warning, storms}));
    EXPECT_EQ(folder->GetQueryString().Std(), R"(( 4 = "storm" ) AND ( 137 = "weather" ) AND ( 4 = "*" ))");
    EXPECT_TRUE(IsStored(storms));
    EXPECT_TRUE(IsStored(warning));
}

TEST_F(FindDialogEndToEndTest, AMalformedDateIsRefusedWithTheFieldsMessageAndTheDialogStays)
{
    bool wasOpenAfterFind = false;
    FindWith([&](zSearchDialogDir& theDialog) {
        zTerm& theRow = Row(theDialog, 0);
        ChooseAttribute(theRow, "Modified");
        // A date kind shows its operators and a date; no text field.
        EXPECT_TRUE(theRow.GetControl(zTerm::kOperatorList)->IsVisible());
        EXPECT_FALSE(theRow.GetControl(zTerm::kValueText)->IsVisible());
        // Month 13 and day 45 both fall outside a month/day/year date.
        Type(theRow, zTerm::kFirstDate, "13/45/99");
        // The message box runs inside the click on Find, so its answer is queued first.
        myDriver->AnswerNextMessageBox(1);
        cUiDriver::PressButton(theDialog, zSearchDialogDir::kFindButton);
        wasOpenAfterFind = !theDialog.IsEnded();
        // Corrected, it searches.
        Type(theRow, zTerm::kFirstDate, "1/2/1994");
        cUiDriver::PressButton(theDialog, zSearchDialogDir::kFindButton);
        EXPECT_TRUE(theDialog.IsEnded());
    });
    EXPECT_TRUE(wasOpenAfterFind);
    bool wasTold = false;
    for (const cUiDriver::Seen& theBox : myDriver->GetSeen())
        wasTold |= theBox.myTitle.Std() == "Format Error" && theBox.myText.Std() == "Please use format 12/24/94";
    EXPECT_TRUE(wasTold);
    zItemLocker locker(myResults);
    auto* folder = locker.GetPtrAs<zQueryResultsFolder>();
    ASSERT_NE(folder, nullptr);
    // Only the corrected date is in the query, in square brackets where text has quotation marks.
    // The test chose no operator, so > is the one the row started with.
    EXPECT_EQ(folder->GetQueryString().Std(), "( 7 > [1/2/1994] )");
}

TEST_F(FindDialogEndToEndTest, WithShowFullQuerySetAShiftClickOnFindShowsTheQueryAboutToGoOut)
{
    // Written before the dialog opens, so that the setting is in place whenever it is read.
    myApp->GetProfile()->ProfileWriteInt("SEARCH", "ShowFullQuery", 1);
    FindWith([&](zSearchDialogDir& theDialog) {
        Type(Row(theDialog, 0), zTerm::kValueText, "storm");
        cControl* theFind = theDialog.GetControl(zSearchDialogDir::kFindButton);
        ASSERT_NE(theFind, nullptr);
        myDriver->AnswerNextMessageBox(1);
        // The shift state has to reach the button together with the click, so the mouse click is
        // sent with MK_SHIFT instead of through PressButton.
        cUiDriver::Click(*theFind, cPoint(4, 4), MK_SHIFT);
        EXPECT_TRUE(theDialog.IsEnded());
    });
    std::vector<std::string> theShown;
    for (const cUiDriver::Seen& theBox : myDriver->GetSeen())
        if (theBox.myTitle.Std() == "Full Query Buffer")
            theShown.push_back(theBox.myText.Std());
    ASSERT_EQ(theShown.size(), 1u) << Notices();
    // A search with rfind from position 0 can match only at the start, so this tests for a prefix.
    // The checks below look for fragments, leaving the maximum count and the sort attribute free
    // to vary.
    EXPECT_EQ(theShown[0].rfind("Base String: ", 0), 0u) << theShown[0];
    EXPECT_NE(theShown[0].find(R"(; Query: ( 4 = "storm" ); Max Count: )"), std::string::npos) << theShown[0];
    EXPECT_NE(theShown[0].find(" Sort on aid: "), std::string::npos) << theShown[0];
}

// Three dialogs deep: the Find dialog, the attribute search opened from its row, and the notice
// that nothing matched. Each answer runs inside the click that opens its dialog, so the locals it
// holds by reference are still alive.
TEST_F(FindDialogEndToEndTest, TheAttributeSearchListsTheServicesValuesAndSaysWhenNothingMatched)
{
    std::string theField;
    FindWith([&](zSearchDialogDir& theDialog) {
        zTerm& theRow = Row(theDialog, 0);
        ChooseAttribute(theRow, "Author");
        auto* theButton = theRow.GetPushButton(zTerm::kSubqueryButton);
        ASSERT_NE(theButton, nullptr);
        ASSERT_TRUE(theButton->IsVisible() && theButton->IsEnabled());
        myDriver->AnswerNextDialog([&](cDialogBox& theSearch) {
            auto& theValues = dynamic_cast<zSubqueryDialogDir&>(theSearch);
            // Nothing begins with "zz".
            cUiDriver::TypeText(*theSearch.GetEditControl(zSubqueryDialogDir::kWordsField), "zz");
            myDriver->AnswerNextDialog([](cDialogBox& theNoMatch) {
                EXPECT_EQ(theNoMatch.GetTitle().Std(), "Searching");
                cUiDriver::PressButton(theNoMatch, 2);
            });
            cUiDriver::PressButton(theSearch, zSubqueryDialogDir::kFindButton);
            // No value will come, so the list cannot tell that the search is over; the Find button
            // being enabled again does.
            EXPECT_TRUE(myDriver->RunUntil([&] { return theSearch.GetPushButton(zSubqueryDialogDir::kFindButton)->IsEnabled(); }));
            EXPECT_EQ(theValues.GetFoundList()->GetCount(), 0);
            EXPECT_FALSE(theSearch.GetPushButton(zSubqueryDialogDir::kSelectButton)->IsEnabled());
            // "Weather" and "weather" are one prefix.
            cEditControl* theWords = theSearch.GetEditControl(zSubqueryDialogDir::kWordsField);
            // TypeText adds to what is there, so without this the old "zz" would still be part of
            // the prefix.
            theWords->SetText("");
            cUiDriver::TypeText(*theWords, "c");
            cUiDriver::PressButton(theSearch, zSubqueryDialogDir::kFindButton);
            EXPECT_TRUE(myDriver->RunUntil([&] { return theValues.GetFoundList()->GetCount() != 0; }));
            ASSERT_EQ(theValues.GetFoundList()->GetCount(), 1);
            // A small "c" finds "City Desk", so case does not count. The value carries its own
            // quotation marks, and they go into the row's field with it.
            EXPECT_EQ(theValues.GetFoundList()->GetTextAt(0).Std(), "\"City Desk\"");
            cUiDriver::ClickRow(*theValues.GetFoundList(), 0);
            cUiDriver::PressButton(theSearch, zSubqueryDialogDir::kSelectButton);
            cUiDriver::PressButton(theSearch, 2);
        });
        cUiDriver::Click(*theButton);
        // Read once the click has returned and the inner dialog has ended, but before Find ends
        // the dialog that owns the row.
        theField = Text(theRow, zTerm::kValueText);
        cUiDriver::PressButton(theDialog, zSearchDialogDir::kFindButton);
    });
    EXPECT_EQ(theField, "\"City Desk\"");
    ASSERT_TRUE(Eventually([&] { return ChildrenOf(myResults).size() == 1; })) << Notices() << myService.ReadLog();
    EXPECT_EQ(ChildrenOf(myResults), std::vector<zOID>{myIDs.at("top/10-news/20-rail.article")});
}

TEST_F(FindDialogEndToEndTest, ACheckBoxTermsValuesAreChosenInTheirDialogAndSearchedFor)
{
    // Ticks the boxes of theLabels and presses theButton, in the CheckBoxes dialog.
    const auto tick = [](std::vector<std::string> theLabels, uint16_t theButton) {
        // Copies the labels and the button, because this function runs after tick has returned and
        // its parameters are gone.
        return [theLabels, theButton](cDialogBox& theBoxes) {
            auto* theDialog = dynamic_cast<zCheckBoxDialogDirector*>(&theBoxes);
            ASSERT_NE(theDialog, nullptr) << theBoxes.GetTitle().Std();
            EXPECT_EQ(theBoxes.GetTitle().Std(), "CheckBoxes");
            // A click toggles, so a box already ticked would be cleared. A label that matches no
            // box clicks nothing and reports nothing; the checks on the outcome have to catch
            // that.
            for (cCheckBox* theBox : theDialog->GetCheckBoxes())
                for (const std::string& theLabel : theLabels)
                    if (theBox->GetText().Std() == theLabel)
                        cUiDriver::Click(*theBox);
            cUiDriver::PressButton(theBoxes, theButton);
        };
    };
    std::vector<std::vector<bool>> theChecks;
    std::vector<std::string> theLabels;
    FindWith([&](zSearchDialogDir& theDialog) {
        zTerm& theRow = Row(theDialog, 0);
        // Choosing the entry opens its dialog at once.
        myDriver->AnswerNextDialog(tick({"City Desk"}, zCheckBoxDialogDirector::kOk));
        ChooseAttribute(theRow, "Desk");
        theLabels.push_back(Text(theRow, zTerm::kChosenText));
        auto* theButton = theRow.GetPushButton(zTerm::kCheckBoxButton);
        ASSERT_NE(theButton, nullptr);
        ASSERT_TRUE(theButton->IsVisible());
        // Opened again, it shows the choice; both ticked and then cancelled, nothing changes.
        myDriver->AnswerNextDialog([&](cDialogBox& theBoxes) {
            std::vector<bool> theChecked;
            for (cCheckBox* theBox : dynamic_cast<zCheckBoxDialogDirector&>(theBoxes).GetCheckBoxes())
                theChecked.push_back(theBox->IsChecked());
            // Taken before the tick below, when the boxes stand at {false, true} with City Desk
            // second. Ticking Weather Desk makes both true, and Cancel has to throw that away.
            theChecks.push_back(theChecked);
            tick({"Weather Desk"}, zCheckBoxDialogDirector::kCancel)(theBoxes);
        });
        cUiDriver::Click(*theButton);
        theLabels.push_back(Text(theRow, zTerm::kChosenText));
        cUiDriver::PressButton(theDialog, zSearchDialogDir::kFindButton);
    });
    EXPECT_EQ(theLabels, (std::vector<std::string>{"City Desk", "City Desk"}));
    EXPECT_EQ(theChecks, (std::vector<std::vector<bool>>{{false, true}}));
    ASSERT_TRUE(Eventually([&] { return ChildrenOf(myResults).size() == 1; })) << Notices() << myService.ReadLog();
    EXPECT_EQ(ChildrenOf(myResults), std::vector<zOID>{myIDs.at("top/10-news/20-rail.article")});
    zItemLocker locker(myResults);
    auto* folder = locker.GetPtrAs<zQueryResultsFolder>();
    ASSERT_NE(folder, nullptr);
    ASSERT_EQ(folder->GetAttributeStates().GetCount(), 1);
    // The second value chosen: bit 1.
    EXPECT_EQ(folder->GetAttributeStates().Get(0)->GetState(), 2);
}

TEST_F(FindDialogEndToEndTest, TheToolbarsFindSearchesTheActiveFolderWindowsFolder)
{
    std::string theDomain;
    // The second function takes the place of Ctrl+F and is called once the answer is queued. The
    // key goes to a given folder window, but the button sits in the main window, so the folder has
    // to come from whichever window is active.
    FindWith(
        [&](zSearchDialogDir& theDialog) {
            cEntryListBox* theDomains = theDialog.GetEntryList(zSearchDialogDir::kDomainList);
            ASSERT_NE(theDomains, nullptr);
            theDomain = theDomains->GetEntryText(theDomains->GetSelectedIndex()).Std();
            Type(Row(theDialog, 0), zTerm::kValueText, "rail");
            cUiDriver::PressButton(theDialog, zSearchDialogDir::kFindButton);
        },
        [&] {
            cView* theButton = myApp->GetMainWindow()->FindSubview(zKesToolbar::kFindButton);
            ASSERT_NE(theButton, nullptr);
            cUiDriver::Click(*theButton);
        });
    EXPECT_EQ(theDomain, "News");
    ASSERT_TRUE(Eventually([&] { return ChildrenOf(myResults).size() == 1; })) << Notices() << myService.ReadLog();
    EXPECT_EQ(ChildrenOf(myResults), std::vector<zOID>{myIDs.at("top/10-news/20-rail.article")});
}

TEST_F(FindDialogEndToEndTest, ASearchSavedInCustomRunsAgainWhenOpenedFromThereAfterARestart)
{
    FindWith([&](zSearchDialogDir& theDialog) {
        Type(Row(theDialog, 0), zTerm::kValueText, "storm");
        cUiDriver::PressButton(theDialog, zSearchDialogDir::kFindButton);
    });
    // The menu command below is meant for the results window, so that window has to be up and
    // active first.
    WaitForResultsWindow(2);
    ASSERT_TRUE(ChooseFromMenuBar(*MenuBar().FindSubMenu("Edit"), 8523)) << "Add to Custom Directory, in the results' window";
    ASSERT_TRUE(Eventually([&] { return ChildrenOf(kCustomFolderzOID) == std::vector<zOID>{myResults}; })) << Notices();

    StopClient();
    StartClient();
    // Counted after the restart and before the saved search is opened, so that the earlier
    // session's queries do not count as new.
    const size_t theAnswered = QueriesAnswered();
    OpenFolderWindow(kCustomFolderzOID);
    cUiDriver::DoubleClick(*GridOf(kCustomFolderzOID), RowPoint(kCustomFolderzOID, 0));
    // The folder can still hold its two hits from the last session, so this wait does not prove a
    // new query; the comparison of the log counts below does.
    WaitForResultsWindow(2);
    // Asked again in this session, over the same query.
    EXPECT_GT(QueriesAnswered(), theAnswered) << myService.ReadLog();
    EXPECT_EQ(QueryOf(myResults), R"( | ( 4 = "storm" ))");
    EXPECT_EQ(ChildrenOf(myResults), (std::vector<zOID>{myIDs.at("top/10-news/30-warning.article"),
                                                        myIDs.at("top/10-news/10-storms.article")}));
}

TEST_F(FindDialogEndToEndTest, FindInResultsRefinesThemAndSwitchingDomainsBringsEachDomainsTermsBack)
{
    FindWith([&](zSearchDialogDir& theDialog) {
        Type(Row(theDialog, 0), zTerm::kValueText, "storm");
        cUiDriver::PressButton(theDialog, zSearchDialogDir::kFindButton);
    });
    WaitForResultsWindow(2);
    const zOID theEarlier = myResults;
    std::vector<std::string> theDomainNames;
    std::vector<std::string> theShown;
    FindWith([&](zSearchDialogDir& theDialog) {
        cEntryListBox* theDomains = theDialog.GetEntryList(zSearchDialogDir::kDomainList);
        ASSERT_NE(theDomains, nullptr);
        for (int32_t i = 0; i < theDomains->GetCount(); ++i)
            theDomainNames.push_back(theDomains->GetEntryText(i).Std());
        ASSERT_EQ(theDomains->GetCount(), 2);
        // Typed while entry 0, the results themselves, is the domain; entry 1 is News. Going to 1
        // and back to 0 must show "storm" and then "warning", so each domain keeps its own terms,
        // even those not yet sent.
        Type(Row(theDialog, 0), zTerm::kValueText, "warning");
        // The earlier search's own domain shows its terms; back in the results, the new ones.
        cUiDriver::ClickRow(*theDomains, 1);
        theShown.push_back(Text(Row(theDialog, 0), zTerm::kValueText));
        cUiDriver::ClickRow(*theDomains, 0);
        theShown.push_back(Text(Row(theDialog, 0), zTerm::kValueText));
        cUiDriver::PressButton(theDialog, zSearchDialogDir::kFindButton);
    });
    ASSERT_NE(myResults, theEarlier);
    EXPECT_EQ(theDomainNames[1], "News");
    EXPECT_EQ(theShown, (std::vector<std::string>{"storm", "warning"}));
    ASSERT_TRUE(Eventually([&] { return ChildrenOf(myResults).size() == 1; })) << Notices() << myService.ReadLog();
    EXPECT_EQ(ChildrenOf(myResults), std::vector<zOID>{myIDs.at("top/10-news/30-warning.article")});
    // The earlier query has become the base and the new term the query: of the two "storm"
    // articles, only one also matches "warning".
    EXPECT_EQ(QueryOf(myResults), R"(( 4 = "storm" ) | ( 4 = "warning" ))");
}

// The results folder's window waits for the query's answer; a program that ends meanwhile takes the
// wait with it, and nothing stays behind waiting to open the window.
TEST_F(FindDialogEndToEndTest, AResultsWindowStillWaitingWhenTheProgramEndsLeavesNothingWaiting)
{
    // Set after SetUp, so that the fetch there is not held back. The delay keeps the query
    // unanswered long enough to catch the window still waiting.
    ASSERT_EQ(myService.Control("delay * 3000").back(), "ok");
    FindWith([&](zSearchDialogDir& theDialog) {
        Type(Row(theDialog, 0), zTerm::kValueText, "storm");
        cUiDriver::PressButton(theDialog, zSearchDialogDir::kFindButton);
    });
    // Read directly instead of through Eventually, since the answer must still be outstanding when
    // the client stops.
    ASSERT_EQ(zInspectNotifyee::GetLiveCount(), 1u) << "the window waits for the answer";
    StopClient();
    // The count can still be read with the client gone; anything above 0 is a waiter that the stop
    // left behind.
    EXPECT_EQ(zInspectNotifyee::GetLiveCount(), 0u);
}

} // namespace
