/*
 * Opens several handles on one pod and checks that each keeps its own position, whether the
 * content is in memory, in a file, or moves to a file while they are open. Readers of a file pod
 * have streams of their own until a writer opens; then they use the writer's stream, and they get
 * separate ones back when it closes. ReadAt turns each read into a string, so one comparison
 * proves position, length and content together.
 */
#include "store/pod_reader.h"

#include "platform/core/stream.h"
#include "store/pod_writer.h"
#include "tests/store/pod_test_fixture.h"

namespace {

// Read takes the count by reference and leaves the number of bytes it got, so a read cut short by
// the end gives a shorter string: 10 bytes asked for at 18 of 20 give "ij".
std::string ReadAt(zPodReader& theReader, uint32_t thePosition, uint32_t theCount)
{
    std::string bytes(theCount, '\0');
    if (!theReader.Read(thePosition, theCount, bytes.data()))
        return "<nothing>";
    bytes.resize(theCount);
    return bytes;
}

} // namespace

class PodReaderTest : public PodTest {
protected:
    // The zero threshold has to be in force when the pod is made, as it puts even an empty pod in
    // a file. Raising it afterwards leaves this pod's file in place.
    zPod* FilePod(std::string_view theContent)
    {
        SetThresholds(0);
        zPod* pod = NewPod();
        WriteContent(*pod, theContent);
        SetThresholds(4096);
        return pod;
    }
};

TEST_F(PodReaderTest, TwoReadersOfAFilePodKeepTheirOwnPositions)
{
    zPod* pod = FilePod("0123456789abcdefghij");
    zPodReader first(kOwner, pod->GetPartNumber());
    zPodReader second(kOwner, pod->GetPartNumber());
    ASSERT_TRUE(first.IsOpen() && second.IsOpen());
    EXPECT_EQ(pod->GetHandleCount(), 2u);
    EXPECT_EQ(ReadAt(first, 0, 4), "0123");
    EXPECT_EQ(ReadAt(second, 10, 4), "abcd");
    // The second reader has moved to 14 by now, yet the first goes on from 4, where its own read
    // ended.
    EXPECT_EQ(ReadAt(first, first.GetPosition(), 4), "4567");
    EXPECT_EQ(ReadAt(second, second.GetPosition(), 4), "efgh");
    EXPECT_EQ(ReadAt(first, 18, 10), "ij");
    EXPECT_EQ(ReadAt(first, 20, 1), "<nothing>");
    first.Close();
    EXPECT_EQ(pod->GetHandleCount(), 1u);
}

TEST_F(PodReaderTest, ReadersShareTheWritersStreamAndGetTheirOwnBackWhenItCloses)
{
    zPod* pod = FilePod("0123456789");
    zPodReader early(kOwner, pod->GetPartNumber());
    EXPECT_EQ(ReadAt(early, 0, 2), "01");
    EXPECT_FALSE(early.IsSharing());

    auto writer = std::make_unique<zPodWriter>(kOwner, pod->GetPartNumber());
    ASSERT_TRUE(writer->Open());
    zPodReader late(kOwner, pod->GetPartNumber());
    EXPECT_TRUE(early.IsSharing());
    EXPECT_TRUE(late.IsSharing());
    EXPECT_EQ(late.GetStream(), writer->GetStream());
    EXPECT_EQ(early.GetStream(), writer->GetStream());

    // Alternating handles on the one stream each keep their place.
    EXPECT_EQ(ReadAt(late, 5, 2), "56");
    uint32_t count = 2;
    ASSERT_TRUE(writer->WriteAt("XY", count, 2));
    // This reader stopped at 2, just where the new bytes went in, so it sees them at once and
    // stops at 5.
    EXPECT_EQ(ReadAt(early, early.GetPosition(), 3), "XY4");
    EXPECT_EQ(ReadAt(late, late.GetPosition(), 3), "789");

    // A second writer of a file pod is refused while the first holds the file.
    zPodWriter second(kOwner, pod->GetPartNumber());
    EXPECT_FALSE(second.Open());

    writer.reset();
    EXPECT_FALSE(early.IsSharing());
    EXPECT_FALSE(late.IsSharing());
    EXPECT_NE(early.GetStream(), late.GetStream());
    EXPECT_EQ(early.GetPosition(), 5u);
    EXPECT_EQ(ReadAt(early, early.GetPosition(), 2), "56");
    EXPECT_EQ(ReadAt(late, late.GetPosition(), 5), "<nothing>");
    EXPECT_TRUE(second.Open());
}

TEST_F(PodReaderTest, HandlesFollowTheContentWhenItMovesToAFile)
{
    SetThresholds(8);
    zPod* pod = NewPod();
    WriteContent(*pod, "abcdef");
    zPodReader reader(kOwner, pod->GetPartNumber());
    EXPECT_EQ(ReadAt(reader, 0, 3), "abc");
    zPodWriter writer(kOwner, pod->GetPartNumber());
    ASSERT_TRUE(writer.Open());
    uint32_t count = 4;
    // Six bytes fit under the threshold of 8; this write ends at 10 and moves the content to a
    // file while the reader stands at 3.
    ASSERT_TRUE(writer.WriteAt("ghij", count, 6));
    EXPECT_FALSE(pod->IsInMemory());
    EXPECT_EQ(reader.GetStream(), writer.GetStream());
    EXPECT_EQ(ReadAt(reader, reader.GetPosition(), 7), "defghij");
    count = 1;
    ASSERT_TRUE(writer.Write("!", count));   // at the stream's position: the end
    EXPECT_EQ(ContentOf(*pod), "abcdefghij!");
}

TEST_F(PodReaderTest, HandlesOfAMissingPod)
{
    zPodReader reader(kOwner, 99);
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_EQ(reader.Seek(0), 0xFFFFFFFFu);
    EXPECT_EQ(reader.GetSize(), 0u);
    uint32_t count = 4;
    char buffer[4];
    EXPECT_FALSE(reader.Read(0, count, buffer));
    // A failed read also sets the count to zero, so the 4 asked for cannot be taken for bytes
    // received.
    EXPECT_EQ(count, 0u);

    zPodWriter writer(kOwner, 99);
    EXPECT_TRUE(writer.GetOwner().IsNull());
    EXPECT_FALSE(writer.Open());
}

TEST_F(PodReaderTest, OpenOnAnOpenHandleDoesNothingMore)
{
    zPod* pod = NewPod();
    WriteContent(*pod, "xyz");
    zPodReader reader(kOwner, pod->GetPartNumber());
    cStream* stream = reader.GetStream();
    // Leaves the position at 2, so a second Open that started afresh would show up as 0.
    EXPECT_EQ(ReadAt(reader, 1, 1), "y");
    EXPECT_TRUE(reader.Open());
    EXPECT_EQ(reader.GetStream(), stream);
    EXPECT_EQ(reader.GetPosition(), 2u);
    EXPECT_EQ(pod->GetHandleCount(), 1u);

    // A copy names the same pod at position 0; retargeting closes first.
    zPodReader copy(reader);
    EXPECT_TRUE(copy.IsOpen());
    EXPECT_EQ(copy.GetPosition(), 0u);
    EXPECT_EQ(pod->GetHandleCount(), 2u);
    copy.SetPart(kOwner, 99);
    EXPECT_FALSE(copy.IsOpen());
    EXPECT_EQ(pod->GetHandleCount(), 1u);
}

TEST_F(PodReaderTest, ReaderSeeksLandAtMostAtTheEnd)
{
    zPod* pod = FilePod("0123");
    zPodReader reader(kOwner, pod->GetPartNumber());
    EXPECT_EQ(reader.Seek(2), 2u);
    // Seek answers with the end, 4, while GetPosition keeps the 10 that was asked for; a read from
    // there fails.
    EXPECT_EQ(reader.Seek(10), 4u);
    EXPECT_EQ(reader.GetPosition(), 10u);
    EXPECT_EQ(ReadAt(reader, 10, 1), "<nothing>");
    EXPECT_EQ(reader.GetSize(), 4u);   // reading never extends the content
}
