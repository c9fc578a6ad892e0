/*
 * Covers a whole book design: its stored bytes, the trip through the object store, the lookup of
 * styles and layouts, and the items it shows. The stored part has a length, a value block for
 * strings, lists, rectangles and ids, then the styles and the layouts, whose key-values hold
 * either a plain word or an offset into that block. Tests on raw bytes go through PartHex and
 * ReadDesign, while the others use the store fixture or build a design in memory.
 */
#include "bookdesign/bd_item.h"

#include "bookdesign/bd_exceptions.h"
#include "items/folder.h"
#include "protocol/item_request.h"
#include "protocol/waiter.h"
#include "store/decompressor.h"
#include "store/object_store.h"
#include "tests/bookdesign/design_builder.h"
#include "tests/bookdesign/design_store_fixture.h"
#include "tests/fixtures/client/kes_error_code.h"
#include "tests/fixtures/client/linear_bytes.h"
#include "tests/fixtures/client/recording_circuit.h"

#include <gtest/gtest.h>

namespace {

constexpr uint16_t kGALLEY = 379, kBUTTON = 381, kZMETA = 389;
constexpr uint16_t kFONTSIZE = 272, kLIST = 283, kNAME = 284, kRECTANGLE = 291, kTITLE = 294, kZOIDPROP = 352,
                   kVALUELIMITPROP = 366, kVALUE = 492;

const zOID kDesignID = zBookDesignID(int32_t(24)).GetzOID();

std::string PartHex(std::unique_ptr<zBDItem> theDesign) { return ToHex(DesignPartBytes(*theDesign)); }

// The design whose stored part is theHex, read through the constructor table.
std::unique_ptr<zTransferable> ReadDesign(const std::string& theHex)
{
    // An empty design supplies the bytes of the general item part, and the design part under test
    // is put behind it, so only that second part differs between cases. The buffer has to stay
    // alive during the read, since the decompressor is given its address.
    zBDItem shell(kDesignID);
    std::vector<uint8_t> bytes = ItemPartBytes(shell);
    const std::vector<uint8_t> part = HexBytes(theHex);
    bytes.insert(bytes.end(), part.begin(), part.end());
    zDecompressor source(bytes.data(), uint32_t(bytes.size()), zLinearizer::StoreForm);
    return CreateStorable(source);
}

// Every style's and layout's text: what a design holds, to compare two of them.
std::string DesignText(const zBDItem& theDesign)
{
    cDynString text;
    for (uint16_t i = 0; i < theDesign.GetStyles().GetCount(); ++i)
        theDesign.GetStyles().Get(i)->GetElement().AsText(0, text) += "\n";
    for (uint16_t i = 0; i < theDesign.GetLayouts().GetCount(); ++i) {
        const zBDLayout& layout = *theDesign.GetLayouts().Get(i);
        text.AppendFormat("layout %u %u\n", uint32_t(layout.GetDeviceType()), uint32_t(layout.GetLayoutNumber()));
        layout.AsText(0, text);
    }
    return text.Std();
}

std::unique_ptr<zBDItem> SampleDesign()
{
    auto design = std::make_unique<zBDItem>(kDesignID);
    // The information style is where a design keeps its source name and version: VALUE comes back
    // as aidSourceFileName and VALUELIMITPROP as aidBDVersion.
    design->AppendStyle(Style(zBDItem::kInformationStyle, {{kVALUE, std::string("mailbox.bdl")}, {kVALUELIMITPROP, 1u}}));
    design->AppendStyle(Style(300, {KV::Bound(kFONTSIZE, 4, 702), {kLIST, std::vector<std::string>{"ab", "", "c"}}}));
    design->AppendLayout(Layout(1, 1, {
        {kGALLEY, 0, {{kRECTANGLE, cRect(-1, 2, 300, 400)}, {kTITLE, std::string("Mail")}}},
        {kBUTTON, 1, {{kZOIDPROP, zOID::FromHalves(0x01020304, 0x10050000)}, {261, 8468u}}},
    }));
    design->AppendLayout(Layout(2, 4, {{kGALLEY, 0, {}}}));
    return design;
}

} // namespace

TEST(DesignStoredForm, AnEmptyDesignIsTenBytesAfterItsLength)
{
    // The length 0A 00 counts the ten bytes after it: a zero word, the value block's length 4,
    // which includes its own four bytes, and the 16-bit counts of styles and layouts, both 0.
    EXPECT_EQ(PartHex(std::make_unique<zBDItem>(kDesignID)), "0A 00 00 00 04 00 00 00 00 00 00 00");
}

TEST(DesignStoredForm, ValuesGoToTheValueBlockAndTheirOffsetsToTheKeyValues)
{
    auto design = std::make_unique<zBDItem>(kDesignID);
    design->AppendStyle(Style(1, {{kNAME, std::string("abc")}, {kTITLE, std::string("defgh")}}));
    // The value block's length 0x16 is 22: 4 for itself, 8 for "abc" (tag, length, three letters,
    // a zero byte) and 10 for "defgh". Offsets count from the first entry, so key 0x011C (NAME,
    // 284) has 0 and 0x0126 (TITLE, 294) has 8.
    EXPECT_EQ(PartHex(std::move(design)),
              "2C 00 00 00 16 00 00 00 "
              "0A 00 03 00 61 62 63 00 0A 00 05 00 64 65 66 67 68 00 "
              "01 00 01 00 02 00 1C 01 00 00 00 00 26 01 08 00 00 00 "
              "00 00");
}

TEST(DesignStoredForm, ListsIdsRectanglesBindingsAndLayouts)
{
    auto design = std::make_unique<zBDItem>(kDesignID);
    design->AppendStyle(Style(2, {{kLIST, std::vector<std::string>{"ab", "c"}}, KV::Bound(kFONTSIZE, 4, 702)}));
    design->AppendLayout(Layout(2, 1, {{kGALLEY, 3, {{kRECTANGLE, cRect(1, 2, 3, 4)}, {kZOIDPROP, zOID::FromHalves(5, 0x10090000)}}}}));
    // One value block serves styles and layouts, so the layout's offsets go on after the style's
    // list: 13 for the rectangle, 31 for the id. The binding has no entry there. Its key 272 is
    // stored as 0x8110, with the flag as the top bit, and its word has attribute 4 in the low half
    // and 702 (0x02BE) in the high half.
    EXPECT_EQ(PartHex(std::move(design)),
              "59 00 00 00 2D 00 00 00 "
              "0B 00 02 00 02 00 61 62 00 01 00 63 00 "            // the list: 13 bytes at 0
              "06 00 01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00 "   // the rectangle at 13
              "0C 00 05 00 00 00 00 00 09 10 "                     // the id at 31
              "01 00 02 00 02 00 1B 01 00 00 00 00 10 81 04 00 BE 02 "
              "01 00 01 00 02 00 01 00 03 79 02 00 23 01 0D 00 00 00 60 01 1F 00 00 00");
}

TEST_F(DesignStoreTest, ADesignSurvivesTheStoreAndComesBackThroughTheConstructorTable)
{
    auto design = SampleDesign();
    const std::string before = DesignText(*design);
    StoreDesign(std::move(design));
    ReopenDesigns();
    zItemLocker locker(kDesignID);
    auto* read = locker.GetPtrAs<zBDItem>();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(DesignText(*read), before);
    EXPECT_EQ(read->GetDesignID(), zBookDesignID::kBookDesignDesign);
    EXPECT_EQ(*read->GetAttribute(zBDItem::aidSourceFileName).GetPointer<cDynString>(), "mailbox.bdl");
    EXPECT_EQ(read->GetAttribute(zBDItem::aidBDVersion).GetULong(), 1u);
    EXPECT_TRUE(read->FindStyle(300)->FindKeyValue(zBDKey(kFONTSIZE))->GetKey().IsFlagged());
    EXPECT_EQ(read->FindStyle(300)->FindKeyValue(zBDKey(kFONTSIZE))->GetWord().GetULong(), 4u | 702u << 16);
    // Refused designs get the same notice number, yet here the design is accepted and keeps both
    // its layouts.
    EXPECT_EQ(CountNotices(zBDItem::kDamagedNotice), 1u) << "the printer layout is remarked on, once";
}

TEST_F(DesignStoreTest, ADesignWithoutInformationIsOfUnknownSource)
{
    StoreDesign(std::make_unique<zBDItem>(kDesignID));
    zItemLocker locker(kDesignID);
    auto* design = locker.GetPtrAs<zBDItem>();
    ASSERT_NE(design, nullptr);
    // Without an information style the two attributes fall back to "(Unknown)" and 0 instead of
    // failing, and FindStyle and FindLayout answer null on a design that holds nothing.
    EXPECT_EQ(*design->GetAttribute(zBDItem::aidSourceFileName).GetPointer<cDynString>(), "(Unknown)");
    EXPECT_EQ(design->GetAttribute(zBDItem::aidBDVersion).GetULong(), 0u);
    EXPECT_EQ(design->FindStyle(zBDItem::kInformationStyle), nullptr);
    EXPECT_EQ(design->FindLayout(1, 1), nullptr);
}

TEST_F(DesignStoreTest, AMissingDesignIsNotFound)
{
    StoreDesign(SampleDesign());
    EXPECT_NE(zBDItem::LockDesign(zBookDesignID(int32_t(24))).GetPtrAs<zBDItem>(), nullptr);
    // Design 24 was stored and 25 was not. The missing one is reported by an exception, not by an
    // empty locker.
    EXPECT_EQ(KesErrorCodeOf([] { zBDItem::LockDesign(zBookDesignID(int32_t(25))); }), xBDBookDesignNotFound::kCode);
}

TEST(DesignStoredForm, ADamagedDesignIsRefusedWhole)
{
    cNoticeRecorder notices;
    zDBConstructors constructors;
    zBDItem::RegisterClass();
    // The rows but the last each spoil the good form in one way. FF makes the value block 255
    // bytes in a part of 28, 09 lets a string of three letters claim nine, offset 02 points into
    // the entry that starts at 0, and key 0x011B is LIST, which may not point at a string entry.
    // The last row is a form of its own, whose string claims 0x1000, or 4096, letters.
    struct Case { const char* what; const char* hex; };
    // The good form: one style with NAME = "abc" at offset 0.
    const Case cases[] = {
        {"cut short", "1C 00 00 00 0C 00 00 00 0A 00 03 00 61 62 63 00 01 00 01 00 01 00 1C 01 00 00 00"},
        {"block length too long", "1E 00 00 00 0C 00 00 00 0A 00 03 00 61 62 63 00 01 00 01 00 01 00 1C 01 00 00 00 00 00 00"},
        {"value block past the part", "1C 00 00 00 FF 00 00 00 0A 00 03 00 61 62 63 00 01 00 01 00 01 00 1C 01 00 00 00 00 00 00"},
        {"unknown tag", "1C 00 00 00 0C 00 00 00 07 00 03 00 61 62 63 00 01 00 01 00 01 00 1C 01 00 00 00 00 00 00"},
        {"string past its entry", "1C 00 00 00 0C 00 00 00 0A 00 09 00 61 62 63 00 01 00 01 00 01 00 1C 01 00 00 00 00 00 00"},
        {"offset inside an entry", "1C 00 00 00 0C 00 00 00 0A 00 03 00 61 62 63 00 01 00 01 00 01 00 1C 01 02 00 00 00 00 00"},
        {"offset past the block", "1C 00 00 00 0C 00 00 00 0A 00 03 00 61 62 63 00 01 00 01 00 01 00 1C 01 40 00 00 00 00 00"},
        {"entry of another type", "1C 00 00 00 0C 00 00 00 0A 00 03 00 61 62 63 00 01 00 01 00 01 00 1B 01 00 00 00 00 00 00"},
        {"too many styles", "1C 00 00 00 0C 00 00 00 0A 00 03 00 61 62 63 00 05 00 01 00 01 00 1C 01 00 00 00 00 00 00"},
        {"a string of 4096", "0E 00 00 00 08 00 00 00 0A 00 00 10 00 00 00 00"},
    };
    const std::string good = "1C 00 00 00 0C 00 00 00 0A 00 03 00 61 62 63 00 01 00 01 00 01 00 1C 01 00 00 00 00 00 00";
    // Read first, so that a refusal below comes from the changed bytes and not from something all
    // the forms share.
    ASSERT_NE(ReadDesign(good), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            ReadDesign(c.hex);
            ADD_FAILURE() << "read";
        } catch (const xBDBookDesignNotFound& error) {
            EXPECT_EQ(error.GetCode(), zBDItem::kDamagedNotice);
            EXPECT_EQ(error.GetDesign(), 24);
        }
    }
}

TEST(DesignStoredForm, ADesignTooLargeForItsLengthIsNotWritten)
{
    cNoticeRecorder notices;
    auto design = std::make_unique<zBDItem>(kDesignID);
    auto layout = std::make_unique<zBDLayout>(1, 1);
    // 17 strings of 4000 letters make 68,000 bytes, over the 65,535 that a 16-bit length can hold,
    // while each string alone stays under the 4096 refused above.
    for (int i = 0; i < 17; ++i)
        layout->AppendElement(Element(kGALLEY, 0, {{kTITLE, std::string(4000, 'x')}}));
    design->AppendLayout(std::move(layout));
    zLinearizer target;
    EXPECT_EQ(KesErrorCodeOf([&] { design->Linearize(target); }), zLinearizer::kTooLarge);
    ASSERT_GE(notices.GetCount(), 1u);
    EXPECT_EQ(notices.Last().myNumber, zBDItem::kFailedNotice);
}

TEST(DesignLookup, FindLayoutFallsBackToTheLastDefaultThenTheFirst)
{
    struct Case { std::vector<std::pair<uint16_t, uint16_t>> layouts; std::pair<uint16_t, uint16_t> found; };
    // The search is for device 1, number 7. The first row has no such layout and takes the last
    // one numbered 1, whatever its device, so (2, 1) and not (1, 1). The second has no number 1
    // either and takes its first layout. The third has an exact match, which wins over the first.
    const Case cases[] = {
        {{{1, 3}, {1, 1}, {2, 1}}, {2, 1}},
        {{{1, 3}, {2, 5}}, {1, 3}},
        {{{1, 3}, {1, 7}}, {1, 7}},
    };
    for (const Case& c : cases) {
        zBDItem design(kDesignID);
        for (auto [device, number] : c.layouts)
            design.AppendLayout(std::make_unique<zBDLayout>(device, number));
        const zBDLayout* layout = design.FindLayout(1, 7);
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(std::make_pair(layout->GetDeviceType(), layout->GetLayoutNumber()), c.found);
    }
}

TEST(DesignLookup, AddStyleAndAddLayoutCopyWhatTheyAreGiven)
{
    zBDItem design(kDesignID);
    auto element = Element(kGALLEY, 0, {{kTITLE, std::string("t")}});
    // A GALLEY viewer element becomes style 301, and the layout made as 7, 7 is filed as 2, 4: the
    // copies take the numbers given here, not those of their source. The sources are destroyed
    // before the copies are read.
    design.AddStyle(*element, 301);
    auto layout = Layout(7, 7, {{kBUTTON, 1, {{kNAME, std::string("n")}}}});
    design.AddLayout(*layout, 2, 4);
    element.reset();
    layout.reset();
    EXPECT_EQ(*design.FindStyle(301)->GetString(zBDKey(kTITLE)), "t");
    EXPECT_TRUE(design.FindStyle(301)->IsStyleElement());
    const zBDLayout* copy = design.FindLayout(2, 4);
    EXPECT_EQ(copy->GetDeviceType(), 2);
    EXPECT_EQ(copy->GetFirstElement()->GetViewerType(), kBUTTON);
    design.Clear();
    EXPECT_EQ(design.GetStyles().GetCount(), 0);
    EXPECT_EQ(design.GetLayouts().GetCount(), 0);
}

// Replicating a stored design asks, once each, for the items its metafile viewers and styles name:
// their record, secondary record and first content, at the replication's priority, each a child of
// the graphics folder. An id made here is never asked for.
TEST_F(DesignStoreTest, ReplicatingADesignFetchesTheItemsItShows)
{
    const zOID a = zOID(601u, uint16_t(4101)), c = zOID(603u, uint16_t(4101)), local = zOID::Local(4101, 0x700);
    auto made = std::make_unique<zBDItem>(kDesignID);
    made->AppendLayout(Layout(1, 1, {{kZMETA, 0, {{kZOIDPROP, a}}}}));
    made->AppendStyle(Style(300, {{kZOIDPROP, c}}));
    made->AppendStyle(Style(301, {{kZOIDPROP, a}}));
    made->AppendStyle(Style(302, {{kZOIDPROP, local}}));
    made->SetStateFlags(zStorable::kFromService, true);
    StoreDesign(std::move(made));
    ReopenDesigns();

    cRecordingCircuit circuit;
    zItemLocker locker(kDesignID);
    auto* design = locker.GetPtrAs<zBDItem>();
    ASSERT_NE(design, nullptr);
    design->SetStateFlags(zStorable::kFromService, true);
    // No waiter stays on the recording circuit, which only keeps what was sent.
    delete design->Replicate(0x0040, 0, 5);
    // The design's own definitions may be asked for too; the items it shows are asked for once.
    const auto asked = [&](const zOID& theID) {
        const std::string theRequest = ToHex(theID.GetBytes(), 8) + " C0 02";
        size_t theCount = 0;
        // Counts item requests with code 5, the last argument of Replicate, whose final ten bytes
        // are the eight of the id and C0 02. The class is tested first, because taking ten from
        // the size of a shorter message of another class would wrap around.
        for (const cRecordingCircuit::Sent& sent : circuit.mySent)
            theCount += sent.GetClassID() == zItemRequestSM::kClassID && sent.myRequestCode == 5
                        && ToHex(sent.myBytes.data() + sent.myBytes.size() - 10, 10) == theRequest;
        return theCount;
    };
    EXPECT_EQ(asked(a), 1u);
    EXPECT_EQ(asked(c), 1u);
    EXPECT_EQ(asked(local), 0u);
    zItemLocker folder(kGraphicsFolderzOID);
    auto* graphics = folder.GetPtrAs<zFolder>();
    ASSERT_NE(graphics, nullptr);
    EXPECT_TRUE(graphics->HasChild(a));
    EXPECT_TRUE(graphics->HasChild(c));
}

TEST_F(DesignStoreTest, TheItemsADesignShowsAreLinkedIntoTheGraphicsFolder)
{
    const zOID a = zOID(501u, uint16_t(4101)), b = zOID(502u, uint16_t(4101)), c = zOID(503u, uint16_t(4101));
    zBDItem design(kDesignID);
    // The id on the GALLEY viewer is left out, since only those on the ZMETA viewer and in the
    // styles count. The one named by both the ZMETA viewer and style 301 is listed once. Style 302
    // has a bound ZOIDPROP, whose word is attribute 6 and not an item's id, so it adds nothing.
    design.AppendLayout(Layout(1, 1, {{kGALLEY, 0, {{kZOIDPROP, b}}}, {kZMETA, 1, {{kZOIDPROP, a}}}}));
    design.AppendStyle(Style(300, {{kZOIDPROP, c}}));
    design.AppendStyle(Style(301, {{kZOIDPROP, a}}));
    design.AppendStyle(Style(302, {KV::Bound(kZOIDPROP, 6)}));
    EXPECT_EQ(design.CollectReferencedItems(), (std::vector<zOID>{a, c}));
    design.LinkReferencedItems();
    zItemLocker folder(kGraphicsFolderzOID);
    auto* graphics = folder.GetPtrAs<zFolder>();
    ASSERT_NE(graphics, nullptr);
    EXPECT_TRUE(graphics->HasChild(a));
    EXPECT_TRUE(graphics->HasChild(c));
    EXPECT_FALSE(graphics->HasChild(b));
}
