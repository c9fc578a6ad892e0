/*
 * Checks reading, writing and seeking on streams in memory and in files, and the resizing of a
 * buffer. A stream has one position that Read, Write and AppendInPlace move on and Seek sets. The
 * count given to Read goes in as the bytes wanted and comes back as the bytes got. AppendInPlace
 * lets a filler write straight into a memory stream's spare room, while a file stream declines it.
 * The file tests work in a temporary home directory and expect exceptions for missing files and
 * forbidden writes.
 */
#include "platform/core/file_stream.h"
#include "platform/core/memory_stream.h"

#include "platform/core/buffer.h"
#include "platform/core/file_errors.h"
#include "tests/fixtures/core/stream_bytes.h"
#include "tests/fixtures/core/temp_home.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

TEST(MemoryStream, GrowsPastItsRoomAndOverwritesInPlace)
{
    cMemoryStream stream(4);
    EXPECT_GE(stream.GetRoom(), 4u);
    WriteBytes(stream, "abcdefgh");
    EXPECT_EQ(stream.GetLength(), 8u);
    EXPECT_EQ(stream.Seek(2), 2u);
    WriteBytes(stream, "XY");
    EXPECT_EQ(stream.GetPosition(), 4u);
    EXPECT_EQ(stream.GetLength(), 8u);
    // Writing starts at 4, so four bytes replace "efgh" and three lengthen the stream from 8 to
    // 11.
    WriteBytes(stream, "1234567");   // runs over the end
    auto content = stream.CopyContent();
    EXPECT_EQ(std::string(content.begin(), content.end()), "abXY1234567");
}

TEST(MemoryStream, ReadsUpToTheEndAndAnswersFalseThere)
{
    cMemoryStream stream("hello", 5);
    EXPECT_EQ(stream.GetPosition(), 0u);
    stream.Seek(3);
    EXPECT_EQ(ReadBytes(stream, 10), "lo");
    uint32_t count = 1;
    char c;
    // False means that bytes were wanted and none were left. The shorter read above still
    // succeeded with 2 of 10.
    EXPECT_FALSE(stream.Read(&c, count));
    EXPECT_EQ(count, 0u);
    count = 0;
    EXPECT_TRUE(stream.Read(&c, count));   // nothing asked, nothing wrong
}

TEST(MemoryStream, SeekLandsAtMostAtTheEnd)
{
    cMemoryStream stream("abc", 3);
    EXPECT_EQ(stream.Seek(1000), 3u);
    EXPECT_EQ(stream.GetPosition(), 3u);
}

TEST(MemoryStream, SetLengthCutsOrZeroFillsAndPullsThePositionBack)
{
    cMemoryStream stream("abcdef", 6);
    stream.Seek(5);
    EXPECT_TRUE(stream.SetLength(2));
    EXPECT_EQ(stream.GetPosition(), 2u);
    // The two bytes gained must be zero, not the "cd" that stood there before the cut.
    EXPECT_TRUE(stream.SetLength(4));
    auto content = stream.CopyContent();
    EXPECT_EQ(std::string(content.begin(), content.end()), std::string("ab\0\0", 4));
}

std::string ContentOf(const cMemoryStream& theStream)
{
    const auto content = theStream.CopyContent();
    return std::string(content.begin(), content.end());
}

TEST(MemoryStream, AppendInPlaceKeepsWhatTheFillerMadeAtTheEnd)
{
    cMemoryStream stream("ab", 2);
    stream.Seek(2);
    // The filler's room is the stream's own, past its end; it keeps only what the filler says.
    const auto fill = [](std::string theBytes, uint32_t theAnswer) {
        // The bytes written and the count answered are set apart, so a filler can claim less or
        // more than it wrote. Capturing by value keeps theBytes alive after the outer call has
        // returned.
        return [=](uint8_t* theRoom) {
            std::copy(theBytes.begin(), theBytes.end(), theRoom);
            return theAnswer;
        };
    };
    // Six bytes are written into the room but four are claimed, so "gh" is dropped and the length
    // goes from 2 to 6.
    EXPECT_TRUE(stream.AppendInPlace(8, fill("cdefgh", 4)));
    EXPECT_EQ(ContentOf(stream), "abcdef");
    EXPECT_EQ(stream.GetPosition(), 6u);
    EXPECT_TRUE(stream.AppendInPlace(3, fill("xyz", 9)));   // never more than the room
    EXPECT_EQ(ContentOf(stream), "abcdefxyz");
    EXPECT_EQ(stream.GetPosition(), 9u);
    // Far past the stream's first room, so that it grows while being filled.
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(stream.AppendInPlace(4096, fill(std::string(4096, char('A' + i % 26)), 4096)));
    EXPECT_EQ(stream.GetLength(), 9u + 100 * 4096);
    // The last block starts after 9 bytes and 99 full blocks. It holds the letter for 99 % 26 =
    // 21, a "V", which shows that earlier content survived the growth in the right place.
    stream.Seek(9 + 99 * 4096);
    EXPECT_TRUE(ReadBytes(stream, 4096) == std::string(4096, char('A' + 99 % 26)));
}

TEST(MemoryStream, AppendInPlaceElsewhereThanAtTheEndOrAFailingFillerChangesNothing)
{
    cMemoryStream stream("abcdef", 6);
    stream.Seek(2);
    bool isCalled = false;
    // The position is 2 and the length 6. Filling there would overwrite content, so the call is
    // refused before the filler runs.
    EXPECT_FALSE(stream.AppendInPlace(4, [&](uint8_t*) {
        isCalled = true;
        return 4u;
    }));
    EXPECT_FALSE(isCalled);

    stream.Seek(6);
    EXPECT_THROW(stream.AppendInPlace(4, [](uint8_t* theRoom) -> uint32_t {
        // The room is already dirty when the filler throws. Length and position may move only
        // after it returns, so these bytes never become content.
        std::fill_n(theRoom, 4, uint8_t('!'));
        throw std::runtime_error("the filler failed");
    }),
                 std::runtime_error);
    EXPECT_EQ(ContentOf(stream), "abcdef");
    EXPECT_EQ(stream.GetPosition(), 6u);
}

class FileStreamTest : public TempHomeTest {};

TEST_F(FileStreamTest, SeveralStreamsOnOneFileEachKeepTheirPosition)
{
    auto spec = cFileSpec::FromPath(myHome / "shared.pod");
    auto writer = cFileStream::CreateOn(spec);
    WriteBytes(*writer, "0123456789");
    auto first = cFileStream::OpenOn(spec, cFileStream::Access::ReadOnly);
    auto second = cFileStream::OpenOn(spec, cFileStream::Access::ReadOnly);
    EXPECT_EQ(ReadBytes(*first, 3), "012");
    second->Seek(7);
    EXPECT_EQ(ReadBytes(*second, 2), "78");
    EXPECT_EQ(ReadBytes(*first, 3), "345");
    writer->Seek(3);
    WriteBytes(*writer, "abc");   // what one writes the others read at once
    // This stream stopped at 9 after reading 7 and 8; the write through another stream has not
    // moved it.
    EXPECT_EQ(ReadBytes(*second, 1), "9");
    first->Seek(3);
    EXPECT_EQ(ReadBytes(*first, 3), "abc");
    EXPECT_EQ(first->GetLength(), 10u);
}

TEST_F(FileStreamTest, ReadOnlyStreamRefusesWritesAndMissingFilesRaise)
{
    myHome.WriteFile("r.dat", "r");
    auto reader = cFileStream::OpenOn(cFileSpec::FromPath(myHome / "r.dat"), cFileStream::Access::ReadOnly);
    uint32_t count = 1;
    EXPECT_THROW(reader->Write("x", count), xFileNotOpenForWriting);
    EXPECT_THROW(cFileStream::OpenOn(cFileSpec::FromPath(myHome / "none.dat"), cFileStream::Access::ReadOnly),
                 xFileNotFound);
}

TEST_F(FileStreamTest, HasNoRoomToFillInPlace)
{
    auto stream = cFileStream::CreateOn(cFileSpec::FromPath(myHome / "plain.dat"));
    EXPECT_FALSE(stream->AppendInPlace(4, [](uint8_t*) { return 4u; }));
    EXPECT_EQ(stream->GetLength(), 0u);
}

TEST_F(FileStreamTest, ClosedStreamReopensWithItsAccess)
{
    // Constructing only notes the path and access. A plain Open needs an existing file, and Create
    // makes one, still with the access given here, so the write succeeds.
    cFileStream stream(cFileSpec::FromPath(myHome / "late.dat"), cFileStream::Access::ReadWrite);
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_THROW(stream.Open(), xFileNotFound);
    EXPECT_TRUE(stream.Open(cFile::Create));
    WriteBytes(stream, "ok");
    EXPECT_TRUE(stream.Close());
    EXPECT_EQ(myHome.ReadFile("late.dat"), "ok");
}

TEST(Buffer, ResizeKeepsTheContent)
{
    cBuffer buffer(3);
    std::copy_n("abc", 3, buffer.GetData());
    buffer.Resize(5);
    // The length is given explicitly, since a plain literal would end at the first NUL and hide
    // the two zeros that Resize adds.
    EXPECT_EQ(std::string(buffer.GetData(), 5), std::string("abc\0\0", 5));
    buffer.Resize(2);
    EXPECT_EQ(std::string(buffer.GetData(), buffer.GetSize()), "ab");
}

} // namespace
