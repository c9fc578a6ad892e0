/*
 * Pins down the bytes zLinearizer produces, the way its buffer grows, and the limits taken from
 * the process-wide zLinearizerSettings. Byte layouts are compared as hex text, and size rules are
 * checked through GetCapacity and GetLength. Tests that change the settings do so before they
 * create the linearizer concerned, and the fixture restores the old values afterwards. A write
 * that would pass the limit must raise kTooLarge and leave the length as it was.
 */
#include "store/linearizer.h"

#include "platform/core/file_spec.h"
#include "platform/core/memory_stream.h"
#include "platform/core/profile.h"
#include "platform/frame/app_holders.h"
#include "platform/frame/kes_general.h"
#include "platform/frame/time_stamp.h"
#include "items/simple_oid_list.h"
#include "store/linearizer_settings.h"
#include "store/pod_info.h"
#include "tests/fixtures/client/kes_error_code.h"
#include "tests/fixtures/client/linear_bytes.h"
#include "tests/fixtures/core/temp_home.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Restores the process-wide settings a test changes.
class LinearizerTest : public ::testing::Test {
protected:
    void TearDown() override { zLinearizerSettings::Get() = mySaved; }
    zLinearizerSettings& Settings() { return zLinearizerSettings::Get(); }

    // Copied while the fixture is constructed, which googletest does anew for each test before its
    // body runs. TearDown therefore restores the values from before the test, even after a failed
    // ASSERT.
    zLinearizerSettings mySaved = zLinearizerSettings::Get();
};

// One write and the hex text expected from it. The refusal test uses the same type but does not
// look at myBytes, which is empty there.
struct WriteCase {
    const char* myName;
    std::function<void(zLinearizer&)> myWrite;
    const char* myBytes;
};

TEST_F(LinearizerTest, EachWriteAppendsItsLittleEndianBytes)
{
    // Numbers go out low byte first. A string is a 16-bit count and its characters, with no
    // terminator; a file spec is its path as a string and 32-bit flags, so 0x4001 ends as 01 40 00
    // 00. Pod info is three 16-bit and two 32-bit values, 14 bytes.
    const WriteCase cases[] = {
        {"byte", [](zLinearizer& l) { l.WriteByte(0xAB); }, "AB"},
        {"char", [](zLinearizer& l) { l.WriteChar('a'); }, "61"},
        {"ushort", [](zLinearizer& l) { l.WriteUShort(0x1234); }, "34 12"},
        {"short", [](zLinearizer& l) { l.WriteShort(-2); }, "FE FF"},
        {"ulong", [](zLinearizer& l) { l.WriteULong(0x01020304); }, "04 03 02 01"},
        {"long", [](zLinearizer& l) { l.WriteLong(-1); }, "FF FF FF FF"},
        {"zOID", [](zLinearizer& l) { l.WritezOID(zOID::FromHalves(0x04030201, 0x08070605)); }, "01 02 03 04 05 06 07 08"},
        {"string abc", [](zLinearizer& l) { l.WriteString("abc"); }, "03 00 61 62 63"},
        {"empty string", [](zLinearizer& l) { l.WriteString(""); }, "00 00"},
        {"time", [](zLinearizer& l) { l.WriteTime(cTimeStamp(0x11223344)); }, "44 33 22 11"},
        {"pod info", [](zLinearizer& l) { l.WritePodInfo(zPodInfo{3, 0x0A00, 1, 0x100, 0x20000}); },
         "03 00 00 0A 01 00 00 01 00 00 00 00 02 00"},
        {"file spec", [](zLinearizer& l) { l.WriteFileSpec(cFileSpec("a/b", 0x4001)); }, "03 00 61 2F 62 01 40 00 00"},
        {"file spec with backslashes, as written",
         [](zLinearizer& l) { l.WriteFileSpec(cFileSpec("a\\\\b\\c", 0)); }, "06 00 61 5C 5C 62 5C 63 00 00 00 00"},
        {"raw bytes", [](zLinearizer& l) { l.WriteBytes("xy", 2); }, "78 79"},
        {"length block of three bytes",
         [](zLinearizer& l) {
             l.BeginLengthBlock();
             l.WriteByte(1);
             l.WriteByte(2);
             l.WriteByte(3);
             l.EndLengthBlock();
         },
         "03 00 01 02 03"},
        {"empty length block",
         [](zLinearizer& l) {
             l.BeginLengthBlock();
             l.EndLengthBlock();
         },
         "00 00"},
        {"blocks do not nest: the outer placeholder stays",
         [](zLinearizer& l) {
             l.BeginLengthBlock();
             // There is one mark for an open block, and this call moves it from offset 0 to offset
             // 2. The first EndLengthBlock writes the count 1 there; the second finds no open
             // block and changes nothing, so the outer FF FF remains.
             l.BeginLengthBlock();
             l.WriteByte(9);
             l.EndLengthBlock();
             l.EndLengthBlock();
         },
         "FF FF 01 00 09"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.myName);
        zLinearizer linearizer;
        c.myWrite(linearizer);
        EXPECT_EQ(HexOf(linearizer), c.myBytes);
    }
}

TEST_F(LinearizerTest, ZoidListCarriesItsFlagWordOnlyInStoreForm)
{
    zSimplezOIDList empty;
    zSimplezOIDList two;
    two.Append(zOID::FromHalves(1, 2));
    two.Append(zOID::FromHalves(3, 4));
    // A flag word other than zero makes the two forms differ visibly: store form starts with 01
    // 00, while wire form starts with the count and loses the flag.
    two.SetFlags(1);
    // The cases refer to the lists without copying them, so both lists must be complete before the
    // table is used.
    struct Case {
        const char* myName;
        const zSimplezOIDList& myList;
        uint16_t myOption;
        const char* myBytes;
    } cases[] = {
        {"empty, wire form", empty, zLinearizer::WireForm, "00 00"},
        {"empty, store form", empty, zLinearizer::StoreForm, "00 00 00 00"},
        {"two ids, wire form", two, zLinearizer::WireForm,
         "02 00 01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00"},
        {"two ids, store form", two, zLinearizer::StoreForm,
         "01 00 02 00 01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.myName);
        zLinearizer linearizer(0, c.myOption);
        linearizer.WritezOIDList(c.myList);
        EXPECT_EQ(HexOf(linearizer), c.myBytes);
    }
}

TEST_F(LinearizerTest, GrowsBeforeAWriteThatWouldFillTheBuffer)
{
    zLinearizer linearizer;
    EXPECT_EQ(linearizer.GetCapacity(), 32u);
    // The buffer grows when the free space is not larger than the write. Here 32 bytes are free
    // for 30, so it stays as it is.
    linearizer.WriteBytes(std::string(30, 'x').data(), 30);
    EXPECT_EQ(linearizer.GetCapacity(), 32u);
    // Two bytes free for a 16-bit value: 2 <= 2, so it grows to used + 2 + 1024 first.
    linearizer.WriteUShort(7);
    EXPECT_EQ(linearizer.GetCapacity(), 30u + 2 + 1024);
    EXPECT_EQ(linearizer.GetLength(), 32u);
}

TEST_F(LinearizerTest, GrowthTakesHalfAgainWhatIsWrittenAndStopsAtTheMaximumSize)
{
    zLinearizer linearizer(30000, zLinearizer::StoreForm);
    linearizer.WriteBytes(std::string(20000, 'x').data(), 20000);
    // Called directly with 1026, the amount a 16-bit write asks for: its own 2 bytes and the
    // increase of 1024.
    linearizer.Grow(1026);
    EXPECT_EQ(linearizer.GetCapacity(), 30000u);   // 20000 + 10000 beats 20000 + 1026

    // One byte more than will be written, because a write that exactly fills the buffer would
    // already make it grow before Grow is tested.
    zLinearizer full(30001, zLinearizer::StoreForm);
    full.WriteBytes(std::string(30000, 'x').data(), 30000);
    full.Grow(1026);
    EXPECT_EQ(full.GetCapacity(), 32768u);   // 45000 capped
}

TEST_F(LinearizerTest, FillsUpToTheMaximumSizeAndRefusesTheByteBeyond)
{
    // Single bytes lead the buffer through all its growth steps from 32 up to the limit. At the
    // limit there is no room left to grow, so the last bytes must be allowed to fill the buffer
    // completely.
    zLinearizer linearizer;
    for (uint32_t i = 0; i < 32768; ++i)
        linearizer.WriteByte(uint8_t(i));
    EXPECT_EQ(linearizer.GetLength(), 32768u);
    EXPECT_EQ(linearizer.GetCapacity(), 32768u);
    EXPECT_EQ(KesErrorCodeOf([&] { linearizer.WriteByte(0); }), zLinearizer::kTooLarge);
    // The refused byte must not change the length, and the last accepted byte must still be in
    // place.
    EXPECT_EQ(linearizer.GetLength(), 32768u);
    EXPECT_EQ(linearizer.GetBuffer()[32767], uint8_t(32767));
}

TEST_F(LinearizerTest, AWriteThatDoesNotFitRaisesAndAppendsNothing)
{
    // With 10 bytes already written, 90 remain. The string needs 2 + 89 = 91, the file spec 2 + 85
    // + 4 = 91, and the twelve ids 96 before their count. Their leading fields would fit, so the
    // whole size must be checked before the first part is written.
    Settings().myMaxSize = 100;
    zSimplezOIDList twelve;
    for (uint32_t i = 0; i < 12; ++i)
        twelve.Append(zOID::FromHalves(i, 1));
    const WriteCase cases[] = {
        {"raw bytes", [](zLinearizer& l) { l.WriteBytes(std::string(91, 'x').data(), 91); }, ""},
        {"string", [](zLinearizer& l) { l.WriteString(std::string(89, 'x')); }, ""},
        {"zOID list", [&](zLinearizer& l) { l.WritezOIDList(twelve); }, ""},
        {"file spec", [](zLinearizer& l) { l.WriteFileSpec(cFileSpec(std::string(85, 'a'))); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.myName);
        zLinearizer linearizer;
        linearizer.WriteBytes("0123456789", 10);
        EXPECT_EQ(KesErrorCodeOf([&] { c.myWrite(linearizer); }), zLinearizer::kTooLarge);
        EXPECT_EQ(linearizer.GetLength(), 10u);
    }
    // The limit itself is allowed: exactly 100 bytes go in.
    zLinearizer exact;
    exact.WriteBytes(std::string(100, 'x').data(), 100);
    EXPECT_EQ(exact.GetLength(), 100u);
}

TEST_F(LinearizerTest, NeverPassesSixteenBitsWhateverTheSetting)
{
    // Set directly, without the range check made when a profile is read. The linearizer must
    // therefore apply the 16-bit ceiling itself.
    Settings().myMaxSize = 100000;
    zLinearizer linearizer;
    EXPECT_EQ(linearizer.GetLimit(), 65535u);
    linearizer.WriteBytes(std::string(65535, 'x').data(), 65535);
    EXPECT_EQ(KesErrorCodeOf([&] { linearizer.WriteByte(0); }), zLinearizer::kTooLarge);

    // A string longer than its 16-bit count raises instead of writing a wrapped count.
    zLinearizer other;
    // Cut to 16 bits, 70000 would become 4464, and a reader would take the rest of the text for
    // the next fields.
    EXPECT_EQ(KesErrorCodeOf([&] { other.WriteString(std::string(70000, 'x')); }), zLinearizer::kTooLarge);
    EXPECT_EQ(other.GetLength(), 0u);
}

TEST_F(LinearizerTest, ResetKeepsABufferWithinItsCapacityWindow)
{
    // Capacities from 32 to 2080 are kept, both ends included. 31 is too small and 2081 too large,
    // so both are replaced by a buffer of the requested 32 bytes.
    struct Case {
        uint32_t myCapacity;
        uint32_t myAfter;
    } cases[] = {{32, 32}, {2080, 2080}, {2081, 32}, {31, 32}, {1000, 1000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.myCapacity);
        zLinearizer linearizer(c.myCapacity, zLinearizer::StoreForm);
        linearizer.WriteBytes("abc", 3);
        // Leaves a block open on purpose. If Reset kept its mark, a later EndLengthBlock would
        // write a count into unrelated new content.
        linearizer.BeginLengthBlock();
        linearizer.Reset(32, zLinearizer::WireForm);
        EXPECT_EQ(linearizer.GetCapacity(), c.myAfter);
        EXPECT_EQ(linearizer.GetLength(), 0u);
        EXPECT_EQ(linearizer.GetOption(), zLinearizer::WireForm);
        EXPECT_EQ(linearizer.GetLengthMark(), 0u);
    }
}

TEST_F(LinearizerTest, TrimShrinksToTheBytesWrittenOnlyWhenMuchIsFree)
{
    // 94 of 100 bytes are free, more than the default size of 32, so the buffer is cut to the 6
    // bytes written, and these must survive the change.
    zLinearizer roomy(100, zLinearizer::StoreForm);
    roomy.WriteBytes("abcdef", 6);
    roomy.Trim();
    EXPECT_EQ(roomy.GetCapacity(), 6u);
    EXPECT_EQ(HexOf(roomy), "61 62 63 64 65 66");

    zLinearizer tight(40, zLinearizer::StoreForm);
    tight.WriteBytes("abcdefghij", 10);
    tight.Trim();   // 30 free, below the default size of 32
    EXPECT_EQ(tight.GetCapacity(), 40u);
}

TEST_F(LinearizerTest, WriteFromStreamTakesWhatTheStreamDelivers)
{
    cMemoryStream stream("hello", 5);
    zLinearizer linearizer;
    // The stream holds 5 bytes although 8 are requested. The return value tells how many were
    // appended; no count is written in front of them.
    EXPECT_EQ(linearizer.WriteFromStream(stream, 8), 5u);
    EXPECT_EQ(HexOf(linearizer), "68 65 6C 6C 6F");
}

TEST_F(LinearizerTest, PriorityTagComesFromTheSettingAndCanBeSetPerLinearizer)
{
    Settings().myPriorityTag = 1;
    zLinearizer wire(0, zLinearizer::WireForm);
    zLinearizer store(0, zLinearizer::StoreForm);
    EXPECT_TRUE(wire.WritesRequestCode());
    EXPECT_FALSE(store.WritesRequestCode());
    // Overrides the tag for this linearizer, while the process-wide setting stays at 1.
    wire.SetPriorityTag(false);
    EXPECT_FALSE(wire.WritesRequestCode());
    Settings().myPriorityTag = 0;
    EXPECT_FALSE(zLinearizer(0, zLinearizer::WireForm).WritesRequestCode());
}

TEST_F(LinearizerTest, SettingsComeFromTheApplicationsProfileWithinTheirRange)
{
    cTempHome home;
    cProfile profile(home.WriteFile("orvane.ini", "[ObjectStore]\nPriorityTag=1\nLinearizerMaxSize=100000\n"
                                                  "LinearizerDefaultSize=0\n"));
    // ReadAppProfile takes its values from the application's profile, so that must be set first.
    // It is cleared again right after, because the profile is a local variable and the global
    // pointer would outlive it.
    SetAppProfileObject(&profile);
    Settings().ReadAppProfile();
    SetAppProfileObject(nullptr);
    EXPECT_TRUE(Settings().HasPriorityTag());
    // 100000 is cut to the 16-bit maximum and a default size of 0 is raised to 1.
    EXPECT_EQ(Settings().GetMaxSize(), 65535u);
    EXPECT_EQ(Settings().GetDefaultSize(), 1u);
    EXPECT_EQ(Settings().GetDefaultIncrease(), 1024u);   // absent: kept
    EXPECT_TRUE(zLinearizer(0, zLinearizer::WireForm).WritesRequestCode());
}

} // namespace
