/*
 * Tests how a document's elements are created, numbered, saved and loaded, down to exact bytes
 * where the layout matters. The usual path is to open a body, call LoadElements, change elements,
 * commit the document, reopen the store and look at what comes back. Links take another route than
 * the other elements: they are written in the body's own record and kept in a list of their own,
 * while the rest go into the body part. Other tests cover refused parts, failed saves, lock
 * counts, validation and content requests.
 */
#include "documents/aggregate_element.h"
#include "documents/metafile_aggregate_element.h"
#include "documents/link_element.h"
#include "tests/documents/document_fixture.h"
#include "tests/fixtures/client/linear_bytes.h"
#include "tests/store/store_fixture.h"
#include "store/object_store_settings.h"
#include "store/pod.h"
#include "platform/core/error.h"

namespace {

using Body = DocumentTest;

// A body of every kind of element, committed: root aggregate 1 holding text 32768 and picture
// 32769, a link 32770 and a text element 5 outside the tree.
zOID MakeMixedDocument(const zOID& theTarget)
{
    const zOID theID = DocumentTest::NewDocument();
    OpenBody theBody(theID);
    // Loading comes first even for a new document, because a body that is not loaded hands out no
    // ids: NewElementID answers 0.
    EXPECT_TRUE(theBody->LoadElements());
    auto* theRoot = zElement::CreateIn<zAggregateElement>(*theBody.Get(), 1);
    // Automatic ids follow the order of creation, and links draw from the same sequence: text
    // 32768, picture 32769, link 32770. Several tests look elements up by these numbers, so
    // creating another automatic element earlier would break them.
    auto* theText = zElement::CreateIn<zTextElement>(*theBody.Get());
    auto* thePicture = zElement::CreateIn<zMetafileElement>(*theBody.Get());
    auto* theLink = zElement::CreateIn<zLinkElement>(*theBody.Get());
    auto* theSide = zElement::CreateIn<zTextElement>(*theBody.Get(), 5);
    DocumentTest::SetContent(*theText, "Hello, body");
    // The length is given because the content holds zero bytes, which would end a plain C string
    // after the first byte.
    DocumentTest::SetContent(*thePicture, std::string("\x01\x00\x02\x00\x06\x00", 6));
    DocumentTest::SetContent(*theSide, "side");
    theLink->SetTargetzOID(theTarget);
    theLink->SetLinkText("Target");
    theLink->SetTargetIconID(11370);
    theLink->SetTargetSurcharge(3);
    theText->SetAuxWord(7);
    theRoot->AddChild(theText->GetElementID());
    theRoot->AddChild(thePicture->GetElementID());
    theBody->SetRootElement(1);
    DocumentTest::Commit(theID);
    return theID;
}

// The expected values mirror what MakeMixedDocument sets, so a change to one needs the same change
// in the other.
TEST_F(Body, ABodyOfTextLinksAndAPictureComesBackFromTheStore)
{
    const zOID theTarget = NewDocument();
    const zOID theID = MakeMixedDocument(theTarget);
    ReopenStore();

    OpenBody theBody(theID, false);
    ASSERT_NE(theBody.Get(), nullptr);
    ASSERT_TRUE(theBody->LoadElements());
    EXPECT_EQ(theBody->GetRootElement(), 1);
    // The root, the text, the picture and element 5 make four; the link is counted only in
    // GetLinks.
    ASSERT_EQ(theBody->GetElements().size(), 4u);
    auto* theRoot = dynamic_cast<zAggregateElement*>(theBody->FindElementOfType(1, zAggregateElement::kClassID));
    ASSERT_NE(theRoot, nullptr);
    ASSERT_EQ(theRoot->GetChildCount(), 2);
    EXPECT_EQ(theRoot->GetChild(0), 32768);
    EXPECT_EQ(theRoot->GetChild(1), 32769);
    auto* theText = dynamic_cast<zTextElement*>(theBody->FindElement(32768));
    ASSERT_NE(theText, nullptr);
    EXPECT_EQ(ContentOf(*theText), "Hello, body");
    EXPECT_EQ(theText->GetAuxWord(), 7);
    EXPECT_EQ(theText->GetFlags(), 0);
    auto* thePicture = dynamic_cast<zMetafileElement*>(theBody->FindElement(32769));
    ASSERT_NE(thePicture, nullptr);
    EXPECT_EQ(ContentOf(*thePicture), std::string("\x01\x00\x02\x00\x06\x00", 6));
    auto* theSide = dynamic_cast<zTextElement*>(theBody->FindElement(5));
    ASSERT_NE(theSide, nullptr);
    EXPECT_EQ(ContentOf(*theSide), "side");

    ASSERT_EQ(theBody->GetLinks().GetCount(), 1);
    zLinkElement* theLink = theBody->GetLinks().Get(0);
    EXPECT_EQ(theLink->GetElementID(), 32770);
    EXPECT_EQ(*theLink->GetTargetzOID(), theTarget);
    EXPECT_EQ(theLink->GetLinkText()->View(), "Target");
    EXPECT_EQ(theLink->GetTargetIconID(), 11370);
    EXPECT_EQ(theLink->GetTargetSurcharge(), 3);
    EXPECT_EQ(theLink->GetFlags(), 0);
    // The next automatic id continues after the link's 32770, so links count towards the highest
    // id although they are not in the element list.
    EXPECT_EQ(theBody->NewElementID(), 32771);
}

// Elements are created in an order that differs from the expected content order, so that writing
// the content in plain list order would fail the comparison.
TEST_F(Body, ThePartHoldsTheTableThenTheRootsTreeThenChosenIdsThenTheRest)
{
    const zOID theID = NewDocument();
    {
        OpenBody theBody(theID);
        ASSERT_TRUE(theBody->LoadElements());
        auto* theLate = zElement::CreateIn<zTextElement>(*theBody.Get());        // 32768, in no tree
        auto* theSecond = zElement::CreateIn<zTextElement>(*theBody.Get());      // 32769
        auto* theFirst = zElement::CreateIn<zTextElement>(*theBody.Get());       // 32770
        auto* theChosen = zElement::CreateIn<zTextElement>(*theBody.Get(), 2);
        auto* theRoot = zElement::CreateIn<zAggregateElement>(*theBody.Get(), 1);
        SetContent(*theLate, "L");
        SetContent(*theSecond, "S");
        SetContent(*theFirst, "F");
        SetContent(*theChosen, "C");
        // The children are added with the higher id first, which makes F come before S in the
        // content: the tree's order decides, not the ids.
        theRoot->AddChild(32770);
        theRoot->AddChild(32769);
        theBody->SetRootElement(1);
        Commit(theID);
    }
    // Table: four text elements of 16 bytes and an aggregate of 18, in list order; the content
    // area at 88 holds the root's child ids, then F and S (its tree), C (a chosen id), L.
    const std::vector<uint8_t> theExpected = HexBytes(
        "52 00 00 00 05 00"
        "6A 04 00 00 00 80 03 00 5F 00 00 00 01 00 00 00"
        "6A 04 00 00 01 80 03 00 5D 00 00 00 01 00 00 00"
        "6A 04 00 00 02 80 03 00 5C 00 00 00 01 00 00 00"
        "6A 04 00 00 02 00 03 00 5E 00 00 00 01 00 00 00"
        "6C 04 00 00 01 00 03 00 58 00 00 00 04 00 00 00 02 00"
        "02 80 01 80"
        "46 53 43 4C");
    // The header takes 6 bytes, a table size of 0x52 (82) and a count of 5, so content starts at 6
    // + 82 = 88, or 0x58. The root's two child ids fill 4 bytes, which puts F at 0x5C, S at 0x5D,
    // C at 0x5E and L at 0x5F, the positions given in the table.
    const std::vector<uint8_t> theBytes = PartBytes(theID, zBOBElement::kBodyPart);
    EXPECT_EQ(ToHex(theBytes.data(), theBytes.size()), ToHex(theExpected.data(), theExpected.size()));
    // The element outside every tree and above the chosen ids is written last, with a notice.
    EXPECT_EQ(NoticeCount(zDocumentSecondary::kElementNotice), 1);
}


// Damaged parts, each next to the sound one it was made from: 16-byte text element 1 with
// content "ab" at 22.
struct DamagedPart {
    const char* myName;
    const char* myHex;
};
// The sound part is 24 bytes: 6 of header, 16 of table and 2 of content at 0x16. A length of 9
// would end at 22 + 9 = 31, beyond the part. Position FF FF FF FF plus length 2 is 1 in 32 bits,
// so a check on the sum alone would let it pass. The aggregate claims 5 children, which need 10
// bytes, but has 2.
const DamagedPart kDamagedParts[] = {
    {"header cut short", "10 00 00"},
    {"table size beyond the part", "FF 00 00 00 01 00 6A 04 00 00 01 00 03 00 16 00 00 00 02 00 00 00 61 62"},
    {"count beyond the table", "10 00 00 00 02 00 6A 04 00 00 01 00 03 00 16 00 00 00 02 00 00 00 61 62"},
    {"content beyond the part", "10 00 00 00 01 00 6A 04 00 00 01 00 03 00 16 00 00 00 09 00 00 00 61 62"},
    {"position that wraps", "10 00 00 00 01 00 6A 04 00 00 01 00 03 00 FF FF FF FF 02 00 00 00 61 62"},
    {"unknown class id", "10 00 00 00 01 00 7E 04 00 00 01 00 03 00 16 00 00 00 02 00 00 00 61 62"},
    {"a document, not an element", "10 00 00 00 01 00 04 00 00 00 01 00 03 00 16 00 00 00 02 00 00 00 61 62"},
    {"a link in the table", "10 00 00 00 01 00 68 04 00 00 01 00 03 00 16 00 00 00 02 00 00 00 61 62"},
    {"element id 0", "10 00 00 00 01 00 6A 04 00 00 00 00 03 00 16 00 00 00 02 00 00 00 61 62"},
    {"aggregate counting more children than its content",
     "12 00 00 00 01 00 6C 04 00 00 01 00 03 00 18 00 00 00 02 00 00 00 05 00 01 00"},
};

TEST_F(Body, ADamagedPartIsRefusedWholeAndLeavesTheBodyNotLoaded)
{
    const zOID theSound = NewDocument();
    // The sound part is loaded first, to show that the refusals below come from the changed bytes
    // and not from the way the parts are written.
    WritePart(theSound, HexBytes("10 00 00 00 01 00 6A 04 00 00 01 00 03 00 16 00 00 00 02 00 00 00 61 62"));
    {
        OpenBody theBody(theSound, false);
        ASSERT_TRUE(theBody->LoadElements());
        auto* theText = dynamic_cast<zTextElement*>(theBody->FindElement(1));
        ASSERT_NE(theText, nullptr);
        EXPECT_EQ(ContentOf(*theText), "ab");
    }
    std::vector<zOID> theDamaged;
    for (const DamagedPart& theCase : kDamagedParts) {
        // One document for each case, pushed in table order, so that the same index finds both the
        // document and the case's name after the reopen.
        theDamaged.push_back(NewDocument());
        WritePart(theDamaged.back(), HexBytes(theCase.myHex));
    }
    ReopenStore();
    for (size_t theIndex = 0; theIndex < theDamaged.size(); ++theIndex) {
        SCOPED_TRACE(kDamagedParts[theIndex].myName);
        OpenBody theBody(theDamaged[theIndex], false);
        // The refusal has to arrive as an error with a nonzero code; the checks after it make sure
        // no elements from before the failure stay behind.
        EXPECT_NE(CodeOf([&] { theBody->LoadElements(); }), 0);
        EXPECT_FALSE(theBody->IsLoaded());
        EXPECT_TRUE(theBody->GetElements().empty());
        EXPECT_EQ(theBody->NewElementID(), 0);
    }
}

TEST_F(Body, AutomaticIdsStartAboveTheHighestAndNeverWrapToNoId)
{
    const zOID theID = NewDocument();
    {
        OpenBody theBody(theID);
        ASSERT_TRUE(theBody->LoadElements());
        // Ids from 32768 up are given out automatically and cannot be claimed. A claim answers the
        // id itself when it is granted and 0 when it is refused, as with the second claim of 3
        // once an element has it.
        EXPECT_EQ(theBody->ClaimElementID(32768), 0);
        EXPECT_EQ(theBody->ClaimElementID(3), 3);
        zElement::CreateIn<zTextElement>(*theBody.Get(), 3);
        EXPECT_EQ(theBody->ClaimElementID(3), 0);
        // A refused requested id falls back to an automatic one.
        EXPECT_EQ(zElement::CreateIn<zTextElement>(*theBody.Get(), 3)->GetElementID(), 32768);
        EXPECT_EQ(theBody->RenumberElement(32768, 0xFFFF), 0);
        // The highest id in use is 65535: the next id must be a free one above 32767, not 0.
        zElement::CreateIn<zLinkElement>(*theBody.Get())->SetElementID(0xFFFF);
        Commit(theID);
    }
    ReopenStore();
    // The stored ids are now 3, 32768 and the link's 65535. One above the highest would wrap to 0
    // in 16 bits, so the search has to find the free 32769 and then 32770.
    OpenBody theBody(theID);
    EXPECT_EQ(theBody->NewElementID(), 0);   // not loaded yet
    ASSERT_TRUE(theBody->LoadElements());
    EXPECT_EQ(theBody->NewElementID(), 32769);
    EXPECT_EQ(theBody->NewElementID(), 32770);
}

TEST_F(Body, RemovedElementsStayRemovedAfterASave)
{
    const zOID theID = MakeMixedDocument(NewDocument());
    {
        OpenBody theBody(theID);
        ASSERT_TRUE(theBody->LoadElements());
        // Removing an aggregate takes its children along, which leaves only element 5 in the
        // element list.
        theBody->RemoveElement(1);   // the root and, through it, 32768 and 32769
        theBody->RemoveElement(4);   // no such element
        // The single notice comes from the request for the missing id 4; removing elements that
        // exist gives none.
        EXPECT_EQ(NoticeCount(zDocumentSecondary::kElementNotice), 1);
        EXPECT_EQ(theBody->GetElements().size(), 1u);
        Commit(theID);
    }
    ReopenStore();
    {
        OpenBody theBody(theID);
        ASSERT_TRUE(theBody->LoadElements());
        ASSERT_EQ(theBody->GetElements().size(), 1u);
        EXPECT_EQ(theBody->GetElements()[0]->GetElementID(), 5);
        theBody->RemoveElement(5);
        Commit(theID);
    }
    ReopenStore();
    OpenBody theBody(theID);
    ASSERT_TRUE(theBody->LoadElements());
    EXPECT_TRUE(theBody->GetElements().empty());
    // The link was in no tree and was never removed, so it outlives an otherwise empty body.
    EXPECT_EQ(theBody->GetLinks().GetCount(), 1);
}

TEST_F(Body, ASaveOfUnchangedElementsLeavesThePartAlone)
{
    const zOID theID = MakeMixedDocument(NewDocument());
    ReopenStore();
    const std::vector<uint8_t> theBefore = PartBytes(theID, zBOBElement::kBodyPart);
    OpenBody theBody(theID);
    ASSERT_TRUE(theBody->LoadElements());
    // Rewrite the stored part behind the body's back: an unchanged body must not write it.
    std::vector<uint8_t> theMarked = theBefore;
    // Flipping the last byte changes content but neither the length nor the table, so the marked
    // part can be told from the original and keeps its layout.
    theMarked.back() ^= 0xFF;
    WritePart(theID, theMarked);
    Commit(theID);
    EXPECT_EQ(PartBytes(theID, zBOBElement::kBodyPart), theMarked);
}

TEST_F(Body, AFlowZeroAggregateBecomesTheRootOfABodyWithoutOne)
{
    const zOID theID = NewDocument();
    OpenBody theBody(theID);
    ASSERT_TRUE(theBody->LoadElements());
    // The name flow0 maps to id 3. The test sets no root itself, yet after the commit the
    // aggregate with that id is the root.
    zElement::CreateIn<zAggregateElement>(*theBody.Get(), zDocumentSecondary::LookupFlowName("flow0"));
    Commit(theID);
    EXPECT_EQ(theBody->GetRootElement(), 3);
    EXPECT_EQ(zDocumentSecondary::LookupFlowName("Body"), 0);
    EXPECT_EQ(zDocumentSecondary::LookupFlowName("side bar"), 2);
}

TEST_F(Body, ReplaceTakesOnlyADetachedElementAndGivesTheOldOneAFreshId)
{
    const zOID theID = NewDocument();
    OpenBody theBody(theID);
    ASSERT_TRUE(theBody->LoadElements());
    auto* theOld = zElement::CreateIn<zTextElement>(*theBody.Get(), 1);
    auto theNew = std::make_unique<zAggregateElement>();
    std::unique_ptr<zElement> theElement = std::move(theNew);
    theElement->SetFlag(zElement::kDetached, false);
    // A refusal answers 0 and leaves the element with the caller, which is why the same pointer
    // can be offered again below.
    EXPECT_EQ(theBody->ReplaceElement(theElement, *theOld), 0);
    ASSERT_NE(theElement, nullptr);
    theElement->SetFlag(zElement::kDetached, true);
    // On success the new element takes over id 1 and the old one moves to the first automatic id,
    // 32768, which is also the return value. The old element stays alive in the body, so the
    // reference to it is still good.
    const uint16_t theFresh = theBody->ReplaceElement(theElement, *theOld);
    EXPECT_EQ(theFresh, 32768);
    EXPECT_EQ(theOld->GetElementID(), theFresh);
    EXPECT_NE(theBody->FindElementOfType(1, zAggregateElement::kClassID), nullptr);
}

TEST_F(Body, OnlyTheLastCloseReleasesStreamsAndLocks)
{
    const zOID theID = MakeMixedDocument(NewDocument());
    ReopenStore();
    zItemLocker theLock(theID);
    auto* theDocument = theLock.GetPtrAs<zDocument>();
    zDocumentSecondary* theBody = theDocument->OpenSecondary();
    ASSERT_TRUE(theBody->LoadElements());
    // The second open raises the open count to 2. The lock count is taken after it, so that the
    // first close can be shown to release nothing.
    theDocument->OpenSecondary();
    const uint32_t theLocks = theID.GetLockCount(kSecondaryIndex);
    theDocument->CloseSecondary();
    EXPECT_EQ(theBody->GetOpenCount(), 1);
    EXPECT_EQ(theID.GetLockCount(kSecondaryIndex), theLocks);
    auto* theText = dynamic_cast<zTextElement*>(theBody->FindElement(32768));
    ASSERT_NE(theText->GetOpenStream(), nullptr);
    theDocument->CloseSecondary();
    EXPECT_EQ(theBody->GetOpenCount(), 0);
    EXPECT_LT(theID.GetLockCount(kSecondaryIndex), theLocks);
    EXPECT_EQ(theText->GetOpenStream(), nullptr);
    // The body and text pointers are used after the last close, so closing must release the stream
    // and locks without destroying the elements; the content can still be read afterwards.
    EXPECT_EQ(ContentOf(*theText), "Hello, body");
}

} // namespace

namespace {

// An element whose content cannot be had when the body is saved.
class UnreadableElement : public zTextElement {
public:
    using zTextElement::zTextElement;
    // The error is raised while the body is being written, so the save is broken off partway
    // rather than refused beforehand.
    void WriteContent(cStream&, uint16_t) override { throw xKesGeneral(13164, xKesGeneral::KeepRunning, "unreadable"); }
};

TEST_F(Body, ASaveThatFailsLeavesThePreviousBody)
{
    const zOID theID = MakeMixedDocument(NewDocument());
    ReopenStore();
    const std::vector<uint8_t> theBefore = PartBytes(theID, zBOBElement::kBodyPart);
    {
        OpenBody theBody(theID);
        ASSERT_TRUE(theBody->LoadElements());
        // A real change is made next to the unreadable element, so the body has something new to
        // write and the unchanged part proves that none of it got through.
        SetContent(*static_cast<zTextElement*>(theBody->FindElement(32768)), "changed");
        zElement::CreateIn<UnreadableElement>(*theBody.Get(), 8);
        zItemLocker theLock(theID);
        EXPECT_NE(CodeOf([&] { theLock.GetPtrAs<zDocument>()->Commit(); }), 0);
        EXPECT_EQ(PartBytes(theID, zBOBElement::kBodyPart), theBefore);
        // Without the unreadable element, nothing is left in this body to make a later save fail.
        theBody->RemoveElement(8);
    }

    // A part that cannot grow on disk: the old bytes stay and still load.
    zObjectStoreSettings::Get().myMinUPodFileSize = 0;
    // With both minimum sizes at 0 even this small part is kept in a file. The assertion on
    // IsInMemory guards this, since a file size limit would mean nothing for a part held in
    // memory.
    zObjectStoreSettings::Get().myMinSPodFileSize = 0;
    const zOID theFiled = MakeMixedDocument(NewDocument());
    ReopenStore();
    zItemLocker thePod(theFiled, zBOBElement::kBodyPart);
    auto* theFile = thePod.GetPtrAs<zPod>();
    ASSERT_NE(theFile, nullptr);
    ASSERT_FALSE(theFile->IsInMemory());
    const std::vector<uint8_t> theStored = PartBytes(theFiled, zBOBElement::kBodyPart);
    {
        OpenBody theBody(theFiled);
        ASSERT_TRUE(theBody->LoadElements());
        SetContent(*static_cast<zTextElement*>(theBody->FindElement(32768)), std::string(4000, 'g'));
        // The text grows from 11 to 4000 bytes, while the file may grow by only 16, so the write
        // has to fail.
        cFileSizeLimit theLimit(theStored.size() + 16);
        zItemLocker theLock(theFiled);
        // The failure may come back as an answer of 0 or as a thrown error. Starting at 1 makes
        // sure that 0 is only seen when one of the two happened.
        int theAnswer = 1;
        try {
            theAnswer = theLock.GetPtrAs<zDocument>()->Commit();
        } catch (const cError&) {
            theAnswer = 0;   // the file layer's error, passed on
        }
        EXPECT_EQ(theAnswer, 0);
    }
    std::vector<uint8_t> theAfter = PartBytes(theFiled, zBOBElement::kBodyPart);
    // The failed write may have left extra bytes at the end, so only the length of the old part is
    // compared.
    theAfter.resize(theStored.size());
    EXPECT_EQ(theAfter, theStored);
}

} // namespace

namespace {

TEST_F(Body, ValidationCountsMismatchesAndUnreferencedElements)
{
    const zOID theID = NewDocument();
    OpenBody theBody(theID);
    ASSERT_TRUE(theBody->LoadElements());
    zElement::CreateIn<zTextElement>(*theBody.Get(), 1);       // the root, but not an aggregate
    zElement::CreateIn<zTextElement>(*theBody.Get(), 2);       // as listed
    zElement::CreateIn<zTextElement>(*theBody.Get(), 5);       // listed nowhere
    zElement::CreateIn<zLinkElement>(*theBody.Get());          // 32768: automatic ids are never reported
    theBody->SetRootElement(1);
    const uint16_t kAggregates[] = {zAggregateElement::kClassID, 0};
    const uint16_t kTexts[] = {zTextElement::kClassID, 0};
    // An entry with id 0 stands for the root, whichever element that is, and id 2 for itself. The
    // list ends at the null type list, not at id 0, and each type list ends with 0.
    const zDocumentSecondary::ValidationEntry kTable[] = {{0, kAggregates}, {2, kTexts}, {0, nullptr}};
    uint16_t theMismatches = 0;
    uint16_t theUnreferenced = 0;
    std::string theLog;
    EXPECT_FALSE(theBody->Validate(kTable, theMismatches, theUnreferenced, &theLog));
    // Element 1 is the root but a text (1130), where the table wants an aggregate; element 5 is in
    // no entry. Element 2 matches, and 32768 is left out because it is automatic.
    EXPECT_EQ(theMismatches, 1);
    EXPECT_EQ(theUnreferenced, 1);
    EXPECT_EQ(theLog, "Mismatch: ElementId 1 is of type 1130\nUnreferencable: ElementId 5 is of type 1130\n");
    // Repair works from the same table and removes both reported elements, the root included,
    // while 2 and 32768 stay.
    theBody->Repair(kTable, true, true);
    EXPECT_EQ(theBody->FindElement(1), nullptr);
    EXPECT_EQ(theBody->FindElement(5), nullptr);
    EXPECT_NE(theBody->FindElement(2), nullptr);
    EXPECT_NE(theBody->FindElement(32768), nullptr);
}

TEST_F(Body, AMetafileAggregateMakesItsPictureInTheSameBody)
{
    const zOID theID = NewDocument();
    OpenBody theBody(theID);
    ASSERT_TRUE(theBody->LoadElements());
    auto* theAggregate = zElement::CreateIn<zMetafileAggregateElement>(*theBody.Get(), 4);
    // The picture is the aggregate's one child from the start, and it does not count as an extra
    // child.
    ASSERT_EQ(theAggregate->GetChildCount(), 1);
    EXPECT_NE(theBody->FindElementOfType(theAggregate->GetPicture(), zMetafileElement::kClassID), nullptr);
    EXPECT_EQ(theAggregate->GetExtraChildCount(), 0);
}

class RecordingNotifyee : public zBOBRequester {
public:
    // Each answer is kept with its cookie, so a test can check both how often it was told and for
    // which request.
    void ContentArrived(uint16_t theCookie, cObject*, int theAvailable) override { myTold.push_back({theCookie, theAvailable}); }
    std::vector<std::pair<uint16_t, int>> myTold;
};

TEST_F(Body, AContentRequestForStoredContentIsAnsweredAtOnce)
{
    const zOID theID = MakeMixedDocument(NewDocument());
    ReopenStore();
    OpenBody theBody(theID, false);
    ASSERT_TRUE(theBody->LoadElements());
    RecordingNotifyee theNotifyee;
    theBody->RequestElementContent(32768, &theNotifyee, 9);
    // The answer is expected before RequestElementContent returns: one call with the request's
    // cookie 9 and an availability of 1.
    ASSERT_EQ(theNotifyee.myTold.size(), 1u);
    EXPECT_EQ(theNotifyee.myTold[0], (std::pair<uint16_t, int>{9, 1}));
    EXPECT_TRUE(theBody->IsElementContentAvailable(32768));
    // There is no element 4 in the mixed document, and the request for it shows up as a notice.
    theBody->RequestElementContent(4, &theNotifyee, 9);
    EXPECT_EQ(NoticeCount(zDocumentSecondary::kElementNotice), 1);
}

} // namespace

namespace {

TEST_F(Body, TheBodyRecordEndsWithTheDiscardDateTheRootAndTheLinks)
{
    const zOID theID = NewDocument();
    // This body is built directly, outside the store, because only the bytes from Linearize matter
    // here.
    zDocumentSecondary theBody(theID);
    theBody.SetDiscardDate(cTimeStamp(0x01020304));
    zLinearizer theEmpty;
    theBody.Linearize(theEmpty);
    EXPECT_EQ(ToHex(theEmpty.GetBuffer(), 2), "05 00");
    // Without links: the date, root 0 and a count of 0.
    EXPECT_EQ(ToHex(theEmpty.GetBuffer() + theEmpty.GetLength() - 8, 8), "04 03 02 01 00 00 00 00");

    auto theLink = std::make_unique<zLinkElement>();
    theLink->SetElementID(0x8001);
    theLink->SetTargetzOID(zOID::FromHalves(0x44332211, 0x88776655));
    theLink->SetTargetIconID(0x1234);
    theLink->SetLinkText("ab");
    theBody.InsertElement(std::move(theLink), true);
    theBody.SetRootElement(0x8001);
    zLinearizer theWithLink;
    theBody.Linearize(theWithLink);
    // Numbers are written low byte first: the date, root 0x8001 and a link count of 1, then the
    // link with its class id, its own id, the 8 bytes of the target, the icon id 0x1234 and the
    // text after its length of 2.
    const char* const kTail = "04 03 02 01 01 80 01 00 68 04 00 00 01 80 11 22 33 44 55 66 77 88 00 00 34 12 02 00 61 62";
    const size_t theTailLength = HexBytes(kTail).size();
    // The record without links already ended in 8 bytes of date, root and count, so the link may
    // add only the other 30 - 8 = 22.
    ASSERT_EQ(theWithLink.GetLength(), theEmpty.GetLength() + theTailLength - 8);
    EXPECT_EQ(ToHex(theWithLink.GetBuffer() + theWithLink.GetLength() - theTailLength, theTailLength), kTail);
}

} // namespace
