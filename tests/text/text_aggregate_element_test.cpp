/*
 * Checks how an element that ties a text element to an optional objects element keeps their two
 * ids, in memory, inside a document body and in the store. The first tests set the ids and read
 * them back as a child list, then let the aggregate take over the text element's id. The later
 * ones compare the stored bytes and send a linear text through a commit and a reopened store, so
 * the ids and the content are read from what was written.
 */
#include "text/text_aggregate_element.h"

#include "documents/text_element.h"
#include "store/linearizer.h"
#include "tests/documents/document_fixture.h"
#include "tests/text/linear_text_support.h"

namespace {

using TextAggregateElement = DocumentTest;

// The copy of an element drops its id, so the element is handed out on the heap.
std::unique_ptr<zElement> ElementWithID(uint16_t theID)
{
    auto theElement = std::make_unique<zElement>();
    theElement->SetElementID(theID);
    return theElement;
}

// An id of 0 means there is no such element, and it leaves no gap: text 0 with objects 7 gives the
// list {7}, not {7, 0}. With both set, the objects element comes first although the text element
// is set first.
TEST_F(TextAggregateElement, ItsChildrenAreTheObjectsElementThenTheTextElement)
{
    struct Case {
        uint16_t myText;
        uint16_t myObjects;
        std::vector<uint16_t> myChildren;
    };
    const Case kCases[] = {{0, 0, {}}, {0, 7, {7}}, {5, 7, {7, 5}}, {5, 0, {5}}};
    for (const Case& theCase : kCases) {
        SCOPED_TRACE(testing::Message() << theCase.myText << "/" << theCase.myObjects);
        zTextAggregateElement theElement;
        // The temporary element dies at the end of this statement, so the aggregate has to keep
        // the id and not a pointer to the element.
        theElement.SetTextElement(*ElementWithID(theCase.myText));
        theElement.SetObjectsElement(*ElementWithID(theCase.myObjects));
        std::vector<uint16_t> theChildren;
        for (uint16_t theIndex = 0; theIndex < theElement.GetChildCount(); ++theIndex)
            theChildren.push_back(theElement.GetChild(theIndex));
        EXPECT_EQ(theChildren, theCase.myChildren);
        // Index 2 lies past the longest possible list, which holds two children, and must answer
        // 0.
        EXPECT_EQ(theElement.GetChild(2), 0);
    }
}

TEST_F(TextAggregateElement, ItTakesThePlaceOfTheTextElementWhichKeepsAFreshId)
{
    const zOID theID = NewDocument();
    OpenBody theBody(theID);
    ASSERT_TRUE(theBody->LoadElements());
    auto* theText = zElement::CreateIn<zTextElement>(*theBody.Get(), 1);
    auto theAggregate = std::make_unique<zTextAggregateElement>();
    // A plain pointer is kept because a successful swap moves the aggregate into the body and
    // empties theAggregate.
    zTextAggregateElement* theElement = theAggregate.get();
    theElement->SetTextElement(*theText);
    ASSERT_TRUE(zTextAggregateElement::TakePlaceOfTextElement(theAggregate, *theBody.Get()));
    EXPECT_EQ(theAggregate, nullptr);
    EXPECT_EQ(theBody->FindElement(1), theElement);
    // The fresh id is compared with what the text element itself reports, so the test does not
    // depend on which number the body picks.
    EXPECT_EQ(theElement->GetTextElementId(), theText->GetElementID());
    EXPECT_EQ(theBody->FindElementOfType(theText->GetElementID(), zTextElement::kClassID), theText);

    // Without such a text element nothing changes and the element stays the caller's.
    auto theOther = std::make_unique<zTextAggregateElement>();
    // No element 9 was put into this body, so the swap has nothing to replace and must leave
    // ownership where it was.
    theOther->SetTextElement(*ElementWithID(9));
    EXPECT_FALSE(zTextAggregateElement::TakePlaceOfTextElement(theOther, *theBody.Get()));
    EXPECT_NE(theOther, nullptr);
}

} // namespace

namespace {

TEST_F(TextAggregateElement, ItsOwnStoredPartIsTheTwoIdsAfterTheElementPart)
{
    zTextAggregateElement theElement;
    theElement.SetTextElement(*ElementWithID(0x0105));
    theElement.SetObjectsElement(*ElementWithID(0x0207));
    zLinearizer theBase(64, 0);
    // The qualified call writes the base part alone; its length marks where the aggregate's own
    // four bytes begin in the whole form.
    theElement.zBOBElement::Linearize(theBase);
    zLinearizer theWhole(64, 0);
    theElement.Linearize(theWhole);
    ASSERT_EQ(theWhole.GetLength(), theBase.GetLength() + 4);
    const std::vector<uint8_t> theTail(theWhole.GetBuffer() + theBase.GetLength(), theWhole.GetBuffer() + theWhole.GetLength());
    // Each id is stored low byte first, so 0x0105 becomes 05 01. The text id precedes the objects
    // id here, the reverse of the child order.
    EXPECT_EQ(theTail, (std::vector<uint8_t>{0x05, 0x01, 0x07, 0x02}));
    EXPECT_EQ(theElement.GetSize(), 33u);
    EXPECT_EQ(theElement.GetDefaultViewerType(), 430);
}

TEST_F(TextAggregateElement, ComesBackFromTheStoreWithItsIdsAndItsLinearText)
{
    const zOID theID = NewDocument();
    {
        // The inner scope lets go of the writing body before the store is reopened, so the second
        // half works on a newly loaded one.
        OpenBody theBody(theID);
        ASSERT_TRUE(theBody->LoadElements());
        auto* theText = zElement::CreateIn<zTextElement>(*theBody.Get(), 3);
        auto* theAggregate = zElement::CreateIn<zTextAggregateElement>(*theBody.Get(), 4);
        theAggregate->SetTextElement(*theText);
        SetContent(*theText, "abc");
        cText theModel;
        // The paragraph starts at 0 and covers 3 characters, matching the "abc" in the text
        // element.
        theModel.myParagraphs.push_back(
            std::make_unique<zTextAggregateParagraph>(0, 3, &theModel.myDefaultParagraph, &theModel.myDefaultText));
        const std::vector<uint8_t> theBytes = theModel.Write();
        SetContent(*theAggregate, std::string_view(reinterpret_cast<const char*>(theBytes.data()), theBytes.size()));
        theBody->SetRootElement(4);
        Commit(theID);
    }
    ReopenStore();

    OpenBody theBody(theID, false);
    ASSERT_TRUE(theBody->LoadElements());
    auto* theElement = dynamic_cast<zTextAggregateElement*>(theBody->FindElementOfType(4, zTextAggregateElement::kClassID));
    ASSERT_NE(theElement, nullptr);
    EXPECT_EQ(theElement->GetTextElementId(), 3);
    EXPECT_EQ(theElement->GetObjectsElementId(), 0);
    const std::string theContent = ContentOf(*theElement);
    cText theRead;
    // A fresh model is filled from the loaded bytes, so the length 3 checked below can come from
    // nowhere but the store.
    theRead.Read(std::vector<uint8_t>(theContent.begin(), theContent.end()));
    ASSERT_EQ(theRead.myParagraphs.size(), 1u);
    EXPECT_EQ(theRead.myParagraphs[0]->myLength, 3);
}

} // namespace
