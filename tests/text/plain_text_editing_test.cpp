// Editing a plain text viewer as a user does: keys and characters through the window layer, the
// mouse through the panorama's messages, the clipboard through the desktop's.

#include "tests/text/plain_text_fixture.h"

#include "platform/ui/clipboard.h"
#include "platform/ui/clipboard_opener.h"
#include "platform/ui/command_status.h"
#include "platform/ui/win_constants.h"
#include "platform/ui/window_message.h"
#include "shell/command_dict.h"
#include "text/select_text.h"
#include "text/text_scrap.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

// Opens a viewer on a text, drives it, and checks characters, selection and lines by their
// offsets. The helpers send input through the window and the panorama and read the results from
// the viewer, the clipboard or the stored element. Once a test opens a second viewer it works only
// with that one.
class PlainTextEditingTest : public PlainTextViewerTest {
protected:
    // An editable viewer of theText, updated, its panorama holding the focus.
    zVWPlainText& Edit(std::string_view theText, std::initializer_list<KV> theKeys = {})
    {
        std::vector<KV> theAll(theKeys);
        // Added behind the caller's keys. ShowKeys passes on two keys at most, so a caller can
        // give one of its own.
        theAll.push_back({kISEDITABLE, 1u});
        return Open(theText, theAll);
    }
    zVWPlainText& Read(std::string_view theText) { return Open(theText, {}); }
    zVWPlainText& Open(std::string_view theText, const std::vector<KV>& theKeys)
    {
        TopViewer& theTop = ShowKeys(theText, theKeys);
        theTop.Update();
        zVWPlainText* theViewer = theTop.Text();
        EXPECT_NE(theViewer, nullptr);
        zTextPanorama& thePanorama = *theViewer->GetTextPanorama();
        thePanorama.TakeFocus();
        // The offscreen desktop activates no window: the panorama gets the notice a focused
        // pane of an active window gets.
        if (!thePanorama.GetCaret())
            thePanorama.OnActivated();
        return *theViewer;
    }
    TopViewer& ShowKeys(std::string_view theText, const std::vector<KV>& theKeys)
    {
        // Show takes a braced list, whose length is fixed when compiling, so each count of keys
        // needs its own call.
        switch (theKeys.size()) {
        case 0: return Show(theText, {});
        case 1: return Show(theText, {theKeys[0]});
        default: return Show(theText, {theKeys[0], theKeys[1]});
        }
    }
    void Key(uint16_t theKey, uint16_t theModifiers = 0) { cUiDriver::SendKey(*myWindow, theKey, theModifiers); }
    // Backspace and LF are sent as characters, "\b" and "\n", while Return, Tab, Delete and the
    // arrows go through Key.
    void Type(std::string_view theText) { cUiDriver::TypeText(*myWindow, theText); }

    // The sums the consistency check demands, and lines that tile each paragraph in order.
    static void ExpectLaidOut(zVWPlainText& theViewer)
    {
        EXPECT_TRUE(theViewer.CheckConsistency());
        // theLine runs on through the whole viewer while theAt counts the lines of one paragraph.
        // theEnd starts at 0 for each paragraph, so its first line must start there and the next
        // one where the last ended.
        size_t theLine = 0;
        for (size_t theIndex = 0; theIndex < theViewer.GetParagraphs().size(); ++theIndex) {
            const zParagraph& theParagraph = *theViewer.GetParagraphs()[theIndex];
            uint16_t theEnd = 0;
            // A paragraph with a line count of 0 must still have one entry in the line list, and
            // that entry must cover it whole.
            for (uint16_t theAt = 0; theAt < std::max<uint16_t>(theParagraph.myLineCount, 1); ++theAt, ++theLine) {
                const zLine* theEntry = theViewer.LineAt(theLine);
                ASSERT_NE(theEntry, nullptr);
                EXPECT_EQ(theEntry->myStart, theEnd) << "paragraph " << theIndex << ", line " << theAt;
                theEnd = theEntry->GetEnd();
            }
            EXPECT_EQ(theEnd, theParagraph.myLength) << "paragraph " << theIndex;
        }
        EXPECT_EQ(theLine, theViewer.GetLineCount());
    }
    // Gives the start and the end as offsets in the whole text; they are equal when nothing is
    // selected.
    static std::pair<uint32_t, uint32_t> Selection(const zVWPlainText& theViewer)
    {
        zPosition theStart, theEnd;
        theViewer.GetSelection(theStart, theEnd);
        return {theStart.myOffset, theEnd.myOffset};
    }
    static uint32_t Caret(const zVWPlainText& theViewer)
    {
        zPosition theCaret;
        theViewer.GetCaretPosition(theCaret);
        return theCaret.myOffset;
    }
    static zPosition At(const zVWPlainText& theViewer, uint32_t theOffset, bool theNextLine = true)
    {
        zPosition thePosition;
        theViewer.OffsetToPosition(theOffset, thePosition, theNextLine);
        return thePosition;
    }
    // The document point of a character's left edge, a little below its line's top.
    static cPoint PointOf(zVWPlainText& theViewer, uint32_t theOffset)
    {
        cPoint thePoint;
        theViewer.PositionToPoint(At(theViewer, theOffset), thePoint);
        // The small shift puts the point inside the character, so that a click lands on it and not
        // on the border to its neighbour.
        return cPoint(thePoint.GetX() + 1, thePoint.GetY() + 2);
    }
    // A mouse message to the panorama at a document point, as the window layer delivers it.
    static void Mouse(zVWPlainText& theViewer, uint16_t theMessage, const cPoint& theDocumentPoint, uint16_t theFlags = 0)
    {
        zTextPanorama& thePanorama = *theViewer.GetTextPanorama();
        const cPoint theClient = thePanorama.LogicalToClient(theDocumentPoint);
        // The y goes in the high word and the x in the low one: x 25 and y 40 give 0x00280019. The
        // casts to 16 bits keep the sign of a negative x from spilling into the y.
        const intptr_t theLParam = (intptr_t(uint16_t(theClient.GetY())) << 16) | uint16_t(theClient.GetX());
        thePanorama.HandleMessage(theMessage, theFlags, theLParam, 0);
    }
    static std::string ClipboardBytes()
    {
        // The clipboard has to stay open while the block is read, so theOpener lives until the
        // function returns.
        cClipboardOpener theOpener;
        HGLOBAL theBlock = cClipboard::Get().GetData(CF_TEXT);
        if (!theBlock)
            return {};
        const auto* theBytes = static_cast<const char*>(GlobalLock(theBlock));
        std::string theResult(theBytes, GlobalSize(theBlock));
        GlobalUnlock(theBlock);
        // The block may be larger than its text, so the result ends with the first NUL and keeps
        // it. Without a NUL, find gives npos, adding 1 wraps to 0 and the result is empty.
        return theResult.substr(0, theResult.find('\0') + 1);
    }
    std::string Stored()
    {
        // Reads the element in the body and not the viewer, so it shows whether an edit has
        // reached the content. Without a text element 1 the result is empty.
        zTextElement* theElement = dynamic_cast<zTextElement*>((*myBody)->FindElement(1));
        return theElement ? ContentOf(*theElement) : std::string();
    }
};

TEST_F(PlainTextEditingTest, TypingAParagraphLandsInTheElementAndSurvivesTheStore)
{
    zVWPlainText& theViewer = Edit("");
    Type("The reading room opens at nine.");
    Key(VK_RETURN);
    Type("Members");
    Key(VK_TAB);
    Type("may borrow three volumes.");
    // The last CR was not typed: it is the closing mark, which the viewer has even when it starts
    // from an empty text.
    const std::string theText = "The reading room opens at nine.\rMembers\tmay borrow three volumes.\r";
    EXPECT_EQ(theViewer.GetCharacters(), theText);
    EXPECT_EQ(Caret(theViewer), theText.size() - 1) << "the caret before the closing mark";
    EXPECT_TRUE(theViewer.IsChanged());
    ExpectLaidOut(theViewer);

    // The characters are the element's content: committed, the store reopened, read back.
    EXPECT_EQ(Stored(), theText);
    // The viewer goes before the commit, and the body and the design lock before the store is
    // reopened. The body opened afterwards loads its elements anew, so the text compared is the
    // one that the store kept.
    myTop.reset();
    Commit(myDocument);
    myBody.reset();
    myDesign.Unlock();
    ReopenStore();
    OpenBody theBody(myDocument);
    ASSERT_TRUE(theBody->LoadElements());
    auto* theElement = dynamic_cast<zTextElement*>(theBody->FindElement(1));
    ASSERT_NE(theElement, nullptr);
    EXPECT_EQ(ContentOf(*theElement), theText);
}

TEST_F(PlainTextEditingTest, AUserTypesSelectsAWordAndMovesItElsewhere)
{
    zVWPlainText& theViewer = Edit("");
    Type("Members may borrow three volumes at a time.");
    Key(VK_RETURN);
    Type("Notes stay with the article.");
    // Offset 14 is inside "borrow", which runs from 12 to 18. The blank behind the word is not
    // taken, so the cut leaves two blanks in a row.
    Mouse(theViewer, WM_LBUTTONDBLCLK, PointOf(theViewer, 14));
    ASSERT_EQ(Selection(theViewer), std::make_pair(12u, 18u)) << "\"borrow\"";
    // The command as the Edit menu sends it.
    theViewer.HandleCommand(zVWPlainText::ID_CMD_CUT, nullptr, 1);
    const std::string theCut = "Members may  three volumes at a time.\rNotes stay with the article.\r";
    EXPECT_EQ(theViewer.GetCharacters(), theCut);
    // Looked up in the text after the cut, since the removal moved everything behind it six
    // characters towards the start.
    const auto theTarget = uint32_t(theCut.find("with"));
    Mouse(theViewer, WM_LBUTTONDOWN, PointOf(theViewer, theTarget), MK_LBUTTON);
    Mouse(theViewer, WM_LBUTTONUP, PointOf(theViewer, theTarget));
    ASSERT_EQ(Caret(theViewer), theTarget);
    theViewer.HandleCommand(zVWPlainText::ID_CMD_PASTE, nullptr, 1);
    // The caret has to stand behind the pasted word for this blank to part "borrow" from "with".
    Type(" ");
    EXPECT_EQ(theViewer.GetCharacters(), "Members may  three volumes at a time.\rNotes stay borrow with the article.\r");
    ExpectLaidOut(theViewer);
    EXPECT_EQ(Stored(), theViewer.GetCharacters());
    theViewer.GetTextPanorama()->Update();
    ASSERT_TRUE(cUiDriver::SavePicture(*myWindow, ::testing::TempDir() + "/plain_text_edited.png"));
}

TEST_F(PlainTextEditingTest, DeleteAndBackspaceNeverTakeTheClosingMark)
{
    zVWPlainText& theViewer = Edit("ab\r");
    theViewer.SetCaretAtOffset(2);
    // The caret is at 2, in front of the only CR. Delete would take that closing mark, so nothing
    // happens, while Backspace below takes the "b" before the caret.
    Key(VK_DELETE);
    EXPECT_EQ(theViewer.GetCharacters(), "ab\r");
    Type("\b");
    EXPECT_EQ(theViewer.GetCharacters(), "a\r");
    EXPECT_EQ(Caret(theViewer), 1u);
    Type("\n");
    EXPECT_EQ(theViewer.GetCharacters(), "a\r") << "a typed LF is ignored";

    // Right stops before the closing mark; Control+End goes there from anywhere.
    Key(VK_RIGHT);
    EXPECT_EQ(Caret(theViewer), 1u);
    theViewer.SetCaretAtOffset(0);
    Key(VK_END, MK_CONTROL);
    EXPECT_EQ(Caret(theViewer), 1u);
    ExpectLaidOut(theViewer);
}

TEST_F(PlainTextEditingTest, ParagraphMarksSplitAndJoinKeepingTheLayout)
{
    // A paragraph of several lines split in its middle, then joined again.
    const std::string theLong =
        "Notes left in the margins are kept with the article, and every reply is shown beneath it, "
        "one after another in the order they came.\r";
    zVWPlainText& theViewer = Edit(theLong);
    // The paragraph is laid out before its lines are counted.
    theViewer.LayOutThrough(0);
    ASSERT_GE(theViewer.GetLineCount(), 3u);
    const uint32_t theMiddle = uint32_t(theLong.find("every"));
    theViewer.SetCaretAtOffset(theMiddle);
    Key(VK_RETURN);
    ASSERT_EQ(theViewer.GetParagraphs().size(), 2u);
    EXPECT_TRUE(theViewer.GetParagraphs()[0]->IsEndFlagSet());
    // The first paragraph holds the text before "every" and the new CR, hence one more than
    // theMiddle.
    EXPECT_EQ(theViewer.GetParagraphs()[0]->myLength, theMiddle + 1);
    EXPECT_EQ(Caret(theViewer), theMiddle + 1);
    ExpectLaidOut(theViewer);

    // The caret is at the start of the second paragraph, so Backspace takes the CR before it and
    // joins the two.
    Type("\b");
    EXPECT_EQ(theViewer.GetCharacters(), theLong);
    EXPECT_EQ(theViewer.GetParagraphs().size(), 1u);
    ExpectLaidOut(theViewer);

    // The mark of an empty paragraph goes with its paragraph and line.
    zVWPlainText& theEmpty = Edit("a\r\rb\r");
    theEmpty.SetCaretAtOffset(2);
    // Offset 2 is the second CR, which is the whole of the empty paragraph, so three paragraphs
    // become two.
    Key(VK_DELETE);
    EXPECT_EQ(theEmpty.GetCharacters(), "a\rb\r");
    EXPECT_EQ(theEmpty.GetParagraphs().size(), 2u);
    ExpectLaidOut(theEmpty);
}

TEST_F(PlainTextEditingTest, TypingInTheMiddleOfALongParagraphKeepsEveryLineInPlace)
{
    std::string theText;
    for (int theWord = 0; theWord < 60; ++theWord)
        theText += "word" + std::to_string(theWord) + " ";
    theText += "\r";
    zVWPlainText& theViewer = Edit(theText);
    theViewer.LayOutThrough(0);
    theViewer.SetCaretAtOffset(uint32_t(theText.find("word10")));
    Type("x");
    ExpectLaidOut(theViewer);
    // The offset comes from the text without the "x", so it is one short and falls before the
    // blank in front of "word30". The two backspaces therefore take the "29" of the word before.
    theViewer.SetCaretAtOffset(uint32_t(theText.find("word30")));
    Type("\b\b");
    ExpectLaidOut(theViewer);
    EXPECT_EQ(theViewer.GetCharacters().size(), theText.size() - 1);
}

TEST_F(PlainTextEditingTest, AWordWiderThanTheLineIsCutWhereTheLineIsFull)
{
    // Giving a long word back one character at a time took as many measurements as it has
    // characters, for every line: a text of one long word hung the viewer.
    zVWPlainText& theViewer = Edit(std::string(20000, 'x') + "\r");
    theViewer.LayOutThrough(0);
    ExpectLaidOut(theViewer);
    ASSERT_GT(theViewer.GetLineCount(), 10u);
    const zLine& theFirst = *theViewer.LineAt(0);
    // The first line must not pass the available width, but two more average characters must pass
    // it, so the cut comes neither too late nor much too early.
    EXPECT_LE(theFirst.myTextWidth, theViewer.AvailableWidth(0, true));
    EXPECT_GT(theFirst.myTextWidth + 2 * theViewer.GetAverageCharWidth(), theViewer.AvailableWidth(0, true))
        << "as many characters as fit";
}

TEST_F(PlainTextEditingTest, TypingReplacesTheSelection)
{
    zVWPlainText& theViewer = Edit("abcdefgh\r");
    // Offsets 2 to 5 are "cde". The "X" takes their place, and the caret stands behind it at 3.
    theViewer.SetSelection(At(theViewer, 2), At(theViewer, 5), true, false);
    Type("X");
    EXPECT_EQ(theViewer.GetCharacters(), "abXfgh\r");
    EXPECT_EQ(Caret(theViewer), 3u);
    EXPECT_FALSE(theViewer.HasSelection());
    ExpectLaidOut(theViewer);

    // Deleting a selection over three paragraphs joins the first and last.
    zVWPlainText& theMulti = Edit("one\rtwo\rthree\rfour\r");
    // The range goes from the "e" of "one" to the "r" of "three". What is left, "on" and "ree",
    // meets in one paragraph, and the CRs in between go with the rest.
    theMulti.SetSelection(At(theMulti, 2), At(theMulti, 10), true, false);
    Key(VK_DELETE);
    EXPECT_EQ(theMulti.GetCharacters(), "onree\rfour\r");
    EXPECT_EQ(theMulti.GetParagraphs().size(), 2u);
    ExpectLaidOut(theMulti);
}

TEST_F(PlainTextEditingTest, AnotherLoadPutsTheCaretAtTheStart)
{
    zVWPlainText& theViewer = Edit("a long first text\r");
    theViewer.SetSelection(At(theViewer, 5), At(theViewer, 15), false, false);
    auto* theElement = dynamic_cast<zTextElement*>((*myBody)->FindElement(1));
    ASSERT_NE(theElement, nullptr);
    // The content changes without the viewer's help. The new text has 3 characters while the
    // selection reached to 15, so the load must not keep the old offsets.
    SetContent(*theElement, "ab\r");
    theViewer.Update();   // the deferred update that a rebuild of the window runs
    EXPECT_EQ(theViewer.GetCharacters(), "ab\r");
    EXPECT_EQ(Selection(theViewer), std::make_pair(0u, 0u)) << "the old selection lay past the new text";
    EXPECT_FALSE(theViewer.IsSelected());
    ExpectLaidOut(theViewer);
}

TEST_F(PlainTextEditingTest, ShiftArrowsMoveTheNearerEnd)
{
    zVWPlainText& theViewer = Edit("abcdefghijkl\r");
    theViewer.SetCaretAtOffset(5);
    Key(VK_RIGHT, MK_SHIFT);
    EXPECT_EQ(Selection(theViewer), std::make_pair(5u, 6u));
    // Left moves the start from 5 to 4 instead of taking back the step to 6, so the selection
    // grows to two characters.
    Key(VK_LEFT, MK_SHIFT);
    EXPECT_EQ(Selection(theViewer), std::make_pair(4u, 6u));
    // Without Shift an arrow collapses the selection to its side.
    Key(VK_LEFT);
    EXPECT_EQ(Selection(theViewer), std::make_pair(4u, 4u));
    Key(VK_RIGHT, MK_CONTROL);
    EXPECT_EQ(Caret(theViewer), 12u) << "no next word: the end, before the closing mark";
}

TEST_F(PlainTextEditingTest, UpAndDownFollowLinesAndParagraphs)
{
    // The paragraphs start at 0, 6 and 18, and their marks are at 5, 17 and 23.
    zVWPlainText& theViewer = Edit("first\rsecond line\rthird\r");
    theViewer.SetCaretAtOffset(2);
    Key(VK_DOWN);
    EXPECT_EQ(At(theViewer, Caret(theViewer)).myParagraphIndex, 1);
    Key(VK_DOWN, MK_CONTROL);
    EXPECT_EQ(Caret(theViewer), 18u) << "Control+Down: the next paragraph's start";
    Key(VK_DOWN, MK_CONTROL);
    EXPECT_EQ(Caret(theViewer), 23u) << "in the last paragraph: its line's end, before the mark";
    // From the end of the last paragraph Control+Up goes to that paragraph's own start, not to the
    // one before.
    Key(VK_UP, MK_CONTROL);
    EXPECT_EQ(Caret(theViewer), 18u);
    Key(VK_HOME, MK_CONTROL);
    EXPECT_EQ(Caret(theViewer), 0u);
    Key(VK_END);
    EXPECT_EQ(Caret(theViewer), 5u);
}

TEST_F(PlainTextEditingTest, AReadOnlyViewerScrollsInsteadOfEditing)
{
    // Forty lines have to be more than the pane shows, or there would be nothing to scroll.
    std::string theText;
    for (int theLine = 0; theLine < 40; ++theLine)
        theText += "Line " + std::to_string(theLine) + "\r";
    zVWPlainText& theViewer = Read(theText);
    zTextPanorama& thePanorama = *theViewer.GetTextPanorama();
    Key(VK_DOWN);
    const int32_t theOneLine = thePanorama.GetVisibleRect().GetTop();
    EXPECT_GT(theOneLine, 0);
    Key(VK_END);
    EXPECT_GT(thePanorama.GetVisibleRect().GetTop(), theOneLine) << "to the bottom";
    Key(VK_HOME);
    EXPECT_EQ(thePanorama.GetVisibleRect().GetTop(), 0);
    // Typing, Backspace and Delete must leave both the text and the changed state alone.
    Type("x\b");
    Key(VK_DELETE);
    EXPECT_EQ(theViewer.GetCharacters(), theText);
    EXPECT_FALSE(theViewer.IsChanged());
}

TEST_F(PlainTextEditingTest, InsertCharRefusesWhatCannotBeTypedOrWouldOverfillAParagraph)
{
    zVWPlainText& theViewer = Edit("ab\r");
    EXPECT_EQ(theViewer.InsertChar(0x01), 0) << "the placeholder byte";
    EXPECT_EQ(theViewer.InsertChar(0x81), 0);
    EXPECT_EQ(theViewer.GetCharacters(), "ab\r");

    std::string theWords;
    // Seven letters and a blank, repeated up to 65,534 characters. With the CR the paragraph has
    // 65,535, the most that 16 bits can hold, and one more would wrap the length to 0.
    while (theWords.size() < 65534)
        theWords += theWords.size() % 8 == 7 ? ' ' : 'x';
    zVWPlainText& theFull = Edit(theWords + "\r");
    theFull.SetCaretAtOffset(0);
    EXPECT_EQ(theFull.InsertChar('y'), 0) << "a paragraph's length is 16-bit";
    EXPECT_EQ(theFull.GetCharacters().size(), 65535u);
    EXPECT_TRUE(theFull.CheckConsistency());
}

TEST_F(PlainTextEditingTest, SelectionIsOrderedAndExtendsByTheMidpoint)
{
    zVWPlainText& theViewer = Edit("abcdefghijklmnop\r");
    theViewer.SetSelection(At(theViewer, 10), At(theViewer, 4), true, false);
    EXPECT_EQ(Selection(theViewer), std::make_pair(4u, 10u));
    EXPECT_TRUE(theViewer.IsSelected());
    EXPECT_TRUE(theViewer.IsState(zVWView::VW_SELECTED_STATE));

    struct Case { uint32_t myTo; std::pair<uint32_t, uint32_t> mySelection; };
    // The selection runs from 0 to 10, with its middle at 5. A target at 5 moves the start there,
    // 6 is nearer to the end and pulls that back, and 12 carries the end further out.
    const Case kCases[] = {{5, {5, 10}}, {6, {0, 6}}, {12, {0, 12}}};
    for (const Case& theCase : kCases) {
        SCOPED_TRACE(theCase.myTo);
        // Set again for each case, because extending changes it.
        theViewer.SetSelection(At(theViewer, 0), At(theViewer, 10), false, false);
        theViewer.ExtendSelectionTo(At(theViewer, theCase.myTo), false, false);
        EXPECT_EQ(Selection(theViewer), theCase.mySelection);
    }

    theViewer.CollapseSelection(true, true);
    EXPECT_FALSE(theViewer.IsState(zVWView::VW_SELECTED_STATE));
    theViewer.SelectAll();
    EXPECT_EQ(Selection(theViewer), std::make_pair(0u, 16u)) << "everything but the closing mark";
}

TEST_F(PlainTextEditingTest, DraggingSelectsBackwardsWithTheCaretHiddenUntilTheRelease)
{
    zVWPlainText& theViewer = Edit("abcdefghijkl\r");
    zTextPanorama& thePanorama = *theViewer.GetTextPanorama();
    // The press at 8 fixes one end of the selection. Moving left to 5 and then 3 carries the
    // other, and the smaller offset is still given as the start.
    Mouse(theViewer, WM_LBUTTONDOWN, PointOf(theViewer, 8), MK_LBUTTON);
    ASSERT_NE(dynamic_cast<zSelectText*>(thePanorama.GetMouseAction()), nullptr);
    Mouse(theViewer, WM_MOUSEMOVE, PointOf(theViewer, 5), MK_LBUTTON);
    Mouse(theViewer, WM_MOUSEMOVE, PointOf(theViewer, 3), MK_LBUTTON);
    EXPECT_EQ(Selection(theViewer), std::make_pair(3u, 8u));
    ASSERT_NE(thePanorama.GetCaret(), nullptr);
    EXPECT_FALSE(thePanorama.GetCaret()->IsShown());
    Mouse(theViewer, WM_LBUTTONUP, PointOf(theViewer, 3));
    EXPECT_EQ(thePanorama.GetMouseAction(), nullptr);
    EXPECT_EQ(Selection(theViewer), std::make_pair(3u, 8u));

    // A plain click collapses and places the caret; a Shift-click extends from it.
    Mouse(theViewer, WM_LBUTTONDOWN, PointOf(theViewer, 2), MK_LBUTTON);
    Mouse(theViewer, WM_LBUTTONUP, PointOf(theViewer, 2));
    EXPECT_EQ(Selection(theViewer), std::make_pair(2u, 2u));
    EXPECT_TRUE(thePanorama.GetCaret()->IsShown());
    // The caret at 2 is the fixed end. The press alone extends the selection, with no release
    // needed.
    Mouse(theViewer, WM_LBUTTONDOWN, PointOf(theViewer, 6), MK_LBUTTON | MK_SHIFT);
    EXPECT_EQ(Selection(theViewer), std::make_pair(2u, 6u));
}

TEST_F(PlainTextEditingTest, ShiftClickInAReadOnlyViewerWithoutSelectionPlacesTheCaret)
{
    zVWPlainText& theViewer = Read("abcdefghijkl\r");
    // There is no selection to extend in a newly opened viewer, so the click places the caret in
    // spite of Shift.
    Mouse(theViewer, WM_LBUTTONDOWN, PointOf(theViewer, 6), MK_LBUTTON | MK_SHIFT);
    EXPECT_EQ(Selection(theViewer), std::make_pair(6u, 6u));
    EXPECT_NE(theViewer.GetTextPanorama()->GetMouseAction(), nullptr) << "a drag starts";
    Mouse(theViewer, WM_LBUTTONUP, PointOf(theViewer, 6));
}

TEST_F(PlainTextEditingTest, DoubleClickSelectsTheWordAndNothingOnABlank)
{
    zVWPlainText& theViewer = Edit("one two  three\r");
    // The words run from 0 to 3, 4 to 7 and 9 to 14, so 5 is inside "two" and 8 is the second
    // blank behind it.
    Mouse(theViewer, WM_LBUTTONDBLCLK, PointOf(theViewer, 5));
    EXPECT_EQ(Selection(theViewer), std::make_pair(4u, 7u));
    // Drops the selection of "two", so that the check below sees what the double-click itself
    // does.
    theViewer.SetCaretAtOffset(0);
    Mouse(theViewer, WM_LBUTTONDBLCLK, PointOf(theViewer, 8));
    EXPECT_FALSE(theViewer.HasSelection()) << "between the words";
    // Shift widens a selection by whole words.
    Mouse(theViewer, WM_LBUTTONDBLCLK, PointOf(theViewer, 1));
    // The first double-click took "one". With Shift its start at 0 stays and the end moves to the
    // end of "three", 14.
    Mouse(theViewer, WM_LBUTTONDBLCLK, PointOf(theViewer, 11), MK_SHIFT);
    EXPECT_EQ(Selection(theViewer), std::make_pair(0u, 14u));
}

TEST_F(PlainTextEditingTest, ClipboardConversionsBothWays)
{
    struct Case { const char* myName; std::string myFrom; std::string myTo; };
    // The placeholder is written as octal \1, which ends before the letter "b"; "\x1b" would be
    // read as the single byte 0x1B.
    const Case kOut[] = {
        {"CR becomes CR LF", "a\rb", "a\r\nb"},
        {"placeholders are dropped", "a\1b\1\r", "ab\r\n"},
    };
    for (const Case& theCase : kOut) {
        SCOPED_TRACE(theCase.myName);
        EXPECT_EQ(zTextScrap::ToClipboardText(theCase.myFrom), theCase.myTo);
    }
    // CR LF counts as one break, while two equal marks count as two, so an empty line between
    // paragraphs is kept.
    const Case kIn[] = {
        {"CR LF", "a\r\nb", "a\rb"},
        {"a lone LF", "a\nb", "a\rb"},
        {"two CRs", "a\r\rb", "a\r\rb"},
        {"LF LF", "a\n\nb", "a\r\rb"},
        {"a placeholder from outside", "a\1b", "ab"},
    };
    for (const Case& theCase : kIn) {
        SCOPED_TRACE(theCase.myName);
        EXPECT_EQ(zTextScrap::FromClipboardText(theCase.myFrom), theCase.myTo);
    }
}

TEST_F(PlainTextEditingTest, CopyPutsCRLFTextWithOneNul)
{
    zVWPlainText& theViewer = Edit("xa\rby\r");
    EXPECT_EQ(theViewer.Copy(), 0) << "nothing selected";
    // Offsets 1 to 4 are "a", CR and "b". They go out as 5 bytes, since the CR becomes CR LF and
    // one NUL ends the text.
    theViewer.SetSelection(At(theViewer, 1), At(theViewer, 4), false, false);
    ASSERT_EQ(theViewer.Copy(), 1);
    // The length is given because a string made from the literal alone would stop before the NUL.
    EXPECT_EQ(ClipboardBytes(), std::string("a\r\nb\0", 5));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString("a\nb"));

    // Cut is a copy and a delete; Paste puts it back elsewhere.
    ASSERT_EQ(theViewer.Cut(), 1);
    EXPECT_EQ(theViewer.GetCharacters(), "xy\r");
    // Offset 2 is in front of the closing mark. Three characters come in there, so the caret ends
    // at 5.
    theViewer.SetCaretAtOffset(2);
    ASSERT_EQ(theViewer.Paste(), 1);
    EXPECT_EQ(theViewer.GetCharacters(), "xya\rb\r");
    EXPECT_EQ(Caret(theViewer), 5u);
    ExpectLaidOut(theViewer);
}

TEST_F(PlainTextEditingTest, PasteTakesUnicodeFromTheDesktopAsWindows1252)
{
    zVWPlainText& theViewer = Edit("[]\r");
    theViewer.SetCaretAtOffset(1);
    // The accented letter is two bytes in UTF-8 and one, 0xE9, in Windows-1252. The LF and the CR
    // LF both arrive as a CR.
    QGuiApplication::clipboard()->setText(QString::fromUtf8("Caf\xc3\xa9\nline\r\n"));
    ASSERT_EQ(theViewer.Paste(), 1);
    EXPECT_EQ(theViewer.GetCharacters(), "[Caf\xe9\rline\r]\r");
    EXPECT_EQ(theViewer.GetParagraphs().size(), 3u) << "a scrap ending with CR leaves the tail its own paragraph";
    ExpectLaidOut(theViewer);

}

TEST_F(PlainTextEditingTest, PastesThatCannotBeHeldAreRefusedWhole)
{
    zVWPlainText& theViewer = Edit("ab\r");
    theViewer.SetCaretAtOffset(1);
    // A line longer than a paragraph can be.
    QGuiApplication::clipboard()->setText(QString(70000, QChar('x')));
    // 70,000 characters pass the 65,535 that a paragraph can hold. Nothing is inserted, not even a
    // part that would fit, and one notice is counted.
    EXPECT_EQ(theViewer.Paste(), 0);
    EXPECT_EQ(theViewer.GetCharacters(), "ab\r");
    EXPECT_EQ(NoticeCount(zVWPlainText::kPasteNotice), 1u);

    // More than the clipboard hands out at all: 16 MB is the bound.
    QGuiApplication::clipboard()->setText(QString("y\n").repeated(int(cClipboard::kMaxDataBytes / 2) + 1));
    // Each line here is a single letter, so no paragraph would be too long. It is the total that
    // is refused: half the bound plus one, times two characters, is just past it.
    EXPECT_EQ(theViewer.Paste(), 0);
    EXPECT_EQ(theViewer.GetCharacters(), "ab\r");
    // The count runs on from the first refusal, so 2 means one notice for each paste.
    EXPECT_EQ(NoticeCount(zVWPlainText::kPasteNotice), 2u);
    EXPECT_TRUE(theViewer.CheckConsistency());
}

TEST_F(PlainTextEditingTest, CopyCommandPassesOnWithNothingSelected)
{
    zVWPlainText& theViewer = Edit("abc\r");
    uint16_t theOut = 0;
    // With nothing selected the viewer does not claim the command, and Dispatch reports that no
    // handler took it.
    EXPECT_EQ(zCommandDict::Dispatch(zVWPlainText::ID_CMD_COPY, zVWPlainText::kViewerType, &theViewer, nullptr, 1, &theOut),
              zCommandDict::kNoHandler);
    theViewer.SelectAll();
    EXPECT_EQ(zCommandDict::Dispatch(zVWPlainText::ID_CMD_COPY, zVWPlainText::kViewerType, &theViewer, nullptr, 1, &theOut), 0);
    EXPECT_EQ(theOut, 1);
    EXPECT_EQ(zCommandDict::Dispatch(zVWPlainText::ID_CMD_COPY, zVWPlainText::kViewerType, &theViewer, nullptr, 0, &theOut), 0);
    // SelectAll leaves out the closing mark, so no CR LF follows "abc".
    EXPECT_EQ(ClipboardBytes(), std::string("abc\0", 4));
}

TEST_F(PlainTextEditingTest, EditCommandsAreEnabledByTheViewersState)
{
    zVWPlainText& theViewer = Edit("abc\r");
    // Gives Paste something to take, both for its enabled state and for the command further down.
    QGuiApplication::clipboard()->setText("z");
    {
        cCommandStatus theStatus;
        theViewer.UpdateCommandState(theStatus, 0);
        EXPECT_TRUE(theStatus.IsEnabled(zVWPlainText::ID_CMD_SELECT_ALL));
        EXPECT_TRUE(theStatus.IsEnabled(zVWPlainText::ID_CMD_PASTE));
        EXPECT_TRUE(theStatus.IsEnabled(zVWPlainText::ID_CMD_VALIDATE_VIEWER));
        EXPECT_FALSE(theStatus.IsEnabled(zVWPlainText::ID_CMD_CUT)) << "nothing selected";
    }
    theViewer.HandleCommand(zVWPlainText::ID_CMD_SELECT_ALL, nullptr, 1);
    // A new status is filled after the selection has changed, so nothing is carried over from the
    // one in the block above.
    cCommandStatus theStatus;
    theViewer.UpdateCommandState(theStatus, 0);
    EXPECT_TRUE(theStatus.IsEnabled(zVWPlainText::ID_CMD_CUT));
    EXPECT_TRUE(theStatus.IsEnabled(zVWPlainText::ID_CMD_DELETE));
    theViewer.HandleCommand(zVWPlainText::ID_CMD_PASTE, nullptr, 1);
    // The paste replaces the selected "abc" and leaves the closing mark, which was not part of the
    // selection.
    EXPECT_EQ(theViewer.GetCharacters(), "z\r");
    theViewer.HandleCommand(zVWPlainText::ID_CMD_VALIDATE_VIEWER, nullptr, 1);
    EXPECT_EQ(NoticeCount(zVWPlainText::kValidatedNotice), 1u);

    zVWPlainText& theReadOnly = Read("abc\r");
    // With a selection made, Cut would be enabled in an editable viewer, as above; here the
    // missing kISEDITABLE key turns it off.
    theReadOnly.SelectAll();
    cCommandStatus theReadOnlyStatus;
    theReadOnly.UpdateCommandState(theReadOnlyStatus, 0);
    EXPECT_FALSE(theReadOnlyStatus.IsEnabled(zVWPlainText::ID_CMD_CUT));
    EXPECT_FALSE(theReadOnlyStatus.IsEnabled(zVWPlainText::ID_CMD_PASTE));
}

}   // namespace
