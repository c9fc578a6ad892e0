// Each store operation cut at bytes spread over its writes by the file layer's fault seam: the
// child process dies right there, as SIGKILL inside a write leaves it, and the store that opens
// afterwards must hold the state from before or after the operation, with whole record chains and
// keys that name their own records. Also: a full disk, a second process, a record file cut or
// overwritten by another program while the store reads, and a program that leaves main with the
// store open.

#include "platform/core/program_exit.h"
#include "tests/store/object_store_fixture.h"
#include "tests/store/store_check.h"

#include "items/db_constructors.h"
#include "items/folder.h"
#include "items/folder_secondary.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "store/pod.h"
#include "store/pod_reader.h"
#include "store/pod_transfer.h"
#include "store/pod_wire.h"
#include "store/compact_chore.h"
#include "store/data_directory.h"
#include "store/data_recovery.h"
#include "store/store_file_spec.h"
#include "store/persistent_store.h"
#include "store/store_lock.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kObjects = 40;
constexpr int kCutPoints = 36;

// Titles of several lengths, one or more pages for some.
std::string TitleFor(uint32_t theID, char theLetter)
{
    const uint32_t length = theID % 5 == 0 ? 9000 + theID * 50 : 20 + theID * 13;
    return std::to_string(theID) + std::string(length, theLetter);
}

class StoreKillTest : public ObjectStoreTest {
protected:
    void SetUp() override
    {
        ObjectStoreTest::SetUp();
        zObjectStoreSettings::Get().myLinearizerMaxSize = 65535;
    }

    void PutAll(char theLetter)
    {
        for (uint32_t id = 1; id <= kObjects; ++id) {
            if (ServiceID(id).IsInStore(kPrimaryIndex))
                Change(ServiceID(id), TitleFor(id, theLetter));
            else
                Put(ServiceID(id), TitleFor(id, theLetter));
        }
    }
    // Which of the letters every object holds: one letter, or '?' when they are mixed or any
    // object is missing or other.
    static char LetterOfAll()
    {
        char letter = 0;
        for (uint32_t id = 1; id <= kObjects; ++id) {
            const std::optional<std::string> title = TitleOf(ServiceID(id));
            if (!title || title->size() < 2)
                return '?';
            const char got = title->back();
            if (*title != TitleFor(id, got) || (letter && got != letter))
                return '?';
            letter = got;
        }
        return letter;
    }

    // The backup holds every object with 'a', the data directory with 'b'; no backup at close
    // from now on.
    void BackupOfAThenB()
    {
        Open();
        PutAll('a');
        Close();
        zObjectStoreSettings::Get().myBackupFrequency = 0;
        Open();
        PutAll('b');
        Close();
    }

    // The store's directories as they are now, kept to start every cut from.
    void Keep()
    {
        fs::remove_all(myHome / "kept");
        fs::create_directories(myHome / "kept");
        for (const char* name : {"data", "backup"})
            if (fs::exists(myHome / name))
                fs::copy(myHome / name, myHome / "kept" / name, fs::copy_options::recursive);
    }
    void BackToKept()
    {
        for (const auto& entry : fs::directory_iterator(myHome.GetPath()))
            if (entry.path().filename() != "kept")
                fs::remove_all(entry.path());
        fs::copy(myHome / "kept", myHome.GetPath(), fs::copy_options::recursive);
    }

    // Runs theBefore and then theOperation in a child, once whole to measure the operation's
    // writes, then again from the kept directories for each cut point, the child dying at that
    // byte; theCheck looks at the store after each. The store is closed around all of it.
    void CutThroughout(const std::function<void()>& theBefore, const std::function<void()>& theOperation,
                       const std::function<void()>& theCheck)
    {
        Keep();
        const fs::path measure = myHome / "kept" / "written";
        ASSERT_EQ(RunInChild([&] {
                      theBefore();
                      const uint64_t before = cFileFaults::GetBytesWritten();
                      theOperation();
                      std::ofstream(measure) << cFileFaults::GetBytesWritten() - before;
                  }),
                  "done");
        uint64_t total = 0;
        std::ifstream(measure) >> total;
        ASSERT_GT(total, 0u);
        for (int point = 0; point <= kCutPoints; ++point) {
            // Evenly spread, and a few bytes either side of each point, so that cuts fall inside
            // headers as well as inside data.
            const uint64_t budget = total * uint64_t(point) / kCutPoints + uint64_t(point % 7);
            SCOPED_TRACE("cut after byte " + std::to_string(budget) + " of " + std::to_string(total));
            BackToKept();
            const std::string outcome = RunInChild([&] {
                theBefore();
                cFileFaults::Arm(cFileFaults::Fault::CutAndKill, budget);
                theOperation();
            });
            ASSERT_TRUE(outcome == "killed" || (outcome == "done" && budget >= total)) << outcome;
            theCheck();
            if (HasFailure())
                return;
        }
    }

    // The store opens, holds a whole set of objects, and its files are sound.
    void ExpectSound(const std::string& theLetters)
    {
        Open();
        const char letter = LetterOfAll();
        EXPECT_NE(theLetters.find(letter), std::string::npos) << "objects of '" << letter << "'";
        EXPECT_EQ(CheckRecordsAndKeys(), "");
        Close();
    }
};

TEST_F(StoreKillTest, AChangeCutAnywhereLeavesTheOldOrTheNewObject)
{
    Open();
    PutAll('a');
    Close();
    struct Case { const char* name; std::function<void()> operation; std::string results; };
    const Case cases[] = {
        {"grow", [&] { Change(ServiceID(5), TitleFor(5, 'a') + std::string(30000, 'a')); }, "a?"},
        {"change all", [&] { PutAll('b'); }, "ab?"},
        {"delete", [&] { zHashTable::GetTable()->DeletePart(ServiceID(7), kPrimaryIndex); }, "a?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CutThroughout([&] { Open(); }, c.operation, [&] {
            Open();
            // Every object but the one being changed is as it was; that one is old or new.
            for (uint32_t id = 1; id <= kObjects; ++id) {
                const std::optional<std::string> title = TitleOf(ServiceID(id));
                if (std::string_view(c.name) == "grow" && id == 5)
                    EXPECT_TRUE(title == TitleFor(5, 'a') || title == TitleFor(5, 'a') + std::string(30000, 'a'));
                else if (std::string_view(c.name) == "delete" && id == 7)
                    EXPECT_TRUE(!title || title == TitleFor(7, 'a'));
                else if (std::string_view(c.name) == "change all")
                    EXPECT_TRUE(title == TitleFor(id, 'a') || title == TitleFor(id, 'b')) << id;
                else
                    EXPECT_EQ(title, TitleFor(id, 'a')) << id;
            }
            EXPECT_EQ(CheckRecordsAndKeys(), "");
            Close();
        });
        BackToKept();
    }
}

TEST_F(StoreKillTest, ACompactionCutAnywhereLosesNothingAndResumes)
{
    Open();
    PutAll('a');
    // Every other object grows, so its old record is waste in the middle of the file.
    for (uint32_t id = 1; id <= kObjects; id += 2)
        Change(ServiceID(id), TitleFor(id, 'b'));
    for (uint32_t id = 1; id <= kObjects; id += 2)
        Change(ServiceID(id), TitleFor(id, 'a'));
    Close();
    const auto compact = [] {
        zCompactChore chore(2, zCompactChore::Resume);
        while (chore.CompactPass(zCompactChore::CacheUpdate::On) == zCompactChore::Pass::More) {
        }
    };
    CutThroughout([&] { Open(); }, compact, [&] {
        ExpectSound("a");
        // The compaction goes on from where it stopped, and ends sound.
        Open();
        const uint32_t before = zStorableFile::Get(2).GetLength();
        compact();
        EXPECT_LE(zStorableFile::Get(2).GetLength(), before);
        Close();
        ExpectSound("a");
    });
}

TEST_F(StoreKillTest, ABackupCutAnywhereLeavesACopyToRestoreFrom)
{
    Open();
    PutAll('a');
    Close();   // the first backup, of 'a'
    CutThroughout(
        [&] {
            Open();
            PutAll('b');
            zObjectStore::Get()->Pause();
        },
        [] { DeleteObjectStore(); },   // closes the files, then the backup
        [&] {
            ExpectSound("b");
            // With the data directory gone, the restore finds a whole copy: the old or the new.
            fs::remove_all(myHome / "data");
            zObjectStoreSettings::Get().myBackupFrequency = 0;
            ExpectSound("ab");
            zObjectStoreSettings::Get().myBackupFrequency = 1;
        });
}

TEST_F(StoreKillTest, ARestoreCutAnywhereIsNeverTakenForASoundStore)
{
    BackupOfAThenB();
    // A damaged index and the marker of a recovery cut short: the open restores the backup.
    fs::resize_file(DataPath("sdata.xxy"), 10);
    myHome.WriteFile("data/recover.ndx", "");
    CutThroughout([] {}, [&] { Open(); }, [&] {
        // Cut before the swap, the data directory is what it was and is rebuilt from its own
        // records; cut after, it is the backup's copy.
        ExpectSound("ab");
    });
}

TEST_F(StoreKillTest, ARebuildCutAnywhereRunsAgainAtTheNextOpen)
{
    Open();
    PutAll('a');
    for (uint32_t id = 1; id <= kObjects; id += 3)
        Change(ServiceID(id), TitleFor(id, 'a') + "!");
    for (uint32_t id = 1; id <= kObjects; id += 3)
        Change(ServiceID(id), TitleFor(id, 'a'));
    Close();
    fs::remove(DataPath("sdata.xxy"));
    CutThroughout([] {}, [&] { Open(); }, [&] {
        ExpectSound("a");
        EXPECT_FALSE(fs::exists(DataPath("rebuild.ndx")));
    });
}

TEST_F(StoreKillTest, AFullDiskFailsTheWriteAndKeepsTheObject)
{
    Open();
    Put(ServiceID(1), "before");
    for (uint64_t budget : {0, 1, 5, 6, 7, 100, 4095, 4096, 4097, 20000}) {
        SCOPED_TRACE(budget);
        cFileFaults::Arm(cFileFaults::Fault::DiskFull, budget);
        uint16_t code = 0;
        try {
            Change(ServiceID(1), std::string(30000, 'x'));
        } catch (const xKesGeneral& error) {
            code = error.GetCode();
        }
        cFileFaults::Disarm();
        EXPECT_EQ(code, 13164);
        // On disk the object is as it was (the cache keeps the change to write later), and the
        // part of the record that was written is gone again.
        std::unique_ptr<zStorable> stored = zObjectStore::Get()->GetPersistentStore().Load(ServiceID(1), kPrimaryIndex);
        ASSERT_NE(dynamic_cast<TestStorable*>(stored.get()), nullptr);
        EXPECT_EQ(std::string(static_cast<TestStorable&>(*stored).myTitle.View()), "before");
        EXPECT_EQ(CheckRecordsAndKeys(), "");
    }
    Reopen();
    EXPECT_EQ(TitleOf(ServiceID(1)), std::string(30000, 'x'));   // written once the disk had room
    Close();
}

// The other process of the test below: run by the test binary itself.
TEST_F(StoreKillTest, SecondProcessHelper)
{
    const char* root = std::getenv("ORVANE_SECOND_STORE");
    if (!root)
        GTEST_SKIP() << "run by SecondProcessIsRefused";
    zObjectStoreSettings::Get().myRootDirectory = cDynString(root);
    uint16_t code = 0;
    try {
        Open();
    } catch (const xKesGeneral& error) {
        code = error.GetCode();
    }
    std::ofstream(std::string(root) + "answer") << code << " " << (myNotices.GetCount() ? myNotices.Last().myNumber : 0)
                                                << " " << (zObjectStore::Get() ? 1 : 0);
}

TEST_F(StoreKillTest, ASecondProcessIsRefusedWithANoticeAndOpensNothing)
{
    Open();
    Put(ServiceID(1), "mine");
    const std::string root = myHome.GetPath().string() + "/";
    const std::string command = "ORVANE_SECOND_STORE=" + root + " /proc/" + std::to_string(getpid()) +
                                "/exe --gtest_filter=StoreKillTest.SecondProcessHelper > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream answer(root + "answer");
    int code = 0, notice = 0, opened = 1;
    answer >> code >> notice >> opened;
    EXPECT_EQ(code, 13169);
    EXPECT_EQ(notice, 13169);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(TitleOf(ServiceID(1)), "mine");
    // Within one process too, and the lock goes with the store.
    zStoreLock second;
    EXPECT_THROW(second.Take(PrepareLockDirectory()), xKesGeneral);
    Close();
    EXPECT_NO_THROW(second.Take(PrepareLockDirectory()));
}

// The lock once lay in the data directory and went with the copy that a restore swaps in: a second
// process that opened meanwhile took the old directory's lock and deleted the restore's copy.
TEST_F(StoreKillTest, ASecondProcessThatOpensDuringARestoreIsRefusedAndTheRestoreLosesNothing)
{
    Open();
    PutAll('a');
    Close();   // the backup holds 'a'
    fs::resize_file(DataPath("sdata.xxy"), 10);
    myHome.WriteFile("data/recover.ndx", "");
    const std::string root = myHome.GetPath().string() + "/";
    const std::string command = "ORVANE_SECOND_STORE=" + root + " /proc/" + std::to_string(getpid()) +
                                "/exe --gtest_filter=StoreKillTest.SecondProcessHelper > /dev/null 2>&1";
    int ran = -1;
    zPersistentStore::SetRestoreStepHook([&] { ran = std::system(command.c_str()); });
    Open();
    zPersistentStore::SetRestoreStepHook(nullptr);
    ASSERT_EQ(ran, 0);
    std::ifstream answer(root + "answer");
    int code = 0, notice = 0, opened = 1;
    answer >> code >> notice >> opened;
    EXPECT_EQ(code, 13169);
    EXPECT_EQ(opened, 0);
    Put(ServiceID(kObjects + 1), "after the restore");
    Close();
    Open();
    EXPECT_EQ(LetterOfAll(), 'a');
    EXPECT_EQ(TitleOf(ServiceID(kObjects + 1)), "after the restore");
    EXPECT_EQ(CheckRecordsAndKeys(), "");
    Close();
}

TEST_F(StoreKillTest, ARecordFileCutOrOverwrittenWhileOpenIsAnErrorNeverAFaultOrAWrongObject)
{
    Open();
    PutAll('a');
    const zRecordAddress last = zObjectStore::Get()->GetPersistentStore().FindRecordAddress(ServiceID(kObjects), 0);
    const zRecordAddress middle = zObjectStore::Get()->GetPersistentStore().FindRecordAddress(ServiceID(10), 0);
    Reopen();   // nothing in the cache
    struct Damage { const char* name; uint32_t id; std::function<void()> apply; };
    const Damage damages[] = {
        {"cut", kObjects, [&] { fs::resize_file(DataPath("sdata.xxx"), last.GetOffset() + 20); }},
        {"overwritten", 10, [&] {
             std::fstream file(DataPath("sdata.xxx"), std::ios::in | std::ios::out | std::ios::binary);
             file.seekp(middle.GetOffset() + 6 + 40);
             file.write("XXXX", 4);
         }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        d.apply();
        uint16_t code = 0;
        try {
            TitleOf(ServiceID(d.id));
        } catch (const xKesGeneral& error) {
            code = error.GetCode();
        }
        EXPECT_EQ(code, 13164);
        EXPECT_EQ(TitleOf(ServiceID(3)), TitleFor(3, 'a'));   // the rest reads on
    }
    Close();
}

// One version of an item as the service sends it: the item record (bit 0x0001 set on a newer copy
// that brings its content anew), its secondary, and a 5000-byte pod in three messages, each in
// its wire form. Version n has the title "vn", the secondary's creator n and pod bytes of one
// letter.
std::vector<std::vector<uint8_t>> VersionMessages(const zOID& theID, uint32_t theVersion)
{
    auto wire = [](zTransferable& theObject) {
        zLinearizer out(0, zLinearizer::WireForm);
        theObject.Linearize(out);
        return std::vector<uint8_t>(out.GetBuffer(), out.GetBuffer() + out.GetLength());
    };
    std::vector<std::vector<uint8_t>> messages;
    zFolder item(theID);
    item.SetTitle("v" + std::to_string(theVersion));
    item.SetLastModified(cTimeStamp(1000 * theVersion));
    item.SetContentKind(0x0200);
    item.SetLastPart(3);   // the service names its highest part
    if (theVersion > 1)
        item.ChangeFlags(0x0001, true);
    messages.push_back(wire(item));
    zFolderSecondary secondary(theID);
    secondary.SetCreatorValue(theVersion);
    messages.push_back(wire(secondary));
    const char letter = char('a' + theVersion);
    for (uint32_t at = 0; at < 5000; at += zPodWire::kMaxChunk) {
        const uint16_t count = uint16_t(std::min<uint32_t>(5000 - at, zPodWire::kMaxChunk));
        zLinearizer out(0, zLinearizer::WireForm);
        out.WriteUShort(at == 0 ? zPodWire::kContentPod : zPodWire::kPodPart);
        out.WritezOID(theID);
        out.WriteUShort(1);
        out.WriteUShort(3);
        if (at == 0) {
            out.WriteULong(5000);
            out.WriteUShort(0x1200);   // the default kind, the last of its class
        } else {
            out.WriteULong(at);
        }
        out.WriteUShort(count);
        for (uint16_t i = 0; i < count; ++i)
            out.WriteByte(uint8_t(letter));
        messages.emplace_back(out.GetBuffer(), out.GetBuffer() + out.GetLength());
    }
    return messages;
}

// A message read through the constructor table as the read entry does: records go to the cache
// as received objects, pod messages act as they are read.
void Arrive(const std::vector<uint8_t>& theMessage)
{
    zDecompressor source(theMessage.data(), uint32_t(theMessage.size()), zLinearizer::WireForm);
    std::unique_ptr<zTransferable> made = CreateStorable(source);
    if (auto* storable = dynamic_cast<zStorable*>(made.get()); storable && made->GetClassID() < 1024) {
        made.release();
        zHashTable::GetTable()->AddReceivedObject(std::unique_ptr<zStorable>(storable));
    }
}

// Which version of theID the store holds whole: its record, a secondary and a complete pod all
// of that version; 0 when the parts are of different versions or any is missing.
uint32_t WholeVersionOf(const zOID& theID)
{
    zItemLocker item(theID, kPrimaryIndex);
    zItemLocker secondary(theID, kSecondaryIndex);
    zItemLocker pod(theID, 3);
    auto* folder = item.GetPtrAs<zFolder>();
    auto* record = secondary.GetPtrAs<zFolderSecondary>();
    auto* content = pod.GetPtrAs<zPod>();
    if (!folder || !record || !content || (content->GetFlags() & zPod::kIncomplete))
        return 0;
    const uint32_t version = uint32_t(folder->GetTitle().View().back() - '0');
    zPodReader reader(theID, 3);
    std::string bytes(reader.GetSize(), '\0');
    uint32_t count = uint32_t(bytes.size());
    if (record->GetCreatorValue() != version || count != 5000 || !reader.Read(0, count, bytes.data()) ||
        bytes != std::string(5000, char('a' + version)) || !folder->HasFlag(zItem::kContent200Held))
        return 0;
    return version;
}

// A newer copy of an item from the service once deleted the stored secondary and pods as soon as
// the item arrived, while the new parts were only in memory, and the write-back wrote only what
// was marked changed: a kill in between left neither version whole. Killed after each arrival
// (what the cache would write by then written), and cut at bytes spread over the writes of a
// close after all of them, the store holds one whole version, and the new one once it came whole.
TEST_F(StoreKillTest, ANewerCopyFromTheServiceKilledAnywhereLeavesOneWholeVersion)
{
    RegisterPodTransferClasses();
    const zOID id = ServiceID(900);
    Open();
    for (const std::vector<uint8_t>& message : VersionMessages(id, 1))
        Arrive(message);
    Close();
    Open();
    ASSERT_EQ(WholeVersionOf(id), 1u);
    Close();
    Keep();
    const std::vector<std::vector<uint8_t>> newer = VersionMessages(id, 2);
    for (size_t arrived = 0; arrived <= newer.size(); ++arrived) {
        SCOPED_TRACE("killed after " + std::to_string(arrived) + " messages");
        BackToKept();
        ASSERT_EQ(RunInChild([&] {
                      Open();
                      for (size_t i = 0; i < arrived; ++i)
                          Arrive(newer[i]);
                      zHashTable::GetTable()->WriteBackChanged();
                      std::raise(SIGKILL);
                  }),
                  "killed");
        Open();
        EXPECT_EQ(WholeVersionOf(id), arrived == newer.size() ? 2u : 1u);
        EXPECT_EQ(CheckRecordsAndKeys(), "");
        Close();
    }
    BackToKept();
    CutThroughout([&] { Open(); }, [&] {
        for (const std::vector<uint8_t>& message : newer)
            Arrive(message);
        Close();
    }, [&] {
        Open();
        EXPECT_NE(WholeVersionOf(id), 0u);
        EXPECT_EQ(CheckRecordsAndKeys(), "");
        Close();
    });
}

// Every open reads these records: one that could not be read ended the open, with no rebuild or
// restore tried, since only the index files were checked.
TEST_F(StoreKillTest, ADamagedBookkeepingRecordIsMadeAnewOrRestoredAndTheStoreOpens)
{
    struct Case { const char* name; zOID id; };
    const Case cases[] = {
        {"global data", kGlobalDatazOID},
        {"deletion list", kRemoveListzOID},
        {"translator", kTranslatorzOID},
        {"extended attribute list", kExtendedAttributeListzOID},
        {"The Desktop", kDesktopzOID},
    };
    for (const bool recovery : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (recovery ? ", recovery on" : ", recovery off: the backup"));
            for (const auto& entry : fs::directory_iterator(myHome.GetPath()))
                fs::remove_all(entry.path());
            zObjectStoreSettings::Get().myEnableDataRecovery = 1;
            BackupOfAThenB();
            Open();
            const zRecordAddress address = zObjectStore::Get()->GetPersistentStore().FindRecordAddress(c.id, kPrimaryIndex);
            Close();
            ASSERT_FALSE(address.IsNull());
            {
                std::fstream file(zFileSpec(address.GetFileNumber(), zFileSpec::RecordFile).ToPath(),
                                  std::ios::in | std::ios::out | std::ios::binary);
                file.seekp(address.GetOffset() + zRecordHeader::kSize + 3);
                file.write("\xA5\x5A", 2);
            }
            zObjectStoreSettings::Get().myEnableDataRecovery = recovery ? 1 : 0;
            const size_t noticesBefore = myNotices.GetCount();
            zDataRecoveryTool::SetChecksPending(false);
            ASSERT_NO_THROW(Open());
            ASSERT_GT(myNotices.GetCount(), noticesBefore);
            EXPECT_EQ(myNotices.Last().myNumber, recovery ? 13168 : 13166);
            EXPECT_EQ(zDataRecoveryTool::AreChecksPending(), recovery);
            // Made anew, the lost record costs nothing else; restored, the store is the backup's.
            EXPECT_EQ(LetterOfAll(), recovery ? 'b' : 'a');
            if (recovery)
                zDataRecoveryTool().Run(zDataRecoveryTool::AtStartUp);
            {
                zItemLocker desktop(kDesktopzOID, kPrimaryIndex);
                auto* folder = desktop.GetPtrAs<zFolder>();
                ASSERT_NE(folder, nullptr);
                EXPECT_TRUE(folder->HasChild(kTopzOID));   // the recovery checks link it again
            }
            EXPECT_EQ(CheckRecordsAndKeys(), "");
            Close();
            zObjectStoreSettings::Get().myEnableDataRecovery = 1;
            ASSERT_NO_THROW(Open());
            EXPECT_EQ(LetterOfAll(), recovery ? 'b' : 'a');
            Close();
            zObjectStoreSettings::Get().myBackupFrequency = 1;
        }
    }
}

TEST_F(StoreKillTest, LeavingMainWithTheStoreOpenClosesItFirst)
{
    struct Way { const char* name; void (*leave)(); };
    const Way ways[] = {
        {"std::exit", [] { std::exit(0); }},
        {"the program's exit steps, then std::exit", [] { cProgramExit::Leave(0); }},
    };
    fs::create_directories(myHome / "cwd");
    uint32_t id = 1;
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        const std::string outcome = RunInChild([&] {
            Open();
            Put(ServiceID(id), "kept");
            if (chdir((myHome / "cwd").c_str()) != 0)
                throw std::runtime_error("no cwd");
            way.leave();
        });
        EXPECT_NE(outcome, "killed");
        // The record file was closed: its in-use mark is clear, and nothing was written elsewhere.
        std::ifstream file(DataPath("sdata.xxx"), std::ios::binary);
        char header[20] = {};
        file.read(header, sizeof header);
        EXPECT_EQ(std::string(header + 16, 4), std::string(4, '\0'));
        EXPECT_TRUE(fs::is_empty(myHome / "cwd"));
        Open();
        EXPECT_EQ(TitleOf(ServiceID(id)), "kept");
        Close();
        ++id;
    }
}

} // namespace

namespace {

TEST_F(StoreKillTest, ARebuildRunsInAProgramWithoutADisplay)
{
    Open();
    PutAll('a');
    Close();
    fs::remove(DataPath("sdata.xxy"));
    // Where the program has no windows, nothing may reach for a display.
    EXPECT_EQ(RunInChild([&] {
                  unsetenv("QT_QPA_PLATFORM");
                  unsetenv("DISPLAY");
                  unsetenv("WAYLAND_DISPLAY");
                  Open();
                  if (LetterOfAll() != 'a')
                      throw std::runtime_error("the rebuilt store lost objects");
              }),
              "done");
}

} // namespace
