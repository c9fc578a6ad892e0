/*
 * Drives the chores that compress a file into a pod and expand a pod into a file or a memory
 * stream. Compressed content is a row of blocks, each with a two-byte length in front, and holds
 * up to 4096 source bytes a block. Starting an import or export only queues a chore; the work
 * happens when the driver steps it, which lets a test look at or disturb a transfer halfway. The
 * result of an export is read from the outcomes that the pod's owner collects, so tests with
 * several exports clear that list in between.
 */
#include "store/pod_chores.h"

#include "platform/core/memory_stream.h"
#include "platform/frame/block_compressor.h"
#include "platform/frame/block_expander.h"
#include "platform/frame/kes_general.h"
#include "store/pod_streams.h"
#include "tests/store/pod_test_fixture.h"
#include "tests/store/store_check.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// DOS 2021-03-04 05:06:08.
constexpr uint16_t kDate = uint16_t(((2021 - 1980) << 9) | (3 << 5) | 4);
// DOS time keeps seconds in units of two, so 8 seconds are stored as 4 and an odd second couldn't
// be represented. The hour starts at bit 11 and the minute at bit 5.
constexpr uint16_t kTime = uint16_t((5 << 11) | (6 << 5) | 4);

// The offset points past the length field, at the block's own first byte. Offset plus length is
// therefore the place where the next length field starts.
struct Block {
    uint32_t myOffset;
    uint16_t myLength;
};

// The blocks of compressed content, by their length fields.
std::vector<Block> BlocksOf(const std::string& theContent)
{
    std::vector<Block> blocks;
    // Only the length field is checked against the end, so the content must be well formed for the
    // result to mean anything. With a first length of 5, the block is at offset 2 and the next
    // field is read at 7. A single byte left at the end is ignored.
    for (size_t at = 0; at + 2 <= theContent.size();) {
        const uint16_t length = uint16_t(uint8_t(theContent[at]) | (uint8_t(theContent[at + 1]) << 8));
        blocks.push_back({uint32_t(at + 2), length});
        at += 2 + length;
    }
    return blocks;
}

// Puts the length in front, low byte first, and doesn't look at the bytes themselves. That makes
// it usable for malformed blocks too. The input must be shorter than 65536 bytes, since only 16
// bits of its size are written.
std::string Block16(std::string_view theBytes)
{
    std::string block;
    block.push_back(char(theBytes.size() & 0xFF));
    block.push_back(char(theBytes.size() >> 8));
    block += theBytes;
    return block;
}

// One block as the compressor makes it, with its length in front.
std::string CompressedBlock(std::string_view theSource)
{
    cBlockCompressor compressor;
    auto bytes = compressor.Compress(reinterpret_cast<const uint8_t*>(theSource.data()), uint16_t(theSource.size()));
    return Block16(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// A memory target that hands its content out when the chore that owns it closes it.
class cHandingMemoryStream : public cMemoryStream {
public:
    // The start bytes become the stream's content and the position says where writing begins: at
    // their end to append, or at 0 to write over them.
    cHandingMemoryStream(std::string_view theStart, uint32_t thePosition, std::string& theOut)
        : cMemoryStream(theStart.data(), uint32_t(theStart.size())), myOut(theOut)
    {
        Seek(thePosition);
    }
    // Hands the bytes over on closing because the chore owns the stream, and a test has no other
    // way to reach them once the chore is done.
    bool Close() override
    {
        const auto content = CopyContent();
        myOut.assign(content.begin(), content.end());
        return true;
    }

private:
    // Held by reference, so the string has to outlive the stream and the chore that closes it.
    std::string& myOut;
};

// Takes the top byte of each step of a linear congruential generator. The same seed gives the same
// bytes, so a failure can be repeated, and the result is irregular enough not to compress.
std::string Noise(size_t theCount, uint32_t theSeed)
{
    std::string noise(theCount, '\0');
    for (char& c : noise)
        c = char((theSeed = theSeed * 1103515245u + 12345u) >> 24);
    return noise;
}

// Answers 0 when the run ends without an error. An exception leaves the run early, so callers
// start the driver again afterwards to let the failed transfer wind up and report its outcome.
uint16_t CodeOfRun(cChoreDriver& theDriver)
{
    try {
        theDriver.RunUntilIdle();
    } catch (const xKesGeneral& e) {
        return e.GetCode();
    }
    return 0;
}

} // namespace

class PodChoreTest : public PodTest {
protected:
    void SetUp() override
    {
        PodTest::SetUp();
        myExportDirectory = std::string(myHome.GetSpec().GetFullPath().View()) + "downloads/";
    }
    // A pod of file form 1 filled from theBytes by the compression chore.
    zPod* Imported(const std::string& theBytes)
    {
        const auto path = myHome.WriteFile("source.bin", theBytes);
        zPod* pod = NewPod(zPod::kCompressedFile);
        zItemLocker lock(kOwner, pod->GetPartNumber());
        EXPECT_NE(pod->ImportFile(cFileSpec::FromPath(path)), nullptr);
        myDriver.RunUntilIdle();
        // By the time the driver is idle, the pod must have let go of both the chore and the
        // stream it wrote through. The tests that use this helper can then start an export on a
        // pod at rest.
        EXPECT_EQ(pod->GetTransfer(), nullptr);
        EXPECT_EQ(pod->GetHookedStream(), nullptr);
        return pod;
    }
    // The date and time given here are what the finished file must carry, and two of the tests
    // read them back.
    zAttachmentFileSpec Target(std::string_view theName) const
    {
        return zAttachmentFileSpec(myExportDirectory + std::string(theName), 0, 0, kDate, kTime, 3);
    }
    std::string Exported(std::string_view theName) const
    {
        return myHome.ReadFile("downloads/" + std::string(theName));
    }
    // Exports thePod under theName, runs the expansion and answers what the file then holds.
    std::string ExportOf(zPod& thePod, std::string_view theName)
    {
        EXPECT_TRUE(thePod.ExportToFileSpec(Target(theName)));
        myDriver.RunUntilIdle();
        return Exported(theName);
    }

    std::string myExportDirectory;
};

// 10000 bytes are cut into 4096, 4096 and 1808. The last block must end exactly at the end of the
// content, so no stray bytes follow it.
TEST_F(PodChoreTest, TenThousandBytesCompressIntoThreeBlocksAndExpandBack)
{
    const std::string bytes = MixedBytes(10000);
    zPod* pod = Imported(bytes);
    const std::string content = ContentOf(*pod);
    const std::vector<Block> blocks = BlocksOf(content);
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks.back().myOffset + blocks.back().myLength, content.size());
    cBlockExpander expander;
    const size_t kSizes[] = {4096, 4096, 1808};
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(expander.Expand(reinterpret_cast<const uint8_t*>(content.data()) + blocks[i].myOffset,
                                  blocks[i].myLength).size(),
                  kSizes[i]);

    EXPECT_EQ(ExportOf(*pod, "report.txt"), bytes);
    EXPECT_EQ(Owner()->myOutcomes, std::vector<uint16_t>{zPod::kWritten});
    // The date is in the upper sixteen bits and the time in the lower, so one comparison covers
    // both.
    EXPECT_EQ(cFileSpec(myExportDirectory + "report.txt").GetDateTime(), (uint32_t(kDate) << 16) | kTime);
    EXPECT_EQ(pod->GetTransfer(), nullptr);
    EXPECT_EQ(pod->GetHandleCount(), 0u);
}

// With no blocks to expand, the chore still has to create the file, set its date and report it as
// written, and it does so in a single step.
TEST_F(PodChoreTest, AnEmptyFileGivesEmptyContentAndAnEmptyDatedTarget)
{
    zPod* pod = Imported("");
    EXPECT_EQ(pod->RefreshSize(), 0u);
    ASSERT_TRUE(pod->ExportToFileSpec(Target("empty.txt")));
    EXPECT_EQ(myDriver.RunUntilIdle(), 1);
    EXPECT_TRUE(std::filesystem::exists(myHome / "downloads/empty.txt"));
    EXPECT_EQ(Exported("empty.txt"), "");
    EXPECT_EQ(cFileSpec(myExportDirectory + "empty.txt").GetDateTime(), (uint32_t(kDate) << 16) | kTime);
    EXPECT_EQ(Owner()->myOutcomes, std::vector<uint16_t>{zPod::kWritten});
}

TEST_F(PodChoreTest, ContentThatDoesNotEndAtABlockBoundaryFailsTheExport)
{
    // Each bad content begins with this good block. The expansion therefore has something to write
    // before it fails, and the test can tell whether that part is left lying about.
    const std::string good = CompressedBlock("first block");
    struct Case {
        const char* myName;
        std::string myContent;
    };
    // The bad length is the bytes 02 10, which is 0x1002 or 4098, one more than allowed; 4098
    // bytes do follow, so nothing but the limit is broken. The block cut short keeps its two
    // length bytes and four more.
    const Case kCases[] = {
        {"a block length with no block bytes", good + std::string("\x05\x00", 2)},
        {"a block cut short", good + CompressedBlock("second block").substr(0, 6)},
        {"half a block length", good + std::string("\x05", 1)},
        {"a block length above 4097", good + std::string("\x02\x10", 2) + std::string(4098, 'x')},
        {"an unknown method byte", good + Block16("\x07xyz")},
    };
    int n = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.myName);
        zPod* pod = NewPod(zPod::kCompressedFile);
        WriteContent(*pod, c.myContent);
        Owner()->myOutcomes.clear();
        const std::string name = "cut" + std::to_string(++n) + ".txt";
        ASSERT_TRUE(pod->ExportToFileSpec(Target(name)));
        EXPECT_EQ(CodeOfRun(myDriver), zExpandChore::kBadContent);
        // The first run ended with the exception. This one lets the chore finish, and only then
        // are the outcome and the cleared transfer certain.
        myDriver.RunUntilIdle();
        EXPECT_EQ(Owner()->myOutcomes, std::vector<uint16_t>{zPod::kFailed});
        // Nothing under the target's name, and no partial copy beside it.
        EXPECT_FALSE(std::filesystem::exists(myHome / "downloads" / name));
        EXPECT_FALSE(std::filesystem::exists(myHome / "downloads" / (name + ".part")));
        EXPECT_EQ(pod->GetTransfer(), nullptr);
    }

    // An empty block (length 0) is no error.
    zPod* pod = NewPod(zPod::kCompressedFile);
    WriteContent(*pod, good + std::string("\0\0", 2) + CompressedBlock(" and more"));
    Owner()->myOutcomes.clear();
    EXPECT_EQ(ExportOf(*pod, "whole.txt"), "first block and more");
    EXPECT_EQ(Owner()->myOutcomes, std::vector<uint16_t>{zPod::kWritten});
}

// The stream is ended after the first step, when part of the content has been expanded. The next
// step must find it gone, give up without an error code and report a failure, so that a
// half-written file isn't taken for a whole one.
TEST_F(PodChoreTest, AnExpansionWhoseStreamWentIsNotReportedAsWritten)
{
    // More than one step's worth of blocks, so that the stream goes in the middle.
    zPod* pod = Imported(MixedBytes(3 * zExpandChore::kWriteBehind));
    ASSERT_TRUE(pod->ExportToFileSpec(Target("stopped.txt")));
    EXPECT_TRUE(myDriver.Step());
    pod->EndHookedStream();
    EXPECT_EQ(myDriver.RunUntilIdle(), 1);
    EXPECT_EQ(Owner()->myOutcomes, std::vector<uint16_t>{zPod::kFailed});
    EXPECT_FALSE(std::filesystem::exists(myHome / "downloads/stopped.txt"));
    EXPECT_EQ(pod->GetTransfer(), nullptr);
}

// The refusal comes at once: the export answers false, no chore is queued, which is why the driver
// has nothing to run, and the owner is still told of the failure.
TEST_F(PodChoreTest, AnIncompletePodIsNotExported)
{
    zPod* pod = Imported("partly arrived");
    pod->ChangeFlags(zPod::kIncomplete);
    EXPECT_FALSE(pod->ExportToFileSpec(Target("partial.txt")));
    EXPECT_EQ(myDriver.RunUntilIdle(), 0);
    EXPECT_FALSE(std::filesystem::exists(myHome / "downloads/partial.txt"));
    EXPECT_EQ(Owner()->myOutcomes, std::vector<uint16_t>{zPod::kFailed});
}

TEST_F(PodChoreTest, ExportNamesStayInTheChosenDirectory)
{
    zPod* pod = Imported("payload");
    struct Case {
        const char* myName;
        bool myIsExported;
    };
    // Two names climb out of the directory, one of them after first going down into it. "con" and
    // "lpt1" are DOS device names, reserved even with an extension, and "c:" is a drive prefix.
    const Case kCases[] = {
        {"../escaped.txt", false}, {"sub/../../escaped.txt", false}, {"con", false}, {"lpt1.txt", false},
        {"c:evil.txt", false},     {"plain.txt", true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.myName);
        Owner()->myOutcomes.clear();
        if (c.myIsExported) {
            EXPECT_TRUE(pod->ExportToFileSpec(Target(c.myName)));
            myDriver.RunUntilIdle();
            EXPECT_EQ(Owner()->myOutcomes, std::vector<uint16_t>{zPod::kWritten});
        } else {
            // A refused name throws and is also reported to the owner, so code that only watches
            // the outcomes learns of it as well.
            EXPECT_ANY_THROW(pod->ExportToFileSpec(Target(c.myName)));
            EXPECT_EQ(Owner()->myOutcomes, std::vector<uint16_t>{zPod::kFailed});
        }
    }
    EXPECT_FALSE(std::filesystem::exists(myHome / "escaped.txt"));
    EXPECT_FALSE(std::filesystem::exists(myHome / "downloads/con"));
    EXPECT_EQ(Exported("plain.txt"), "payload");

    // An existing file is kept unless the caller asks to replace it.
    myHome.WriteFile("downloads/kept.txt", "mine");
    EXPECT_ANY_THROW(pod->ExportToFileSpec(Target("kept.txt")));
    EXPECT_EQ(Exported("kept.txt"), "mine");
    EXPECT_TRUE(pod->ExportToFileSpec(Target("kept.txt"), zPod::Existing::Replace));
    myDriver.RunUntilIdle();
    EXPECT_EQ(Exported("kept.txt"), "payload");
    // Another spelling of an existing name is that file.
    EXPECT_ANY_THROW(pod->ExportToFileSpec(Target("KEPT.TXT")));

    // A link is never followed, whether what it names exists or not, not even to replace.
    myHome.WriteFile("outside.txt", "theirs");
    fs::create_symlink(myHome / "outside.txt", myHome / "downloads/to-outside.txt");
    // This link leads to a file that doesn't exist. Writing through it would create that file
    // outside the directory, which a check for existing targets alone wouldn't prevent.
    fs::create_symlink(myHome / "nowhere.txt", myHome / "downloads/to-nowhere.txt");
    for (const char* name : {"to-outside.txt", "to-nowhere.txt"})
        for (zPod::Existing existing : {zPod::Existing::Refuse, zPod::Existing::Replace}) {
            SCOPED_TRACE(name);
            EXPECT_ANY_THROW(pod->ExportToFileSpec(Target(name), existing));
            // Runs whatever might have been queued in spite of the exception, so that a write
            // through the link would show in the checks that follow.
            myDriver.RunUntilIdle();
        }
    EXPECT_EQ(myHome.ReadFile("outside.txt"), "theirs");
    EXPECT_FALSE(fs::exists(myHome / "nowhere.txt"));
    EXPECT_EQ(Exported("kept.txt"), "payload");
}

// The noise doesn't compress, so the content passes 4096 bytes while the import is still under way
// and has to move from memory to a file between blocks. It ends up longer than its 12000 source
// bytes, since each of the three blocks adds at least its two length bytes.
TEST_F(PodChoreTest, AnImportThatOutgrowsTheThresholdMovesToAFileMidway)
{
    SetThresholds(4096);
    std::string bytes;
    for (uint32_t state = 1; bytes.size() < 12000;)
        bytes.push_back(char((state = state * 1103515245u + 12345u) >> 24));   // incompressible
    zPod* pod = Imported(bytes);
    EXPECT_FALSE(pod->IsInMemory());
    EXPECT_GT(pod->RefreshSize(), 12000u);
    EXPECT_EQ(ExportOf(*pod, "noise.bin"), bytes);
}

TEST_F(PodChoreTest, ReadersDuringACompressionSeeTheLengthGrowAndCannotRead)
{
    const auto path = myHome.WriteFile("source.bin", MixedBytes(10000));
    zPod* pod = NewPod(zPod::kCompressedFile);
    zItemLocker lock(kOwner, pod->GetPartNumber());
    zCompressChore* chore = pod->ImportFile(cFileSpec::FromPath(path));
    ASSERT_NE(chore, nullptr);
    EXPECT_EQ(chore->GetPriority(), zStoppableMsgChore::kCompressPriority);
    // Opened while the compression runs, so the reader gets the very stream the chore writes to.
    // Through it the length can be followed, but reads are refused. When the chore is done, the
    // same reader must have moved to a stream of its own that can be read.
    zPodReader reader(kOwner, pod->GetPartNumber());
    EXPECT_EQ(reader.GetStream(), pod->GetHookedStream());
    EXPECT_TRUE(myDriver.Step());
    const uint32_t first = reader.GetSize();
    EXPECT_GT(first, 0u);
    char buffer[4];
    uint32_t count = 4;
    EXPECT_FALSE(reader.Read(0, count, buffer));
    EXPECT_TRUE(myDriver.Step());
    EXPECT_GT(reader.GetSize(), first);

    myDriver.RunUntilIdle();
    EXPECT_NE(reader.GetStream(), nullptr);
    EXPECT_NE(reader.GetStream(), pod->GetHookedStream());
    count = 2;
    EXPECT_TRUE(reader.Read(0, count, buffer));
}

TEST_F(PodChoreTest, AWriterThatComesAndGoesDuringACompressionDoesNotStopIt)
{
    const std::string bytes = MixedBytes(10000);
    const auto path = myHome.WriteFile("source.bin", bytes);
    zPod* pod = NewPod(zPod::kCompressedFile);
    zItemLocker lock(kOwner, pod->GetPartNumber());
    ASSERT_NE(pod->ImportFile(cFileSpec::FromPath(path)), nullptr);
    EXPECT_TRUE(myDriver.Step());
    {
        // Closes again at the end of this block, in the middle of the import. The chore's own
        // stream must not be closed with it, or the later blocks would be missing from the export.
        zPodWriter other(kOwner, pod->GetPartNumber());   // an in-memory pod takes a second writer
        EXPECT_TRUE(other.Open());
    }
    myDriver.RunUntilIdle();
    EXPECT_EQ(ExportOf(*pod, "whole.bin"), bytes);
}

// One step compresses one block, so a single block is there when the stream is ended, out of the
// five that 20000 bytes would need. The chore notices at its next step, adds nothing, leaves the
// scheduler and still gives the upload notice, so that a waiting party isn't left hanging.
TEST_F(PodChoreTest, EndingTheStreamStopsTheCompressionAtItsNextStep)
{
    const auto path = myHome.WriteFile("source.bin", MixedBytes(20000));
    zPod* pod = NewPod(zPod::kCompressedFile);
    zItemLocker lock(kOwner, pod->GetPartNumber());
    bool isTold = false;
    pod->ImportFile(cFileSpec::FromPath(path))->SetUploadNotice([&] { isTold = true; });
    EXPECT_TRUE(myDriver.Step());
    const uint32_t size = pod->RefreshSize();
    EXPECT_EQ(BlocksOf(ContentOf(*pod)).size(), 1u);

    pod->EndHookedStream();
    EXPECT_EQ(myDriver.RunUntilIdle(), 1);
    EXPECT_EQ(GetChoreScheduler().GetChoreCount(), 0u);
    EXPECT_EQ(pod->RefreshSize(), size);
    EXPECT_EQ(pod->GetTransfer(), nullptr);
    EXPECT_TRUE(isTold);
}

// A source that can't be opened must fail before anything is attached to the pod or queued. The
// second half checks that a refused second import doesn't disturb the first, which goes on to
// produce its one block.
TEST_F(PodChoreTest, AFailedImportLeavesThePodAsItWas)
{
    zPod* pod = NewPod(zPod::kCompressedFile);
    zItemLocker lock(kOwner, pod->GetPartNumber());
    EXPECT_ANY_THROW(pod->ImportFile(cFileSpec::FromPath(myHome / "missing.bin")));
    EXPECT_EQ(pod->GetTransfer(), nullptr);
    EXPECT_EQ(pod->GetHookedStream(), nullptr);
    EXPECT_EQ(GetChoreScheduler().GetChoreCount(), 0u);

    // One import at a time.
    const auto path = myHome.WriteFile("source.bin", "abc");
    ASSERT_NE(pod->ImportFile(cFileSpec::FromPath(path)), nullptr);
    try {
        pod->ImportFile(cFileSpec::FromPath(path));
        // Reached only if the call above doesn't throw. Without it a second import that started
        // would pass unnoticed.
        ADD_FAILURE() << "a second import started";
    } catch (const xKesGeneral& e) {
        EXPECT_EQ(e.GetCode(), zPod::kFileError);
    }
    myDriver.RunUntilIdle();
    EXPECT_EQ(BlocksOf(ContentOf(*pod)).size(), 1u);
}

TEST_F(PodChoreTest, ChoresNeedThePodAndItsOwnerInTheStore)
{
    const zOID orphan(0x4242u, 4101);   // no item of this id is in the store
    // Puts the pod into the store directly, without an item that owns it. A reader can open such a
    // pod, so the failure below comes from starting the chore, and nothing may stay in the
    // scheduler after it.
    zStorable::AddToStore(zPod::CreateReceived(orphan, 3, zPod::kCompressedFile, 0, nullptr, 0))->Unlock();
    zPodReader reader(orphan, 3);
    ASSERT_TRUE(reader.IsOpen());
    try {
        zExpandPodStream::Start(reader, std::make_unique<cMemoryStream>());
        ADD_FAILURE() << "started without an owner";
    } catch (const xKesGeneral& e) {
        EXPECT_EQ(e.GetCode(), zPod::kFileError);
    }
    EXPECT_EQ(GetChoreScheduler().GetChoreCount(), 0u);
}

TEST_F(PodChoreTest, AnImportedPodIsIncompleteUntilItsLastBlockIsIn)
{
    const auto path = myHome.WriteFile("source.bin", MixedBytes(10000));
    zPod* pod = NewPod(zPod::kCompressedFile);
    zItemLocker lock(kOwner, pod->GetPartNumber());
    ASSERT_NE(pod->ImportFile(cFileSpec::FromPath(path)), nullptr);
    // A record written now (by the write-through chore) says the pod is not whole.
    EXPECT_TRUE(pod->GetFlags() & zPod::kIncomplete);
    EXPECT_TRUE(myDriver.Step());
    EXPECT_TRUE(pod->GetFlags() & zPod::kIncomplete);
    EXPECT_FALSE(pod->ExportToFileSpec(Target("early.txt")));
    myDriver.RunUntilIdle();
    EXPECT_FALSE(pod->GetFlags() & zPod::kIncomplete);
    // The flag was cleared in memory only. The pod must count as changed, or its record would go
    // on saying that it is incomplete.
    EXPECT_TRUE(pod->HasState(zStorable::kChanged));
    EXPECT_EQ(ExportOf(*pod, "late.txt"), MixedBytes(10000));
}

TEST_F(PodChoreTest, AnExportCutAnywhereLeavesNoShortFileUnderTheTargetsName)
{
    const std::string bytes = MixedBytes(20000);
    // A budget of 0 means no cut. Otherwise the process is killed once the export has written that
    // many bytes; the budget is armed after the import, so the import's own writes don't use it
    // up.
    const auto exportIt = [&](uint64_t theBudget) {
        zPod* pod = Imported(bytes);
        ASSERT_TRUE(pod->ExportToFileSpec(Target("cut.txt")));
        if (theBudget)
            cFileFaults::Arm(cFileFaults::Fault::CutAndKill, theBudget);
        myDriver.RunUntilIdle();
    };
    // First shows that the export works in a child process when nothing cuts it. Otherwise a
    // missing file in the loop below would prove nothing.
    ASSERT_EQ(RunInChild([&] { exportIt(0); }), "done");
    ASSERT_EQ(Exported("cut.txt"), bytes);
    // The budgets lie on both sides of a block's 4096 bytes and go up to one byte short of the
    // whole file.
    for (uint64_t budget : {1, 100, 4095, 4096, 4097, 12000, 19999}) {
        SCOPED_TRACE(budget);
        // Removes the file left by the complete export, which would otherwise be found by the
        // check below.
        fs::remove(myHome / "downloads/cut.txt");
        EXPECT_EQ(RunInChild([&] { exportIt(budget); }), "killed");
        EXPECT_FALSE(fs::exists(myHome / "downloads/cut.txt"));
    }
}

TEST_F(PodChoreTest, ContentLongerThanTheReadAheadExpandsWholeAndItsCutEndStillFails)
{
    // Bytes that do not compress make stored blocks, so the content is longer than its source and
    // spans several read-aheads, with blocks lying across their edges.
    const std::string noise = Noise(3 * zExpandChore::kReadAhead + 1000, 5);
    zPod* pod = Imported(noise);
    const std::string content = ContentOf(*pod);
    ASSERT_GT(content.size(), noise.size());
    EXPECT_EQ(ExportOf(*pod, "noise.bin"), noise);
    EXPECT_EQ(Owner()->myOutcomes, std::vector<uint16_t>{zPod::kWritten});

    zPod* cut = NewPod(zPod::kCompressedFile);
    // Ten bytes are missing from the last block, so the expansion goes well through several
    // read-aheads and finds out only at the very end.
    WriteContent(*cut, content.substr(0, content.size() - 10));
    Owner()->myOutcomes.clear();
    ASSERT_TRUE(cut->ExportToFileSpec(Target("cut.bin")));
    EXPECT_EQ(CodeOfRun(myDriver), zExpandChore::kBadContent);
    myDriver.RunUntilIdle();
    EXPECT_EQ(Owner()->myOutcomes, std::vector<uint16_t>{zPod::kFailed});
}

TEST_F(PodChoreTest, AMemoryTargetGetsTheBlocksInPlaceOrThroughItsWritesAndKeepsWhatCameBeforeABadBlock)
{
    // Compressed and stored blocks over several read-aheads and several writes' worth of bytes.
    const std::string bytes = MixedBytes(100000) + Noise(2 * zExpandChore::kWriteBehind, 3) + MixedBytes(5000, 9);
    const std::string content = ContentOf(*Imported(bytes));
    // A length of 3 followed by just that many bytes, so the framing is right and only the method
    // is wrong.
    const std::string bad = std::string("\x03\x00", 2) + "\x07xy";   // an unknown method byte
    struct Case {
        const char* myName;
        std::string myStart;      // the target's bytes before the expansion
        uint32_t myPosition;      // and where it stands
        std::string myContent;
        std::string myExpected;
        uint16_t myOutcome;
    };
    // A target that stands at the end of its bytes can be filled in place; one that stands before
    // them is written through its own calls. With a bad block at the end, both must keep the bytes
    // that came before it, whereas an export to a file leaves nothing.
    const Case kCases[] = {
        {"an empty target, filled in place", "", 0, content, bytes, zPod::kWritten},
        {"after the target's bytes, in place", "head:", 5, content, "head:" + bytes, zPod::kWritten},
        {"over the target's bytes, through its writes", "old bytes", 0, content, bytes, zPod::kWritten},
        {"in place, up to a bad block", "", 0, content + bad, bytes, zPod::kFailed},
        {"through its writes, up to a bad block", "old bytes", 0, content + bad, bytes, zPod::kFailed},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.myName);
        zPod* pod = NewPod(zPod::kCompressedFile);
        WriteContent(*pod, c.myContent);
        Owner()->myOutcomes.clear();
        // Declared before the stream that refers to it, so that it is destroyed after it. It stays
        // empty until the chore closes its target.
        std::string out;
        zPodReader reader(kOwner, pod->GetPartNumber());
        std::unique_ptr<zExpandPodStream> stream =
            zExpandPodStream::Start(reader, std::make_unique<cHandingMemoryStream>(c.myStart, c.myPosition, out));
        if (c.myOutcome == zPod::kFailed) {
            EXPECT_EQ(CodeOfRun(myDriver), zExpandChore::kBadContent);
        }
        myDriver.RunUntilIdle();
        EXPECT_EQ(Owner()->myOutcomes, std::vector<uint16_t>{c.myOutcome});
        EXPECT_EQ(out.size(), c.myExpected.size());
        // Compares through a plain truth value, because EXPECT_EQ would print both strings of over
        // 100000 bytes on a mismatch. The sizes are compared first to give a useful hint.
        EXPECT_TRUE(out == c.myExpected);
    }
}
