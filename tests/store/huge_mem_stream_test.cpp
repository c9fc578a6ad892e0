/*
 * Exercises zHugeMemStream, a stream over one growing memory block: how its capacity is rounded
 * and grown, what reading, moving and copying give back, and who releases the block. Several tests
 * go through Write, Seek and Read in that order, because a write leaves the position behind the
 * new bytes. The last test makes memory scarce through the process-wide budget of cGlobalMemory,
 * which BudgetGuard puts back.
 */
#include "store/huge_mem_stream.h"

#include "platform/core/library_errors.h"
#include "platform/core/memory_block.h"
#include "store/text_stream.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

namespace {

// Restores the global memory budget after a test made memory scarce.
class BudgetGuard {
public:
    // Takes the budget in force at this moment, so the guard must be created before the test calls
    // SetBudget. Its destructor also runs when an ASSERT leaves the test early.
    BudgetGuard() : myBudget(cGlobalMemory::Get().GetBudget()) {}
    ~BudgetGuard() { cGlobalMemory::Get().SetBudget(myBudget); }

private:
    uint64_t myBudget;
};

void WriteBytes(zHugeMemStream& theStream, uint32_t theCount, uint8_t theFill = 'x')
{
    std::vector<uint8_t> bytes(theCount, theFill);
    // Write takes the count by reference, so it needs a variable of its own that can be compared
    // afterwards.
    uint32_t count = theCount;
    ASSERT_TRUE(theStream.Write(bytes.data(), count));
    ASSERT_EQ(count, theCount);
}

} // namespace

TEST(HugeMemStream, CapacityIsRoundedUpToSixteen)
{
    const std::pair<uint32_t, uint32_t> cases[] = {{1, 16}, {16, 16}, {17, 32}, {512, 512}};
    for (auto [size, capacity] : cases) {
        SCOPED_TRACE(size);
        zHugeMemStream stream(size, 512);
        EXPECT_EQ(stream.GetCapacity(), capacity);
        EXPECT_EQ(stream.GetLength(), 0u);
    }
}

TEST(HugeMemStream, GrowsByAtLeastTheStepOrToWhatIsNeeded)
{
    // Start and step are both 512. 600 bytes get one step, 1024; 2000 is more than a step gives
    // and already a multiple of 16; 2001 is rounded up to 2016; 512 fits exactly and causes no
    // growth.
    const std::pair<uint32_t, uint32_t> cases[] = {{600, 1024}, {2000, 2000}, {2001, 2016}, {512, 512}};
    for (auto [written, capacity] : cases) {
        SCOPED_TRACE(written);
        zHugeMemStream stream(512, 512);
        WriteBytes(stream, written);
        EXPECT_EQ(stream.GetCapacity(), capacity);
        EXPECT_EQ(stream.GetLength(), written);
    }
}

TEST(HugeMemStream, ReadsBackWhatWasWrittenAcrossGrowth)
{
    zHugeMemStream stream(16, 16);
    // 70000 bytes go past the 64 KB mark, and the fill repeats every 256 bytes, while the writes
    // are 1000 long.
    std::vector<uint8_t> bytes(70000);
    std::iota(bytes.begin(), bytes.end(), uint8_t(0));
    for (size_t at = 0; at < bytes.size(); at += 1000) {
        uint32_t count = uint32_t(std::min<size_t>(1000, bytes.size() - at));
        stream.Write(bytes.data() + at, count);
    }
    stream.Seek(0);
    std::vector<uint8_t> back(bytes.size());
    uint32_t count = uint32_t(back.size());
    ASSERT_TRUE(stream.Read(back.data(), count));
    EXPECT_EQ(back, bytes);
    count = 1;
    EXPECT_FALSE(stream.Read(back.data(), count));
    // At the end of the content a read of one byte fails, but a read of nothing still succeeds.
    count = 0;
    EXPECT_TRUE(stream.Read(back.data(), count));

    // The source starts 100 bytes before offset 65536 and runs across it.
    ASSERT_TRUE(stream.MoveBytes(0, 65436, 4000));
    EXPECT_TRUE(std::equal(bytes.begin() + 65436, bytes.begin() + 69436, stream.GetPointer(0)));
    // The bound is the capacity: 10 bytes remain there and 11 are asked for.
    EXPECT_FALSE(stream.MoveBytes(0, stream.GetCapacity() - 10, 11));
}

TEST(HugeMemStream, CopyToBlockHoldsTheContent)
{
    zHugeMemStream stream(512, 512);
    WriteBytes(stream, 40, 'q');
    auto block = stream.CopyToBlock();
    ASSERT_GE(block->GetSize(), 40u);
    const auto* bytes = static_cast<const uint8_t*>(block->Lock());
    EXPECT_EQ(std::string(bytes, bytes + 40), std::string(40, 'q'));
    block->Unlock();
}

TEST(HugeMemStream, KeptBlockOutlivesTheStreamAndWrapsWithItsWholeSize)
{
    HGLOBAL handle = nullptr;
    {
        // The text engine's clipboard path: converted text, a terminator, keep the block.
        zTextStream text(512);
        uint32_t count = 5;
        // The literal is split because "\x01c" would be read as a single hex escape. CopyOut turns
        // the carriage return into CR LF and drops the 0x01.
        text.InsertBytes(0, "a\rb\x01" "c", count);
        zHugeMemStream stream(512, 512);
        text.CopyOut(stream, 0, text.GetLength(), true);
        stream.Seek(stream.GetLength());
        uint8_t zero = 0;
        count = 1;
        stream.Write(&zero, count);
        handle = stream.GetHandle();
        // Must happen before the scope ends; otherwise the block would go with the stream and
        // leave the handle invalid.
        stream.SetKeepBlock(zHugeMemStream::KeepBlock::Yes);
    }
    ASSERT_EQ(GlobalSize(handle), 512u);
    zHugeMemStream wrapped(handle, zHugeMemStream::KeepBlock::No, 512);
    // A bare handle does not tell how much was written, so the length is the whole block, 512.
    // Readers have to find the end of the text by its terminator.
    EXPECT_EQ(wrapped.GetLength(), 512u);
    char text[8] = {};
    uint32_t count = 7;
    wrapped.Read(text, count);
    EXPECT_EQ(std::string(text, 7), std::string("a\r\nbc\0\0", 7));
}

TEST(HugeMemStream, ExtendingAfterACutReadsZeros)
{
    zHugeMemStream stream(64, 64);
    WriteBytes(stream, 20, 'z');
    // Bytes 4 to 9 still held 'z' before the cut. Extending again must clear them, so old content
    // does not reappear.
    stream.SetLength(4);
    stream.SetLength(10);
    stream.Seek(0);
    char back[10];
    uint32_t count = 10;
    stream.Read(back, count);
    EXPECT_EQ(std::string(back, 10), std::string("zzzz") + std::string(6, '\0'));
}

TEST(HugeMemStream, FailedGrowthRaisesAndKeepsTheBlock)
{
    BudgetGuard guard;
    zHugeMemStream stream(512, 512);
    WriteBytes(stream, 100, 'k');
    // Leaves room for 1024 more bytes, far less than the 1 MB write needs, so growing the block
    // has to fail.
    cGlobalMemory::Get().SetBudget(cGlobalMemory::Get().GetAccountedBytes() + 1024);
    std::vector<uint8_t> big(1 << 20, 'b');
    uint32_t count = uint32_t(big.size());
    EXPECT_THROW(stream.Write(big.data(), count), xMemoryExhausted);
    EXPECT_EQ(stream.GetCapacity(), 512u);
    EXPECT_EQ(stream.GetLength(), 100u);
    EXPECT_EQ(*stream.GetPointer(99), 'k');
}
