/*
 * Runs a plain text viewer over small stored documents and checks what it loads, lays out and
 * reports. Most tests call Show, which stores a text and a design and builds the tree, and then
 * Update, after which the loaded characters, flags and notices are read. Design keys passed to
 * Show choose the case, and the body is reached through myBody to see what the viewer wrote into
 * it. The last test uses another fixture and takes its text through a save and a rebuild.
 */
#include "tests/text/plain_text_fixture.h"

namespace {

TEST_F(PlainTextViewerTest, ShowsTheBodysTextLaidOutInAScrolledPanorama)
{
    TopViewer& theTop = Show(kArticle, {});
    zVWPlainText* theText = theTop.Text();
    ASSERT_NE(theText, nullptr);
    EXPECT_NE(theText->GetScrollerPane(), nullptr) << "a vertical scroll bar by default";
    theTop.Update();
    EXPECT_TRUE(theText->IsFlag(zVWPlainText::Ready));
    EXPECT_TRUE(theText->IsFlag(zVWPlainText::Consistent));
    EXPECT_EQ(theText->GetCharacters(), kArticle);
    // Three CRs make three paragraphs: the lone CR counts as an empty one, and the closing CR does
    // not open a fourth.
    EXPECT_EQ(theText->GetParagraphs().size(), 3u);
    EXPECT_EQ(theText->GetParagraphStyling()->GetLeftMargin(), 9) << "margins default to a quarter tab";
    EXPECT_EQ(theText->GetFont()->GetFamilyId(), 1044);

    // Every paragraph broken: the long ones wrap into several lines within the width.
    theText->LayOutThrough(2);
    // With three paragraphs, a count above 3 proves that at least one of them wrapped.
    EXPECT_GT(theText->GetLineCount(), 3u);
    EXPECT_TRUE(theText->CheckConsistency());

    // A point on the third paragraph's first line hits it; the caret's scroll keeps it in view.
    zPosition thePosition;
    // The point is taken after LayOutThrough(2), so the top of paragraph 2 already accounts for
    // the wrapped lines above it. Two units down falls inside its first line.
    cPoint thePoint(20, theText->ParagraphTop(2) + 2);
    int32_t theX = 0;
    theText->PointToPosition(thePoint, thePosition, theX);
    EXPECT_EQ(thePosition.myParagraphIndex, 2u);
    EXPECT_EQ(NoticeCount(zVWPlainText::kConsistencyNotice), 0u);
    ASSERT_TRUE(cUiDriver::SavePicture(*myWindow, ::testing::TempDir() + "/plain_text_viewer.png"));
}

TEST_F(PlainTextViewerTest, DesignKeysDecideTheScrollBarsAndTheStyling)
{
    TopViewer& theTop = Show("abc\r", {{kHAS_VSCROLL, 0u}, {kMARGINLEFT, 20u}, {kFONTFAMILY, 1u}});
    zVWPlainText* theText = theTop.Text();
    ASSERT_NE(theText, nullptr);
    EXPECT_EQ(theText->GetScrollerPane(), nullptr);
    EXPECT_TRUE(theText->IsFlag(zVWPlainText::SnapsToHeight));
    EXPECT_EQ(theText->GetParagraphStyling()->GetLeftMargin(), 20);
    theTop.Update();
    // The first test gets the same 1044 with no font key, so a key of 1 and a missing key end in
    // the same font.
    EXPECT_EQ(theText->GetFont()->GetFamilyId(), 1044) << "family 1 stands for the default";
    EXPECT_EQ(theText->GetOwnPane()->GetBounds().GetHeight(), theText->GetDocumentHeight() + 1)
        << "the height follows the text";
}

TEST_F(PlainTextViewerTest, AnEmptyTextGetsAClosingMarkOnlyWhenEditable)
{
    TopViewer& theTop = Show("", {{kISEDITABLE, 1u}});
    theTop.Update();
    zVWPlainText* theText = theTop.Text();
    ASSERT_NE(theText, nullptr);
    EXPECT_EQ(theText->GetCharacters(), "\r");
    // Show makes the root text element with id 1, so this is the element the viewer loaded from.
    auto* theElement = dynamic_cast<zTextElement*>((*myBody)->FindElement(1));
    ASSERT_NE(theElement, nullptr);
    EXPECT_EQ(ContentOf(*theElement), "\r") << "the mark is in the element, not only on the screen";
    EXPECT_TRUE(theText->IsFlag(zVWPlainText::AppendedMark));
    EXPECT_TRUE(theText->IsChanged());
    EXPECT_TRUE(theText->IsFlag(zVWPlainText::Consistent));
}

TEST_F(PlainTextViewerTest, AnEmptyReadOnlyTextIsConsistent)
{
    // Same empty text as in the test before, but without the editable key: no mark is added, and
    // zero characters with no CR still pass as consistent.
    TopViewer& theTop = Show("", {});
    theTop.Update();
    zVWPlainText* theText = theTop.Text();
    ASSERT_NE(theText, nullptr);
    EXPECT_EQ(theText->GetCharacters(), "");
    EXPECT_TRUE(theText->IsFlag(zVWPlainText::Consistent));
    EXPECT_EQ(NoticeCount(zVWPlainText::kConsistencyNotice), 0u);
}

TEST_F(PlainTextViewerTest, AnAggregateWithoutATextIsADamagedBodyThatFailsEveryCheck)
{
    TopViewer& theTop = Show("abc\r", {{kELEMENTID, 5u}});
    // The aggregate has to exist before Update, which is when the viewer looks up id 5. With
    // nothing under that id, the viewer would make a text element instead, as the next test shows
    // for id 7.
    ASSERT_NE(zElement::CreateIn<zAggregateElement>(*myBody->Get(), 5), nullptr);
    theTop.Update();
    zVWPlainText* theText = theTop.Text();
    ASSERT_NE(theText, nullptr);
    EXPECT_FALSE(theText->IsFlag(zVWPlainText::Consistent));
    EXPECT_FALSE(theText->IsFlag(zVWPlainText::Ready)) << "the update stops after loading";
    EXPECT_FALSE(theText->IsChanged()) << "nothing was made in the body";
    // Update may give more than one notice, so its count is kept as a base and the explicit check
    // must add exactly one to it.
    const uint16_t theNotices = NoticeCount(zVWPlainText::kConsistencyNotice);
    EXPECT_GE(theNotices, 1u);
    EXPECT_FALSE(theText->CheckConsistency());
    EXPECT_EQ(NoticeCount(zVWPlainText::kConsistencyNotice), theNotices + 1) << "the notice again at every check";
}

TEST_F(PlainTextViewerTest, AnElementIdNamingNothingGetsANewTextElement)
{
    // Element 1 is the text; id 7 names nothing, so a text element is made for it.
    TopViewer& theTop = Show("abc\r", {{kELEMENTID, 7u}});
    theTop.Update();
    zVWPlainText* theText = theTop.Text();
    ASSERT_NE(theText, nullptr);
    EXPECT_NE((*myBody)->FindElementOfType(7, zTextElement::kClassID), nullptr);
    EXPECT_TRUE(theText->IsChanged());
}

}   // namespace

using PlainTextStoreTest = TextViewerTest;

// A paragraph holds at most 65,535 characters. A text from the store with a longer stretch
// between two CRs is cut into full paragraphs when it is loaded: laid out with its true length,
// every character is on a line and the paragraphs after it are where the text has them.
TEST_F(PlainTextStoreTest, AStretchLongerThanAParagraphHoldsIsCutWhenTheTextIsLoaded)
{
    std::string theLong;
    while (theLong.size() < 66000)
        theLong += "storm ";
    // "storm " has 6 characters and 11,000 of them make exactly 66,000; the resize keeps that
    // length exact if the word is changed, and the numbers below depend on it.
    theLong.resize(66000);
    const std::string theText = theLong + "\rtail\r";
    Show(zVWPlainText::kViewerType, theText, {});
    TextTopViewer& theTop = SaveAndRebuild();
    theTop.Update();
    auto* theViewer = theTop.Viewer<zVWPlainText>();
    ASSERT_NE(theViewer, nullptr);
    // The cut only divides the text into paragraphs; no CR or other character is added at the
    // division.
    ASSERT_EQ(theViewer->GetCharacters(), theText);
    std::vector<uint16_t> theLengths;
    std::vector<bool> theEnds;
    for (const auto& theParagraph : theViewer->GetParagraphs()) {
        theLengths.push_back(theParagraph->myLength);
        theEnds.push_back(theParagraph->IsEndFlagSet());
    }
    // The stretch with its CR is 66,001 characters: 65,535 fill the first paragraph, the other 466
    // include the CR, and "tail\r" is 5. The sum is 66,006, the length of the whole text.
    EXPECT_EQ(theLengths, (std::vector<uint16_t>{65535, 66001 - 65535, 5}));
    // The first piece ends at the cut and not at a CR, so its end flag stays clear.
    EXPECT_EQ(theEnds, (std::vector<bool>{false, true, true}));
    theViewer->LayOutThrough(theLengths.size() - 1);
    EXPECT_TRUE(theViewer->CheckConsistency());
    EXPECT_EQ(NoticeCount(zVWPlainText::kConsistencyNotice), 0u);
    // The last paragraph's text is where the text has it.
    zPosition thePosition;
    // Offset 66,006 - 3 = 66,003, and the last paragraph starts at 65,535 + 466 = 66,001, which
    // leaves 2, the "i" of "tail".
    theViewer->OffsetToPosition(uint32_t(theText.size() - 3), thePosition, true);
    EXPECT_EQ(thePosition.myParagraphIndex, 2);
    EXPECT_EQ(thePosition.myOffsetInParagraph, 2);
}
