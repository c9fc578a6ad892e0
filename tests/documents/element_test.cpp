/*
 * Checks body elements at three levels: the bytes a single element writes, its behaviour as an
 * object, and its content inside a document's body. StoredForm and Read are the two directions of
 * the byte tests: one linearizes an element to hex text, the other builds one through the
 * constructor table. Tests on content make the element in an open body, or commit and reopen to
 * read it from the store. The last test registers an attribute of its own and stores a link under
 * it.
 */
#include "documents/aggregate_element.h"
#include "documents/metafile_aggregate_element.h"
#include "documents/metafile_element.h"
#include "documents/text_element.h"
#include "documents/article.h"
#include "documents/link_attribute.h"
#include "documents/link_element.h"
#include "items/attribute_list.h"
#include "items/db_constructors.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "tests/documents/document_fixture.h"
#include "tests/fixtures/client/linear_bytes.h"
#include "tests/store/store_fixture.h"
#include "text/text_aggregate_element.h"
#include "platform/core/file.h"
#include "platform/core/file_spec.h"

#include <functional>

namespace {

using Elements = DocumentTest;

std::string StoredForm(zGenericElement2& theElement)
{
    zLinearizer theLinearizer;
    theElement.Linearize(theLinearizer);
    return ToHex(theLinearizer.GetBuffer(), theLinearizer.GetLength());
}

// Builds through the constructor table, as a body's table is read.
std::unique_ptr<zGenericElement2> Read(const std::vector<uint8_t>& theBytes)
{
    zDecompressor theSource(theBytes.data(), uint32_t(theBytes.size()), 0);
    std::unique_ptr<zTransferable> theObject = CreateStorable(theSource);
    // An element that reads fewer bytes than were written would leave some over, so the source
    // must be used up exactly.
    EXPECT_TRUE(theSource.IsAtEnd());
    return std::unique_ptr<zGenericElement2>(dynamic_cast<zGenericElement2*>(theObject.release()));
}

// myHex serves in both directions: it is what the element from myMake must write, and what Read is
// given to build a second element that must write it again.
struct StoredCase {
    const char* myName;
    std::function<std::unique_ptr<zGenericElement2>()> myMake;
    const char* myHex;
    uint16_t myViewerType;
};

TEST_F(Elements, EachClassWritesItsStoredFormAndIsReadBackByTheTable)
{
    // Numbers are stored low byte first, and the first two bytes pick the class in the constructor
    // table. In the plain case, 67 04 is followed by the aux word 0x0102 as 02 01 and the id 7 as
    // 07 00.
    const StoredCase kCases[] = {
        {"generic", [] { return std::make_unique<zGenericElement2>(); }, "65 04", 0},
        {"plain", [] {
             auto e = std::make_unique<zElement>();
             e->SetAuxWord(0x0102);
             e->SetElementID(7);
             return e;
         }, "67 04 02 01 07 00", 0},
        {"text", [] {
             auto e = std::make_unique<zTextElement>();
             e->SetElementID(0x8001);
             e->SetStoredRange(3, 0x11223344, 5);
             return e;
         }, "6A 04 00 00 01 80 03 00 44 33 22 11 05 00 00 00", 386},
        {"metafile", [] { return std::make_unique<zMetafileElement>(); }, "6E 04 00 00 00 00 03 00 00 00 00 00 00 00 00 00", 389},
        {"aggregate", [] {
             auto e = std::make_unique<zAggregateElement>();
             e->SetElementID(1);
             // Two children show up as a count alone, the closing 02 00; their ids 2 and 3 belong
             // to the content and are absent from the stored form.
             e->AddChild(2);
             e->AddChild(3);
             return e;
         }, "6C 04 00 00 01 00 03 00 00 00 00 00 00 00 00 00 02 00", 384},
        {"metafile aggregate", [] { return std::make_unique<zMetafileAggregateElement>(); },
         "6F 04 00 00 00 00 03 00 00 00 00 00 00 00 00 00 00 00", 389},
        {"link", [] {
             auto e = std::make_unique<zLinkElement>();
             e->SetElementID(9);
             e->SetTargetzOID(zOID::FromHalves(0x04030201, 0x08070605));
             // Stored as FE FF, followed by the icon 11370 (0x2C6A) as 6A 2C, the text length as
             // 02 00 and the text without a terminator.
             e->SetTargetSurcharge(-2);
             e->SetTargetIconID(11370);
             e->SetLinkText("Hi");
             return e;
         }, "68 04 00 00 09 00 01 02 03 04 05 06 07 08 FE FF 6A 2C 02 00 48 69", 380},
        {"text aggregate", [] {
             auto e = std::make_unique<zTextAggregateElement>();
             zElement theText;
             theText.SetElementID(5);
             e->SetTextElement(theText);
             return e;
         }, "6D 04 00 00 00 00 03 00 00 00 00 00 00 00 00 00 05 00 00 00", 430},
    };
    for (const StoredCase& theCase : kCases) {
        SCOPED_TRACE(theCase.myName);
        auto theElement = theCase.myMake();
        EXPECT_EQ(StoredForm(*theElement), theCase.myHex);
        auto theRead = Read(HexBytes(theCase.myHex));
        ASSERT_NE(theRead, nullptr);
        EXPECT_EQ(theRead->GetClassID(), theElement->GetClassID());
        EXPECT_EQ(StoredForm(*theRead), theCase.myHex);
        EXPECT_EQ(theRead->GetDefaultViewerType(), theCase.myViewerType);
        // The generic element is no zElement and has no flags to check. The others come back
        // detached and, since the comparison is exact, not marked as changed.
        if (auto* theRecord = dynamic_cast<zElement*>(theRead.get())) {
            EXPECT_EQ(theRecord->GetFlags(), zElement::kDetached);
        }
    }
}

TEST_F(Elements, AnAggregateReadFromItsStoredFormHasACountButNoIdsUntilAttached)
{
    // The stored form gives four bytes of content and a count of two, that is two ids of two bytes
    // each. A detached element has no body to fetch them from, so the count is known while
    // GetChild answers 0.
    auto theRead = Read(HexBytes("6C 04 00 00 01 00 03 00 00 00 00 00 04 00 00 00 02 00"));
    auto* theAggregate = dynamic_cast<zAggregateElement*>(theRead.get());
    ASSERT_NE(theAggregate, nullptr);
    EXPECT_FALSE(theAggregate->IsLoaded());
    EXPECT_EQ(theAggregate->GetChildCount(), 2);
    EXPECT_EQ(theAggregate->GetChild(0), 0);
    EXPECT_TRUE(zAggregateElement().IsLoaded());
}

TEST_F(Elements, ChildListEditsFollowTheirRules)
{
    zAggregateElement theAggregate;
    for (uint16_t theID : {4, 5, 4})
        theAggregate.AddChild(theID);
    theAggregate.RemoveChild(4);     // only the first
    theAggregate.RemoveChild(9);     // not there
    theAggregate.InsertChild(6, 99); // past the end appends
    theAggregate.InsertChild(7, 0);
    // Outside the list, so nothing happens. The list runs from 4 5 4 to 5 4, then 5 4 6 and 7 5 4
    // 6.
    theAggregate.RemoveChildAt(10);
    std::vector<uint16_t> theChildren;
    for (uint16_t theIndex = 0; theIndex < theAggregate.GetChildCount(); ++theIndex)
        theChildren.push_back(theAggregate.GetChild(theIndex));
    EXPECT_EQ(theChildren, (std::vector<uint16_t>{7, 5, 4, 6}));

    zMetafileAggregateElement thePicture;
    thePicture.SetExtraChild(2, 8);   // fills the places before it with 0
    // One child slot lies ahead of the extra ones, so three extra places make four children.
    // Reading past the end answers 0, and taking the last extra child shortens the list to three.
    EXPECT_EQ(thePicture.GetChildCount(), 4);
    EXPECT_EQ(thePicture.GetExtraChildCount(), 3);
    EXPECT_EQ(thePicture.GetExtraChild(2), 8);
    EXPECT_EQ(thePicture.GetExtraChild(7), 0);
    EXPECT_EQ(thePicture.TakeExtraChild(2), 8);
    EXPECT_EQ(thePicture.GetChildCount(), 3);
}

TEST_F(Elements, NumberedFieldsReachOnlyTheIdAndTheAuxWord)
{
    zElement theElement;
    theElement.SetElementID(3);
    EXPECT_EQ(*static_cast<uint16_t*>(theElement.GetFieldAddress(0)), 3);
    EXPECT_EQ(theElement.GetFieldAddress(2), nullptr);
    // The id can be read by number but not written: it stays 3. Clearing the changed flag next
    // makes sure that the check at the end sees the effect of writing field 1.
    theElement.SetField(0, 9);
    EXPECT_EQ(theElement.GetElementID(), 3);
    theElement.SetFlag(zElement::kChanged, false);
    theElement.SetField(1, 12);
    EXPECT_EQ(theElement.GetAuxWord(), 12);
    EXPECT_TRUE(theElement.HasFlag(zElement::kChanged));
}

TEST_F(Elements, ACloneIsDetachedChangedWithoutIdAndCarriesTheContent)
{
    const zOID theID = NewDocument();
    OpenBody theBody(theID);
    ASSERT_TRUE(theBody->LoadElements());
    auto* theText = zElement::CreateIn<zTextElement>(*theBody.Get(), 4);
    theText->SetAuxWord(2);
    SetContent(*theText, "copy me");
    // The clone has its own private copy of the content, which can be read although the clone is
    // in no body. Its id falls back to 0, while the aux word comes along.
    auto theClone = theText->Clone();
    auto* theCopy = dynamic_cast<zTextElement*>(theClone.get());
    ASSERT_NE(theCopy, nullptr);
    EXPECT_EQ(theCopy->GetElementID(), 0);
    EXPECT_EQ(theCopy->GetAuxWord(), 2);
    EXPECT_EQ(theCopy->GetFlags(), zElement::kDetached | zElement::kChanged);
    EXPECT_EQ(theCopy->GetStreamState(), zBOBElement::StreamState::Private);
    EXPECT_EQ(ContentOf(*theCopy), "copy me");
    EXPECT_EQ(theCopy->GetContentLength(), 7u);
}

TEST_F(Elements, AContentReaderAnswersTheStoredLength)
{
    const zOID theID = NewDocument();
    {
        OpenBody theBody(theID);
        ASSERT_TRUE(theBody->LoadElements());
        SetContent(*zElement::CreateIn<zTextElement>(*theBody.Get(), 1), "twelve bytes");
        Commit(theID);
    }
    // Reopening drops the stream the content was written through, so the length must come from the
    // stored element. With the body opened without the in-use flag, the text is in the Reader
    // state.
    ReopenStore();
    OpenBody theBody(theID, false);
    ASSERT_TRUE(theBody->LoadElements());
    auto* theText = dynamic_cast<zTextElement*>(theBody->FindElement(1));
    ASSERT_EQ(theText->GetStreamState(), zBOBElement::StreamState::Reader);
    EXPECT_EQ(theText->GetContentLength(), 12u);
}

TEST_F(Elements, ALinkForAnItemCopiesWhatItShowsAndPricesOnlyDocuments)
{
    const zOID theDocument = NewDocument();
    {
        zItemLocker theLock(theDocument);
        auto* theItem = theLock.GetPtrAs<zDocument>();
        theItem->SetTitle("Priced");
        theItem->SetDocSurcharge(5);
    }
    const zOID thePlain = zItem::Create(zItem::Secondary::Without, 4101, false, 1);
    {
        zItemLocker theLock(thePlain);
        theLock.GetPtrAs<zItem>()->SetTitle("Plain");
    }
    // No item is made for this id. The link still keeps it as its target and shows a fallback
    // title and icon instead of failing.
    const zOID theMissing = zOID::FromHalves(0x1234, 0x10050000);
    zLinkElement theToDocument(theDocument);
    EXPECT_EQ(*theToDocument.GetTargetzOID(), theDocument);
    EXPECT_EQ(theToDocument.GetLinkText()->View(), "Priced");
    EXPECT_EQ(theToDocument.GetTargetSurcharge(), 5);
    EXPECT_EQ(theToDocument.GetTargetIconID(), zDocument::kDocumentIcon);
    zLinkElement theToPlain(thePlain);
    EXPECT_EQ(theToPlain.GetTargetSurcharge(), 0);
    EXPECT_EQ(theToPlain.GetLinkText()->View(), "Plain");
    zLinkElement theToMissing(theMissing);
    EXPECT_EQ(*theToMissing.GetTargetzOID(), theMissing);
    EXPECT_EQ(theToMissing.GetLinkText()->View(), "Title Not Available");
    EXPECT_EQ(theToMissing.GetTargetIconID(), 11379);
    EXPECT_EQ(theToMissing.GetTargetSurcharge(), 0);
    EXPECT_TRUE(theToMissing.IsDetached());
}

TEST_F(Elements, AMetafileImportCopiesTheWholeFile)
{
    const std::string theBytes(1300, 'm');
    const cFileSpec thePath((myHome / "picture.zmf").string());
    {
        cFile theFile(thePath);
        theFile.Open(cFile::CreateReadWrite);
        uint32_t theCount = uint32_t(theBytes.size());
        theFile.Write(theBytes.data(), theCount);
    }
    zMetafileElement thePicture;
    EXPECT_TRUE(thePicture.ImportFile(thePath));
    EXPECT_EQ(ContentOf(thePicture), theBytes);
    // A missing file is reported by the result, not by an exception.
    EXPECT_FALSE(zMetafileElement().ImportFile(cFileSpec((myHome / "missing.zmf").string())));
}

} // namespace

namespace {

TEST_F(Elements, ALinkAttributeIsKeptInTheBodyAndComesBackFromTheStore)
{
    constexpr uint16_t kLinkAttribute = 222;   // an id no class uses
    // The getter and setter are those of zItemSecondary, so the value is kept by the body. The
    // registration is a function because it is repeated after the reopening: OpenStore registers
    // the program's own attributes, not this one.
    auto Register = [] {
        theAttributeList->RegisterAttribute(kLinkAttribute, "aidTestLink", zLinkAttribute::kValueType,
                                            zAttributeList::OnSecondary, &zItemSecondary::PropertyGetter,
                                            &zItemSecondary::PropertySetter);
    };
    Register();
    const zOID theTarget = NewDocument();
    {
        zItemLocker theLock(theTarget);
        theLock.GetPtrAs<zDocument>()->SetTitle("Linked");
    }
    const zOID theID = NewDocument();
    {
        zItemLocker theLock(theID);
        // The link takes its title from the target when it is built, which is why the target is
        // given its title first.
        zLinkAttribute theLink(theTarget);
        EXPECT_EQ(theLink.GetTitle()->View(), "Linked");
        theLock.GetPtrAs<zDocument>()->SetAttribute(&theLink, kLinkAttribute);
    }
    ReopenStore();
    Register();
    zItemLocker theLock(theID);
    auto* theRead = theLock.GetPtrAs<zDocument>()->GetAttribute(kLinkAttribute).GetPointer<zLinkAttribute>();
    ASSERT_NE(theRead, nullptr);
    EXPECT_EQ(*theRead->GetzOID(), theTarget);
    EXPECT_EQ(theRead->GetTitle()->View(), "Linked");
    EXPECT_EQ(theRead->GetIconID(), zDocument::kDocumentIcon);
}

} // namespace
