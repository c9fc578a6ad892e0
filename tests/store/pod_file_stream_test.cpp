// A pod file's shared stream while a receive gathers its writes: the bytes reach the file in runs
// (of 64 KB, or longer for a receive that expects much), every other use of the stream writes them
// out first, and a write that fails then is the file's error.

#include "store/pod_file_stream.h"

#include "platform/core/file_faults.h"
#include "tests/fixtures/core/temp_home.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <string>

namespace {

class PodFileStreamTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        mySpec = cFileSpec((myHome.GetPath() / "S1234.POD").string());
        cFileStream::CreateOn(mySpec);
        myStream = zPodFileStream::OpenOn(mySpec);
        myStream->SetGathering(true);
    }
    void TearDown() override { cFileFaults::Disarm(); }

    // What the file holds, through a stream of its own.
    std::string OnDisk() const
    {
        auto file = cFileStream::OpenOn(mySpec, cFileStream::Access::ReadOnly);
        std::string bytes(file->GetLength(), '\0');
        uint32_t count = uint32_t(bytes.size());
        if (count > 0)
            file->Read(bytes.data(), count);
        bytes.resize(count);
        return bytes;
    }
    void Write(const std::string& theBytes)
    {
        uint32_t count = uint32_t(theBytes.size());
        ASSERT_TRUE(myStream->Write(theBytes.data(), count));
        ASSERT_EQ(count, theBytes.size());
    }
    static std::string Part(size_t theIndex, size_t theCount = 2048) { return std::string(theCount, char('a' + theIndex % 26)); }

    cFileSpec mySpec;
    std::unique_ptr<zPodFileStream> myStream;
};

TEST_F(PodFileStreamTest, PartsThatFollowOnReachTheFileInRunsOf64KB)
{
    std::string sent;
    for (size_t i = 0; i < 31; ++i) {
        Write(Part(i));
        sent += Part(i);
    }
    // The stream answers for what it holds; the file has nothing yet.
    EXPECT_EQ(myStream->GetLength(), sent.size());
    EXPECT_EQ(myStream->GetPosition(), sent.size());
    EXPECT_EQ(OnDisk(), "");
    Write(Part(31));
    sent += Part(31);
    EXPECT_EQ(OnDisk(), sent);
    Write(Part(32));
    EXPECT_EQ(OnDisk().size(), zPodFileStream::kGatherSize);
}

TEST_F(PodFileStreamTest, EveryOtherUseOfTheStreamWritesTheGatheredBytesOutFirst)
{
    struct Case {
        const char* what;
        std::function<void(zPodFileStream&)> myUse;
    };
    const Case kCases[] = {
        {"a read", [](zPodFileStream& s) { char byte; uint32_t one = 1; s.Read(&byte, one); }},
        {"a seek elsewhere", [](zPodFileStream& s) { s.Seek(1); }},
        {"a length change", [](zPodFileStream& s) { s.SetLength(5000); }},
        {"a close", [](zPodFileStream& s) { s.Close(); }},
        {"gathering turned off", [](zPodFileStream& s) { s.SetGathering(false); }},
        {"the stream's end", [](zPodFileStream&) {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        myStream = zPodFileStream::OpenOn(mySpec);
        myStream->SetLength(0);
        myStream->SetGathering(true);
        Write(Part(0, 3000));
        ASSERT_EQ(OnDisk(), "");
        c.myUse(*myStream);
        if (std::string(c.what) == "the stream's end")
            myStream.reset();
        EXPECT_EQ(OnDisk().substr(0, 3000), Part(0, 3000));
    }
}

TEST_F(PodFileStreamTest, ASeekToWhereTheGatheredBytesEndAndAPlainWriteKeepTheirOrder)
{
    Write("first ");
    EXPECT_EQ(myStream->Seek(6), 6u);
    Write("second ");
    EXPECT_EQ(OnDisk(), "");
    // Without gathering the write goes at once, after what was gathered.
    myStream->SetGathering(false);
    Write("third");
    EXPECT_EQ(OnDisk(), "first second third");
}

TEST_F(PodFileStreamTest, AWriteOutThatFailsIsTheFilesErrorAndDropsTheGatheredBytes)
{
    Write(Part(0, 3000));
    cFileFaults::Arm(cFileFaults::Fault::DiskFull, 1000);
    EXPECT_ANY_THROW(myStream->WriteGathered());
    cFileFaults::Disarm();
    EXPECT_LE(OnDisk().size(), 1000u);
    // Nothing is written twice once the fault has gone.
    myStream->WriteGathered();
    EXPECT_LE(OnDisk().size(), 1000u);
}

} // namespace

// A receive that knows its size writes longer runs, and has the file's disk space set aside as
// they go: never past the size it expects nor far past what came, and the file's length stays what
// was written.
TEST_F(PodFileStreamTest, AReceiveOfAKnownSizeWritesLongerRunsAndSetsItsSpaceAsideWithinBounds)
{
    constexpr uint32_t kMB = 1024 * 1024;
    struct Case {
        uint32_t myExpected;
        uint32_t myRun;            // the run that reaches the file
        uint64_t myMostReserved;   // bytes of disk the file may take after the first run
    };
    const Case kCases[] = {
        {0, zPodFileStream::kGatherSize, zPodFileStream::kGatherSize},
        {100 * 1024, zPodFileStream::kGatherSize, 100 * 1024},
        {kMB, zPodFileStream::kLongGatherSize, kMB},
        {0xFFFF0000u, zPodFileStream::kLongGatherSize, zPodFileStream::kReserveAhead},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.myExpected);
        myStream = zPodFileStream::OpenOn(mySpec);
        myStream->SetLength(0);
        myStream->SetGathering(true, c.myExpected);
        const uint32_t parts = c.myRun / 2048;
        for (uint32_t i = 0; i + 1 < parts; ++i)
            Write(Part(i));
        EXPECT_EQ(OnDisk(), "");
        Write(Part(parts - 1));
        EXPECT_EQ(OnDisk().size(), c.myRun);
        struct stat info {};
        ASSERT_EQ(::stat(mySpec.ToPath().c_str(), &info), 0);
        EXPECT_EQ(uint64_t(info.st_size), c.myRun);
        // A block or two of slack for the file system's own rounding.
        EXPECT_LE(uint64_t(info.st_blocks) * 512, c.myMostReserved + 8192);
        myStream.reset();
    }
}
