/*
 * Paints a text layout in a real panorama inside a test window and checks the pixels, the
 * scrolling and the caret. cPaintedText owns the text, styling, font and panorama and answers the
 * layout's questions from them; the selection and the caret offset are plain fields that the tests
 * set. Setting a field changes nothing on the screen by itself: a test then paints, redraws a
 * range, scrolls or calls ShowCaret() before it looks at the result.
 */
#include "tests/fixtures/ui/pane_test_window.h"
#include "tests/fixtures/ui/ui_driver.h"
#include "text/font.h"
#include "text/paragraph_styling.h"
#include "text/text_layout.h"
#include "text/text_panorama.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A layout painted in a real panorama with the program's sans font at 12 points, as the plain
// text viewer shows a text.
class cPaintedText : public zTextLayout {
public:
    cPaintedText(cView& theWindow, std::string theText)
        : myText(std::move(theText)), myPanorama(&theWindow, nullptr, PaneBox(0, 0, 300, 200)), myFont(0, 1044, 12, 0)
    {
        myStyling.SetAlignment(zParagraphStyling::Left);
        myStyling.SetLineType(zParagraphStyling::WrapAtPane, 0xFFFF);
        myStyling.SetMargins(9, 9, 0);
        myPanorama.SetLayout(this);
        myPanorama.SetDocumentRect(1, cRect(0, 0, 300, 0));
        myPanorama.SetFontMetrics(myFont);
        myPanorama.SetLineMetrics(myFont);
        // The wrap estimate depends on the panorama's width and the font, so these are set first,
        // and the estimate has to precede RebuildLayout().
        RecomputeWrapParameters();
        RebuildLayout();
        MarkUpdated();
    }
    std::string_view GetCharacters() const override { return myText; }
    // One styling serves all paragraphs, whatever the index. The interface wants a mutable pointer
    // from a const method, hence the cast; the member itself is not const.
    zParagraphStyling* GetParagraphStylingAt(size_t) const override { return const_cast<zParagraphStyling*>(&myStyling); }
    zTextPanorama* GetTextPanorama() const override { return const_cast<zTextPanorama*>(&myPanorama); }
    const zFont* GetTextFont() const override { return &myFont; }
    bool GetSelectionOffsets(uint32_t& theStart, uint32_t& theEnd) const override
    {
        // The offsets are filled in even for an empty selection; equal ends, as at the start, mean
        // there is none.
        theStart = mySelection[0];
        theEnd = mySelection[1];
        return theStart != theEnd;
    }
    // With true, a caret at a soft break stands on the later line rather than at the end of the
    // one before.
    void GetCaretPosition(zPosition& thePosition) const override { OffsetToPosition(myCaret, thePosition, true); }
    void PaintAll()
    {
        // Invalidating first gives Update() the whole pane to paint.
        myPanorama.InvalidateAll(true);
        myPanorama.Update();
    }

    std::string myText;
    zParagraphStyling myStyling;
    zTextPanorama myPanorama;
    zFont myFont;
    uint32_t mySelection[2] = {0, 0};
    uint32_t myCaret = 0;
};

class TextPaintingTest : public cPaneTest {};

const char* const kArticle =
    "The reading room opens at nine. Members may borrow up to three volumes at a time.\r"
    "\r"
    "Notes left in the margins are kept with the article, and every reply is shown beneath it.\r"
    "Short line.\r";

TEST_F(TextPaintingTest, APaintedTextWrapsAtTheRightEdgeAndShowsItsSelection)
{
    cPaintedText theText(*myWindow, kArticle);
    theText.mySelection[0] = 4;    // "reading"
    theText.mySelection[1] = 11;
    theText.PaintAll();
    ASSERT_TRUE(cUiDriver::SavePicture(*myWindow, ::testing::TempDir() + "/plain_text.png"));

    // Painting broke the paragraphs it showed; every line fits between the margins.
    EXPECT_FALSE(theText.GetParagraphs()[0]->myFlags & zParagraph::NeedsBreaking);
    // kArticle has four paragraphs, so more than four lines means that at least one has wrapped.
    EXPECT_GT(theText.GetLineCount(), 4u);
    for (size_t theLine = 0; theLine < theText.GetLineCount(); ++theLine) {
        const zLine& theEntry = *theText.LineAt(theLine);
        SCOPED_TRACE(theLine);
        EXPECT_LE(theEntry.myTextLeft + theEntry.myTextWidth, 300 - 9);
        EXPECT_GE(theEntry.myTextLeft, 9);
    }
    // The selection is drawn in the highlight, the margins and the band right of the text erased.
    cPoint thePoint;
    zPosition theSelected;
    theText.OffsetToPosition(5, theSelected, true);
    theText.PositionToPoint(theSelected, thePoint);
    const uint32_t theHighlight = cUiDriver::GetPixel(*myWindow, cPoint(thePoint.GetX(), thePoint.GetY() + 2));
    EXPECT_EQ(theHighlight, 0x000080u);
    // The text lies between x 9 and 291, so 3 and 296 are in the two margins.
    EXPECT_EQ(cUiDriver::GetPixel(*myWindow, cPoint(3, 5)), cUiDriver::GetPixel(*myWindow, cPoint(296, 5)));
    EXPECT_NE(cUiDriver::GetPixel(*myWindow, cPoint(3, 5)), 0x000080u);

    int32_t theHeight = 0;
    for (const auto& theParagraph : theText.GetParagraphs())
        theHeight += theParagraph->myHeight;
    EXPECT_EQ(theText.myPanorama.GetDocumentHeight(), theHeight) << "the document is as tall as the text";
}

TEST_F(TextPaintingTest, RepaintingOneLineDrawsOnlyThatLine)
{
    cPaintedText theText(*myWindow, kArticle);
    theText.PaintAll();
    // x 12 is three pixels right of the margin of 9, within the text that is selected next.
    const uint32_t theBefore = cUiDriver::GetPixel(*myWindow, cPoint(12, 2));
    theText.mySelection[1] = 3;
    zPosition theFrom, theTo;
    theText.OffsetToPosition(0, theFrom, true);
    // The end takes the earlier place, so that a range ending at a break would not run on to the
    // next line.
    theText.OffsetToPosition(3, theTo, false);
    theText.RedrawRange(theFrom, theTo);
    theText.myPanorama.Update();
    EXPECT_NE(cUiDriver::GetPixel(*myWindow, cPoint(12, 2)), theBefore);
    EXPECT_EQ(cUiDriver::GetPixel(*myWindow, cPoint(12, 2)), 0x000080u);
}

std::string LongText()
{
    std::string theText;
    for (int theIndex = 0; theIndex < 60; ++theIndex)
        theText += "Paragraph " + std::to_string(theIndex) + " of the article.\r";
    return theText;
}

TEST_F(TextPaintingTest, ScrollingToTheCaretBringsItsLineIntoViewOnAWholeUnit)
{
    cPaintedText theText(*myWindow, LongText());
    theText.myPanorama.SetScrollUnits();
    // Five from the end is in the last of 60 paragraphs, far below the pane's 200 pixels, so the
    // view has to scroll.
    theText.myCaret = uint32_t(theText.GetTextLength() - 5);
    theText.ScrollToCaret();
    zPosition theCaret;
    theText.GetCaretPosition(theCaret);
    cPoint thePoint;
    theText.PositionToPoint(theCaret, thePoint);
    const cRect theVisible = theText.myPanorama.GetVisibleRect();
    EXPECT_GE(thePoint.GetY(), theVisible.GetTop());
    EXPECT_LT(thePoint.GetY() + theText.LineAt(size_t(theCaret.myLineIndex))->myAscent, theVisible.GetBottom())
        << "the caret's baseline is in view";
    EXPECT_EQ(theVisible.GetTop() % theText.myPanorama.GetScrollUnit(SB_VERT), 0);

    zPosition theBottom, theTop;
    theText.BottomVisibleLine(theBottom);
    // The line at the bottom of the view may lie below the caret's line, but not above it.
    EXPECT_GE(theBottom.myLineIndex, theCaret.myLineIndex);
    theText.FirstFullyVisibleLine(theTop);
    EXPECT_GE(theText.LineTop(size_t(theTop.myLineIndex)), theVisible.GetTop());

    // Offset 3 is on the first line, so the view has to go all the way back to the top left
    // corner.
    theText.myCaret = 3;
    theText.ScrollToCaret();
    EXPECT_EQ(theText.myPanorama.GetVisibleRect().GetTop(), 0);
    EXPECT_EQ(theText.myPanorama.GetVisibleRect().GetLeft(), 0);
}

TEST_F(TextPaintingTest, TheCaretHidesWhileThereIsASelection)
{
    cPaintedText theText(*myWindow, kArticle);
    theText.PaintAll();
    theText.myCaret = 4;
    theText.myPanorama.CreateCaret();
    ASSERT_NE(theText.myPanorama.GetCaret(), nullptr);
    EXPECT_TRUE(theText.myPanorama.GetCaret()->IsShown());
    cPoint thePoint;
    zPosition theCaret;
    theText.GetCaretPosition(theCaret);
    theText.PositionToPoint(theCaret, thePoint);
    EXPECT_EQ(theText.myPanorama.GetCaretPoint(), thePoint);
    EXPECT_EQ(theText.myPanorama.GetCaret()->GetHeight(), theText.myFont.LineHeight());

    // The selection is now 0 to 4. ShowCaret(true) asks for the caret, but it stays hidden while
    // GetSelectionOffsets() returns true.
    theText.mySelection[1] = 4;
    theText.myPanorama.ShowCaret(true);
    EXPECT_FALSE(theText.myPanorama.GetCaret()->IsShown());
    theText.mySelection[1] = 0;
    theText.myPanorama.ShowCaret(true);
    EXPECT_TRUE(theText.myPanorama.GetCaret()->IsShown());
    theText.myPanorama.DestroyCaret();
    EXPECT_EQ(theText.myPanorama.GetCaret(), nullptr);
}

} // namespace
