/*
 * Tests how elements travel over the clipboard as a block of bytes: an eight-byte header with the
 * total size of the records and their count, then the records, each a stored form followed by its
 * content if it has some. Rendered blocks are compared with hand-written hex, and blocks are read
 * back into collections of detached elements. Both directions are also run through cClipboard with
 * the converters added in SetUp. Malformed blocks must end in a failure code, not in part of a
 * collection. The last test covers a scrap that carries two ids instead of elements.
 */
#include "documents/aggregate_element.h"
#include "documents/clipboard_formats.h"
#include "documents/element_scrap_converter.h"
#include "documents/link_element.h"
#include "documents/ordered_collection.h"
#include "documents/scrap.h"
#include "platform/ui/application.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/clipboard_opener.h"
#include "tests/documents/document_fixture.h"
#include "tests/fixtures/client/linear_bytes.h"
#include "tests/store/store_fixture.h"

#include <cstring>

namespace {

// The hand-made block of a text element 5 with content "ab" and a link 6 to 01..08 titled "T".
const char* const kTwoRecords =
    "27 00 00 00 02 00 00 00"
    "6A 04 00 00 05 00 03 00 00 00 00 00 02 00 00 00 61 62"
    "68 04 00 00 06 00 01 02 03 04 05 06 07 08 00 00 00 00 01 00 54";

class Clipboard : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        myApplication = std::make_unique<cApplication>();
        RegisterProgramClipboardFormats();
        myClipboard.AddConverter(std::make_unique<zElementScrapConverter>());
        myClipboard.AddConverter(std::make_unique<zLinkScrapConverter>());
    }
    void TearDown() override
    {
        // The clipboard is emptied while the application still exists, and both steps come before
        // the store is closed: the reverse of SetUp.
        myClipboard.Clear();
        myApplication.reset();
        DocumentTest::TearDown();
    }
    static uint16_t Format(uint16_t theIndex) { return GetProgramClipboardFormat(theIndex); }
    // Clipboard data has to be a movable global block, which must be locked to get a pointer to
    // it. The caller frees the block unless it hands it over to the clipboard with SetData.
    static HGLOBAL Block(const std::vector<uint8_t>& theBytes)
    {
        HGLOBAL theBlock = GlobalAlloc(GMEM_MOVEABLE, uint32_t(theBytes.size()));
        std::memcpy(GlobalLock(theBlock), theBytes.data(), theBytes.size());
        GlobalUnlock(theBlock);
        return theBlock;
    }
    // The header and the records it counts (the block itself may be rounded up).
    static std::string Bytes(HGLOBAL theBlock)
    {
        auto* theData = static_cast<const uint8_t*>(GlobalLock(theBlock));
        // Takes the low two bytes of the four-byte total, which is enough for these small blocks.
        // The total leaves out the eight header bytes: kTwoRecords says 0x27, that is 39, for a
        // text record of 18 bytes and a link of 21.
        const uint32_t theTotal = uint32_t(theData[0]) | uint32_t(theData[1]) << 8;
        std::string theHex = ToHex(theData, std::min<uint32_t>(GlobalSize(theBlock), 8 + theTotal));
        GlobalUnlock(theBlock);
        return theHex;
    }
    // A collection of a text element with content "ab" and a link, as kTwoRecords has them.
    static std::unique_ptr<zOrderedCollection> TwoElements()
    {
        auto theCollection = std::make_unique<zOrderedCollection>();
        auto* theText = new zTextElement;
        theText->SetElementID(5);
        SetContent(*theText, "ab");
        auto* theLink = new zLinkElement;
        theLink->SetElementID(6);
        theLink->SetTargetzOID(zOID::FromHalves(0x04030201, 0x08070605));
        theLink->SetLinkText("T");
        theCollection->Add(theText);
        theCollection->Add(theLink);
        return theCollection;
    }

    std::unique_ptr<cApplication> myApplication;
    cClipboard myClipboard;
};

TEST_F(Clipboard, FormatsAreRegisteredOnceInTableOrder)
{
    const uint16_t theElements = Format(kElementsClipboardFormat);
    // A second registration must leave the elements format with the same number. CF_TEXT is a
    // system format with a fixed number, so it is used as it is.
    RegisterProgramClipboardFormats();
    EXPECT_EQ(Format(kElementsClipboardFormat), theElements);
    EXPECT_EQ(Format(kTextClipboardFormat), CF_TEXT);
    for (uint16_t theIndex = kElementsClipboardFormat; theIndex < kProgramClipboardFormatCount; ++theIndex)
        EXPECT_EQ(cClipboard::GetFormatName(Format(theIndex)), kProgramClipboardFormatNames[theIndex]);
    EXPECT_EQ(Format(kLinksClipboardFormat), Format(kElementsClipboardFormat) + 1);
}

TEST_F(Clipboard, ElementBlocksAreWrittenToTheByte)
{
    auto theCollection = TwoElements();
    zElementScrapConverter theElements;
    HGLOBAL theBlock = theElements.RenderToClipboard(*theCollection, Format(kElementsClipboardFormat));
    EXPECT_EQ(Bytes(theBlock), ToHex(HexBytes(kTwoRecords).data(), HexBytes(kTwoRecords).size()));
    GlobalFree(theBlock);
    // Links only: the text element is left out.
    theBlock = theElements.RenderToClipboard(*theCollection, Format(kLinksClipboardFormat));
    EXPECT_EQ(Bytes(theBlock), "15 00 00 00 01 00 00 00 68 04 00 00 06 00 01 02 03 04 05 06 07 08 00 00 00 00 01 00 54");
    GlobalFree(theBlock);
    zOrderedCollection theNoLinks;
    theNoLinks.Add(new zTextElement);
    // With no link to write, the result is still a block: a header with a total and count of 0,
    // which reads back as an empty collection.
    theBlock = theElements.RenderToClipboard(theNoLinks, Format(kLinksClipboardFormat));
    EXPECT_EQ(Bytes(theBlock), "00 00 00 00 00 00 00 00");
    GlobalFree(theBlock);
}

TEST_F(Clipboard, ABlockIsReadIntoDetachedElementsWithTheirContent)
{
    // The second argument tells whether to read a links block; false admits elements of other
    // classes too.
    auto theCollection = zElementScrapConverter::ReadBlock(HexBytes(kTwoRecords), false);
    ASSERT_EQ(theCollection->GetCount(), 2);
    auto* theText = dynamic_cast<zTextElement*>(theCollection->GetAt(0));
    ASSERT_NE(theText, nullptr);
    EXPECT_TRUE(theText->IsDetached());
    EXPECT_EQ(ContentOf(*theText), "ab");
    auto* theLink = dynamic_cast<zLinkElement*>(theCollection->GetAt(1));
    ASSERT_NE(theLink, nullptr);
    EXPECT_TRUE(theLink->IsDetached());
    EXPECT_EQ(theLink->GetLinkText()->View(), "T");

    auto theEmpty = zElementScrapConverter::ReadBlock(HexBytes("00 00 00 00 00 00 00 00"), false);
    EXPECT_EQ(theEmpty->GetCount(), 0);
    // An element without content is its stored form alone, and comes back with an empty stream.
    zOrderedCollection theBare;
    theBare.Add(new zTextElement);
    const auto theBytes = zElementScrapConverter::MakeBlock(theBare, false);
    EXPECT_EQ(theBytes.size(), 8u + 16u);
    auto theRead = zElementScrapConverter::ReadBlock(theBytes, false);
    EXPECT_EQ(ContentOf(*static_cast<zTextElement*>(theRead->GetAt(0))), "");
}

TEST_F(Clipboard, ACopyIsRenderedWhenAskedForAndPastedBack)
{
    const zOID theID = NewDocument();
    OpenBody theBody(theID);
    ASSERT_TRUE(theBody->LoadElements());
    auto* theAggregate = zElement::CreateIn<zAggregateElement>(*theBody.Get(), 1);
    theAggregate->AddChild(7);
    auto* theText = zElement::CreateIn<zTextElement>(*theBody.Get(), 7);
    SetContent(*theText, "copied text");
    auto theCopy = std::make_unique<zOrderedCollection>();
    // Clones are detached copies, so the scrap does not depend on the open body. The release call
    // passes ownership on to the collection, and SetScrap later takes the collection itself.
    theCopy->Add(theText->Clone().release());
    theCopy->Add(theAggregate->Clone().release());
    theCopy->Add(new zLinkElement(theID));
    myClipboard.SetScrap(std::move(theCopy));

    const uint16_t theElements[] = {Format(kElementsClipboardFormat)};
    auto thePasted = myClipboard.GetScrap(theElements);
    auto* theCollection = dynamic_cast<zOrderedCollection*>(thePasted.get());
    ASSERT_NE(theCollection, nullptr);
    ASSERT_EQ(theCollection->GetCount(), 3);
    EXPECT_EQ(ContentOf(*static_cast<zTextElement*>(theCollection->GetAt(0))), "copied text");
    auto* theChildren = dynamic_cast<zAggregateElement*>(theCollection->GetAt(1));
    ASSERT_NE(theChildren, nullptr);
    ASSERT_EQ(theChildren->GetChildCount(), 1);
    EXPECT_EQ(theChildren->GetChild(0), 7);

    const uint16_t theLinks[] = {Format(kLinksClipboardFormat)};
    // The same scrap asked for as links yields the link alone; the text and the aggregate are left
    // out.
    auto theLinksOnly = myClipboard.GetScrap(theLinks);
    auto* theLinkCollection = dynamic_cast<zOrderedCollection*>(theLinksOnly.get());
    ASSERT_NE(theLinkCollection, nullptr);
    ASSERT_EQ(theLinkCollection->GetCount(), 1);
    EXPECT_EQ(*static_cast<zLinkElement*>(theLinkCollection->GetAt(0))->GetTargetzOID(), theID);
}

// A block that ReadBlock must refuse. myLinks is passed on as its second argument, so the same
// text record that is fine among elements is an error among links.
struct ForeignBlock {
    const char* myName;
    const char* myHex;
    bool myLinks;
};
// Bytes 0 to 3 of a block are the total, 4 to 7 the count. The second case claims 0x40 bytes and
// two records but holds one of 18 bytes. In the last, two bytes of content have room for one id
// while the aggregate's count says 5.
const ForeignBlock kForeignBlocks[] = {
    {"shorter than its header", "01 00 00", false},
    {"total beyond the block, two records", "40 00 00 00 02 00 00 00 6A 04 00 00 05 00 03 00 00 00 00 00 02 00 00 00 61 62", false},
    {"count beyond the records", "12 00 00 00 FF FF FF FF 6A 04 00 00 05 00 03 00 00 00 00 00 02 00 00 00 61 62", false},
    {"content beyond the total", "12 00 00 00 01 00 00 00 6A 04 00 00 05 00 03 00 00 00 00 00 09 00 00 00 61 62", false},
    {"a document record", "08 00 00 00 01 00 00 00 04 00 00 00 00 00 00 00", false},
    {"a pod record", "02 00 00 00 01 00 00 00 22 00", false},
    {"the unused element id", "02 00 00 00 01 00 00 00 66 04", false},
    {"a text element in a links block", "12 00 00 00 01 00 00 00 6A 04 00 00 05 00 03 00 00 00 00 00 02 00 00 00 61 62", true},
    {"an aggregate counting more children than it holds",
     "14 00 00 00 01 00 00 00 6C 04 00 00 01 00 03 00 00 00 00 00 02 00 00 00 05 00 07 00", false},
};

TEST_F(Clipboard, ForeignBlocksAreReadWithinTheirBoundsOrRefusedWhole)
{
    for (const ForeignBlock& theCase : kForeignBlocks) {
        SCOPED_TRACE(theCase.myName);
        EXPECT_NE(CodeOf([&] { zElementScrapConverter::ReadBlock(HexBytes(theCase.myHex), theCase.myLinks); }), 0);
    }
    // A total beyond the block is cut to the block: what lies within it is read.
    auto theCut = zElementScrapConverter::ReadBlock(
        HexBytes("40 00 00 00 01 00 00 00 6A 04 00 00 05 00 03 00 00 00 00 00 02 00 00 00 61 62"), false);
    // The total says 64, but 18 bytes follow the header, just enough for the one text record
    // counted.
    EXPECT_EQ(theCut->GetCount(), 1);
    // A converter turns every refusal into the paste's failure.
    HGLOBAL theBlock = Block(HexBytes(kForeignBlocks[4].myHex));
    EXPECT_EQ(CodeOf([&] { zLinkScrapConverter().ReadFromClipboard(theBlock); }), zElementScrapConverter::kPasteFailed);
    GlobalFree(theBlock);
    // The same through the desktop's clipboard.
    {
        // Emptying the clipboard and setting data both need it open, so the opener's scope covers
        // just these calls and ends before GetScrap. The new block is not freed here, since
        // SetData passes it to the clipboard.
        cClipboardOpener theOpener(myClipboard);
        myClipboard.Empty();
        myClipboard.SetData(Format(kElementsClipboardFormat), Block(HexBytes(kForeignBlocks[4].myHex)));
    }
    const uint16_t theElements[] = {Format(kElementsClipboardFormat)};
    EXPECT_EQ(CodeOf([&] { myClipboard.GetScrap(theElements); }), zElementScrapConverter::kPasteFailed);
    // Availability means that the format is present, not that its data can be read: it is 1
    // although the paste has just failed.
    EXPECT_EQ(IsProgramClipboardFormatAvailable(kElementsClipboardFormat), 1);
    EXPECT_EQ(IsProgramClipboardFormatAvailable(kMetafileClipboardFormat), 0);
}

TEST_F(Clipboard, ItemTokenScrapsCarryTwoIdsAndReportWhatTheyCannotDo)
{
    const zOID theFirst = zOID::FromHalves(1, 2);
    zItemTokenScrap theScrap(theFirst);
    EXPECT_TRUE(theScrap.HasFirstToken());
    EXPECT_FALSE(theScrap.HasSecondToken());
    // The constructor sets the first id alone; the second is missing until this call, which leaves
    // the first as it was.
    theScrap.SetSecondToken(zOID::FromHalves(3, 4));
    EXPECT_EQ(*theScrap.GetSecondToken(), zOID::FromHalves(3, 4));
    EXPECT_EQ(*theScrap.GetFirstToken(), theFirst);
    EXPECT_TRUE(theScrap.IsScrapValid());
    EXPECT_EQ(theScrap.GetText(), nullptr);
    // Emptied so that the count of 2 belongs to the two unsupported calls below.
    myNotices.ClearRecords();
    EXPECT_EQ(theScrap.UnsupportedQuery(), 0);
    theScrap.UnsupportedOperation();
    EXPECT_EQ(NoticeCount(13150), 2);
}

} // namespace
