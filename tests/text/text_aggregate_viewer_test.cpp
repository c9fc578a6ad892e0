/*
 * Drives the text aggregate viewer inside a test window: loading, layout, saving, clipboard, keys,
 * mouse presses and commands. Most of the tests start from one body, built by TwoLinks, in which
 * two link elements stand as placeholder characters among letters; the viewer must keep
 * characters, object runs, the objects element's children and the link viewers in step. Show
 * builds the viewer and Updated brings it up to date before it is used; SaveAndRebuild then writes
 * it and builds a new one, after which the viewer has to be fetched again. The clipboard tests
 * read the raw blocks back, damage them on purpose and paste them. The object tests near the end
 * share two globals that record which link viewers a command reached.
 */
#include "text/text_aggregate_viewer.h"

#include "itemviewers/link_element_viewer.h"

#include "documents/clipboard_formats.h"
#include "documents/element_scrap_converter.h"
#include "documents/ordered_collection.h"
#include "documents/link_element.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/clipboard_opener.h"
#include "platform/ui/command_status.h"
#include "platform/ui/win_constants.h"
#include "tests/fixtures/ui/clipboard_data.h"
#include "tests/text/linear_text_support.h"
#include "tests/text/text_viewer_fixture.h"
#include "text/embedded_styling.h"
#include "text/run.h"
#include "text/style_commands.h"
#include "text/text_aggregate_element.h"
#include "text/text_aggregate_scrap.h"
#include "text/text_panorama.h"
#include "viewers/viewer_factory.h"

#include <algorithm>
#include <cstring>

namespace {

// Keys of the properties handed to Show: the first makes the text editable or read-only, the
// second names the element to display.
constexpr uint16_t kISEDITABLE = 280, kELEMENTID = 305;
constexpr uint16_t kLinkViewerType = 380;

// The program's own clipboard formats are registered for each test after the base set-up, since
// the copy and paste tests look them up by index.
class TextAggregateViewer : public TextViewerTest {
protected:
    void SetUp() override
    {
        TextViewerTest::SetUp();
        RegisterProgramClipboardFormats();
    }

    // The update comes first and the lookup second. EXPECT is used because the fatal ASSERT macros
    // cannot stand in a function that returns a value.
    zVWTextAggregate& Updated(TextTopViewer& theTop)
    {
        theTop.Update();
        auto* theText = theTop.Viewer<zVWTextAggregate>();
        EXPECT_NE(theText, nullptr);
        return *theText;
    }
};

// "a", link 10, "b", link 11, CR in text element 1; the text aggregate element 2 (the root) holds
// the runs; the objects element 12 lists theChildren.
TextViewerTest::BodySetUp TwoLinks(std::vector<uint16_t> theChildren, bool theSecondLink = true)
{
    // The arguments are captured by value because the returned function runs after TwoLinks has
    // ended.
    return [theChildren, theSecondLink](zDocumentSecondary& theBody) {
        auto* theText = zElement::CreateIn<zTextElement>(theBody, 1);
        // The byte 1 is the placeholder that holds an object's place in the characters. The
        // literal is split because "\x01b" would be read as the single hex escape 0x1B.
        DocumentTest::SetContent(*theText, std::string("a\x01" "b\x01\r"));
        zElement::CreateIn<zLinkElement>(theBody, 10);
        if (theSecondLink)
            zElement::CreateIn<zLinkElement>(theBody, 11);
        // The child list comes from the caller and need not match the runs inserted below, which
        // is how a test builds a body that disagrees with itself.
        auto* theObjects = zElement::CreateIn<zAggregateElement>(theBody, 12);
        for (uint16_t theChild : theChildren)
            theObjects->AddChild(theChild);
        auto* theAggregate = zElement::CreateIn<zTextAggregateElement>(theBody, 2);
        theAggregate->SetTextElement(*theText);
        theAggregate->SetObjectsElement(*theObjects);
        theBody.SetRootElement(2);

        cText theStored;
        // One paragraph from offset 0 with 5 characters: 'a', placeholder, 'b', placeholder, CR.
        auto theParagraph = std::make_unique<zTextAggregateParagraph>(0, 5, &theStored.myDefaultParagraph,
                                                                      &theStored.myDefaultText);
        // The offsets 1 and 3 are those of the two placeholder bytes. Both runs go in whatever the
        // arguments say, so without the second link the run at 3 names an element that does not
        // exist.
        for (auto [theAt, theId] : {std::pair<uint16_t, uint16_t>{1, 10}, {3, 11}}) {
            auto* theObject = new zEmbeddedStyling();
            theObject->SetObjectIndex(theId);
            theParagraph->InsertEmbedded(theAt, theObject, theStored.mySet);
        }
        theStored.myParagraphs.push_back(std::move(theParagraph));
        const Bytes theBytes = theStored.Write();
        DocumentTest::SetContent(*theAggregate, std::string(theBytes.begin(), theBytes.end()));
    };
}

TEST_F(TextAggregateViewer, ATextNeverStyledStaysAPlainTextElement)
{
    // The body starts out empty, so the viewer has to make its own text element and set it as
    // root.
    zVWTextAggregate& theText = Updated(Show(zVWTextAggregate::kViewerType, "", {}, [](zDocumentSecondary&) {}));
    EXPECT_NE(Body().GetRootElement(), 0) << "a new root text element";
    EXPECT_TRUE(theText.GetAggregateFlags() & zVWTextAggregate::NewElement);
    EXPECT_TRUE(theText.IsChanged());
    EXPECT_TRUE(theText.IsPristine());
    // The text counts as changed yet still pristine, and a save in that state must not turn the
    // plain text element into an aggregate.
    TextTopViewer& theTop = SaveAndRebuild();
    EXPECT_EQ(mySaved, 0) << "nothing written";
    theTop.Update();
    ASSERT_EQ(Body().GetElements().size(), 1u);
    EXPECT_EQ(Body().GetElements()[0]->GetClassID(), zTextElement::kClassID);
}

// The linear form once went into a content stream that writes only over bytes it already holds:
// the element came back empty from the store and the viewer failed its check.
TEST_F(TextAggregateViewer, StylesAreStoredAndTheDesignsIdThenNamesTheAggregate)
{
    // The design refers to the characters by id 7. After a save with styles that id has to lead to
    // the styled text, so the characters move to another id.
    auto theSetUp = [](zDocumentSecondary& theBody) {
        DocumentTest::SetContent(*zElement::CreateIn<zTextElement>(theBody, 7), "Hello world\r");
    };
    zVWTextAggregate& theText = Updated(Show(zVWTextAggregate::kViewerType, "", {{kELEMENTID, 7u}}, theSetUp));
    ASSERT_TRUE(theText.IsFlag(zVWPlainText::Consistent));
    // Offsets 6 to 11 cover "world". The bold run splits the paragraph in three: 0 to 6 plain, 6
    // to 11 bold, and the CR from 11 on.
    theText.ApplyTextStylingToRange(zTextStyling(0, nullptr, zTextStyling::Bold), zTextStyling::Toggle, 6, 11);

    zVWTextAggregate& theAgain = Updated(SaveAndRebuild());
    EXPECT_EQ(mySaved, 1);
    // The same id is now looked up with the aggregate's class, and the characters are then reached
    // through the id the aggregate holds.
    auto* theStored = dynamic_cast<zTextAggregateElement*>(Body().FindElementOfType(7, zTextAggregateElement::kClassID));
    ASSERT_NE(theStored, nullptr) << "id 7 now designates the text aggregate element";
    zElement* theCharacters = Body().FindElementOfType(theStored->GetTextElementId(), zTextElement::kClassID);
    ASSERT_NE(theCharacters, nullptr);
    EXPECT_NE(theStored->GetTextElementId(), 7);
    EXPECT_EQ(ContentOf(static_cast<zBOBElement&>(*theCharacters)), "Hello world\r");

    EXPECT_GT(ContentOf(*theStored).size(), 8u) << "the linear form";
    EXPECT_EQ(theAgain.GetCharacters(), "Hello world\r");
    EXPECT_FALSE(theAgain.GetAggregateFlags() & zVWTextAggregate::NewElement);
    EXPECT_TRUE(theAgain.IsFlag(zVWPlainText::Consistent));
    zStyledParagraph* theParagraph = theAgain.StyledParagraphAt(0);
    ASSERT_NE(theParagraph, nullptr);
    ASSERT_EQ(theParagraph->GetRunCount(), 3u);
    // The middle run begins where the styling was applied, which shows that the run borders
    // survived the store and not just the style bits.
    EXPECT_EQ(theParagraph->GetRun(1)->myStart, 6);
    EXPECT_EQ(theParagraph->GetRun(1)->GetTextStyling()->GetStyleBits(), zTextStyling::Bold);
    EXPECT_EQ(theParagraph->GetRun(0)->GetTextStyling()->GetStyleBits(), 0);
}

TEST_F(TextAggregateViewer, ObjectsGetViewersOnTheirLineAndTheSaveOrdersThem)
{
    // The children are listed as 11, 10 while the text has 10 before 11. A different order is no
    // damage: the text is still consistent and no notice appears.
    zVWTextAggregate& theText = Updated(Show(zVWTextAggregate::kViewerType, "", {{kISEDITABLE, 1u}}, TwoLinks({11, 10})));
    ASSERT_TRUE(theText.IsFlag(zVWPlainText::Consistent));
    EXPECT_EQ(NoticeCount(zVWPlainText::kConsistencyNotice), 0u);
    EXPECT_TRUE(theText.CanBreakAfter(1));
    // The search forward from 0 meets the placeholder at 1, and from 2 the one at 3. The search
    // backward from 3 leaves out offset 3 itself and finds 1.
    EXPECT_EQ(theText.FindEmbeddedChar(0, true, 10), 1);
    EXPECT_EQ(theText.FindEmbeddedChar(2, true, 10), 3);
    EXPECT_EQ(theText.FindEmbeddedChar(3, false, 0), 1);

    // Laying the line out builds both viewers, parked out of sight until the line is drawn.
    theText.LayOutThrough(0);
    ASSERT_EQ(theText.GetSubviewerCount(), 2);
    EXPECT_NE(dynamic_cast<zVWLinkDocElem*>(theText.GetSubviewerAt(0)), nullptr);
    const cRect theParked = theText.GetSubviewerAt(0)->GetOuterPane()->GetBounds();
    ASSERT_GT(theParked.GetHeight(), 0);
    // Twice the size to the left and above puts the whole pane outside the view: a pane 40 wide
    // sits from -80 to -40.
    EXPECT_EQ(theParked.GetLeft(), -2 * theParked.GetWidth());
    EXPECT_EQ(theParked.GetTop(), -2 * theParked.GetHeight());
    const zLine& theLine = *theText.LineAt(0);
    EXPECT_GE(theLine.myAscent, theParked.GetHeight()) << "the object stands on the baseline";

    // Drawn, the objects stand on their line; broken again, the paragraph parks them until the
    // line is drawn once more.
    zTextPanorama& thePanorama = *theText.GetTextPanorama();
    thePanorama.InvalidateAll(true);
    thePanorama.Update();
    EXPECT_GE(theText.GetSubviewerAt(0)->GetOuterPane()->GetBounds().GetLeft(), 0);
    // Breaking the paragraph again makes the old places of its objects stale, so both panes have
    // to leave the view until the next drawing.
    theText.BreakParagraph(0);
    EXPECT_LT(theText.GetSubviewerAt(0)->GetOuterPane()->GetBounds().GetLeft(), 0);
    EXPECT_LT(theText.GetSubviewerAt(1)->GetOuterPane()->GetBounds().GetLeft(), 0);

    // Nothing has been edited, so the text is marked as changed by hand before the save.
    theText.SetChanged(true);
    TextTopViewer& theTop = SaveAndRebuild();
    (void)theTop;
    auto* theObjects = dynamic_cast<zAggregateElement*>(Body().FindElementOfType(12, zAggregateElement::kClassID));
    ASSERT_NE(theObjects, nullptr);
    ASSERT_EQ(theObjects->GetChildCount(), 2);
    // The save rewrites the list from 11, 10 to 10, 11, the order in which the text holds the
    // objects.
    EXPECT_EQ(theObjects->GetChild(0), 10) << "children follow the placeholders";
    EXPECT_EQ(theObjects->GetChild(1), 11);
}

// Two ways of disagreeing: three children for two object runs, and a child 99 that the body does
// not hold while the run of element 11 goes unlisted.
TEST_F(TextAggregateViewer, ObjectsThatDisagreeWithTheirElementsFailTheCheckAndAreNotSaved)
{
    struct Case {
        const char* myName;
        std::vector<uint16_t> myChildren;
    };
    const Case theCases[] = {
        {"one child too many", {10, 11, 10}},
        {"a child naming no element", {10, 99}},
    };
    for (const Case& theCase : theCases) {
        SCOPED_TRACE(theCase.myName);
        // The count runs on from case to case, so each case is measured against the value before
        // its own viewer is shown.
        const uint16_t theBefore = NoticeCount(zVWPlainText::kConsistencyNotice);
        zVWTextAggregate& theText =
            Updated(Show(zVWTextAggregate::kViewerType, "", {{kISEDITABLE, 1u}}, TwoLinks(theCase.myChildren)));
        EXPECT_FALSE(theText.IsFlag(zVWPlainText::Consistent));
        EXPECT_GT(NoticeCount(zVWPlainText::kConsistencyNotice), theBefore);
        // Marking the text as changed makes sure that the 0 returned below comes from the failed
        // check and not from there being nothing to save.
        theText.SetChanged(true);
        EXPECT_EQ(theText.SaveToItem(), 0) << "a damaged text is not written";
        // The viewer of this case goes before the next case shows its own.
        LetGo();
    }
}

TEST_F(TextAggregateViewer, AnObjectRunNamingNoElementGetsNoViewer)
{
    zVWTextAggregate& theText =
        Updated(Show(zVWTextAggregate::kViewerType, "", {{kISEDITABLE, 1u}}, TwoLinks({10}, false)));
    EXPECT_FALSE(theText.IsFlag(zVWPlainText::Consistent)) << "the run of element 11 names nothing";
    zPosition thePosition;
    // Offset 3 is the second placeholder, whose run names element 11.
    theText.OffsetToPosition(3, thePosition, true);
    zEmbeddedStyling* theStyling = theText.EmbeddedStylingAt(thePosition);
    ASSERT_NE(theStyling, nullptr);
    // The styling is found although its element is missing, so the missing element has to be
    // noticed here, where the viewer would be made.
    EXPECT_EQ(theText.EnsureEmbeddedViewer(*theStyling), nullptr);
    cRect theCell;
    uint16_t theHeight = 0, theAscent = 0;
    // An object without a viewer reports 0 when it is measured, so layout has to be able to go on
    // without it.
    EXPECT_EQ(theText.MeasureOrPlaceEmbedded(*theStyling, theCell, 0, 0, theHeight, theAscent, false, false), 0);
}

TEST_F(TextAggregateViewer, DeletingARangeTakesItsObjectsWithTheirElements)
{
    zVWTextAggregate& theText = Updated(Show(zVWTextAggregate::kViewerType, "", {{kISEDITABLE, 1u}}, TwoLinks({10, 11})));
    theText.LayOutThrough(0);
    ASSERT_EQ(theText.GetSubviewerCount(), 2);
    // Element 11 already gone (a damaged body): the run goes all the same.
    Body().RemoveElement(11);
    // The range 0 to 4 takes both letters and both placeholders; of the 5 characters the CR
    // remains, which gives the length 1 checked below.
    theText.DeleteInParagraph(0, 0, 4);
    EXPECT_EQ(theText.GetSubviewerCount(), 0);
    EXPECT_EQ(Body().FindElement(10), nullptr);
    // Both children leave the list, the one whose element was removed beforehand included.
    EXPECT_EQ(theText.GetObjectsElement()->GetChildCount(), 0);
    zStyledParagraph& theParagraph = *theText.StyledParagraphAt(0);
    EXPECT_EQ(theParagraph.myLength, 1);
    EXPECT_EQ(theParagraph.GetRunCount(), 1u);
    // With the object runs gone, the paragraph still has one text run to carry the style of its
    // CR.
    EXPECT_TRUE(theParagraph.GetRun(0)->IsText());
}

// Index 0 stands for plain text and any other index for one of the program's formats. A format
// that is not on the clipboard gives an empty vector, which the tests use to check that it was
// left out.
std::vector<uint8_t> ClipboardBytes(uint16_t theIndex)
{
    // The clipboard must be open while the handle is fetched and read; the opener stays in scope
    // until the copy is complete.
    cClipboardOpener theOpener;
    HGLOBAL theBlock = cClipboard::Get().GetData(theIndex == 0 ? CF_TEXT : GetProgramClipboardFormat(theIndex));
    if (!theBlock)
        return {};
    const auto* theBytes = static_cast<const uint8_t*>(GlobalLock(theBlock));
    // The copy is cut to its real length afterwards. The "zTAG" size in the first bytes counts the
    // whole block, itself included; the other formats count what follows an 8-byte header, so a
    // stored 20 means 28 bytes. The minimum keeps a wrong size from making the copy longer than
    // the block.
    std::vector<uint8_t> theCopy(theBytes, theBytes + GlobalSize(theBlock));
    // The block still belongs to the clipboard, so it is unlocked but not freed.
    GlobalUnlock(theBlock);
    // Blocks are rounded up: the text ends at its NUL, the other formats say their sizes.
    if (theIndex == 0)
        theCopy.resize(std::find(theCopy.begin(), theCopy.end(), 0) - theCopy.begin() + 1);
    else if (theIndex == kTAGClipboardFormat && theCopy.size() >= 4)
        theCopy.resize(std::min<size_t>(theCopy.size(), theCopy[0] | theCopy[1] << 8 | theCopy[2] << 16));
    else if (theCopy.size() >= 4)
        theCopy.resize(std::min<size_t>(theCopy.size(), 8 + (theCopy[0] | theCopy[1] << 8 | theCopy[2] << 16)));
    return theCopy;
}

// Copies four bytes as a number because theAt need not be aligned. There is no bounds check: the
// caller must know that theAt + 4 lies within the bytes.
uint32_t Word(const std::vector<uint8_t>& theBytes, size_t theAt)
{
    uint32_t theValue = 0;
    std::memcpy(&theValue, theBytes.data() + theAt, 4);
    return theValue;
}

TEST_F(TextAggregateViewer, CopyPutsTheFormatsTheSelectionNeeds)
{
    zVWTextAggregate& theText = Updated(Show(zVWTextAggregate::kViewerType, "", {{kISEDITABLE, 1u}}, TwoLinks({10, 11})));
    // An empty range is refused quietly: the answer is false but no notice is shown, since nothing
    // has gone wrong.
    EXPECT_FALSE(theText.CopyRange(2, 2)) << "nothing selected";
    EXPECT_EQ(NoticeCount(zVWTextAggregate::kCopyNotice), 0u);

    // Plain characters only: "zTAG" with no element part, and plain text.
    ASSERT_TRUE(theText.CopyRange(2, 3));
    // The image is read in order: the total size at 0, the element part at 4 (here the lone word
    // 0), the length C of the next part at 8, the part itself from 12, the character count at 12 +
    // C, and the characters at the end. For "b" the count is 1 and the last byte is 'b'.
    std::vector<uint8_t> theTag = ClipboardBytes(kTAGClipboardFormat);
    ASSERT_GE(theTag.size(), 12u);
    EXPECT_EQ(Word(theTag, 0), theTag.size());
    EXPECT_EQ(Word(theTag, 4), 0u) << "E = 4: a single 0";
    const uint32_t theC = Word(theTag, 8);
    EXPECT_EQ(Word(theTag, 12 + theC), 1u);
    EXPECT_EQ(theTag.back(), 'b');
    EXPECT_EQ(ClipboardBytes(0), (std::vector<uint8_t>{'b', 0}));
    EXPECT_TRUE(ClipboardBytes(kElementsClipboardFormat).empty());

    // One object only: "zTAG", "zElements" and "zLinks", no plain text.
    ASSERT_TRUE(theText.CopyRange(1, 2));
    // A lone placeholder leaves no characters to offer as text, so the plain format must be
    // missing and not merely empty.
    EXPECT_TRUE(ClipboardBytes(0).empty());
    EXPECT_FALSE(ClipboardBytes(kElementsClipboardFormat).empty());
    EXPECT_FALSE(ClipboardBytes(kLinksClipboardFormat).empty());

    // A whole line through its CR: plain text with CR LF, no placeholder; the image reads back
    // with its object numbered in the scrap.
    ASSERT_TRUE(theText.CopyRange(0, 5));
    // Five characters become five bytes: the two placeholders drop out, the CR gains an LF, and a
    // NUL closes the text.
    EXPECT_EQ(ClipboardBytes(0), (std::vector<uint8_t>{'a', 'b', '\r', '\n', 0}));
    zTextAggregateScrap theScrap(theText.GetParagraphStyling(), theText.GetTextStyling());
    // The scrap is filled from the clipboard's bytes alone, so what follows shows that the image
    // carries the characters, runs and elements by itself.
    theScrap.ReadTagImage(ClipboardBytes(kTAGClipboardFormat));
    EXPECT_EQ(theScrap.GetCharacters(), std::string("a\x01" "b\x01\r"));
    ASSERT_EQ(theScrap.myElements.size(), 2u);
    EXPECT_EQ(theScrap.myElements[0]->GetClassID(), zLinkElement::kClassID);
    auto* theParagraph = dynamic_cast<zTextAggregateParagraph*>(theScrap.GetParagraphs().at(0).get());
    ASSERT_NE(theParagraph, nullptr);
    zRun* theObject = theParagraph->GetRun(theParagraph->EmbeddedRunIndexAt(3, true));
    ASSERT_NE(theObject, nullptr);
    // In the image a run holds the position of its object in myElements, counted from 0. The
    // second link is therefore 1, while in the body it is still 11.
    EXPECT_EQ(theObject->GetEmbeddedStyling()->GetObjectIndex(), 1) << "the scrap's numbering, not element 11";
    // Renumbering for the scrap must work on stylings of its own; had it touched the viewer's, the
    // runs on screen would name the wrong elements.
    EXPECT_EQ(theText.Stylings().GetCount(), 4u) << "the viewer's stylings are its own still";
    EXPECT_TRUE(theText.CheckConsistency());
}

TEST_F(TextAggregateViewer, ADamagedTagImageIsRefusedAndLeavesTheScrapEmpty)
{
    zVWTextAggregate& theText = Updated(Show(zVWTextAggregate::kViewerType, "", {{kISEDITABLE, 1u}}, TwoLinks({10, 11})));
    ASSERT_TRUE(theText.CopyRange(0, 5));
    const std::vector<uint8_t> theGood = ClipboardBytes(kTAGClipboardFormat);
    // The image ends with the character count in 4 bytes and then the 5 characters, so the count
    // begins 9 bytes before the end.
    const size_t theTAt = theGood.size() - 5 - 4;
    // Each damaged image starts from a new copy of the good one, so a case carries its own damage
    // and no other.
    auto Changed = [&](auto theChange) {
        std::vector<uint8_t> theBytes = theGood;
        theChange(theBytes);
        return theBytes;
    };
    struct Case {
        const char* myName;
        std::vector<uint8_t> myBytes;
    };
    // The image ends in 'a', 1, 'b', 1, CR, so the byte 4 from the end is the first placeholder
    // and the one 5 from the end is 'a'. Changing either breaks the match between placeholders and
    // object runs. Setting byte 5 to 0x7F makes the word at 4 at least 32512, and a count of 9
    // claims more characters than the 5 that remain.
    const Case theCases[] = {
        {"cut short", std::vector<uint8_t>(theGood.begin(), theGood.end() - 3)},
        {"total past the block", Changed([](auto& b) { b[0] = uint8_t(b[0] + 1); })},
        {"element part past the block", Changed([](auto& b) { b[5] = 0x7F; })},
        {"characters counted past the block", Changed([&](auto& b) { b[theTAt] = 9; })},
        {"a placeholder turned into a letter", Changed([](auto& b) { b[b.size() - 4] = 'x'; })},
        {"a letter turned into a placeholder", Changed([](auto& b) { b[b.size() - 5] = 1; })},
    };
    for (const Case& theCase : theCases) {
        SCOPED_TRACE(theCase.myName);
        zTextAggregateScrap theScrap(theText.GetParagraphStyling(), theText.GetTextStyling());
        // Reading has to throw. Getting past the call is reported as a failure, and the error must
        // carry the paste code.
        try {
            theScrap.ReadTagImage(theCase.myBytes);
            ADD_FAILURE() << "read";
        } catch (const xKesGeneral& theError) {
            EXPECT_EQ(theError.GetCode(), zTextAggregateScrap::kPasteFailed);
        }
        // The damage may show after some parts have been read, so the scrap must drop those too
        // and not stay half filled.
        EXPECT_TRUE(theScrap.GetParagraphs().empty());
        EXPECT_TRUE(theScrap.myElements.empty());
        EXPECT_TRUE(theScrap.GetCharacters().empty());
    }
}

// The element ids the text's object runs name, in text order.
std::vector<uint16_t> ObjectIds(const zVWTextAggregate& theText)
{
    std::vector<uint16_t> theIds;
    // The callback answers false to keep the search going; that way it visits the objects up to
    // the end of the text.
    theText.FindObject(0, theText.GetTextLength(), [&](uint32_t, zEmbeddedStyling& theStyling) {
        theIds.push_back(theStyling.GetObjectIndex());
        return false;
    });
    return theIds;
}

TEST_F(TextAggregateViewer, PastedObjectsJoinTheBodyUnderNewIdsAndSurviveTheStore)
{
    zVWTextAggregate& theText = Updated(Show(zVWTextAggregate::kViewerType, "", {{kISEDITABLE, 1u}}, TwoLinks({10, 11})));
    ASSERT_TRUE(theText.CopyRange(0, 5));
    // Offset 4 lies just before the CR. The 5 copied characters go in there with their own CR,
    // which gives 10 characters ending in two CRs.
    theText.SetCaretAtOffset(4);
    ASSERT_EQ(theText.Paste(), 1);
    EXPECT_EQ(theText.GetCharacters(), std::string("a\x01" "b\x01" "a\x01" "b\x01\r\r"));
    const std::vector<uint16_t> theIds = ObjectIds(theText);
    ASSERT_EQ(theIds.size(), 4u);
    EXPECT_EQ(theIds[0], 10);
    EXPECT_EQ(theIds[1], 11);
    // The scrap numbers its objects 0 and 1, so neither value may remain in a pasted run; 1 is
    // also the id of the text element here.
    for (uint16_t theNew : {theIds[2], theIds[3]}) {
        EXPECT_NE(theNew, 0);
        EXPECT_NE(theNew, 1) << "no scrap index is left in a run";
        ASSERT_NE(Body().FindElementOfType(theNew, zLinkElement::kClassID), nullptr);
    }
    EXPECT_NE(theIds[2], theIds[3]);
    // The two old children and the two pasted ones: each new object has to be listed as well as
    // placed in the text.
    EXPECT_EQ(theText.GetObjectsElement()->GetChildCount(), 4);
    EXPECT_TRUE(theText.CheckConsistency());
    EXPECT_EQ(NoticeCount(zVWTextAggregate::kPasteNotice), 0u);

    SaveAndRebuild();
    // The rebuild replaced the viewer, so it is fetched from the new top viewer and theText is no
    // longer used.
    zVWTextAggregate& theAgain = Updated(*myTop);
    EXPECT_TRUE(theAgain.IsFlag(zVWPlainText::Consistent));
    // The new ids must come back unchanged and in the same order, which shows that they were
    // stored in the runs.
    EXPECT_EQ(ObjectIds(theAgain), theIds);
}

TEST_F(TextAggregateViewer, PastedElementsArriveAsPlaceholdersAndTextsAreDropped)
{
    zVWTextAggregate& theText = Updated(Show(zVWTextAggregate::kViewerType, "ab\r", {{kISEDITABLE, 1u}}));
    zOrderedCollection theList;
    // The text element stands first in the list, so the paste must pass over it and still take the
    // link behind it.
    theList.Add(new zTextElement());
    theList.Add(new zLinkElement());
    PutOnClipboard(GetProgramClipboardFormat(kElementsClipboardFormat), zElementScrapConverter::MakeBlock(theList, false));
    theText.SetCaretAtOffset(1);
    ASSERT_EQ(theText.Paste(), 1);
    // One placeholder for the link at offset 1 and nothing for the text element, so the three
    // characters grow to four.
    EXPECT_EQ(theText.GetCharacters(), std::string("a\x01" "b\r"));
    const std::vector<uint16_t> theIds = ObjectIds(theText);
    ASSERT_EQ(theIds.size(), 1u);
    EXPECT_NE(Body().FindElementOfType(theIds[0], zLinkElement::kClassID), nullptr);
    size_t theTexts = 0;
    // Elements are counted by class, because the body's total also grows by the pasted link.
    for (const auto& theElement : Body().GetElements())
        theTexts += theElement->GetClassID() == zTextElement::kClassID ? 1 : 0;
    EXPECT_EQ(theTexts, 1u) << "only the viewer's own text element";
    EXPECT_TRUE(theText.CheckConsistency());
}

TEST_F(TextAggregateViewer, APasteOfADamagedImageShowsTheNoticeAndChangesNothing)
{
    zVWTextAggregate& theText = Updated(Show(zVWTextAggregate::kViewerType, "", {{kISEDITABLE, 1u}}, TwoLinks({10, 11})));
    ASSERT_TRUE(theText.CopyRange(0, 5));
    std::vector<uint8_t> theTag = ClipboardBytes(kTAGClipboardFormat);
    theTag[theTag.size() - 4] = 'x';   // a placeholder that lost its object
    PutOnClipboard(GetProgramClipboardFormat(kTAGClipboardFormat), theTag);
    // Elements and links are counted together, so either kind left behind by a paste that broke
    // off would show.
    const size_t theElements = Body().GetElements().size() + Body().GetLinks().GetCount();
    EXPECT_EQ(theText.Paste(), 0);
    EXPECT_EQ(NoticeCount(zVWTextAggregate::kPasteNotice), 1u);
    EXPECT_EQ(theText.GetCharacters(), std::string("a\x01" "b\x01\r"));
    // The image has to be refused before its objects join the body, or they must be taken out
    // again; either way the count is the same as before.
    EXPECT_EQ(Body().GetElements().size() + Body().GetLinks().GetCount(), theElements);
    EXPECT_TRUE(theText.CheckConsistency());
}

TEST_F(TextAggregateViewer, AReadOnlyTextStepsFromLinkToLinkAndEnterOpensTheSelectedOne)
{
    // In a read-only text the keys step between links instead of moving a caret. A selected link
    // is a range of one character: 1 to 2 for the first and 3 to 4 for the second.
    zVWTextAggregate& theText = Updated(Show(zVWTextAggregate::kViewerType, "", {{kISEDITABLE, 0u}}, TwoLinks({10, 11})));
    ASSERT_FALSE(theText.IsEditable());
    auto Selected = [&] {
        uint32_t theStart = 0, theEnd = 0;
        theText.GetSelectionRange(theStart, theEnd);
        return std::make_pair(theStart, theEnd);
    };
    EXPECT_EQ(theText.HandleKey(VK_END, 1, 0), 1);
    EXPECT_EQ(Selected(), std::make_pair(1u, 2u)) << "the first link from the top";
    EXPECT_TRUE(theText.IsLinkSelected());
    EXPECT_EQ(theText.HandleKey(VK_DOWN, 1, 0), 1);
    EXPECT_EQ(Selected(), std::make_pair(3u, 4u));
    EXPECT_EQ(theText.HandleKey(VK_UP, 1, 0), 1);
    EXPECT_EQ(Selected(), std::make_pair(1u, 2u));
    EXPECT_EQ(theText.HandleKey(VK_END, 1, 0), 1);
    EXPECT_EQ(Selected(), std::make_pair(1u, 2u)) << "a visible selected link stays";

    // Selecting the link selected its viewer; Enter asks it to open, and collapsing deselects it.
    zVWView* theLink = theText.GetSubviewerAt(0);
    ASSERT_NE(theLink, nullptr);
    EXPECT_TRUE(theLink->IsSelected());
    // Commands recorded during the key steps above are cleared, so the list compared below holds
    // what Enter sent.
    myTop->myCommands.clear();
    EXPECT_EQ(theText.HandleChar('\r', 1, 0), 1);
    EXPECT_EQ(myTop->myCommands, std::vector<uint16_t>{zVWTextAggregate::kOpenCommand}) << "from the link up its supervisors";
    theText.CollapseSelection(true, true);
    EXPECT_FALSE(theLink->IsSelected());
    // Enter opened the link and did not replace the selection: the characters are the same as at
    // the start.
    EXPECT_EQ(theText.GetCharacters(), std::string("a\x01" "b\x01\r"));
}

}   // namespace

// The object viewers a routed command reached, in order, and what they answer.
std::vector<cObject*> theAsked;
uint16_t theObjectAnswer = 1;

// Notes the viewer it was called for and gives the answer the current case has set. The record
// lives in globals because the command dictionary takes a plain function, which can carry no
// state.
uint16_t AnswerForObject(cObject* theTarget, cObject*, uint16_t, uint16_t, uint16_t* theOut)
{
    theAsked.push_back(theTarget);
    if (theOut)
        *theOut = 1;
    return theObjectAnswer;
}

TEST_F(TextAggregateViewer, CommandsGoToTheSelectedObjectsInTextOrder)
{
    constexpr uint16_t kCommand = 30410;
    zVWTextAggregate& theText = Updated(Show(zVWTextAggregate::kViewerType, "", {{kISEDITABLE, 1u}}, TwoLinks({10, 11})));
    // Asks for the viewer of the object at an offset and has it made if need be, so the test needs
    // no layout first. The offset must be that of a placeholder, since the styling is
    // dereferenced.
    auto ViewerAt = [&](uint32_t theOffset) {
        zPosition thePosition;
        theText.OffsetToPosition(theOffset, thePosition, true);
        return static_cast<cObject*>(theText.EnsureEmbeddedViewer(*theText.EmbeddedStylingAt(thePosition)));
    };
    cObject* const theFirst = ViewerAt(1);
    cObject* const theSecond = ViewerAt(3);
    ASSERT_TRUE(theFirst && theSecond);
    // "a", link, "b", link, CR; the command is off where nobody handles it.
    zCommandDict::RegisterFunction(kCommand, AnswerForObject, kLinkViewerType, 0, 1);
    struct Case {
        uint32_t myStart, myEnd;
        uint16_t myPhase, myObjectAnswer;
        uint16_t myAnswer;
        std::vector<cObject*> myAsked;
    };
    // An object that answers 1 passes the command on and one that answers 0 ends the round. Over 1
    // to 4 an answer of 1 therefore reaches both links, and 0 just the first. Asked for its state
    // in phase 1, the same range asks no object because the letter 'b' lies among them, while a
    // lone link is asked.
    const Case theCases[] = {
        {2, 2, 1, 1, zVWView::kNoHandler, {}},                // nothing selected
        {1, 2, 1, 0, 0, {theFirst}},                          // one object
        {1, 4, 0, 1, 1, {theFirst, theSecond}},               // both, each passing it on
        {1, 4, 0, 0, 0, {theFirst}},                          // the first takes it
        {1, 4, 1, 1, zVWView::kNotHandled, {}},               // characters among them, asked for its state
        {2, 3, 0, 1, zVWView::kNoHandler, {}},                // a character alone
    };
    for (const Case& theCase : theCases) {
        theText.SetSelection(At(theText, theCase.myStart), At(theText, theCase.myEnd), false, false);
        theObjectAnswer = theCase.myObjectAnswer;
        // The text is offered a command at two points, before and after others, and has to route
        // it to its objects in the same way at both.
        for (bool theOwnFirst : {true, false}) {
            theAsked.clear();
            // The value 9 is one that neither the text nor the handler writes, so a 0 found later
            // was really put there.
            uint16_t theOut = 9;
            const uint16_t theAnswer = theOwnFirst ? theText.HandleOwnCommand(kCommand, nullptr, theCase.myPhase, &theOut)
                                                   : theText.HandleOwnCommandLast(kCommand, nullptr, theCase.myPhase, &theOut);
            EXPECT_EQ(theAnswer, theCase.myAnswer) << theCase.myStart << ".." << theCase.myEnd << " " << theOwnFirst;
            EXPECT_EQ(theAsked, theCase.myAsked) << theCase.myStart << ".." << theCase.myEnd << " " << theOwnFirst;
            if (theCase.myAnswer == zVWView::kNotHandled) {
                EXPECT_EQ(theOut, 0);
            }
        }
    }
    // The dictionary outlives this test, so a handler left in it would still answer for link
    // viewers in later tests.
    zCommandDict::Unregister(kCommand, kLinkViewerType);
}

TEST_F(TextAggregateViewer, NamedStylesTakeTheirValuesFromTheDesignAndAgainAfterTheStore)
{
    constexpr uint16_t kFONTSIZE = 272, kFONTSTYLE = 273, kJUSTIFICATION = 281, kHeading = 301;
    // The style's values stand in the design and the text refers to them by the style's number, so
    // they have to be looked up both when the style is applied and when the text is loaded again.
    const std::vector<std::pair<uint16_t, std::vector<KV>>> theStyles = {
        {kHeading, {{kFONTSIZE, 20u}, {kFONTSTYLE, uint32_t(zTextStyling::Bold)}, {kJUSTIFICATION, 706u}}}};
    zVWTextAggregate& theText =
        Updated(ShowWithStyles(zVWTextAggregate::kViewerType, "Title\rbody text\r", {{kISEDITABLE, 1u}}, theStyles));
    const uint8_t thePlainSize = theText.GetTextStyling()->GetSize();
    // The plain size must differ from 20, or the checks below could not tell the styled title from
    // the body text.
    ASSERT_NE(thePlainSize, 20);
    // The selection covers "Title" without its CR. The paragraph style still applies to the whole
    // first paragraph, and the second must keep its own size and alignment.
    theText.SetSelection(At(theText, 0), At(theText, 5), false, false);
    theText.ApplyNamedTextStyle(kHeading);
    theText.ApplyNamedParagraphStyle(kHeading);
    // The viewer is passed in because the same checks run on two of them: the one that was styled
    // and the one built after the save.
    auto Expect = [&](zVWTextAggregate& theViewer, const char* theWhen) {
        SCOPED_TRACE(theWhen);
        const zTextStyling* theTitle = theViewer.GetTextStylingAt(0, 2);
        ASSERT_NE(theTitle, nullptr);
        // The style's number has to be kept along with the values taken from it, so that they can
        // be looked up again later.
        EXPECT_EQ(theTitle->GetStyleId(), int32_t(kHeading));
        EXPECT_EQ(theTitle->GetSize(), 20);
        EXPECT_EQ(theTitle->GetStyleBits(), zTextStyling::Bold);
        EXPECT_EQ(theViewer.GetParagraphStylingAt(0)->GetAlignment(), zParagraphStyling::Centre);
        EXPECT_EQ(theViewer.GetTextStylingAt(1, 2)->GetSize(), thePlainSize);
        EXPECT_EQ(theViewer.GetParagraphStylingAt(1)->GetAlignment(), zParagraphStyling::Left);
        // Lines exist once they have been laid out, so this call must come before the two heights
        // are compared.
        theViewer.LayOutThrough(1);
        EXPECT_GT(theViewer.LineAt(0)->myHeight, theViewer.LineAt(1)->myHeight) << "the larger font";
    };
    Expect(theText, "applied");
    SaveAndRebuild();
    Expect(Updated(*myTop), "reopened");
}

TEST_F(TextAggregateViewer, APressOnAnObjectPutsTheCaretBeforeItOrExtendsTheSelectionOverIt)
{
    zVWTextAggregate& theText = Updated(Show(zVWTextAggregate::kViewerType, "", {{kISEDITABLE, 1u}}, TwoLinks({10, 11})));
    zPosition theLinkAt;
    theText.OffsetToPosition(3, theLinkAt, true);
    zVWView* theLink = theText.EnsureEmbeddedViewer(*theText.EmbeddedStylingAt(theLinkAt));
    ASSERT_NE(theLink, nullptr);
    // Each case gives the selection before the press, the keys held, the x of the press, the
    // answer and the selection after it. An answer of 1 means the text took the press and 0 that
    // it is left to the link. A plain press at x 5 puts the caret at 3, before the link, and one
    // at 1000 puts it at 4, after it. With Shift from a caret at 0 the selection runs to 4 and
    // takes the link in, but at x -1 it ends at 3.
    struct Case {
        const char* myName;
        uint32_t mySelectedFrom, mySelectedTo;
        uint16_t myFlags;
        int32_t myX;
        int myAnswer;
        uint32_t myStart, myEnd;
    };
    // Link 11 stands at offset 3 of "a", link, "b", link, CR; the press is in its pane's terms.
    const Case theCases[] = {
        {"inside", 0, 0, 0, 5, 1, 3, 3},
        {"right of the pane", 0, 0, 0, 1000, 1, 4, 4},
        {"a selection collapses first", 0, 2, 0, 5, 1, 3, 3},
        {"shift forward takes the object", 0, 0, MK_SHIFT, 5, 1, 0, 4},
        {"shift forward left of the pane stops before it", 0, 0, MK_SHIFT, -1, 1, 0, 3},
        {"shift backward stops before it", 4, 4, MK_SHIFT, 5, 1, 3, 4},
        {"shift and control change nothing", 0, 1, MK_SHIFT | MK_CONTROL, 5, 1, 0, 1},
        {"control on a link is left to the link", 0, 0, MK_CONTROL, 5, 0, 0, 0},
    };
    for (const Case& theCase : theCases) {
        SCOPED_TRACE(theCase.myName);
        // The collapse clears what the case before left selected, the link's viewer included,
        // before this case sets its own range.
        theText.CollapseSelection(true, true);
        theText.SetSelection(At(theText, theCase.mySelectedFrom), At(theText, theCase.mySelectedTo), false, false);
        const cPoint thePoint(theCase.myX, 5);
        EXPECT_EQ(theText.SelectByClick(theLink, theLink, thePoint, thePoint, theCase.myFlags, nullptr), theCase.myAnswer);
        const auto [theStart, theEnd] = Ends(theText);
        EXPECT_EQ(std::make_pair(theStart, theEnd), std::make_pair(theCase.myStart, theCase.myEnd));
        // The link occupies 3 to 4, so its viewer is selected when the range covers that
        // character: 0 to 4 selects it, while 0 to 3 and a caret at 3 do not.
        EXPECT_EQ(theLink->IsSelected(), theStart <= 3 && theEnd > 3) << "the link's viewer follows the text";
    }

    // Through the link's own viewer, as its pane hands on a press: the text takes a plain press,
    // and the link selects itself on a Control press.
    theText.CollapseSelection(true, true);
    theText.SetCaretAtOffset(0);
    const cPoint theInside(5, 5);
    // The link's viewer passes a plain press on to the text, so it is the caret that moves to 3
    // and the link stays unselected.
    EXPECT_EQ(theLink->SelectByClick(nullptr, nullptr, theInside, theInside, 0, nullptr), 1);
    EXPECT_FALSE(theLink->IsSelected());
    EXPECT_EQ(Ends(theText), std::make_pair(3u, 3u));
    // With Control the text declines the press, as in the last case above, and the link then
    // selects itself.
    EXPECT_EQ(theLink->SelectByClick(nullptr, nullptr, theInside, theInside, MK_CONTROL, nullptr), 1);
    EXPECT_TRUE(theLink->IsSelected());
}

TEST_F(TextAggregateViewer, ObjectsAloneTakeNoTextStyle)
{
    zVWTextAggregate& theText = Updated(Show(zVWTextAggregate::kViewerType, "", {{kISEDITABLE, 1u}}, TwoLinks({10, 11})));
    constexpr uint16_t kNamedStyleEntry = 4876;
    struct Case {
        const char* myName;
        uint32_t myStart, myEnd;
        bool myEnabled;
    };
    // "a", link, "b", link, CR.
    const Case theCases[] = {
        {"a caret", 2, 2, true},
        {"a link alone", 1, 2, false},
        {"both links and the character between", 1, 4, true},
        {"a character and a link", 0, 2, true},
    };
    for (const Case& theCase : theCases) {
        SCOPED_TRACE(theCase.myName);
        // A range of 1 to 2 holds the first link and no character a style could apply to. As soon
        // as a letter is in the range, as in 0 to 2, the commands are on again.
        theText.SetSelection(At(theText, theCase.myStart), At(theText, theCase.myEnd), false, false);
        cCommandStatus theStatus;
        theText.UpdateCommandState(theStatus, 0);
        EXPECT_EQ(theStatus.IsEnabled(zStyleCommands::ID_CMD_BOLD), theCase.myEnabled);
        // Alignment belongs to the paragraph, yet it is switched off together with bold when a
        // link stands alone in the selection.
        EXPECT_EQ(theStatus.IsEnabled(zStyleCommands::ID_CMD_ALIGN_LEFT), theCase.myEnabled);
        // The value 7 is neither of the two expected results, so the check shows that the call
        // wrote to theOut in both outcomes.
        uint16_t theOut = 7;
        // The named styles are asked for their state by another route than the commands above, and
        // both must agree: 1 when enabled, otherwise kNotHandled with 0 in theOut.
        EXPECT_EQ(theText.EnableStyleCommand(nullptr, kNamedStyleEntry, 1, &theOut),
                  theCase.myEnabled ? 1 : zVWView::kNotHandled);
        EXPECT_EQ(theOut, theCase.myEnabled ? 1 : 0);
    }
}
