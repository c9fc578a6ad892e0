// Designing searches in editorial mode, the real client against the real local service: the
// editorial Find dialog's Sort By and result limit change what the service sends back, and with
// SearchFull a Ctrl+Find shows the query text in the Editor Parse dialog, where the editor may
// rewrite it; the Design menu's Make Query Manager opens the query-manager design tool on a new
// form, whose attributes are set up in the Add Attributes dialog, ordered, tried in a Find dialog
// and saved, and the form goes up to the service; opening a stored form runs the tool, whose
// Cancel leaves the form as it was.

#include "bookdesign/edit_init.h"
#include "items/item_creation_context.h"
#include "platform/ui/check_box.h"
#include "platform/ui/edit_control.h"
#include "platform/ui/entry_list_box.h"
#include "platform/ui/list_box.h"
#include "platform/ui/radio_button.h"
#include "platform/ui/win_constants.h"
#include "query/attribute_manager_tool.h"
#include "query/editor_parse_override.h"
#include "query/editor_sort_override.h"
#include "query/list_box_widget_manager.h"
#include "query/list_helpers.h"
#include "query/query_manager.h"
#include "query/query_manager_tool.h"
#include "query/query_results_folder.h"
#include "query/search_dialog.h"
#include "query/term_row.h"
#include "tests/e2e/e2e_fixture.h"

namespace {

// Works the search dialogs and the form design tool as an editor would, then checks what reached
// the store and the service. The fixture signs in as host and switches editorial mode on before
// each test. The dialogs are modal, so an answer is queued before the click that opens its dialog,
// and answers for nested dialogs are queued from inside the outer one. The answers copy what they
// see into locals of the test, which are compared once the dialogs are closed. Where saving
// matters, the client is restarted before the form is read.
constexpr uint16_t kToggleEditorialMode = 8536, kMakeQueryManager = 8927;

class QueryDesignEndToEndTest : public EndToEndTest {
protected:
    void SetUp() override
    {
        EndToEndTest::SetUp();
        myIDs = Seed(kSearchTree);
        // Set before StartEditor, because the client takes these settings up when it starts.
        // SearchFull is what lets a Ctrl+Find show the query text.
        myMoreProfile = "[EDITORIAL]\nEDITOR=1\nZTOOLS=1\n[SEARCH]\nSearchFull=1\n";
        StartService();
        StartEditor();
    }
    void TearDown() override
    {
        EndToEndTest::TearDown();
        // The flag is static and outlives the client, so without this the next test in the same
        // process would begin in editorial mode.
        zEditInit::SetEditorialModeFlag(0);
    }
    // The command is a toggle, so this relies on the client starting with editorial mode off; from
    // on, it would switch it off and the wait would fail. It also serves for signing in again
    // after a restart.
    void StartEditor()
    {
        StartClient(true, "host", "host-pw");
        ASSERT_TRUE(ChooseFromMenuBar(*MenuBar().FindSubMenu("Options"), kToggleEditorialMode));
        ASSERT_TRUE(Eventually([&] { return myApp->IsEditorialMode() == 1; }));
    }

    // Ctrl+F in News's window (with theModifiers on the Find button's click); theAnswer works the
    // Find dialog and presses Find.
    void FindInNews(const std::function<void(zSearchDialogDir&)>& theAnswer, uint16_t theModifiers = 0)
    {
        const zOID theNews = myIDs.at("top/10-news");
        ASSERT_EQ(Fetch(theNews), 0) << myService.ReadLog();
        OpenInWindow(theNews);
        // Queued before Ctrl+F is sent, since the dialog runs inside the handling of that key.
        myDriver->AnswerNextDialog([&, theModifiers](cDialogBox& theDialog) {
            auto& theFind = dynamic_cast<zSearchDialogDir&>(theDialog);
            // Noted while the dialog is alive; the tests look into this folder after it has
            // closed.
            myResults = theFind.GetResultsFolderzOID();
            theAnswer(theFind);
            cUiDriver::Click(*theFind.GetControl(zSearchDialogDir::kFindButton), cPoint(4, 4), theModifiers);
            // If the Find button did not end the dialog, it is ended here, so a failed search
            // shows up as a failed check and not as a modal loop that goes on waiting.
            if (!theDialog.IsEnded())
                theDialog.EndDialog(3);
        });
        cUiDriver::SendKey(*myApp->GetMDIFrame()->GetActiveChild(), 'F', MK_CONTROL);
        EXPECT_TRUE(myDriver->RunUntilIdle());
        // Nothing pending means that the Find dialog and the nested dialogs queued by theAnswer
        // have really come up.
        EXPECT_EQ(myDriver->GetPendingAnswerCount(), 0u) << Notices();
    }
    std::vector<std::string> TitlesOf(const std::vector<zOID>& theItems)
    {
        std::vector<std::string> theTitles;
        for (const zOID& theID : theItems) {
            zItemLocker theLocker(theID);
            auto* theItem = theLocker.GetPtrAs<zItem>();
            // An item that is not in the store still takes a place in the list, so counts and
            // positions stay comparable.
            theTitles.push_back(theItem ? theItem->GetTitle().Std() : "?");
        }
        return theTitles;
    }
    // Clears the field first, because several of these fields open with a default text that typing
    // alone would add to.
    static void Retype(cEditControl& theField, std::string_view theText)
    {
        cUiDriver::Click(theField);
        theField.SelectAll();
        cUiDriver::SendKey(theField, VK_DELETE);
        cUiDriver::TypeText(theField, theText);
    }
    static void ClickRowOf(cListBox& theList, std::string_view theText)
    {
        const int32_t theRow = theList.FindText(theText);
        // A missing text stops here, before kNone could be used as a row number. The assertion
        // leaves this helper only; the calling answer goes on.
        ASSERT_NE(theRow, cListBox::kNone) << theText;
        cUiDriver::ClickRow(theList, theRow);
    }
    static std::string Text(cView& theView, uint16_t theId)
    {
        cDynString theText;
        theView.GetControlText(theId, theText);
        return theText.Std();
    }
    static bool IsEnabled(cView& theView, uint16_t theId) { return theView.GetControl(theId)->IsEnabled(); }
    // Keeps the form's order, which is part of what the editor designs and what the tests compare.
    static std::vector<std::string> Labels(const zQueryManager& theManager)
    {
        std::vector<std::string> theLabels;
        for (uint16_t i = 0; i < theManager.GetAttributeManagerCount(); ++i)
            theLabels.push_back(theManager.GetAttributeManagers().Get(i)->GetLabel().Std());
        return theLabels;
    }

    std::map<std::string, zOID> myIDs;
    // The results folder of the latest FindInNews, replaced at each call.
    zOID myResults;
};

TEST_F(QueryDesignEndToEndTest, SortByAndTheLimitOfTheEditorialFindDecideWhatTheServiceSendsBack)
{
    std::string theLimitAtOpening;
    bool wasLimitEnabled = true;
    zSortCriterion::Keys theShownKeys{};
    std::vector<bool> theDirectionsEnabled;
    FindInNews([&](zSearchDialogDir& theDialog) {
        EXPECT_EQ(theDialog.GetTemplateId(), zSearchDialogDir::kEditorialTemplateID);
        // The limit and its enabled state are read before the box is clicked: the field is
        // disabled at opening, and it takes the new number only after the click.
        theLimitAtOpening = Text(theDialog, zSearchDialogDir::kLimitField);
        wasLimitEnabled = IsEnabled(theDialog, zSearchDialogDir::kLimitField);
        cUiDriver::Click(*theDialog.GetCheckBox(zSearchDialogDir::kLimitBox));
        Retype(*theDialog.GetEditControl(zSearchDialogDir::kLimitField), "1");
        Retype(*theDialog.GetTermRows().at(0)->GetEditControl(zTerm::kValueText), "storm");
        // Queued before the Sort By button is pressed, while the Find dialog itself is still being
        // answered.
        myDriver->AnswerNextDialog([&](cDialogBox& theSort) {
            ASSERT_EQ(theSort.GetTemplateId(), zEditorSortOverride::kTemplateID);
            for (uint16_t k = 0; k < 3; ++k) {
                // The three keys have their controls at regular steps: lists at 10008, 10009 and
                // 10010, ascending buttons at 10012, 10015 and 10018, and each descending button
                // one above its ascending one. A checked descending button is direction 1, so k =
                // 1 reads list 10009 and button 10016.
                theShownKeys[k].myAttribute = zAttributeIDHelper::GetSelectedID(*theSort.GetListBox(uint16_t(10008 + k)));
                theShownKeys[k].myDirection = theSort.GetRadioButton(uint16_t(10013 + 3 * k))->IsChecked();
                theDirectionsEnabled.push_back(IsEnabled(theSort, uint16_t(10012 + 3 * k)));
            }
            cUiDriver::Click(*theSort.GetRadioButton(10013));   // first key descending
            cUiDriver::PressButton(theSort, 2);
        });
        cUiDriver::PressButton(theDialog, zSearchDialogDir::kSortByButton);
    });
    EXPECT_EQ(theLimitAtOpening, "100");
    EXPECT_FALSE(wasLimitEnabled);
    // Each key is an attribute and a direction. The dialog opens with attribute 4 ascending and
    // two empty keys, and an empty key has its direction buttons disabled.
    EXPECT_EQ(theShownKeys, (zSortCriterion::Keys{{{4, 0}, {0, 0}, {0, 0}}}));
    EXPECT_EQ(theDirectionsEnabled, (std::vector<bool>{true, false, false}));
    // Two items match; by title backwards, the first of them only.
    ASSERT_TRUE(Eventually([&] { return ChildrenOf(myResults).size() == 1; })) << Notices() << myService.ReadLog();
    EXPECT_EQ(TitlesOf(ChildrenOf(myResults)), std::vector<std::string>{"Spring Storms"});
    // The service's own log shows that it applied the limit itself, rather than sending both items
    // and leaving the client to drop one.
    EXPECT_NE(myService.ReadLog().find(" query found 2, sent 1"), std::string::npos) << myService.ReadLog();
    zItemLocker theLocker(myResults);
    auto* theFolder = theLocker.GetPtrAs<zQueryResultsFolder>();
    ASSERT_NE(theFolder, nullptr);
    EXPECT_EQ(theFolder->GetMaxRequested(), 1);
    // The folder keeps the limit and keys it was asked with; the first key's direction went from 0
    // to 1 by the click on 10013.
    EXPECT_EQ(theFolder->GetSortCriteria(), (zSortCriterion::Keys{{{4, 1}, {0, 0}, {0, 0}}}));
}

TEST_F(QueryDesignEndToEndTest, ACtrlFindShowsTheQueryInTheEditorParseDialogAndSendsItAsTheEditorLeftIt)
{
    // "Better part of valor" sends the query as built; "Fools rush in" sends the text typed there.
    const struct {
        // The button pressed in the Editor Parse dialog, followed by the query expected to be sent
        // and the titles it should bring, in order.
        uint16_t myButton;
        std::string myQuery;
        std::vector<std::string> myTitles;
    } kCases[] = {
        {3, R"(( 4 = "storm" ))", {"A Storm Warning", "Spring Storms"}},
        {2, R"(( 4 = "rail" ))", {"Light Rail"}},
    };
    for (const auto& theCase : kCases) {
        SCOPED_TRACE(theCase.myButton);
        std::string theShown;
        FindInNews(
            [&](zSearchDialogDir& theDialog) {
                Retype(*theDialog.GetTermRows().at(0)->GetEditControl(zTerm::kValueText), "storm");
                // Queued from inside the Find dialog's answer, because it is the click on Find
                // that opens the parse dialog.
                myDriver->AnswerNextDialog([&](cDialogBox& theParse) {
                    ASSERT_EQ(theParse.GetTemplateId(), zEditorParseOverride::kTemplateID);
                    // Read before the field is retyped, so both rounds must show the query exactly
                    // as the Find dialog built it.
                    theShown = Text(theParse, zEditorParseOverride::kQueryField);
                    // Retyped in both rounds. With button 3 the new text must be thrown away, so
                    // the round that expects "storm" also proves that the edit had no effect.
                    Retype(*theParse.GetEditControl(zEditorParseOverride::kQueryField), R"(( 4 = "rail" ))");
                    cUiDriver::PressButton(theParse, theCase.myButton);
                });
            },
            MK_CONTROL);
        EXPECT_EQ(theShown, R"(( 4 = "storm" ))");
        ASSERT_TRUE(Eventually([&] { return ChildrenOf(myResults).size() == theCase.myTitles.size(); }))
            << Notices() << myService.ReadLog();
        EXPECT_EQ(TitlesOf(ChildrenOf(myResults)), theCase.myTitles);
        zItemLocker theLocker(myResults);
        ASSERT_NE(theLocker.GetPtrAs<zQueryResultsFolder>(), nullptr);
        // The folder records the query that was sent, which tells the two buttons apart even if
        // the titles happened to agree.
        EXPECT_EQ(theLocker.GetPtrAs<zQueryResultsFolder>()->GetQueryString().Std(), theCase.myQuery);
    }
}

TEST_F(QueryDesignEndToEndTest, AFormMadeFromTheDesignMenuIsLaidOutTriedAndSavedAndGoesUpToTheService)
{
    // In a folder's window, where the Design menu makes query managers.
    ASSERT_EQ(Fetch(myIDs.at("top/10-news")), 0) << myService.ReadLog();
    OpenFolderWindow(myIDs.at("top/10-news"));

    zOID theMade;
    std::vector<bool> theEmptyButtons;
    std::vector<std::string> theDefaults;
    std::vector<std::string> theTestLabels;
    std::vector<std::string> theTestValues;
    std::string theDuplicate;
    // This one answer covers the tool's whole session. Each dialog opened from it gets its answer
    // queued just before the button that opens it.
    myDriver->AnswerNextDialog([&](cDialogBox& theTool) {
        ASSERT_EQ(theTool.GetTemplateId(), zQueryManagerToolDlgDir::kTemplateID);
        // Read before a name or an attribute is entered, when Ok and the three other buttons must
        // be disabled.
        for (uint16_t theId : {2, 9727, 9728, 9729})
            theEmptyButtons.push_back(IsEnabled(theTool, theId));
        cUiDriver::TypeText(*theTool.GetEditControl(zQueryManagerToolDlgDir::kNameField), "Desk Search");
        // The title, relabelled.
        myDriver->AnswerNextDialog([&](cDialogBox& theAdd) {
            // Recorded before anything is touched: name, attribute ID, whether the text kind is
            // checked and whether the values list is visible. They are expected as "Keywords",
            // "11", "1" and "0".
            theDefaults = {Text(theAdd, zAttributeManagerToolDlgDir::kNameField),
                           std::to_string(zAttributeIDHelper::GetSelectedID(*theAdd.GetListBox(zAttributeManagerToolDlgDir::kAttributeList))),
                           std::to_string(theAdd.GetRadioButton(zWidgetManager::kText)->IsChecked()),
                           std::to_string(theAdd.GetControl(zAttributeManagerToolDlgDir::kValuesList)->IsVisible())};
            ClickRowOf(*theAdd.GetListBox(zAttributeManagerToolDlgDir::kAttributeList), "aidTitle");
            // Choosing an attribute puts its name into the name field, the fifth value recorded.
            // That is why the label is typed after the choice, here and for the desks.
            theDefaults.push_back(Text(theAdd, zAttributeManagerToolDlgDir::kNameField));
            Retype(*theAdd.GetEditControl(zAttributeManagerToolDlgDir::kNameField), "Headline");
            cUiDriver::PressButton(theAdd, 2);
        });
        cUiDriver::PressButton(theTool, zQueryManagerToolDlgDir::kAddButton);
        // The author, from a list of desks: three added, the last moved up, the first removed.
        myDriver->AnswerNextDialog([&](cDialogBox& theAdd) {
            ClickRowOf(*theAdd.GetListBox(zAttributeManagerToolDlgDir::kAttributeList), "aidAuthor");
            Retype(*theAdd.GetEditControl(zAttributeManagerToolDlgDir::kNameField), "Desk");
            // The list kind is chosen before values are entered, as the values list is hidden
            // while the text kind is checked.
            cUiDriver::Click(*theAdd.GetRadioButton(zWidgetManager::kListBox));
            cEditControl& theValue = *theAdd.GetEditControl(zAttributeManagerToolDlgDir::kValueField);
            for (const char* theDesk : {"City Desk", "Weather Desk", "Sports Desk"}) {
                // Typed without clearing the field, so this relies on the Enter below emptying it
                // when it adds the value.
                cUiDriver::TypeText(theValue, theDesk);
                cUiDriver::SendKey(theValue, VK_RETURN);   // "Add >>" is the default while a value waits
            }
            // The value added last is the selected one, so City, Weather, Sports becomes City,
            // Sports, Weather. Removing row 0 then leaves Sports and Weather.
            cUiDriver::PressButton(theAdd, zAttributeManagerToolDlgDir::kUpButton);
            cUiDriver::ClickRow(*theAdd.GetListBox(zAttributeManagerToolDlgDir::kValuesList), 0);
            cUiDriver::PressButton(theAdd, zAttributeManagerToolDlgDir::kRemoveButton);
            cUiDriver::PressButton(theAdd, 2);
        });
        cUiDriver::PressButton(theTool, zQueryManagerToolDlgDir::kAddButton);
        // A third one, the same attribute again: Ok refuses it until it is deleted.
        myDriver->AnswerNextDialog([&](cDialogBox& theAdd) {
            // The label is left at its default, so the duplicate is reported as aidAuthor against
            // Desk. Adding it is allowed; the clash is found when the tool's own Ok is pressed.
            ClickRowOf(*theAdd.GetListBox(zAttributeManagerToolDlgDir::kAttributeList), "aidAuthor");
            cUiDriver::PressButton(theAdd, 2);
        });
        cUiDriver::PressButton(theTool, zQueryManagerToolDlgDir::kAddButton);
        myDriver->AnswerNextMessageBox(1);
        cUiDriver::PressButton(theTool, 2);
        // The box is gone by now, so its text is taken from the driver's record of what was shown.
        for (const cUiDriver::Seen& theBox : myDriver->GetSeen())
            if (theBox.myTitle.Std() == "Duplicate Error")
                theDuplicate = theBox.myText.Std();
        cUiDriver::PressButton(theTool, zQueryManagerToolDlgDir::kDeleteButton);   // the selected third
        // The desks first; sorted by title, newest name last.
        cListBox& theAttributes = *theTool.GetListBox(zQueryManagerToolDlgDir::kAttributeList);
        // With the third entry deleted the rows are Headline and Desk. Row 1 moved up gives Desk,
        // Headline, the order expected in the Find dialog and in the saved form.
        cUiDriver::ClickRow(theAttributes, 1);
        cUiDriver::PressButton(theTool, zQueryManagerToolDlgDir::kUpButton);
        ClickRowOf(*theTool.GetListBox(zQueryManagerToolDlgDir::kFirstSortList), "aidTitle");
        // The descending button follows the ascending one, so the saved first key is attribute 4
        // with direction 1.
        cUiDriver::Click(*theTool.GetRadioButton(zQueryManagerToolDlgDir::kFirstAscending + 1));
        // Tried in a Find dialog as it stands.
        myDriver->AnswerNextDialog([&](cDialogBox& theFind) {
            zTerm& theRow = *dynamic_cast<zSearchDialogDir&>(theFind).GetTermRows().at(0);
            for (int32_t i = 0; i < theRow.GetAttributeList()->GetCount(); ++i)
                theTestLabels.push_back(theRow.GetAttributeList()->GetEntryText(i).Std());
            // Desk is the first attribute and of the list kind, so the first term row offers its
            // values in a list instead of a text field.
            cListBox& theValues = *theRow.GetListBox(zTerm::kValueList);
            for (int32_t i = 0; i < theValues.GetCount(); ++i)
                theTestValues.push_back(theValues.GetTextAt(i).Std());
            cUiDriver::PressButton(theFind, 3);
        });
        cUiDriver::PressButton(theTool, zQueryManagerToolDlgDir::kTestButton);
        // The same Ok that was refused before; with the duplicate gone it ends the tool and saves
        // the form.
        cUiDriver::PressButton(theTool, 2);
    });
    ASSERT_TRUE(ChooseFromMenuBar(*MenuBar().FindSubMenu("Design"), kMakeQueryManager));
    ASSERT_TRUE(myDriver->RunUntil([&] { return myDriver->GetPendingAnswerCount() == 0; })) << Notices();
    EXPECT_EQ(theEmptyButtons, (std::vector<bool>{false, false, false, false}));
    EXPECT_EQ(theDefaults, (std::vector<std::string>{"Keywords", "11", "1", "0", "aidTitle"}));
    EXPECT_EQ(theDuplicate, "Desk has the same Attribute ID as aidAuthor");
    EXPECT_EQ(theTestLabels, (std::vector<std::string>{"Desk", "Headline"}));
    EXPECT_EQ(theTestValues, (std::vector<std::string>{"Sports Desk", "Weather Desk"}));

    // Committed into the Query Managers folder, and up to the service through the system task list.
    ASSERT_TRUE(Eventually([&] { return ChildrenOf(kQueryManagerFolderzOID).size() == 2; })) << Notices();
    for (const zOID& theChild : ChildrenOf(kQueryManagerFolderzOID))
        if (theChild != kDefaultQueryManagerzOID)
            theMade = theChild;
    // Waits for both the service's ID for the form and the end of the upload in its log. The store
    // is thrown away next, and a form not yet sent would be lost with it.
    ASSERT_TRUE(Eventually([&] {
        return Permanent(theMade).GetKind() == zOID::kServiceKind && myService.ReadLog().find(" end of group: 0") != std::string::npos;
    })) << Notices() << myService.ReadLog();
    // Taken before the store is forgotten, since the fetch afterwards has to ask for the form by
    // the ID the service knows.
    const zOID theForm = Permanent(theMade);
    StopClient();
    // With an empty store the form can only come from the service, so the checks below test what
    // was uploaded and not a local copy.
    ForgetStore();
    StartEditor();
    ASSERT_EQ(Fetch(theForm), 0) << myService.ReadLog();
    zItemLocker theLocker(theForm);
    auto* theManager = theLocker.GetPtrAs<zQueryManager>();
    ASSERT_NE(theManager, nullptr);
    EXPECT_EQ(theManager->GetTitle().Std(), "Desk Search");
    EXPECT_EQ(Labels(*theManager), (std::vector<std::string>{"Desk", "Headline"}));
    const zAttributeManager& theDesk = *theManager->GetAttributeManagers().Get(0);
    // The attribute chosen as aidAuthor is stored by its number, independent of the label Desk
    // typed for it.
    EXPECT_EQ(theDesk.GetAttributeID(), 137);
    EXPECT_EQ(theDesk.GetWidgetManager().GetKindControlID(), zWidgetManager::kListBox);
    EXPECT_EQ(theDesk.GetWidgetManager().GetDesignValues(), (std::vector<std::string>{"Sports Desk", "Weather Desk"}));
    EXPECT_EQ(theManager->GetAttributeManagers().Get(1)->GetWidgetManager().GetKindControlID(), zWidgetManager::kText);
    EXPECT_EQ(theManager->GetSortCriteria(), (zSortCriterion::Keys{{{4, 1}, {0, 0}, {0, 0}}}));
}

TEST_F(QueryDesignEndToEndTest, OpeningAStoredFormRunsTheToolAndItsCancelLeavesTheFormAsItWas)
{
    // The folder is fetched first so that its window lists the stored form, which the double click
    // on row 0 opens.
    ASSERT_EQ(Fetch(kQueryManagerFolderzOID), 0) << myService.ReadLog();
    OpenFolderWindow(kQueryManagerFolderzOID);
    // Renamed, an attribute deleted, a key changed, and then cancelled.
    std::string theName;
    myDriver->AnswerNextDialog([&](cDialogBox& theTool) {
        ASSERT_EQ(theTool.GetTemplateId(), zQueryManagerToolDlgDir::kTemplateID);
        theName = Text(theTool, zQueryManagerToolDlgDir::kNameField);
        Retype(*theTool.GetEditControl(zQueryManagerToolDlgDir::kNameField), "Renamed");
        // No row is clicked before this: the tool opens with its first attribute selected, and
        // Delete takes that one.
        cUiDriver::PressButton(theTool, zQueryManagerToolDlgDir::kDeleteButton);
        // The blank entry stands for no attribute, so this clears the first sort key within the
        // tool.
        ClickRowOf(*theTool.GetListBox(zQueryManagerToolDlgDir::kFirstSortList), " ");
        cUiDriver::PressButton(theTool, 3);
    });
    cUiDriver::DoubleClick(*GridOf(kQueryManagerFolderzOID), RowPoint(kQueryManagerFolderzOID, 0));
    ASSERT_TRUE(myDriver->RunUntil([&] { return myDriver->GetPendingAnswerCount() == 0; })) << Notices();
    EXPECT_EQ(theName, "Search Orvane");
    {
        // The block lets go of the form before the tool opens it a second time.
        zItemLocker theLocker(kDefaultQueryManagerzOID);
        auto* theManager = theLocker.GetPtrAs<zQueryManager>();
        ASSERT_NE(theManager, nullptr);
        EXPECT_EQ(theManager->GetTitle().Std(), "Search Orvane");
        // The deleted attribute and the cleared sort key must both still be there, so the tool's
        // edits may not touch the stored form before Ok.
        EXPECT_EQ(Labels(*theManager), (std::vector<std::string>{"Title", "Author", "Modified", "Desk"}));
        EXPECT_EQ(theManager->GetSortCriteria()[0], (zSortCriterion{4, 0}));
    }
    // Opened again, the Title relabelled in place and the second Author-id entry deleted: saved.
    myDriver->AnswerNextDialog([&](cDialogBox& theTool) {
        myDriver->AnswerNextDialog([&](cDialogBox& theAdd) {
            Retype(*theAdd.GetEditControl(zAttributeManagerToolDlgDir::kNameField), "Headline");
            cUiDriver::PressButton(theAdd, 2);
        });
        // Edit works on the attribute selected at opening, the Title, and changes its label
        // without moving it from first place.
        cUiDriver::PressButton(theTool, zQueryManagerToolDlgDir::kEditButton);
        // The rows are Headline, Author, Modified and Desk, so row 3 is Desk, and deleting it
        // leaves the three labels expected after the restart.
        cUiDriver::ClickRow(*theTool.GetListBox(zQueryManagerToolDlgDir::kAttributeList), 3);
        cUiDriver::PressButton(theTool, zQueryManagerToolDlgDir::kDeleteButton);
        cUiDriver::PressButton(theTool, 2);
    });
    cUiDriver::DoubleClick(*GridOf(kQueryManagerFolderzOID), RowPoint(kQueryManagerFolderzOID, 0));
    ASSERT_TRUE(myDriver->RunUntil([&] { return myDriver->GetPendingAnswerCount() == 0; })) << Notices();
    StopClient();
    // The form is read by a newly started client, so the labels come from what was saved and not
    // from objects the tool left in memory.
    StartClient(false);
    zItemLocker theLocker(kDefaultQueryManagerzOID);
    auto* theManager = theLocker.GetPtrAs<zQueryManager>();
    ASSERT_NE(theManager, nullptr);
    EXPECT_EQ(Labels(*theManager), (std::vector<std::string>{"Headline", "Author", "Modified"}));
}

} // namespace
