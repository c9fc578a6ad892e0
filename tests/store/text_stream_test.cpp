/*
 * Checks the blocked stream, and the text stream derived from it, with blocks of a few bytes so
 * that short texts already cross block borders. Insert puts text in, Shape lists how the blocks
 * are filled and Content reads everything back, so a test can compare layout and bytes separately.
 * IsConsistent is asked after edits to check the stream's own bookkeeping. Refused calls are
 * checked for what they leave unchanged, and the clipboard tests run tables of conversions in both
 * directions.
 */
#include "store/text_stream.h"

#include "platform/core/dyn_string.h"
#include "platform/core/memory_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A block's place in the stream and its fill. Each start is the sum of the used counts before it,
// as in {0, 4}, {4, 4}, {8, 2}.
struct BlockShape {
    uint32_t myStart;
    uint16_t myUsed;
    friend bool operator==(const BlockShape&, const BlockShape&) = default;
};

std::vector<BlockShape> Shape(const zBlockedStream& theStream)
{
    std::vector<BlockShape> shape;
    for (int32_t i = 0; i < theStream.GetBlockCount(); ++i)
        shape.push_back({theStream.GetBlock(i)->GetStart(), theStream.GetBlock(i)->GetUsed()});
    return shape;
}

std::string Content(zTextStream& theStream)
{
    // The '?' filler shows up in a comparison if ReadAt claims bytes it did not write. ReadAt sets
    // count to what it delivered, and the resize turns a short read into a shorter text.
    std::string text(theStream.GetLength(), '?');
    uint32_t count = uint32_t(text.size());
    theStream.ReadAt(text.data(), count, 0);
    text.resize(count);
    return text;
}

// A failed ASSERT here returns only from this helper; the calling test goes on and reports its own
// mismatches as well.
void Insert(zBlockedStream& theStream, uint32_t thePosition, std::string_view theText)
{
    uint32_t count = uint32_t(theText.size());
    ASSERT_TRUE(theStream.InsertBytes(thePosition, theText.data(), count));
}

} // namespace

TEST(BlockedStream, NewStreamHasOneEmptyConsistentBlock)
{
    zBlockedStream stream(8);
    EXPECT_EQ(Shape(stream), (std::vector<BlockShape>{{0, 0}}));
    EXPECT_TRUE(stream.IsConsistent());
    EXPECT_EQ(stream.IndexOf(0), 0);
    // Position 1 is past the end of an empty stream and gives the block count, which is not the
    // index of a block.
    EXPECT_EQ(stream.IndexOf(1), 1);
}

TEST(BlockedStream, InsertingPastBlockCapacityFillsNewBlocksAndKeepsTheSplitOffBlockLast)
{
    zBlockedStream stream(4);
    Insert(stream, 0, "0123456789");
    // Ten bytes fill blocks of four as 4, 4 and 2. The tail split off at the insertion point was
    // empty and stays behind them as a block at 10 with nothing used.
    EXPECT_EQ(Shape(stream), (std::vector<BlockShape>{{0, 4}, {4, 4}, {8, 2}, {10, 0}}));
    EXPECT_TRUE(stream.IsConsistent());
    EXPECT_EQ(stream.GetLength(), 10u);
}

TEST(BlockedStream, DeletingAWholeMiddleBlockRemovesItAndShiftsTheRest)
{
    zTextStream stream(4);
    Insert(stream, 0, "0123456789");
    ASSERT_TRUE(stream.DeleteBytes(4, 4));
    // Bytes 4 to 7 are exactly the second block, so it disappears and later starts drop by 4: 8
    // becomes 4 and 10 becomes 6.
    EXPECT_EQ(Shape(stream), (std::vector<BlockShape>{{0, 4}, {4, 2}, {6, 0}}));
    EXPECT_EQ(Content(stream), "012389");
    EXPECT_TRUE(stream.IsConsistent());
}

TEST(BlockedStream, EditsAnywhereKeepTheInvariantsAndTheBytes)
{
    // Random edits checked against a plain string; the seed is fixed so a failure repeats.
    zTextStream stream(5);
    std::string model;
    uint32_t seed = 12345;
    // A linear congruential generator that relies on unsigned wraparound. The low eight bits are
    // dropped because they repeat after short periods; the result lies in 0 to theRange - 1, or is
    // 0 for an empty range.
    auto next = [&](uint32_t theRange) {
        seed = seed * 1103515245 + 12345;
        return theRange ? (seed >> 8) % theRange : 0;
    };
    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE(step);
        // The + 1 lets the position equal the length, so appending is tried too.
        const uint32_t at = next(uint32_t(model.size()) + 1);
        // About two steps in three insert, so the text tends to grow and come to span many blocks.
        if (next(3) != 0 || model.empty()) {
            std::string text(next(23) + 1, char('a' + step % 26));
            Insert(stream, at, text);
            model.insert(at, text);
        } else {
            // The count is cut to what follows the position: with 10 bytes and position 8, at most
            // 2 are deleted. At the very end this gives 0, which DeleteBytes refuses, so the step
            // is skipped.
            const uint32_t count = std::min<uint32_t>(next(17) + 1, uint32_t(model.size()) - std::min<uint32_t>(at, uint32_t(model.size())));
            if (count == 0)
                continue;
            ASSERT_TRUE(stream.DeleteBytes(at, count));
            model.erase(at, count);
        }
        ASSERT_TRUE(stream.IsConsistent());
        ASSERT_EQ(Content(stream), model);
    }
}

TEST(BlockedStream, MoveTailRefusesNoMoveAndPositionsPastTheEnd)
{
    zBlockedStream stream(4);
    Insert(stream, 0, "abc");
    // MoveTail takes the new position first and then the old one. Here the two are equal, and in
    // the next call the old position 4 lies past the length of 3.
    EXPECT_FALSE(stream.MoveTail(2, 2));
    EXPECT_FALSE(stream.MoveTail(5, 4));
    EXPECT_FALSE(stream.DeleteBytes(2, 2));
    EXPECT_FALSE(stream.DeleteBytes(0, 0));
    uint32_t count = 1;
    EXPECT_FALSE(stream.InsertBytes(4, "x", count));
    EXPECT_EQ(stream.GetLength(), 3u);
}

TEST(BlockedStream, OpenedGapsAndExtensionsReadAsZero)
{
    zTextStream stream(4);
    Insert(stream, 0, "abcdef");
    ASSERT_TRUE(stream.DeleteBytes(1, 4));   // leaves old bytes in the blocks' spare room
    ASSERT_TRUE(stream.MoveTail(9, 1));      // gap of 8 at 1
    // After the deletion the text is "af"; moving the tail from 1 to 9 puts the f at 9 and opens
    // bytes 1 to 8. These must read as zero although old letters were left in the blocks.
    EXPECT_EQ(Content(stream), std::string("a") + std::string(8, '\0') + "f");
    ASSERT_TRUE(stream.SetLength(13));
    EXPECT_EQ(Content(stream), std::string("a") + std::string(8, '\0') + "f" + std::string(3, '\0'));
    ASSERT_TRUE(stream.SetLength(2));
    EXPECT_EQ(Content(stream), std::string("a") + '\0');
    EXPECT_TRUE(stream.IsConsistent());
}

TEST(BlockedStream, ReadAtTheEndDeliversWhatThereIsAndAnswersFalse)
{
    zTextStream stream(4);
    Insert(stream, 0, "abcdef");
    char buffer[8] = {};
    uint32_t count = 8;
    EXPECT_FALSE(stream.ReadAt(buffer, count, 3));
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(std::string(buffer, 3), "def");
    count = 0;
    // Asking for nothing at the end succeeds; only a request that cannot be met in full answers
    // false.
    EXPECT_TRUE(stream.ReadAt(buffer, count, 6));
}

TEST(TextStream, WriteNeverExtendsButWriteAtDoes)
{
    zTextStream stream(4);
    Insert(stream, 0, "abc");
    stream.Seek(3);
    uint32_t count = 2;
    EXPECT_FALSE(stream.Write("de", count));
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(stream.GetLength(), 3u);
    count = 2;
    EXPECT_TRUE(stream.WriteAt("de", count, 3));
    count = 3;
    // The text is "abcde" by now, so X overwrites the e at 4 and YZ extend the stream to 7 bytes.
    // One call may do both, but a start at 9, past the end, is refused.
    EXPECT_TRUE(stream.WriteAt("XYZ", count, 4));
    EXPECT_EQ(Content(stream), "abcdXYZ");
    count = 1;
    EXPECT_FALSE(stream.WriteAt("!", count, 9));
    EXPECT_TRUE(stream.IsConsistent());
}

TEST(TextStream, StringsOnlyFromWithinTheStream)
{
    zTextStream stream(4);
    Insert(stream, 0, "Hello, world");
    auto text = stream.CopyString(7, 5);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->View(), "world");
    // 8 + 5 is 13, one more than the 12 bytes there are, and a string is not shortened to fit.
    EXPECT_EQ(stream.CopyString(8, 5), nullptr);
    cDynString kept("kept");
    EXPECT_FALSE(stream.ReadString(kept, 12, 1));
    EXPECT_EQ(kept.View(), "kept");
    EXPECT_EQ(stream.ByteAt(0), 'H');
    // Past the end ByteAt answers 0, which a caller cannot tell from a stored zero byte.
    EXPECT_EQ(stream.ByteAt(12), 0);
}

TEST(TextStream, FindForwardStopsAtTheLimitAndBackwardIncludesIt)
{
    zTextStream stream(4);
    Insert(stream, 0, "ab,cd;ef,gh");
    const uint8_t set[] = {',', ';'};
    struct Case { uint32_t myStart; bool myForward; uint32_t myLimit; int32_t myFound; };
    // The separators stand at 2, 5 and 8. Forward from 3, a limit of 5 hides the one at 5 and a
    // limit of 6 shows it. Backward, the start itself is looked at, so 8 back to 8 finds 8, and a
    // start of 4 below the limit of 6 finds nothing.
    const Case cases[] = {
        {0, true, 100, 2},  {3, true, 100, 5},  {3, true, 5, -1}, {3, true, 6, 5},
        {7, false, 0, 5},   {8, false, 8, 8},   {7, false, 6, -1}, {4, false, 6, -1},
        {11, true, 100, -1}, {10, false, 9, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.myStart << (c.myForward ? " forward to " : " back to ") << c.myLimit);
        EXPECT_EQ(stream.Find(set, 2, c.myStart, c.myForward, c.myLimit), c.myFound);
    }
}

TEST(TextStream, InsertFromConvertsClipboardLineEnds)
{
    struct Case { const char* myName; std::string mySource; bool myConvert; std::string myInserted; int32_t myAdjustment; };
    // The adjustment is the inserted length minus the source length, so each CR LF pair joined
    // into one CR counts -1. The two long sources both have their LF at offset 511: after a CR it
    // must vanish, alone it must become a CR, even if source bytes are read in separate pieces.
    const Case cases[] = {
        {"CR LF", "ab\r\ncd", true, "ab\rcd", -1},
        {"lone LF", "ab\ncd\n", true, "ab\rcd\r", 0},
        {"LF CR", "a\n\rb", true, "a\r\rb", 0},
        {"unconverted", "ab\r\ncd", false, "ab\r\ncd", 0},
        {"pair across chunks", std::string(510, 'x') + "\r\n" + "yz", true, std::string(510, 'x') + "\ryz", -1},
        {"lone LF at a chunk start", std::string(511, 'x') + "\nz", true, std::string(511, 'x') + "\rz", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.myName);
        zTextStream stream(16);
        Insert(stream, 0, "[]");
        stream.Seek(1);
        cMemoryStream source(c.mySource.data(), uint32_t(c.mySource.size()));
        EXPECT_EQ(stream.InsertFrom(source, c.myConvert), c.myAdjustment);
        // The position ends just behind the inserted text, counted after conversion, so a further
        // insert would continue there.
        EXPECT_EQ(stream.GetPosition(), 1 + c.myInserted.size());
        EXPECT_EQ(Content(stream), "[" + c.myInserted + "]");
        EXPECT_TRUE(stream.IsConsistent());
    }
    zTextStream stream(16);
    cMemoryStream empty;
    EXPECT_EQ(stream.InsertFrom(empty, true), 0);
}

TEST(TextStream, CopyOutConvertsForTheClipboard)
{
    struct Case { std::string myText; uint32_t myPosition; uint32_t myCount; bool myConvert; std::string myOut; int32_t myAdjustment; };
    // Converting drops each \x01 byte and writes CR as CR LF, and the adjustment is output length
    // minus count: "a\x01b\r" loses one byte and gains one, giving 0. The literal is split after
    // \x01 because the b would otherwise be read as another hex digit.
    const Case cases[] = {
        {"a\x01" "b\r", 0, 4, true, "ab\r\n", 0},
        {"a\rb\rc", 0, 5, true, "a\r\nb\r\nc", 2},
        {"x\x01\x01y", 0, 4, true, "xy", -2},
        {"a\x01" "b\r", 0, 4, false, "a\x01" "b\r", 0},
        {"0123456789", 3, 4, true, "3456", 0},
        {std::string(300, '\r'), 0, 300, true, [] { std::string s; for (int i = 0; i < 300; ++i) s += "\r\n"; return s; }(), 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.myText.substr(0, 12));
        zTextStream stream(8);
        Insert(stream, 0, c.myText);
        cMemoryStream target;
        // Longer than the longest expected output of 600 bytes, so any old content that CopyOut
        // left in the target would show in the comparison.
        const std::string stale(700, '#');
        uint32_t count = uint32_t(stale.size());
        target.Write(stale.data(), count);
        EXPECT_EQ(stream.CopyOut(target, c.myPosition, c.myCount, c.myConvert), c.myAdjustment);
        const auto bytes = target.CopyContent();
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.myOut);
    }
}
