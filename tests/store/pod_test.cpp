/*
 * Takes pods through their life: naming the file, creation, growth from memory into a file, the
 * stored form and back, cloning, taking over an existing file and release. The size thresholds
 * decide where content lives, so most tests set them first, then create a pod under kOwner and
 * compare its content, its information record and the file on disk. A threshold acts when a pod is
 * made or written, which lets a test change it between two pods and hold one of each kind side by
 * side. Part numbers run on within a test, so the expected names depend on the order of creation.
 */
#include "store/pod.h"

#include "platform/frame/kes_general.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "store/linearizer_settings.h"
#include "tests/fixtures/frame/notice_recorder.h"
#include "tests/store/pod_test_fixture.h"

#include <filesystem>

namespace {

// Words 0x1234, 0x0001, 0x0000, 0x0000.
constexpr zOID kNameID = zOID::FromHalves(0x00011234u, 0);

// Returns 0 when the call throws nothing, so comparing with an error code also fails if the call
// went through. Exceptions of other types are not caught here and fail the test by themselves.
template <class F>
uint16_t CodeOf(F&& theCall)
{
    try {
        theCall();
    } catch (const xKesGeneral& e) {
        return e.GetCode();
    }
    return 0;
}

} // namespace

TEST(PodFileName, FollowsTheIdAndPartNumber)
{
    EXPECT_EQ(zPod::FileNameValue(kNameID, 3, 0), 0x113B4u);
    // The first hex digit of the value does not reach the name: 0x113B4 gives "13b4", and the
    // single digit of 0x7 leaves nothing between the letter and the extension.
    EXPECT_EQ(zPod::FormatFileName(0x113B4, true).View(), "U13b4.POD");
    EXPECT_EQ(zPod::MakeFileName(kNameID, 3, 0).View(), "S13b4.POD");   // kind 1: "S"
    // The last argument is the number of the try: going from 0 to 1 raises the value by one, from
    // b4 to b5, which gives another name when the first is taken.
    EXPECT_EQ(zPod::FormatFileName(zPod::FileNameValue(kNameID, 3, 1), true).View(), "U13b5.POD");
    EXPECT_EQ(zPod::FormatFileName(0x7, true).View(), "U.POD");
    EXPECT_EQ(zPod::FormatFileName(0x7, false).View(), "S.POD");
    // Only nine bits of the part number count.
    EXPECT_EQ(zPod::FileNameValue(kNameID, 3, 0), zPod::FileNameValue(kNameID, 3 + 512, 0));
    EXPECT_EQ(zPod::MakeFileName(zOID::Local(4101, 200), 3, 0).View()[0], 'U');
}

TEST(PodFileName, AcceptsOnlyThePodPattern)
{
    struct Case {
        const char* myName;
        bool myIsPodName;
    };
    // Letter, digits and extension match in either case, and from none to seven hex digits may
    // stand between them; the eighth is refused. The names with a path in them must fail even
    // where their last part alone would pass.
    const Case kCases[] = {
        {"U13b4.POD", true},     {"s13B4.pod", true},      {"U.POD", true},         {"S1234567.POD", true},
        {"S12345678.POD", false}, {"X13b4.POD", false},    {"U13g4.POD", false},    {"U13b4.PODX", false},
        {"U13b4", false},        {"../U13b4.POD", false},  {"/etc/U1.POD", false},  {"U1/../S2.POD", false},
        {"", false},             {".POD", false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.myName);
        EXPECT_EQ(zPod::IsPodFileName(c.myName), c.myIsPodName);
    }
}

TEST_F(PodTest, FlagOperationsKeepOrReplaceTheKindBits)
{
    zPod* pod = NewPod();
    zItemLocker lock(kOwner, pod->GetPartNumber());
    EXPECT_EQ(pod->GetFlags(), zPod::kDefaultKind);
    // ChangeFlags replaces the whole kind, while SetFlags below keeps bit 11: 0x0800 with 0x0200
    // set becomes 0x0A00, and the next ChangeFlags brings it down to 0x0200 alone.
    pod->ChangeFlags(zPod::kFileKind);
    EXPECT_EQ(pod->GetFlags(), 0x0800);
    pod->SetFlags(0x0200);
    EXPECT_EQ(pod->GetFlags(), 0x0A00);   // bit 11 is not cleared
    pod->ChangeFlags(0x0200);
    EXPECT_EQ(pod->GetFlags(), 0x0200);
    // Takes the changed mark off first, so that finding it again at the end shows that ClearFlags
    // put it there.
    pod->SetStateFlags(zStorable::kMarkChanged, false);
    pod->ClearFlags(0x0200);
    EXPECT_EQ(pod->GetFlags(), 0);
    EXPECT_TRUE(pod->HasState(zStorable::kChanged));
}

TEST_F(PodTest, NewPodsTakeTheOwnersNextPartNumbers)
{
    zPodInfo info;
    zPod* first = CreatePod(kOwner, zPod::kCompressedFile, info);
    EXPECT_EQ(info.myPartNumber, 3);
    EXPECT_EQ(info.myFlags, zPod::kDefaultKind);
    EXPECT_EQ(info.myFileForm, zPod::kCompressedFile);
    EXPECT_EQ(info.myContentSize, 0u);
    EXPECT_TRUE(first->IsInMemory());
    EXPECT_EQ(NewPod()->GetPartNumber(), 4);
    EXPECT_EQ(Owner()->GetLastPart(), 4);
    EXPECT_TRUE(Owner()->HasState(zStorable::kChanged));
    EXPECT_EQ(zItemLocker(kOwner, 3).GetPtr(), first);

    // No item, no pod: the record stays all zero.
    info.myPartNumber = 77;
    EXPECT_EQ(CodeOf([&] { CreatePod(zOID(0x999u, 4101), 0, info); }), zPod::kFileError);
    EXPECT_EQ(info, zPodInfo{});
}

TEST_F(PodTest, ThresholdZeroMakesTheFileAtOnce)
{
    SetThresholds(0);
    zPod* pod = NewPod();
    EXPECT_FALSE(pod->IsInMemory());
    EXPECT_EQ(pod->GetFileSpec().GetNameString().View(), zPod::MakeFileName(kOwner, 3, 0).View());
    EXPECT_TRUE(pod->GetFileSpec().Exists());

    // A name that is taken already makes the next pod try the next value.
    const uint16_t part = uint16_t(Owner()->GetLastPart() + 1);
    // The name must be worked out before the pod exists, from the part number it is going to get,
    // so that the file is already in the way when the pod tries its first name.
    myHome.WriteFile("data/" + std::string(zPod::MakeFileName(kOwner, part, 0).View()), "someone else's");
    zPod* second = NewPod();
    EXPECT_EQ(second->GetPartNumber(), part);
    EXPECT_EQ(second->GetFileSpec().GetNameString().View(), zPod::MakeFileName(kOwner, part, 1).View());
    // A size of zero shows that the new pod did not pick up the bytes of the file that was in its
    // way.
    EXPECT_EQ(second->RefreshSize(), 0u);
}

TEST_F(PodTest, PodsAnswerForTheirOwnerWhetherToDeferWriteBack)
{
    zPod* pod = NewPod();
    EXPECT_TRUE(pod->DefersWriteBack());   // a new item is busy
    // Only the owner is touched here; the pod's answer changes because it asks the owner each time
    // and keeps no copy of the flag.
    Owner()->ChangeFlags(zItem::kBusy, false);
    EXPECT_FALSE(pod->DefersWriteBack());
    EXPECT_FALSE(pod->MayHoldTemporaryzOIDs());
    EXPECT_EQ(pod->GetGrowthReserve(1000), 0u);
}

TEST_F(PodTest, ThresholdsAreCappedSoThatContentFitsARecord)
{
    SetThresholds(65535);
    // The lower of the configured and the fixed maximum counts, and the record's own overhead
    // comes off it, since content in memory is stored inside the record.
    const uint32_t limit = std::min(zLinearizerSettings::Get().GetMaxSize(), zLinearizerSettings::kHardMaxSize);
    EXPECT_EQ(zPod::GetThreshold(kOwner), limit - zPod::kRecordOverhead);
    SetThresholds(100);
    // Local owners have a threshold of their own: setting it to 7 leaves the 100 for kOwner as it
    // was.
    zObjectStoreSettings::Get().myMinUPodFileSize = 7;
    EXPECT_EQ(zPod::GetThreshold(kOwner), 100u);
    EXPECT_EQ(zPod::GetThreshold(zOID::Local(4101, 300)), 7u);
}

TEST_F(PodTest, AWriteEndingAtTheThresholdStaysInMemoryOneByteMoreMovesToAFile)
{
    SetThresholds(4096);
    zPod* pod = NewPod();
    const std::string bytes = MixedBytes(4097);
    WriteContent(*pod, std::string_view(bytes).substr(0, 4096));
    EXPECT_TRUE(pod->IsInMemory());
    EXPECT_EQ(pod->GetInfo().myContentSize, 4096u);

    // One byte at 4096 makes the end 4097. The bytes already in memory have to move along with it,
    // which is why the whole content is compared and not just the new byte.
    WriteContent(*pod, std::string_view(bytes).substr(4096), 4096);
    EXPECT_FALSE(pod->IsInMemory());
    EXPECT_EQ(ContentOf(*pod), bytes);
    EXPECT_EQ(std::filesystem::file_size(pod->GetFileSpec().ToPath()), 4097u);
}

TEST_F(PodTest, GapsAndSeekExtensionsAreZeroFilled)
{
    SetThresholds(4096);
    struct Case {
        const char* myName;
        uint32_t mySeek;
        bool myInMemory;
    };
    const Case kCases[] = {
        {"seek within the threshold", 1000, true},
        {"seek past the threshold moves to a file", 5000, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.myName);
        zPod* pod = NewPod();
        zPodWriter writer(kOwner, pod->GetPartNumber());
        ASSERT_TRUE(writer.Open());
        // Unlike a reader's seek, a writer's seek past the end makes the content longer. Size and
        // place are checked before any write, so the seek alone must have caused both.
        EXPECT_EQ(writer.Seek(c.mySeek), c.mySeek);
        EXPECT_EQ(pod->IsInMemory(), c.myInMemory);
        EXPECT_EQ(writer.GetSize(), c.mySeek);
        uint32_t count = 3;
        ASSERT_TRUE(writer.Write("end", count));
        writer.Close();
        EXPECT_EQ(ContentOf(*pod), std::string(c.mySeek, '\0') + "end");
    }

    // A write past the end leaves zero bytes in the gap.
    zPod* pod = NewPod();
    WriteContent(*pod, "ab");
    // The content ends at 2 and the write starts at 10, so positions 2 to 9 are the eight zero
    // bytes expected below.
    WriteContent(*pod, "cd", 10);
    EXPECT_EQ(ContentOf(*pod), std::string("ab") + std::string(8, '\0') + "cd");
}

TEST_F(PodTest, StoreFormCarriesInMemoryContentOrTheFileName)
{
    SetThresholds(4096);
    zPod* memory = NewPod();
    WriteContent(*memory, "body bytes");
    zPod* empty = NewPod();
    SetThresholds(0);
    zPod* file = NewPod();
    WriteContent(*file, "file bytes");

    // Storable part (class id, zOID, version, state) and the information record: 28 bytes.
    constexpr uint32_t kHead = 2 + 8 + 2 + 2 + 14;
    // Copies the bytes out, because the linearizer and its buffer end with the call.
    auto linearized = [](zPod& thePod, uint16_t theOption) {
        zLinearizer out(0, theOption);
        thePod.Linearize(out);
        return std::vector<uint8_t>(out.GetBuffer(), out.GetBuffer() + out.GetLength());
    };
    EXPECT_EQ(linearized(*empty, zLinearizer::StoreForm).size(), kHead);
    // The ten bytes of "body bytes" follow the record directly, with no length in front of them.
    EXPECT_EQ(linearized(*memory, zLinearizer::StoreForm).size(), kHead + 10);
    EXPECT_EQ(linearized(*file, zLinearizer::WireForm).size(), kHead - 2);   // no state word, nothing after the record

    // With the threshold back at 4096, the ten bytes of the file pod would fit in memory. It must
    // still come back as a file pod, so the stored record decides and not the current setting.
    SetThresholds(4096);
    for (zPod* pod : {memory, file}) {
        SCOPED_TRACE(pod->IsInMemory() ? "in memory" : "file");
        const std::vector<uint8_t> bytes = linearized(*pod, zLinearizer::StoreForm);
        zDecompressor source(bytes.data(), uint32_t(bytes.size()), zLinearizer::StoreForm);
        // The class id has to be taken off first; the constructor reads from the field after it.
        ASSERT_EQ(source.ReadUShort(), zPod::kClassID);
        zPod read(source);
        EXPECT_TRUE(source.IsAtEnd());
        EXPECT_EQ(read.GetInfo(), pod->GetInfo());
        EXPECT_EQ(read.IsInMemory(), pod->IsInMemory());
        EXPECT_EQ(read.GetFileSpec().GetFullPath().View(), pod->GetFileSpec().GetFullPath().View());
    }
}

TEST_F(PodTest, AFileNameOutsideThePodPatternIsRefused)
{
    SetThresholds(0);
    zPod* pod = NewPod();
    zLinearizer out(0, zLinearizer::StoreForm);
    // Builds the stored form by hand. The qualified call writes only the base part, as the pod's
    // own Linearize would go on to write its real file name.
    pod->zStorable::Linearize(out);
    out.WritePodInfo(pod->GetInfo());
    out.WriteString("../../outside.POD");
    zDecompressor source(out);
    source.ReadUShort();
    EXPECT_EQ(CodeOf([&] { zPod read(source); }), zDecompressor::kMalformed);
}

TEST_F(PodTest, ClonesCopyTheContent)
{
    const zOID copyOwner(0x55u, 4101);
    AddOwner(copyOwner);
    SetThresholds(4096);
    zPod* memory = NewPod();
    WriteContent(*memory, "in memory");
    SetThresholds(0);
    zPod* file = NewPod();
    const std::string bytes = MixedBytes(10000);
    WriteContent(*file, bytes);

    for (zPod* pod : {memory, file}) {
        SCOPED_TRACE(pod->IsInMemory() ? "in memory" : "file");
        const std::string content = ContentOf(*pod);
        pod->CloneAs(copyOwner, nullptr);
        // The clone keeps the part number of its source and differs only in the owner, which had
        // to be added beforehand.
        zItemLocker copyLock(copyOwner, pod->GetPartNumber());
        auto* copy = copyLock.GetPtrAs<zPod>();
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(ContentOf(*copy), content);
        EXPECT_EQ(copy->IsInMemory(), pod->IsInMemory());
        if (!pod->IsInMemory()) {
            EXPECT_FALSE(copy->GetFileSpec().IsEqual(pod->GetFileSpec()));
        }
        EXPECT_TRUE(copy->HasState(zStorable::kChanged));
    }
    EXPECT_EQ(ContentOf(*file), bytes);
}

TEST_F(PodTest, ReleaseFileDeletesOnceAndIsQuietWhenTheFileIsGone)
{
    cNoticeRecorder notices;
    SetThresholds(0);
    zPod* pod = NewPod();
    EXPECT_TRUE(pod->ReleaseFile());
    EXPECT_FALSE(pod->GetFileSpec().Exists());
    EXPECT_FALSE(pod->ReleaseFile());
    EXPECT_EQ(notices.GetCount(), 0u);
    SetThresholds(4096);
    // A pod in memory has no file to delete and still answers true; false is for a file that has
    // already gone.
    EXPECT_TRUE(NewPod()->ReleaseFile());
}

TEST_F(PodTest, AdoptFileMovesTheFileIntoThePod)
{
    SetThresholds(10);
    const auto source = myHome.WriteFile("incoming.bin", "adopted content");
    zPodInfo info;
    // The size passed in, 15, is what is held against the threshold of 10, and it matches the
    // length of the file's text.
    zPod* pod = CreatePodFromFile(kOwner, cFileSpec::FromPath(source), zPod::kPlainContent, zPod::kFileKind, 15, info);
    EXPECT_FALSE(pod->IsInMemory());
    EXPECT_FALSE(std::filesystem::exists(source));
    EXPECT_EQ(ContentOf(*pod), "adopted content");
    EXPECT_EQ(info.myContentSize, 15u);
    EXPECT_EQ(info.myExpectedSize, 15u);
    EXPECT_EQ(info.myFlags, zPod::kFileKind);   // SetFlags clears bits 8-10 first

    // Below the threshold the pod starts empty in memory and leaves the file alone.
    SetThresholds(16);
    const auto small = myHome.WriteFile("small.bin", "abc");
    zPod* memory = CreatePodFromFile(kOwner, cFileSpec::FromPath(small), zPod::kPlainContent, 0, 3, info);
    EXPECT_TRUE(memory->IsInMemory());
    // None of the file's three bytes were taken over, so a caller that gets a pod in memory still
    // has to write the content itself.
    EXPECT_EQ(info.myContentSize, 0u);
    EXPECT_TRUE(std::filesystem::exists(small));
}

TEST_F(PodTest, ReceivedPodsLiveByTheirExpectedSize)
{
    SetThresholds(100);
    // An expected size equal to the threshold already gets a file here, 100 against 100, while a
    // write that ends exactly at the threshold stays in memory. The part number comes from the
    // caller and not from the owner's count.
    std::unique_ptr<zPod> small = zPod::CreateReceived(kOwner, 5, 1, zPod::kIncomplete, nullptr, 99);
    EXPECT_TRUE(small->IsInMemory());
    EXPECT_EQ(small->GetPartNumber(), 5);
    EXPECT_TRUE(small->HasState(zStorable::kFromService));
    EXPECT_FALSE(small->HasState(zStorable::kChangedLocally));
    std::unique_ptr<zPod> large = zPod::CreateReceived(kOwner, 6, 1, 0, nullptr, 100);
    EXPECT_FALSE(large->IsInMemory());
    // The file is there before any content has arrived.
    EXPECT_TRUE(large->GetFileSpec().Exists());
}
