/*
 * Checks that zDecompressor takes back out of a byte buffer what zLinearizer put in, and that it
 * refuses input that ends too early. The valid inputs come either from a zLinearizer or from
 * hand-written hex, so the byte layout is also pinned down without the writer's help. Reads move a
 * cursor forward, and the tests follow it through GetPosition and IsAtEnd. Short input must raise
 * kMalformed, and for the reads in the table of short inputs the cursor must also stay where it
 * was.
 */
#include "store/decompressor.h"

#include "platform/core/dyn_string.h"
#include "platform/core/file_spec.h"
#include "platform/core/memory_stream.h"
#include "platform/frame/kes_general.h"
#include "platform/frame/time_stamp.h"
#include "items/simple_list.h"
#include "items/pointer_list.h"
#include "items/simple_oid_list.h"
#include "store/linearizer.h"
#include "store/pod_info.h"
#include "tests/fixtures/client/kes_error_code.h"
#include "tests/fixtures/client/linear_bytes.h"
#include "tests/fixtures/core/temp_home.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// An id list of theCount ids numbered 1.., in wire or store form, followed by a 16-bit marker.
std::vector<uint8_t> IdListBytes(uint16_t theCount, bool theWire, uint16_t theFlags = 0)
{
    // The list is put together from single writes, so the reader's tests do not depend on
    // WritezOIDList. 600 ids in wire form make 2 + 4800 + 2 = 4804 bytes; 2 ids in store form make
    // 2 + 2 + 16 + 2 = 22.
    zLinearizer linearizer(0, theWire ? zLinearizer::WireForm : zLinearizer::StoreForm);
    if (!theWire)
        linearizer.WriteUShort(theFlags);
    linearizer.WriteUShort(theCount);
    for (uint32_t i = 1; i <= theCount; ++i)
        linearizer.WritezOID(zOID::FromHalves(i, 0x10050000));
    // A reader that stops too early or too late in the list gets something other than this value
    // from its next 16-bit read.
    linearizer.WriteUShort(0xBEEF);
    // The bytes are copied into the returned vector because the linearizer and its buffer end with
    // this function.
    return {linearizer.GetBuffer(), linearizer.GetBuffer() + linearizer.GetLength()};
}

TEST(Decompressor, ReadsBackEveryWrite)
{
    // The bytes carry no field names or types, so the reads below must come in exactly the order
    // of these writes. One read of the wrong width would shift every value after it.
    zLinearizer out;
    out.WriteByte(0xAB);
    out.WriteChar('z');
    out.WriteUShort(0x1234);
    out.WriteShort(-3);
    out.WriteULong(0xDEADBEEF);
    out.WriteLong(-70000);
    out.WritezOID(zOID(4101, 0xFFFFFE, 77));
    out.WriteTime(cTimeStamp(123456789));
    out.WriteString("Notes");
    out.WritePodInfo(zPodInfo{4, 0x1800, 1, 5000, 9000});
    out.WriteFileSpec(cFileSpec("docs\\report.txt", 0x21));
    // The block puts a 16-bit count in front of the raw bytes, here 3. It is filled in at
    // EndLengthBlock, when the size is known.
    out.BeginLengthBlock();
    out.WriteBytes("raw", 3);
    out.EndLengthBlock();

    zDecompressor in(out);
    uint8_t b;
    char c;
    uint16_t u;
    int16_t s;
    uint32_t ul;
    int32_t l;
    zOID id;
    cTimeStamp time;
    cDynString text;
    zPodInfo info;
    cFileSpec spec;
    char raw[3];
    in.ReadByte(b);
    in.ReadChar(c);
    in.ReadUShort(u);
    in.ReadShort(s);
    in.ReadULong(ul);
    in.ReadLong(l);
    in.ReadzOID(id);
    in.ReadTime(time);
    in.ReadString(text);
    in.ReadPodInfo(info);
    in.ReadFileSpec(spec);
    // Takes the two count bytes off the input. Without this call ReadBytes would return the count
    // and the first letter instead of "raw".
    in.BeginLengthBlock();
    in.ReadBytes(raw, 3);
    in.EndLengthBlock();

    EXPECT_EQ(b, 0xAB);
    EXPECT_EQ(c, 'z');
    EXPECT_EQ(u, 0x1234);
    EXPECT_EQ(s, -3);
    EXPECT_EQ(ul, 0xDEADBEEFu);
    EXPECT_EQ(l, -70000);
    EXPECT_EQ(id, zOID(4101, 0xFFFFFE, 77));
    EXPECT_EQ(time.GetValue(), 123456789u);
    EXPECT_EQ(text, "Notes");
    EXPECT_EQ(info, (zPodInfo{4, 0x1800, 1, 5000, 9000}));
    EXPECT_EQ(spec.GetFullPath(), "docs\\report.txt");
    EXPECT_EQ(spec.GetFlags(), 0x21u);
    EXPECT_EQ(std::string(raw, 3), "raw");
    // Correct values alone would not show bytes left over at the end; this also requires that the
    // reads took exactly as much as was written.
    EXPECT_TRUE(in.IsAtEnd());
}

TEST(Decompressor, OverALinearizerTakesItsLengthAndOption)
{
    zLinearizer out(0, zLinearizer::WireForm);
    out.WriteBytes("0123456789", 10);
    zDecompressor in(out);
    EXPECT_EQ(in.GetLength(), 10u);
    EXPECT_EQ(in.GetOption(), zLinearizer::WireForm);
    EXPECT_EQ(in.GetClassID(), 0u);
}

TEST(Decompressor, EmptyStringLeavesTheStringEmpty)
{
    // A count of zero with no text after it. The string starts as "old" to show that an empty
    // string replaces earlier content, and the two count bytes still move the cursor.
    const auto bytes = HexBytes("00 00");
    zDecompressor in(bytes.data(), 2, 0);
    cDynString text("old");
    in.ReadString(text);
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(in.GetPosition(), 2u);
}

TEST(Decompressor, StoreFormIdListKeepsItsFlagWord)
{
    // Flag word 1, then count 2, both low byte first. The 16 bytes added below are 0 to 15, so
    // every id byte is different and a swapped byte or half would show: bytes 0 to 3 give
    // 0x03020100 for the first half of the first id.
    auto bytes = HexBytes("01 00 02 00");
    for (int i = 0; i < 16; ++i)
        bytes.push_back(uint8_t(i));
    zDecompressor in(bytes.data(), uint32_t(bytes.size()), zLinearizer::StoreForm);
    zSimplezOIDList list;
    in.ReadzOIDList(list);
    EXPECT_EQ(list.GetFlags(), 1u);
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list[0], zOID::FromHalves(0x03020100, 0x07060504));
    EXPECT_EQ(list[1], zOID::FromHalves(0x0B0A0908, 0x0F0E0D0C));
}

// The surplus beyond 500 ids used to stay at the cursor, so the fields after the list were read
// from id bytes.
TEST(Decompressor, WireFormIdListKeepsFiveHundredIdsAndStaysInStep)
{
    const auto bytes = IdListBytes(600, true);
    zDecompressor in(bytes.data(), uint32_t(bytes.size()), zLinearizer::WireForm);
    zSimplezOIDList list;
    in.ReadzOIDList(list);
    EXPECT_EQ(list.GetCount(), 500u);
    EXPECT_EQ(list.GetFlags(), 0u);
    // Ids are numbered from 1, so index 499 holds number 500: the first 500 are kept and the last
    // 100 dropped.
    EXPECT_EQ(list[499], zOID::FromHalves(500, 0x10050000));
    // The cursor passes all 600 ids, 2 + 4800 = 4802, although the list keeps 500. That is why the
    // next read finds the marker.
    EXPECT_EQ(in.GetPosition(), 2u + 600 * 8);
    EXPECT_EQ(in.ReadUShort(), 0xBEEF);
}

TEST(Decompressor, ShortInputRaisesAndMovesNothing)
{
    const auto wireList = IdListBytes(600, true);
    const auto storeList = IdListBytes(2, false);
    // Each case is cut so that the read cannot finish. The value list announces 3 values, 12
    // bytes, with 8 left; the file spec has its path but 2 of 4 flag bytes; the store list has 15
    // of 16 id bytes. The wire list keeps 4001 bytes, one fewer than its count and 500 ids take.
    struct Case {
        const char* myName;
        std::vector<uint8_t> myBytes;
        uint16_t myOption;
        std::function<void(zDecompressor&)> myRead;
    } cases[] = {
        {"16 bits from one byte", HexBytes("01"), 0, [](zDecompressor& d) { d.ReadUShort(); }},
        {"32 bits from three bytes", HexBytes("01 02 03"), 0, [](zDecompressor& d) { d.ReadULong(); }},
        {"a byte from nothing", {}, 0, [](zDecompressor& d) { d.ReadByte(); }},
        {"zOID from seven bytes", HexBytes("01 02 03 04 05 06 07"), 0,
         [](zDecompressor& d) { zOID id; d.ReadzOID(id); }},
        {"string longer than the rest", HexBytes("05 00 61 62"), 0,
         [](zDecompressor& d) { cDynString s; d.ReadString(s); }},
        {"pod info from thirteen bytes", std::vector<uint8_t>(13, 0), 0,
         [](zDecompressor& d) { zPodInfo i; d.ReadPodInfo(i); }},
        {"file spec without its flags", HexBytes("01 00 61 01 00"), 0,
         [](zDecompressor& d) { cFileSpec f; d.ReadFileSpec(f); }},
        {"store id list one byte short", {storeList.begin(), storeList.begin() + 4 + 15}, 0,
         [](zDecompressor& d) { zSimplezOIDList l; d.ReadzOIDList(l); }},
        {"wire id list with its surplus cut", {wireList.begin(), wireList.begin() + 4001}, 1,
         [](zDecompressor& d) { zSimplezOIDList l; d.ReadzOIDList(l); }},
        {"value list count beyond the rest", HexBytes("03 00 01 00 00 00 02 00 00 00"), 0,
         [](zDecompressor& d) { ListOfULONG l; d.ReadValueList(l); }},
        {"raw bytes beyond the rest", HexBytes("01 02"), 0, [](zDecompressor& d) { char b[3]; d.ReadBytes(b, 3); }},
        {"skip beyond the rest", HexBytes("01 02"), 0, [](zDecompressor& d) { d.Skip(3); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.myName);
        // Every case gets its own decompressor, so position 0 is the start of the failed read. For
        // the empty case data() may be null, with a length of 0.
        zDecompressor in(c.myBytes.data(), uint32_t(c.myBytes.size()), c.myOption);
        EXPECT_EQ(KesErrorCodeOf([&] { c.myRead(in); }), zDecompressor::kMalformed);
        // This matters most for reads made of several fields. In "05 00 61 62" the count 5 is
        // readable by itself, yet it must not stay consumed when the text turns out to be short.
        EXPECT_EQ(in.GetPosition(), 0u);
    }
}

TEST(Decompressor, ObjectListCountBeyondTheRestIsRefusedBeforeAnythingIsBuilt)
{
    // The count says 65535 and three bytes follow, enough for the one string "a". The list must
    // still be empty afterwards, so the count has to be weighed against the remaining bytes before
    // the first element is added.
    const auto bytes = HexBytes("FF FF 01 00 61");
    zDecompressor in(bytes.data(), uint32_t(bytes.size()), 0);
    ListOfcDynString list;
    EXPECT_EQ(KesErrorCodeOf([&] { in.ReadObjectList(list); }), zDecompressor::kMalformed);
    EXPECT_EQ(list.GetCount(), 0u);
}

TEST(Decompressor, ObjectListWithATruncatedElementRaises)
{
    // Here the count of 2 is plausible for the six bytes behind it. The first string "a" is
    // complete; the second announces 5 characters and has one, so the shortage shows inside the
    // element. What the list holds after the error is not checked.
    const auto bytes = HexBytes("02 00 01 00 61 05 00 62");
    zDecompressor in(bytes.data(), uint32_t(bytes.size()), 0);
    ListOfcDynString list;
    EXPECT_EQ(KesErrorCodeOf([&] { in.ReadObjectList(list); }), zDecompressor::kMalformed);
}

TEST(Decompressor, ReadIntoStreamAndFileHandOnTheBytesAtTheCursor)
{
    const auto bytes = HexBytes("61 62 63 64 65");
    zDecompressor in(bytes.data(), 5, 0);
    cMemoryStream stream;
    EXPECT_EQ(in.ReadIntoStream(stream, 2), 2u);
    EXPECT_EQ(stream.CopyContent(), HexBytes("61 62"));

    cTempHome home;
    const cFileSpec file = cFileSpec::FromPath(home / "out.bin");
    // Goes on at the cursor the stream read left behind, so the file gets bytes 3 to 5, "cde".
    EXPECT_EQ(in.ReadIntoFile(file, 3), 3u);
    EXPECT_EQ(home.ReadFile("out.bin"), "cde");
    EXPECT_TRUE(in.IsAtEnd());

    // A new decompressor is needed because the first one is at its end. It holds 5 bytes and is
    // asked for 6.
    zDecompressor shortInput(bytes.data(), 5, 0);
    EXPECT_EQ(KesErrorCodeOf([&] { shortInput.ReadIntoFile(file, 6); }), zDecompressor::kMalformed);
    // The earlier content must survive the failed read, so the length has to be checked before the
    // existing file is emptied or overwritten.
    EXPECT_EQ(home.ReadFile("out.bin"), "cde");
}

} // namespace
