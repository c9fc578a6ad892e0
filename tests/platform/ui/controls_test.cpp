/*
 * Drives dialog controls as a user would and checks their state and the commands they send.
 * Controls are made in a modeless dialog with myOwner as their owner, and cOwner writes each
 * command down as a line of text, so a test can compare the whole log at once. cUiDriver's clicks
 * and typing play the user, while calls such as SetText and SelectRow play the program. Much here
 * rests on that difference: the user's typing and clicking are reported to the owner, the
 * program's SetText and SelectRow are not.
 */
#include "platform/core/library_errors.h"
#include "platform/ui/check_box.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/date_field.h"
#include "platform/ui/dialog_box.h"
#include "platform/ui/draw_text.h"
#include "platform/ui/edit_control.h"
#include "platform/ui/entry_list_box.h"
#include "platform/ui/list_box.h"
#include "platform/ui/number_field.h"
#include "platform/ui/password_field.h"
#include "platform/ui/picture_button.h"
#include "platform/ui/radio_button.h"
#include "platform/ui/radio_group.h"
#include "platform/ui/static_text.h"
#include "platform/ui/text_item_helper.h"
#include "platform/ui/time_field.h"
#include "tests/fixtures/ui/test_resources.h"
#include "tests/fixtures/ui/ui_test.h"

#include <string>
#include <vector>

namespace {

// The owner of the controls under test: it writes down every command with its sender's id.
class cOwner : public cBureaucrat {
public:
    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override
    {
        // A sender that is null or not a control is logged with id 0.
        auto* theControl = dynamic_cast<cControl*>(theArgument);
        myLog.push_back(std::to_string(theCommand) + " from " + std::to_string(theControl ? theControl->GetId() : 0) + " word "
                        + std::to_string(theWord));
        return 1;
    }
    std::vector<std::string> myLog;
};

class ControlsTest : public cUiTest {
protected:
    void SetUp() override
    {
        cUiTest::SetUp();
        myWindow = std::make_unique<cDialogBox>(&myOwner, "Controls", cRect(0, 0, 400, 300));
        myWindow->ShowModeless();
    }
    void TearDown() override
    {
        // The dialog goes before the base fixture takes down what it set up.
        myWindow.reset();
        cUiTest::TearDown();
    }
    // Makes a control with the dialog as its parent and myOwner as the receiver of its commands;
    // theArgs are what the constructor takes after the parent. The tests do not delete the pointer
    // they get.
    template <class Control, class... Args>
    Control* Make(Args&&... theArgs)
    {
        auto* theControl = new Control(myWindow.get(), std::forward<Args>(theArgs)...);
        theControl->SetOwner(&myOwner);
        return theControl;
    }

    // Declared before myWindow and so destroyed after it, because the dialog and its controls are
    // given this object's address.
    cOwner myOwner;
    std::unique_ptr<cDialogBox> myWindow;
};

TEST_F(ControlsTest, EditLimitHoldsForTypingAndForSetText)
{
    auto* theEdit = Make<cEditControl>(cRect(10, 10, 200, 30), 100);
    theEdit->SetTextLimit(5);
    theEdit->SetText("abcdefgh");
    EXPECT_EQ(theEdit->GetText(), "abcde");
    theEdit->SetText("abc");
    theEdit->SetFocus();
    cUiDriver::TypeText(*theEdit, "xyzw");
    // Three of the five places were taken, so x and y go in at the end and z and w are dropped.
    EXPECT_EQ(theEdit->GetText(), "abcxy");
}

TEST_F(ControlsTest, TypingSetsTheModifiedFlagAndTellsTheOwnerSettingTheTextClearsIt)
{
    auto* theEdit = Make<cEditControl>(cRect(10, 10, 200, 30), 100, "start");
    EXPECT_FALSE(theEdit->IsModified());
    cUiDriver::TypeText(*theEdit, "!");
    EXPECT_TRUE(theEdit->IsModified());
    // One typed character gives one command, 12, from the edit control's id.
    EXPECT_EQ(myOwner.myLog, std::vector<std::string>{"12 from 100 word 1"});
    theEdit->SetText("fresh");
    EXPECT_FALSE(theEdit->IsModified());
    EXPECT_EQ(myOwner.myLog.size(), 1u) << "the program's own change tells nobody";
}

TEST_F(ControlsTest, EditSelectionIsInBytesOfTheTextAndAnEndPastItSelectsAll)
{
    auto* theEdit = Make<cEditControl>(cRect(10, 10, 200, 30), 100, "Kestrin");
    theEdit->SetSelection(0, 32767);
    // Starting at -1 shows that GetSelection really wrote both values.
    int32_t theStart = -1, theEnd = -1;
    theEdit->GetSelection(theStart, theEnd);
    EXPECT_EQ(theStart, 0);
    // The end of 32767 was cut to the 7 bytes of the text.
    EXPECT_EQ(theEnd, 7);
    auto* theLog = Make<cEditControl>(cRect(10, 40, 200, 120), 101, "one\r\ntwo", 32765,
                                     ES_MULTILINE | WS_VSCROLL | WS_HSCROLL | ES_AUTOHSCROLL);
    EXPECT_EQ(theLog->GetText(), "one\r\ntwo") << "line ends come back as CR LF";
    EXPECT_EQ(theLog->GetLineCount(), 2u);
    // CR and LF count as a byte each: "one" takes 0 to 2, the line end 3 and 4, so 5 to 8 is
    // exactly "two".
    theLog->SetSelection(5, 8);
    theLog->GetSelection(theStart, theEnd);
    EXPECT_EQ(theStart, 5);
    EXPECT_EQ(theEnd, 8);
}

TEST_F(ControlsTest, TextOfTheWindowsCodePageSurvivesTheEdge)
{
    // These are e acute, the euro sign and curly quotes in the Windows code page. The last three
    // lie in 0x80 to 0x9F, where Latin-1 has control codes, so a plain Latin-1 conversion would
    // not carry them.
    std::string theText = "caf\xE9 \x80 \x93quoted\x94";
    auto* theEdit = Make<cEditControl>(cRect(10, 10, 200, 30), 100, theText);
    EXPECT_EQ(theEdit->GetText(), theText);
    auto* theLabel = Make<cDrawText>(cRect(10, 40, 200, 60), theText);
    EXPECT_EQ(theLabel->GetText(), theText);
}

TEST_F(ControlsTest, NumberTimeAndDateFieldsReadAndCheckTheirTexts)
{
    auto* theNumber = Make<cNumberField>(cRect(10, 10, 100, 30), 10261);
    theNumber->SetText(" 30 minutes");
    // The leading blank and the word behind the digits do not disturb the reading.
    EXPECT_EQ(theNumber->GetValue(), 30);
    EXPECT_EQ(theNumber->GetText(), " 30 minutes") << "the text stays as entered";
    theNumber->Empty();
    // A value the field could not hold by chance: with no number to read, GetValue returns false
    // and leaves the argument alone.
    int32_t theValue = 7;
    EXPECT_FALSE(theNumber->GetValue(theValue));
    EXPECT_EQ(theValue, 7);

    auto* theTime = Make<cTimeField>(cRect(10, 40, 100, 60), 10259);
    auto* theDate = Make<cDateField>(cRect(10, 70, 100, 90), 10300);
    struct Case {
        cEditControl* myField;
        const char* myText;
        int myIsValid;
    };
    // An empty field is valid for both kinds. Of the refused dates, 2/30 has the right form but is
    // no day of the calendar, and 12-24 uses the wrong separator.
    const Case kCases[] = {
        {theTime, "", 1},         {theTime, "9:30", 1},        {theTime, "9:30 pm", 1},
        {theTime, "25:00", 0},    {theTime, "later", 0},       {theDate, "", 1},
        {theDate, "12/24/1994", 1}, {theDate, "2/30/1994", 0}, {theDate, "12-24-1994", 0},
    };
    for (const Case& theCase : kCases) {
        SCOPED_TRACE(theCase.myText);
        theCase.myField->SetText(theCase.myText);
        // Validate is called through cEditControl, so one table serves both kinds of field.
        EXPECT_EQ(theCase.myField->Validate(), theCase.myIsValid);
    }
}

TEST_F(ControlsTest, PasswordFieldGivesBackWhatItHolds)
{
    auto* theField = Make<cPasswordField>(cRect(10, 10, 100, 30), 9628, 31);
    theField->SetText("secret");
    EXPECT_EQ(theField->GetText(), "secret");
    EXPECT_EQ(theField->GetTextLimit(), 31u);
}

TEST_F(ControlsTest, CheckBoxClickTogglesAndGivesItsIdToTheOwner)
{
    auto* theBox = Make<cCheckBox>(cRect(10, 10, 200, 30), "Disconnect When Finished", 8858);
    cUiDriver::Click(*theBox);
    EXPECT_TRUE(theBox->IsChecked());
    cUiDriver::Click(*theBox);
    EXPECT_FALSE(theBox->IsChecked());
    // The command number is the box's own id, and it is sent both when the click checks the box
    // and when it clears it.
    EXPECT_EQ(myOwner.myLog, (std::vector<std::string>{"8858 from 8858 word 1", "8858 from 8858 word 1"}));
    // 2 is the indeterminate state. From here the click leads to 1, and Toggle then leads from 1
    // to 0.
    theBox->SetCheck(2);
    EXPECT_EQ(theBox->GetCheck(), 2);
    cUiDriver::Click(*theBox);
    EXPECT_EQ(theBox->GetCheck(), 1) << "a click goes from indeterminate to checked";
    theBox->Toggle();
    EXPECT_EQ(theBox->GetCheck(), 0);
}

TEST_F(ControlsTest, CheckBoxMessageFilterRunsBeforeTheLibrarysHandling)
{
    // Records each message it is asked about and takes the mouse press and the space key for
    // itself.
    struct cFilteredBox : cCheckBox {
        using cCheckBox::cCheckBox;
        int FilterMessage(const cWindowMessage& theMessage) override
        {
            myMessages.push_back(theMessage.myId);
            // A nonzero result keeps the message from the check box, which then neither toggles
            // nor sends its command; the rest goes on as usual.
            return theMessage.myId == WM_LBUTTONDOWN || (theMessage.myId == WM_KEYDOWN && theMessage.myWParam == VK_SPACE);
        }
        std::vector<uint16_t> myMessages;
    };
    auto* theBox = Make<cFilteredBox>(cRect(10, 10, 200, 30), "Filtered", 8858);
    cUiDriver::Click(*theBox);
    theBox->SetFocus();
    cUiDriver::SendKey(*theBox, VK_SPACE);
    EXPECT_FALSE(theBox->IsChecked()) << "the filter took the click and the space";
    EXPECT_TRUE(myOwner.myLog.empty());
    // Other messages may pass the filter too, so the test asks for at least the press and the key,
    // not for an exact count.
    ASSERT_GE(theBox->myMessages.size(), 2u);
    EXPECT_EQ(theBox->myMessages.front(), WM_LBUTTONDOWN);
}

TEST_F(ControlsTest, RadioGroupKeepsOneCheckedAndButtonsGiveTheirIds)
{
    auto* theGroup = Make<cRadioGroup>(cRect(10, 10, 200, 100), 10214, "Dial Type");
    // The buttons are children of the group, not of the dialog, so Make cannot build them and
    // their owner is set by hand.
    auto* theTone = new cRadioButton(theGroup, cRect(5, 20, 90, 40), "&Tone", 10215);
    auto* thePulse = new cRadioButton(theGroup, cRect(100, 20, 190, 40), "&Pulse", 10216);
    theTone->SetOwner(&myOwner);
    thePulse->SetOwner(&myOwner);
    // 0 stands for no button checked.
    EXPECT_EQ(theGroup->GetCheckedId(), 0);
    theGroup->Select(10215);
    EXPECT_TRUE(theTone->IsChecked());
    cUiDriver::Click(*thePulse);
    EXPECT_EQ(theGroup->GetCheckedId(), 10216);
    EXPECT_FALSE(theTone->IsChecked());
    // The earlier Select(10215) left no line here; the one entry comes from the click.
    EXPECT_EQ(myOwner.myLog, std::vector<std::string>{"10216 from 10216 word 1"});
    EXPECT_TRUE(theGroup->SetButtonText(10215, "T&one"));
    EXPECT_EQ(theTone->GetText(), "T&one");
    EXPECT_TRUE(theGroup->EnableButton(10215, 0));
    EXPECT_FALSE(theTone->IsEnabled());
    // No button in the group has this id, so Select reports failure.
    EXPECT_FALSE(theGroup->Select(4711));
}

TEST_F(ControlsTest, PushButtonPressGivesItsIdAndRelabels)
{
    auto* theButton = Make<cPushButton>(cRect(10, 10, 100, 34), "Pause", 8850);
    cUiDriver::Click(*theButton);
    theButton->SetLabel("Continue");
    EXPECT_EQ(theButton->GetText(), "Continue");
    theButton->Enable(0);
    cUiDriver::Click(*theButton);
    EXPECT_EQ(myOwner.myLog, std::vector<std::string>{"8850 from 8850 word 1"}) << "a disabled button gives nothing";
}

TEST_F(ControlsTest, PictureButtonShowsTheFrameOfItsState)
{
    cTestResources theResources;
    // One strip of five frames, each 62 by 46, which is the size of the button's rectangle: 72 -
    // 10 by 56 - 10. It has to be installed before the button looks it up.
    theResources.Bitmap(10238, 62 * 5, 46, 5).Install();
    auto* theButton = Make<cPictureButton>(cRect(10, 10, 72, 56), 10238, 8962);
    EXPECT_EQ(theButton->GetShownFrame(), cPictureButton::Normal);
    theButton->SetChecked(true);
    EXPECT_EQ(theButton->GetShownFrame(), cPictureButton::Checked);
    // The button is still checked, so the next line shows that the disabled frame wins over the
    // checked one.
    theButton->Enable(0);
    EXPECT_EQ(theButton->GetShownFrame(), cPictureButton::Disabled);
    struct cAlwaysPressed : cPictureButton {
        using cPictureButton::cPictureButton;
        // Overriding GetFrame replaces the choice of frame by state; UpdateFace below makes the
        // button use the new answer.
        uint16_t GetFrame(uint16_t) override { return Pressed; }
    };
    auto* theOwnFrames = Make<cAlwaysPressed>(cRect(80, 10, 142, 56), 10238, 8963);
    theOwnFrames->UpdateFace();
    EXPECT_EQ(theOwnFrames->GetShownFrame(), cPictureButton::Pressed);
    EXPECT_THROW(theButton->SetBitmap(4711), xResourceNotFound);
    EXPECT_EQ(theButton->GetBitmap(), 10238) << "a failed replacement keeps the bitmap";
}

TEST_F(ControlsTest, ListBoxSortsByItsHelperAndTellsOnlyOfTheUsersSelection)
{
    auto* theList = Make<cListBox>(cRect(10, 10, 200, 150), 9817, LBS_SORT);
    // The helper is set before the first row goes in, since LBS_SORT puts rows in order as they
    // are added.
    theList->SetHelper(new cTextItemHelper());
    for (const char* theText : {"pear", "apple", "quince", "fig"})
        theList->AddString(theText);
    std::vector<std::string> theRows;
    for (int32_t i = 0; i < theList->GetCount(); ++i)
        theRows.push_back(theList->GetTextAt(i).Std());
    EXPECT_EQ(theRows, (std::vector<std::string>{"apple", "fig", "pear", "quince"}));
    EXPECT_EQ(theList->FindText("pear"), 2);
    theList->SelectRow(1);
    EXPECT_EQ(theList->GetSelectedIndex(), 1);
    EXPECT_TRUE(myOwner.myLog.empty()) << "the program's selection tells nobody";
    cUiDriver::ClickRow(*theList, 3);
    EXPECT_EQ(theList->GetSelectedIndex(), 3);
    cUiDriver::ClickRow(*theList, 0, true);
    // The two clicks give a 17 each for the selection; the 16 comes from passing true with the
    // second click.
    EXPECT_EQ(myOwner.myLog, (std::vector<std::string>{"17 from 9817 word 1", "17 from 9817 word 1", "16 from 9817 word 1"}));
    EXPECT_TRUE(theList->DeleteAt(0));
    // With "apple" gone, the rows behind it move up by one.
    EXPECT_EQ(theList->GetTextAt(0), "fig");
}

TEST_F(ControlsTest, ListBoxRowsAreTheCallersUnlessTheListOwnsItsLines)
{
    // Counts its deletions in a counter outside itself, which therefore has to outlive the rows.
    struct cCounted : cDynString {
        cCounted(const char* theText, int& theDeleted) : cDynString(theText), myDeleted(theDeleted) {}
        ~cCounted() override { ++myDeleted; }
        int& myDeleted;
    };
    int theDeleted = 0;
    // This row lives on the stack, so the list must not delete it. Ownership is switched on below
    // only after Empty has let it go.
    cCounted theKept("kept", theDeleted);
    auto* theList = Make<cListBox>(cRect(10, 10, 200, 150), 9817, LBS_EXTENDEDSEL);
    theList->Add(&theKept);
    theList->Empty();
    EXPECT_EQ(theDeleted, 0);
    theList->SetOwnsLines(true);
    theList->Add(new cCounted("owned", theDeleted));
    theList->Add(new cCounted("owned too", theDeleted));
    theList->SetRowSelected(0, true);
    theList->SetRowSelected(1, true);
    // LBS_EXTENDEDSEL is what allows two rows to be selected together.
    EXPECT_EQ(theList->GetSelectedLines(), (std::vector<int32_t>{0, 1}));
    theList->Empty();
    EXPECT_EQ(theDeleted, 2);
}

TEST_F(ControlsTest, ListRowsCanBeDrawnByTheirHelper)
{
    struct cDrawingHelper : cItemHelper {
        bool DrawItem(const cObject*, cRowPainter& thePainter) override
        {
            thePainter.FillBackground(thePainter.GetRect());
            thePainter.DrawText(thePainter.GetRect(), "drawn", true);
            ++myDrawn;
            return true;
        }
        void MeasureItem(const cObject*, int32_t& theWidth, int32_t& theHeight) override
        {
            theWidth = 150;
            theHeight = 30;
        }
        int myDrawn = 0;
    };
    auto* theList = Make<cListBox>(cRect(10, 10, 200, 150), 9817);
    auto* theHelper = new cDrawingHelper();
    theList->SetHelper(theHelper);
    theList->AddString("row");
    // Saving a picture makes the dialog paint, and painting is what calls DrawItem. It may paint
    // more than once, so the next check asks for at least one call.
    ASSERT_TRUE(cUiDriver::SavePicture(*myWindow, ::testing::TempDir() + "/list.png"));
    EXPECT_GE(theHelper->myDrawn, 1);
    // 136 / 30 is about 4.5, and just the 4 whole rows count.
    EXPECT_EQ(theList->GetVisibleRowCount(), 4) << "rows of 30 pixels in a view of about 136";
}

TEST_F(ControlsTest, EntryListMovesAndRemovesEntriesAndKeepsTheSelection)
{
    auto* theList = Make<cEntryListBox>(cRect(10, 10, 200, 150), 10264);
    for (const char* theText : {"a", "b", "c"})
        theList->AddEntry(theText);
    theList->SelectRow(2);
    // Moves "c" above "b", giving a, c, b. The selection follows the entry, from row 2 to row 1.
    EXPECT_TRUE(theList->MoveUp(2));
    EXPECT_EQ(theList->GetEntryText(1), "c");
    EXPECT_EQ(theList->GetSelectedIndex(), 1);
    // The first row cannot go up, nor the last of the three down; both calls report that nothing
    // moved.
    EXPECT_FALSE(theList->MoveUp(0));
    EXPECT_FALSE(theList->MoveDown(2));
    EXPECT_TRUE(theList->RemoveSelected());
    EXPECT_EQ(theList->GetCount(), 2);
    // Removing "c" leaves a, b. The selection stays at index 1, which is now "b".
    EXPECT_EQ(theList->GetSelectedIndex(), 1);
    EXPECT_EQ(theList->GetEntryText(1), "b");
    EXPECT_TRUE(theList->SetEntryText(0, "alpha"));
    theList->SendSelectionChanged();
    // The 17 comes from SendSelectionChanged; the SelectRow call at the start sent none.
    EXPECT_EQ(myOwner.myLog, (std::vector<std::string>{"13 from 10264 word 1", "17 from 10264 word 1"}));
}

TEST_F(ControlsTest, ComboBoxFindsExactlyAndTellsOfTypingAndChoosing)
{
    auto* theCombo = Make<cComboBox>(cRect(10, 10, 200, 34), 8115, CBS_DROPDOWN | CBS_SORT);
    for (const char* theText : {"OV Serif", "Arial", "OV Sans"})
        theCombo->AddString(theText);
    // CBS_SORT orders the entries, and the indexes used below count in this order.
    EXPECT_EQ(theCombo->GetTexts(), (std::vector<cDynString>{"Arial", "OV Sans", "OV Serif"}));
    EXPECT_EQ(theCombo->FindExact("OV Sans"), 1);
    // "OV" begins two entries but equals neither, and a beginning is not enough.
    EXPECT_EQ(theCombo->FindExact("OV"), cComboBox::kNone);
    theCombo->SetCurrent(2);
    EXPECT_EQ(theCombo->GetCurrentText(), "OV Serif");
    // Clears what SetCurrent put into the edit part, so that the typed letters are all it holds.
    theCombo->SetEditText("");
    theCombo->SetFocus();
    cUiDriver::TypeText(*theCombo, "Ar");
    EXPECT_EQ(theCombo->GetEditText(), "Ar");
    // One command for each typed letter; SetCurrent and SetEditText added none.
    EXPECT_EQ(myOwner.myLog, (std::vector<std::string>{"13 from 8115 word 1", "13 from 8115 word 1"}));
    EXPECT_TRUE(theCombo->DeleteEntry(0));
    EXPECT_EQ(theCombo->GetCount(), 2);
}

TEST_F(ControlsTest, StaticTextShowsItsLabelWithoutMnemonicsAndKeepsTheText)
{
    auto* theLabel = Make<cStaticText>(cRect(10, 10, 200, 30), "Save downloaded &files in");
    // The mnemonic mark stays part of the text that GetText returns.
    EXPECT_EQ(theLabel->GetText(), "Save downloaded &files in");
    EXPECT_FALSE(theLabel->IsFocusStop());
}

TEST_F(ControlsTest, ControlsAreEnabledAndShownById)
{
    auto* theEdit = Make<cEditControl>(cRect(10, 10, 200, 30), 100);
    // The dialog finds the control by its id, and ShowControl returns false when no control has
    // the id.
    myWindow->EnableCommand(100, 0);
    EXPECT_FALSE(theEdit->IsEnabled());
    EXPECT_TRUE(myWindow->ShowControl(100, 0));
    EXPECT_FALSE(theEdit->IsVisible());
    EXPECT_FALSE(myWindow->ShowControl(4711, 1));
}

}   // namespace
