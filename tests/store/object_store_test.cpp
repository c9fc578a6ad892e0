/*
 * Runs an object store in a data directory through open, change, close and reopen, and checks
 * which objects, record files and notices come out. Between a Close and the next Open many tests
 * alter the directory: they shorten an index, remove files or write over a record header, and then
 * judge the recovery by the titles read back. Settings are shared between store instances, so a
 * limit meant for the opening is set before Open. Tests that write to a record file by hand do it
 * while the store is closed, with the index library started for that moment.
 */
#include "store/object_store.h"

#include "items/folder.h"
#include "store/ctree_index.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "store/linearizer_settings.h"
#include "store/persistent_store.h"
#include "store/record_address.h"
#include "store/storable_file.h"
#include "store/store_errors.h"
#include "tests/store/object_store_fixture.h"
#include "tests/store/store_fixture.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Adds up the comparisons, each worth 1 or 0. A test that opens the store more than once takes the
// count before and after the step it checks, so that notices already recorded don't pass for the
// new one.
size_t CountNotices(const cNoticeRecorder& theNotices, uint16_t theCode)
{
    size_t count = 0;
    for (const auto& record : theNotices.GetRecords())
        count += record.myNumber == theCode;
    return count;
}

bool HasNotice(const cNoticeRecorder& theNotices, uint16_t theCode) { return CountNotices(theNotices, theCode) > 0; }

// The fifth folder is the desktop itself, which lists the other four. Their ids, titles and order
// in the child list are all checked, so a change in the order of creation shows up here.
TEST_F(ObjectStoreTest, AnEmptyDataDirectoryGetsTheBookkeepingObjectsAndFiveFolders)
{
    zObjectStore& store = Open();
    EXPECT_NE(store.GetTranslator(), nullptr);
    EXPECT_FALSE(store.IsPaused());
    for (const zOID& id : {kRemoveListzOID, kGlobalDatazOID, kExtendedAttributeListzOID, kDesktopzOID})
        EXPECT_TRUE(id.IsInStore(kPrimaryIndex)) << id.FormatHex().View();
    EXPECT_TRUE(kDesktopzOID.IsInStore(kSecondaryIndex));
    zItemLocker desktop(kDesktopzOID);
    auto* folder = desktop.GetPtrAs<zFolder>();
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->GetTitle().View(), "The Desktop");
    const std::vector<zOID> expected = {kTopzOID, kBookDesignsFolderzOID, kGraphicsFolderzOID, kQueryManagersFolderzOID};
    // Stops the test on a wrong count, because the loop below indexes four entries of the list.
    ASSERT_EQ(folder->GetChildList().GetCount(), 4);
    const char* titles[] = {"Home Base", "Book Design Folder", "Graphics Folder", "Query Manager Folder"};
    for (uint16_t i = 0; i < 4; ++i) {
        EXPECT_EQ(folder->GetChildList()[i], expected[i]);
        zItemLocker child(expected[i]);
        ASSERT_TRUE(child);
        EXPECT_EQ(child.GetPtrAs<zFolder>()->GetTitle().View(), titles[i]);
    }
    // A new store starts with the counter at 1, while the counter at open stays 0 because no
    // stored value was there to be read.
    EXPECT_EQ(zGlobalData::GetConnectionCounter(), 1);
    EXPECT_EQ(zGlobalData::GetCounterAtOpen(), 0u);
}

// Deletes only the folder's primary part, so the desktop's child list still names its id when the
// store opens again. The opening has to make the folder anew and also notice that the id is
// listed; otherwise the count would be 5.
TEST_F(ObjectStoreTest, AMissingSystemFolderIsMadeAgainAtOpen)
{
    Open();
    zHashTable::GetTable()->DeletePart(kGraphicsFolderzOID, kPrimaryIndex);
    Reopen();
    EXPECT_TRUE(kGraphicsFolderzOID.IsInStore(kPrimaryIndex));
    zItemLocker desktop(kDesktopzOID);
    const zSimplezOIDList& children = desktop.GetPtrAs<zFolder>()->GetChildList();
    EXPECT_EQ(children.GetCount(), 4);   // already listed, so not listed twice
}

// Numbers divisible by 4 go to part 3 and the rest to part 0, so 75 of the 300 objects land in the
// second series of files. Object 7 is one of the part 0 objects, which is why Change and TitleOf
// need no part number for it.
TEST_F(ObjectStoreTest, ObjectsSurviveCloseAndReopen)
{
    Open();
    for (uint32_t n = 1; n <= 300; ++n)
        Put(ServiceID(n), "object " + std::to_string(n), uint16_t(n % 4 == 0 ? 3 : 0));
    Change(ServiceID(7), "seven, changed and longer than before so that it no longer fits its slot");
    Reopen();
    for (uint32_t n = 1; n <= 300; ++n) {
        if (n != 7) {
            EXPECT_EQ(TitleOf(ServiceID(n), uint16_t(n % 4 == 0 ? 3 : 0)), "object " + std::to_string(n));
        }
    }
    EXPECT_EQ(TitleOf(ServiceID(7)), "seven, changed and longer than before so that it no longer fits its slot");
    // An id that was never put gives no title, so the matches above can't come from a lookup that
    // answers for any id.
    EXPECT_FALSE(TitleOf(ServiceID(301)));
    EXPECT_TRUE(fs::exists(DataPath("sdata.xxx")));
    EXPECT_TRUE(fs::exists(DataPath("sdata2.xxx")));   // the pods' series
}

TEST_F(ObjectStoreTest, AGrownObjectMovesAndItsOldRecordBecomesWaste)
{
    Open();
    Put(ServiceID(1), "short");
    zPersistentStore& disk = zObjectStore::Get()->GetPersistentStore();
    const zRecordAddress before = disk.FindRecordAddress(ServiceID(1), 0);
    Change(ServiceID(1), std::string(200, 'x'));
    const zRecordAddress after = disk.FindRecordAddress(ServiceID(1), 0);
    EXPECT_NE(before, after);
    // The file is found through the old address, which is still good for reading after the move:
    // the header stays at its offset with a used length of 0, and its bytes count as waste.
    zStorableFile& file = zStorableFile::Get(before.GetFileNumber());
    EXPECT_EQ(file.ReadRecordHeader(before.GetOffset()).myUsed, 0);
    EXPECT_GT(file.GetWastedBytes(), 0u);
    EXPECT_TRUE(disk.FindRecordAddress(ServiceID(1), 2).IsNull());   // part 2 is never stored
}

// Cuts the write of a longer object at five places and checks after each that a new opening finds
// the short one. The new title needs 300 bytes and the largest room is 150, so the write can't
// succeed in any round.
TEST_F(ObjectStoreTest, AFailedWriteKeepsTheCommittedObject)
{
    Open();
    Put(ServiceID(1), "committed");
    Put(ServiceID(2), "other");
    const uintmax_t size = fs::file_size(DataPath("sdata.xxx"));
    for (uintmax_t room : {0, 3, 6, 40, 150}) {
        SCOPED_TRACE(room);
        {
            // The limit covers only the change. It ends with this block, because the Close and
            // Open further down need to write files of their own.
            cFileSizeLimit limit(size + room);
            EXPECT_EQ(CodeOf([&] { Change(ServiceID(1), std::string(300, 'y')); }), 13164);
        }
        // The change in memory is given up, as a killed program would lose it.
        EXPECT_EQ(zHashTable::GetTable()->RevertPart(ServiceID(1), 0), 1);
        Close();
        Open();
        EXPECT_EQ(TitleOf(ServiceID(1)), "committed");
        EXPECT_EQ(TitleOf(ServiceID(2)), "other");
    }
}

TEST_F(ObjectStoreTest, ADamagedIndexIsRebuiltFromTheRecordFiles)
{
    Open();
    for (uint32_t n = 1; n <= 50; ++n)
        Put(ServiceID(n), "n" + std::to_string(n));
    Close();
    // A hundred bytes can't hold even one 4096-byte page, so the index is unusable while the
    // record files are untouched.
    fs::resize_file(DataPath("sdata.xxy"), 100);
    Open();
    EXPECT_TRUE(HasNotice(myNotices, 13168));
    for (uint32_t n = 1; n <= 50; ++n)
        EXPECT_EQ(TitleOf(ServiceID(n)), "n" + std::to_string(n));
    // A finished rebuild leaves no marker behind. With one left over, the next damaged index would
    // be taken for a rebuild that was cut short and the backup would be restored instead.
    EXPECT_FALSE(fs::exists(DataPath("recover.ndx")));
}

TEST_F(ObjectStoreTest, AnIndexDamagedInPlaceAfterACleanCloseIsRebuiltFromTheRecordFiles)
{
    // The damage keeps the file's size; whether it falls in the tick of the close or a later one,
    // what the close left beside the file must not stand in for the check of its pages.
    for (const bool isLater : {false, true}) {
        SCOPED_TRACE(isLater ? "in a later tick" : "in the tick of the close");
        // The second round stores ids 1001 to 1400, apart from the 1 to 400 of the first, so that
        // both sets can be checked after the second rebuild.
        const uint32_t first = isLater ? 1001 : 1;
        Open();
        for (uint32_t n = first; n < first + 400; ++n)
            Put(ServiceID(n), "n" + std::to_string(n));
        Close();
        const fs::path index = DataPath("sdata.xxy");
        const uintmax_t size = fs::file_size(index);
        // Four pages are 16384 bytes. The damage starts at the third page, so this makes sure that
        // at least two pages are hit.
        ASSERT_GE(size, 4u * 4096);
        // Sets the stamp a minute ahead, so that it is later than the time the index gets from the
        // damage below. The stamp then looks newer than the file it stands for.
        if (isLater) {
            fs::path stamp = index;
            stamp += ".clean";
            fs::last_write_time(stamp, fs::file_time_type::clock::now() + std::chrono::minutes(1));
        }
        {
            // Opening for both reading and writing keeps the content, where writing alone would
            // empty the file. The stream's block ends before the size is checked and the store
            // opened, so that the bytes are in the file by then.
            std::fstream out(index, std::ios::in | std::ios::out | std::ios::binary);
            const std::vector<char> junk(2048, '\xEE');
            // Fills the second half of each page from the third on and leaves the first two pages
            // alone. The page at 8192, for instance, is overwritten from 10240 to 12287.
            for (uintmax_t page = 2 * 4096; page + 4096 <= size; page += 4096) {
                out.seekp(std::streamoff(page + 2048));
                out.write(junk.data(), std::streamsize(junk.size()));
            }
        }
        ASSERT_EQ(fs::file_size(index), size);
        const size_t rebuilds = CountNotices(myNotices, 13168);
        Open();
        EXPECT_EQ(CountNotices(myNotices, 13168), rebuilds + 1);
        // What the first round stored survives the second rebuild too.
        for (const uint32_t from : {1u, first})
            for (uint32_t n = from; n < from + 400; n += 37)
                EXPECT_EQ(TitleOf(ServiceID(n)), "n" + std::to_string(n));
        Close();
    }
}

// Covers both a service id and a local one, whose records lie in different files, sdata and udata.
// With both indexes and the backup gone, the record files are the only place the titles can come
// from.
TEST_F(ObjectStoreTest, RecordFilesWithoutIndexFilesAreIndexedAgain)
{
    Open();
    for (uint32_t n = 1; n <= 20; ++n)
        Put(ServiceID(n), "n" + std::to_string(n));
    Put(zOID::Local(4101, 500), "local");
    Close();
    fs::remove(DataPath("sdata.xxy"));
    fs::remove(DataPath("udata.xxy"));
    fs::remove_all(myHome / "backup");   // an older copy must not replace newer records
    Open();
    for (uint32_t n = 1; n <= 20; ++n)
        EXPECT_EQ(TitleOf(ServiceID(n)), "n" + std::to_string(n));
    EXPECT_EQ(TitleOf(zOID::Local(4101, 500)), "local");
}

TEST_F(ObjectStoreTest, ARebuildKeepsTheLaterOfTwoLiveRecords)
{
    Open();
    Put(ServiceID(1), "first");
    const zRecordAddress old = zObjectStore::Get()->GetPersistentStore().FindRecordAddress(ServiceID(1), 0);
    // The header is read before the change, which sets the old record's used length to 0. The
    // length saved here is what brings the record back to life below.
    const zRecordHeader before = zStorableFile::Get(old.GetFileNumber()).ReadRecordHeader(old.GetOffset());
    Change(ServiceID(1), std::string(100, 'z'));
    // A write cut between the new record's key and the old record's release: both are live.
    Close();
    {
        StartIndexLibrary();
        // The used length is the first field of the header, low byte first. The high byte is
        // written as 0, which holds only because the record of such a short title is under 256
        // bytes.
        const uint8_t used[2] = {uint8_t(before.myUsed), 0};   // the old data is still in its slot
        zStorableFile::Get(old.GetFileNumber()).WriteAt(old.GetOffset(), used, 2);
        StopIndexLibrary();
        // Lets go of the record files opened by hand here before the store opens them itself.
        zFileManager::GetRecordFiles().CloseAll();
    }
    fs::remove(DataPath("sdata.xxy"));
    Open();
    EXPECT_EQ(TitleOf(ServiceID(1)), std::string(100, 'z'));
    // The rebuild must do more than index the later record: it also releases the earlier one, or
    // the next rebuild would find two live records again.
    EXPECT_EQ(zStorableFile::Get(old.GetFileNumber()).ReadRecordHeader(old.GetOffset()).myUsed, 0);
}

// A damaged index alone leads to a rebuild; together with the marker it leads to a restore. The
// damaged directory is moved to data.aside1 and not deleted, so its record files can still be
// looked at.
TEST_F(ObjectStoreTest, CloseMakesABackupThatARestoreUsesWithoutLosingTheDataDirectory)
{
    Open();
    Put(ServiceID(1), "backed up");
    Close();
    EXPECT_TRUE(fs::exists(myHome / "backup" / "sdata.xxx"));
    // A damaged index and a marker left by a cut-short rebuild: restore from the backup.
    fs::resize_file(DataPath("sdata.xxy"), 10);
    myHome.WriteFile("data/recover.ndx", "");
    Open();
    EXPECT_TRUE(HasNotice(myNotices, 13166));
    EXPECT_EQ(TitleOf(ServiceID(1)), "backed up");
    EXPECT_TRUE(fs::exists(myHome / "data.aside1" / "sdata.xxx"));   // the damaged store, kept
}

TEST_F(ObjectStoreTest, AFailedBackupKeepsTheOneBefore)
{
    Open();
    Put(ServiceID(1), "first backup");
    Close();
    const std::string before = myHome.ReadFile("backup/sdata.xxx");
    Open();
    for (uint32_t n = 2; n <= 40; ++n)
        Put(ServiceID(n), std::string(500, 'b'));
    // Pausing writes what is in memory to the store's own files while there is no limit yet. Under
    // the limit below, the copying is then what fails, not the saving of the 39 new objects.
    zObjectStore::Get()->Pause();
    {
        cFileSizeLimit limit(4096);   // every record file of the new copy is larger
        DeleteObjectStore();
    }
    EXPECT_TRUE(HasNotice(myNotices, 13538));
    EXPECT_EQ(myHome.ReadFile("backup/sdata.xxx"), before);
    // The copy is built under another name and takes the place of the old backup only when it is
    // whole. A failed one is removed.
    EXPECT_FALSE(fs::exists(myHome / "backup.new"));
}

// With the index damaged, the marker present and no backup to turn to, opening throws. No store
// object may remain after that, or later calls would reach one that never opened.
TEST_F(ObjectStoreTest, NoSoundStoreIsAnErrorWhenOneIsRequired)
{
    Open();
    Put(ServiceID(1), "x");
    Close();
    fs::remove_all(myHome / "backup");
    fs::resize_file(DataPath("sdata.xxy"), 10);
    myHome.WriteFile("data/recover.ndx", "");
    EXPECT_EQ(CodeOf([&] { Open(); }), 13180);
    EXPECT_EQ(zObjectStore::Get(), nullptr);
}

// The second value agrees with a share of 65535 cut to a whole number: 6553 * 100 / 65535 is 9.99,
// giving 9. The raised factor at the end must not push the answer above 100.
TEST_F(ObjectStoreTest, TrimCachePercentages)
{
    EXPECT_EQ(zObjectStore::TrimPercent(65535, 1), 100);
    EXPECT_EQ(zObjectStore::TrimPercent(6553, 1), 9);
    EXPECT_EQ(zObjectStore::TrimPercent(1234, 0), 100);
    zObjectStoreSettings::Get().myCacheThresholdFactor = 1000;
    EXPECT_EQ(zObjectStore::TrimPercent(65535, 1), 100);
}

// The object is never written explicitly, so the title read at the end proves that Pause wrote it:
// the table in memory is empty by then. A second Pause must do no harm and still answer true.
TEST_F(ObjectStoreTest, PauseWritesEverythingAndResumeWorksAgain)
{
    zObjectStore& store = Open();
    auto object = std::make_unique<TestStorable>(ServiceID(9));
    object->myTitle = "unwritten";
    zStorable::AddToStore(std::move(object))->Unlock();
    EXPECT_TRUE(store.Pause());
    EXPECT_TRUE(store.Pause());
    EXPECT_TRUE(store.IsPaused());
    EXPECT_EQ(zHashTable::GetTable()->GetObjectCount(), 0u);
    store.Resume();
    EXPECT_FALSE(store.IsPaused());
    EXPECT_EQ(TitleOf(ServiceID(9)), "unwritten");
}

// Traces the two counters: 1 after the first opening, 2 after a session, and that 2 is what the
// reopened store holds as its counter at open. Two more sessions bring the running counter to 4
// and leave the other alone. One more connection after 65535 wraps to 0.
TEST_F(ObjectStoreTest, TheConnectionCounterAndTheCounterAtOpen)
{
    zObjectStore& store = Open();
    store.BeginSession();
    Reopen();
    EXPECT_EQ(zGlobalData::GetCounterAtOpen(), 2u);
    zObjectStore::Get()->BeginSession();
    zObjectStore::Get()->BeginSession();
    EXPECT_EQ(zGlobalData::GetConnectionCounter(), 4);
    EXPECT_EQ(zGlobalData::GetCounterAtOpen(), 2u);
    zGlobalData::SetConnectionCounter(65535);
    zItemLocker global(kGlobalDatazOID);
    global.GetPtrAs<zGlobalData>()->NewConnection();
    EXPECT_EQ(zGlobalData::GetConnectionCounter(), 0);
}

} // namespace

namespace {

// With a frequency of 3, a counter at open of 9 gives a backup at close and 7 gives none, since 7
// leaves a remainder of 1.
TEST_F(ObjectStoreTest, TheBackupIsMadeWhenTheFrequencyDividesTheCounterAtOpen)
{
    for (uint16_t counter : {7, 9}) {
        SCOPED_TRACE(counter);
        Open();
        zGlobalData::SetConnectionCounter(counter);
        // The counter is set through a static method, without touching the stored object. The flag
        // marks that object as changed, so that closing writes the new value.
        zItemLocker(kGlobalDatazOID).GetPtr()->SetStateFlags(zStorable::kChanged, true);
        Close();
        zObjectStoreSettings::Get().myBackupFrequency = 3;
        Open();
        EXPECT_EQ(zGlobalData::GetCounterAtOpen(), counter);
        // Removes the backup made by the first Close, so that one found afterwards can only come
        // from the second.
        fs::remove_all(myHome / "backup");
        Close();
        EXPECT_EQ(fs::exists(myHome / "backup" / "udata.xxx"), counter == 9);
        zObjectStoreSettings::Get().myBackupFrequency = 1;
    }
}

// Turns a backup into the core store by renaming it, then removes the data directory so that the
// next opening starts from nothing and has to copy the core.
TEST_F(ObjectStoreTest, AFreshInstallationTakesTheCoreStore)
{
    Open();
    Put(ServiceID(1), "from the core");
    Close();
    fs::rename(myHome / "backup", myHome / "core");
    fs::remove_all(myHome / "data");
    Open();
    EXPECT_TRUE(HasNotice(myNotices, 13181));
    EXPECT_EQ(TitleOf(ServiceID(1)), "from the core");
    // The new data directory held nothing: nothing of it was kept aside, and no copy was left
    // beside it.
    for (const auto& entry : fs::directory_iterator(myHome.GetPath()))
        EXPECT_EQ(entry.path().filename().string().find("data."), std::string::npos) << entry.path();
}

TEST_F(ObjectStoreTest, AnObjectFromTheServiceNeverReplacesALocalOne)
{
    Open();
    auto received = std::make_unique<TestStorable>(kRemoveListzOID);
    // The answer alone doesn't tell which object won. The lookup below does: the id must still
    // lead to an object that isn't a TestStorable.
    EXPECT_EQ(zHashTable::GetTable()->AddReceivedObject(std::move(received)), 1);
    zItemLocker list(kRemoveListzOID);
    EXPECT_EQ(dynamic_cast<TestStorable*>(list.GetPtr()), nullptr);
}

} // namespace

namespace {

TEST_F(ObjectStoreTest, AFullSeriesOfRecordFilesIsTheStoresErrorNotALoop)
{
    Open();
    zObjectStoreSettings::Get().myMaxFileSizeBytes = 400;   // one record a file
    // Counts only the puts that returned, because the loop raises it after Put. It lives outside
    // the lambda so that it is still there when the exception ends the loop. File numbers 2 to 70
    // in steps of 4 make 18 files, so object 19 is the one that fails.
    uint32_t stored = 0;
    const uint16_t code = CodeOf([&] {
        for (uint32_t n = 1; n <= 40; ++n, ++stored)
            Put(ServiceID(n), std::string(150, 'f'));
    });
    EXPECT_EQ(code, 13164);
    EXPECT_EQ(stored, 18u);   // sdata, sdata3 ... sdataz: 2, 6, ..., 70
    EXPECT_TRUE(fs::exists(DataPath("sdataz.xxx")));
    zHashTable::GetTable()->DeletePart(ServiceID(stored + 1), 0);   // the one that did not fit
    zObjectStoreSettings::Get().myMaxFileSizeBytes = zObjectStoreSettings::kLargestFileSize;
}

// The limit is set before Open, so that it governs the first writing of the system objects, and on
// the linearizer's own settings afterwards. Reopening then writes and reads them back under it,
// together with a folder made by the test.
TEST_F(ObjectStoreTest, TheSmallestLinearizerLimitStillWritesEverySystemObject)
{
    zObjectStoreSettings::Get().myLinearizerMaxSize = int32_t(zLinearizerSettings::kMinMaxSize);
    Open();
    zLinearizerSettings::Get().myMaxSize = int32_t(zLinearizerSettings::kMinMaxSize);
    const zOID folder = ServiceID(9);
    zFolder::CreateWithzOID(zItem::Secondary::With, folder);
    EXPECT_NO_THROW(Reopen());
    for (const zOID& id : {kDesktopzOID, kTopzOID, kGraphicsFolderzOID, kExtendedAttributeListzOID, folder}) {
        SCOPED_TRACE(id.FormatHex().View());
        zItemLocker locker(id);
        EXPECT_NE(locker.GetPtr(), nullptr);
    }
}

TEST_F(ObjectStoreTest, ASlotNeverPassesSixteenBits)
{
    zObjectStoreSettings::Get().myLinearizerMaxSize = 65535;
    Open();
    const std::string big(50000, 'q');   // half of it again as room would pass 65535
    Put(ServiceID(1), big);
    // A second record behind the large one shows that the next free place is worked out correctly:
    // 50000 plus 25000 would be 75000, which sixteen bits can't hold.
    Put(ServiceID(2), "after it");
    const zRecordAddress at = zObjectStore::Get()->GetPersistentStore().FindRecordAddress(ServiceID(1), 0);
    EXPECT_EQ(zStorableFile::Get(at.GetFileNumber()).ReadRecordHeader(at.GetOffset()).mySlot, 65535);
    Reopen();
    EXPECT_EQ(TitleOf(ServiceID(1)), big);
    EXPECT_EQ(TitleOf(ServiceID(2)), "after it");
}

// A rebuild goes from record to record by the lengths in the headers, so a false length hides what
// comes after it. Objects 1 to 3 lie before the damage and must survive; nothing is asserted about
// object 5, which was stored after it.
TEST_F(ObjectStoreTest, ARebuildStopsAtADamagedLengthAndKeepsWhatLiesBefore)
{
    Open();
    for (uint32_t n = 1; n <= 5; ++n)
        Put(ServiceID(n), "n" + std::to_string(n));
    const zRecordAddress fourth = zObjectStore::Get()->GetPersistentStore().FindRecordAddress(ServiceID(4), 0);
    Close();
    {
        StartIndexLibrary();
        const uint8_t damaged[6] = {0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF};   // a free block past the end
        zStorableFile::Get(fourth.GetFileNumber()).WriteAt(fourth.GetOffset(), damaged, 6);
        StopIndexLibrary();
        zFileManager::GetRecordFiles().CloseAll();
    }
    fs::remove(DataPath("sdata.xxy"));
    Open();
    for (uint32_t n = 1; n <= 3; ++n)
        EXPECT_EQ(TitleOf(ServiceID(n)), "n" + std::to_string(n));
    EXPECT_FALSE(TitleOf(ServiceID(4)));
}

} // namespace

namespace {

// The counter is static, so a newly made object writes the value set here. Its two bytes come low
// byte first, 0x34 then 0x12, as does the class id: 2091 is 0x082B.
TEST_F(ObjectStoreTest, StoredFormsOfTheBookkeepingRecords)
{
    zGlobalData::SetConnectionCounter(0x1234);
    zGlobalData global;
    zLinearizer out(0, zLinearizer::StoreForm);
    global.Linearize(out);
    // class id 2091, the zOID, version, state, then the counter.
    ASSERT_EQ(out.GetLength(), 16u);
    EXPECT_EQ(out.GetBuffer()[0], 0x2B);
    EXPECT_EQ(out.GetBuffer()[1], 0x08);
    EXPECT_EQ(out.GetBuffer()[14], 0x34);
    EXPECT_EQ(out.GetBuffer()[15], 0x12);
    zDecompressor in(out);
    // Takes the class id off the front, since the constructor below reads from the zOID on.
    // Reading the record is also what sets the counter at open.
    in.ReadUShort();
    zGlobalData read(in);
    EXPECT_EQ(zGlobalData::GetCounterAtOpen(), 0x1234u);
}

} // namespace
