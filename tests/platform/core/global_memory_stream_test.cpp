/*
 * Tests a stream over a global memory block, and the block holder beside it, mainly for who frees
 * the handle. A stream makes its block through Create or takes an existing handle, grows it on
 * writing unless it is fixed, and frees it on destruction unless Detach has handed it to the
 * caller. The fixture compares the number of live blocks before and after, so a handle nobody
 * freed fails the test.
 */
#include "platform/core/global_memory_stream.h"

#include "platform/core/library_errors.h"
#include "platform/core/memory_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Copies the bytes out while the block is locked, zeros included. The handle must be live and
// theCount within the block, as neither is checked here.
std::string BlockText(HGLOBAL theHandle, uint32_t theCount)
{
    std::string text(static_cast<const char*>(GlobalLock(theHandle)), theCount);
    GlobalUnlock(theHandle);
    return text;
}

// Write can return true after storing just a part, as the fixed stream does with 32 of 40 bytes,
// so the count is compared as well.
bool Write(cStream& theStream, std::string_view theBytes)
{
    uint32_t count = static_cast<uint32_t>(theBytes.size());
    return theStream.Write(theBytes.data(), count) && count == theBytes.size();
}

class GlobalMemoryStreamTest : public ::testing::Test {
protected:
    // Runs after the test body has returned, when its local streams and holders have already
    // released their blocks.
    void TearDown() override { EXPECT_EQ(cGlobalMemory::Get().GetBlockCount(), myBlocksBefore) << "a block was left behind"; }
    uint32_t myBlocksBefore = cGlobalMemory::Get().GetBlockCount();
};

TEST_F(GlobalMemoryStreamTest, DetachedHandleOutlivesTheStreamWithWhatWasWritten)
{
    // The clipboard writer's order: a header of zeros, the records, then the header again.
    auto stream = cGlobalMemoryStream::Create(16, cGlobalMemoryStream::Growable);
    ASSERT_TRUE(Write(*stream, std::string(8, '\0')));
    ASSERT_TRUE(Write(*stream, std::string(100, 'r')));
    // Rewriting the header leaves the position at 8, so the end is remembered to return to it
    // afterwards.
    uint32_t end = stream->GetPosition();
    EXPECT_EQ(end, 108u);
    EXPECT_EQ(stream->Seek(0), 0u);
    ASSERT_TRUE(Write(*stream, "TOTLCNT1"));
    EXPECT_EQ(stream->Seek(end), end);
    EXPECT_EQ(stream->GetLength(), 108u);
    EXPECT_GE(stream->GetCapacity(), 108u);

    // From here the handle belongs to the caller: destroying the stream must leave the block
    // alive, and the test frees it itself.
    HGLOBAL handle = stream->Detach();
    stream.reset();
    ASSERT_NE(GlobalLock(handle), nullptr);
    GlobalUnlock(handle);
    EXPECT_EQ(BlockText(handle, 10), "TOTLCNT1rr");
    EXPECT_EQ(GlobalFree(handle), nullptr);
}

TEST_F(GlobalMemoryStreamTest, FixedStreamWritesWhatFitsAndReadsStopAtTheLength)
{
    auto stream = cGlobalMemoryStream::Create(20, cGlobalMemoryStream::Fixed);   // 32 bytes
    uint32_t count = 40;
    std::string bytes(40, 'f');
    // A partial write still counts as success, with 32 in the count. Only the next one, where
    // nothing fits, returns false.
    EXPECT_TRUE(stream->Write(bytes.data(), count));
    EXPECT_EQ(count, 32u);
    count = 1;
    EXPECT_FALSE(stream->Write(bytes.data(), count));
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(stream->SetLength(33));
    EXPECT_TRUE(stream->SetLength(10));

    EXPECT_EQ(stream->Seek(100), 10u) << "a seek lands at most at the end";
    // From 4 to the length of 10 there are 6 bytes, so the read stops there although the buffer
    // holds 16 and the block 32.
    stream->Seek(4);
    char buffer[16] = {};
    count = sizeof buffer;
    EXPECT_TRUE(stream->Read(buffer, count));
    EXPECT_EQ(count, 6u);
    count = sizeof buffer;
    EXPECT_FALSE(stream->Read(buffer, count));
    EXPECT_EQ(count, 0u);
}

TEST_F(GlobalMemoryStreamTest, WrapsAnExistingBlockAndFreesIt)
{
    HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE, 5);
    std::memcpy(GlobalLock(handle), "hello", 5);
    GlobalUnlock(handle);
    // The stream now owns the handle and frees it when it goes out of scope, so there is no
    // GlobalFree in this test.
    cGlobalMemoryStream stream(handle);
    EXPECT_EQ(stream.GetLength(), 16u) << "the block's size, as the block reports it";
    char buffer[5];
    uint32_t count = 5;
    ASSERT_TRUE(stream.Read(buffer, count));
    EXPECT_EQ(std::string(buffer, 5), "hello");
    // Writing starts at 0 otherwise; from the end at 16, the 100 bytes make the block grow to a
    // length of 116.
    stream.Seek(stream.GetLength());
    EXPECT_TRUE(Write(stream, std::string(100, 'g')));
    EXPECT_EQ(stream.GetLength(), 116u);
    EXPECT_EQ(BlockText(stream.GetHandle(), 5), "hello");
}

TEST_F(GlobalMemoryStreamTest, GrowthBeyondTheBudgetRaisesAndKeepsTheBytes)
{
    uint64_t saved = cGlobalMemory::Get().GetBudget();
    cGlobalMemory::Get().SetBudget(4096);
    {
        auto stream = cGlobalMemoryStream::Create(1024);
        ASSERT_TRUE(Write(*stream, std::string(1024, 'k')));
        uint32_t count = 8192;
        std::string big(8192, 'x');
        // The 1024 bytes held and the 8192 more cannot fit in 4096. The failed growth must leave
        // length, handle and contents usable.
        EXPECT_THROW(stream->Write(big.data(), count), xMemoryExhausted);
        EXPECT_EQ(stream->GetLength(), 1024u);
        EXPECT_EQ(BlockText(stream->GetHandle(), 4), "kkkk");
        EXPECT_THROW(cGlobalMemoryStream::Create(8192), xMemoryExhausted);
    }
    cGlobalMemory::Get().SetBudget(saved);
}

TEST_F(GlobalMemoryStreamTest, MemoryBlockCopiesAndFreesOnlyWhatItOwns)
{
    auto block = cMemoryBlock::Create(40);
    EXPECT_EQ(block->GetSize(), 48u);
    std::memcpy(block->Lock(), "block bytes", 11);
    block->Unlock();
    auto copy = block->Copy();
    EXPECT_NE(copy->GetHandle(), block->GetHandle());
    EXPECT_EQ(copy->GetSize(), 48u);
    EXPECT_EQ(std::string(static_cast<const char*>(copy->Lock()), 11), "block bytes");
    copy->Unlock();

    // The same handle goes through both kinds of holder: it survives the borrowing one and is
    // freed by the owning one, after which locking it gives null.
    HGLOBAL clipboardBlock = GlobalAlloc(GMEM_MOVEABLE, 8);
    { cMemoryBlock holder(clipboardBlock, cMemoryBlock::Ownership::Borrows); }
    EXPECT_NE(GlobalLock(clipboardBlock), nullptr) << "a borrowed block stays";
    GlobalUnlock(clipboardBlock);
    { cMemoryBlock holder(clipboardBlock, cMemoryBlock::Ownership::Owns); }
    EXPECT_EQ(GlobalLock(clipboardBlock), nullptr);

    HGLOBAL detached = block->Detach();
    block.reset();
    EXPECT_EQ(GlobalSize(detached), 48u);
    GlobalFree(detached);
}

}
