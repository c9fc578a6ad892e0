// Each store operation cut at bytes spread over its writes by the file layer's fault seam: the
// child process dies right there, as SIGKILL inside a write leaves it, and the store that opens
// afterwards must hold the state from before or after the operation, with whole record chains and
// keys that name their own records. Also: a full disk, a second process, a record file cut or
// overwritten by another program while the store reads, and a program that leaves main with the
// store open.

#include "platform/core/program_exit.h"
#include "tests/store/object_store_fixture.h"
#include "tests/store/store_check.h"

#include "store/compact_chore.h"
#include "store/data_directory.h"
#include "store/persistent_store.h"
#include "store/store_lock.h"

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
    Open();
    PutAll('a');
    Close();   // the backup holds 'a'
    zObjectStoreSettings::Get().myBackupFrequency = 0;
    Open();
    PutAll('b');
    Close();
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
    EXPECT_THROW(second.Take(GetDataDirectory()), xKesGeneral);
    Close();
    EXPECT_NO_THROW(second.Take(GetDataDirectory()));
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
