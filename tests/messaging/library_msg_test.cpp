// The library message in a real store: its stored and service forms pinned by bytes written by
// hand and read back through the constructor table after a restart, the download-time estimate,
// the download (queued, then the files written from their pods into the chosen directory, never
// outside it and never over a file that is there), Delete All, Run and Read Me through the
// opener, and the contribution's Send, upload end and cancel.

#include "items/attribute_ids.h"
#include "items/cmd_id.h"
#include "messaging/library_msg.h"
#include "messaging/library_msg_secondary.h"
#include "platform/core/object_list.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "tasks/replicate_task.h"
#include "tasks/upload_to_folder_task.h"
#include "tests/fixtures/frame/chore_driver.h"
#include "tests/messaging/attached_paths.h"
#include "tests/messaging/mail_fixture.h"

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Filled by RecordingOpener in call order. It has to be reachable from a plain function, since the
// opener is handed over as a function pointer without a fixture to go with it. SetUp empties it,
// so paths from an earlier test don't count.
std::vector<fs::path> theOpened;
uint32_t RecordingOpener(const fs::path& theFile)
{
    theOpened.push_back(theFile);
    return 33;
}

// Each test gets the mail store of MailTest, an empty downloads directory inside the fixture's
// home and an opener that records instead of starting programs. Files are imported and saved by
// chores, so nothing is on disk until myDriver has run them.
class LibraryMessageTest : public MailTest {
protected:
    void SetUp() override
    {
        // The base comes first: the store and myHome have to be ready before attributes are
        // registered and the downloads directory is made.
        MailTest::SetUp();
        zDocInit::RegisterAttributes();
        theOpened.clear();
        zLibraryMsg::SetOpener(&RecordingOpener);
        myDownloads = myHome.GetPath() / "downloads";
        fs::create_directories(myDownloads);
    }
    void TearDown() override
    {
        // The opener belongs to the class zLibraryMsg and not to one message, so it would outlast
        // this test if it were not taken back.
        zLibraryMsg::SetOpener(nullptr);
        MailTest::TearDown();
    }
    static zLibraryMsg& Message(zItemLocker& theLocker, const zOID& theID) { return Get<zLibraryMsg>(theLocker, theID); }
    // The body lies under the same id as the message, at kSecondaryIndex. Callers pass a locker of
    // their own and use the returned reference while that locker lives. A body of another type
    // throws, which fails the test at once instead of dereferencing null.
    static zLibraryMsgSecondary& Body(zItemLocker& theLocker, const zOID& theID)
    {
        theLocker.Lock(theID, kSecondaryIndex);
        auto* body = theLocker.GetPtrAs<zLibraryMsgSecondary>();
        if (!body)
            throw std::runtime_error("no body");
        return *body;
    }

    // A message with one file pod per (name, content): the file is written in the home, imported
    // and compressed by the chores, and the entry then names the file as the service would.
    zOID WithFiles(const std::vector<std::pair<std::string, std::string>>& theFiles, std::string_view theDownloadName = "PKG")
    {
        // The null folder id leaves the message outside any chosen folder, which is enough for the
        // download tests. The last argument makes it a draft.
        const zOID id = zLibraryMsg::Create(zLibraryMsg::kContributionCatalog, zOID(), true);
        zItemLocker locker;
        zLibraryMsg& message = Message(locker, id);
        // The attribute is set before its iterator is taken. What is inserted through that
        // iterator further down is the file list that the save later works from.
        message.SetAttribute(zAttributeValue(0), aidFileNames);
        auto list = message.GetAttribute(aidFileNames).TakeObject<zPointerListIterator>();
        int at = 0;
        for (const auto& [name, content] : theFiles) {
            // The source is stored under a running number, not under the given name. Names such as
            // "../../escape.txt" or "con" therefore never reach the disk here and are met first by
            // the code under test.
            const fs::path source = myHome.WriteFile("source/" + std::to_string(at++), content);
            zAttachmentFileSpec spec(source.string(), 0, 0, 0u, 0);
            EXPECT_TRUE(message.AttachFileSpec(spec));
            myDriver.RunUntilIdle();
            // The last part only grows: with a last part of 3, a pod in part 5 raises it to 5, and
            // a pod in part 2 leaves it at 3.
            message.SetLastPart(std::max(message.GetLastPart(), spec.GetPodPart()));
            // The entry is renamed only after the import is done, because the import needs the
            // real source path. From here on the entry carries the pod together with the name
            // under test.
            spec.SetPath(name);
            // Moving to the end before each insert keeps the entries in the order of theFiles.
            list->ToEnd();
            list->Insert(std::make_unique<zAttachmentFileSpec>(spec));
        }
        zItemLocker body;
        Body(body, id).SetDownloadName(theDownloadName);
        return id;
    }
    // Saves the message's files into theDirectory as a finished download would, the chores run.
    void Save(const zOID& theID, const fs::path& theDirectory)
    {
        zItemLocker locker;
        zLibraryMsg& message = Message(locker, theID);
        // The queued task is never run. Queuing records the directory and the wish to save, and
        // the next call starts the saving that would follow a finished download.
        message.QueueDownload(theDirectory.string(), true);
        message.SaveDownloadedFiles(zOID());
        // SaveDownloadedFiles only leaves the work pending; the chores write the files. A check
        // made before this line would find nothing on disk.
        myDriver.RunUntilIdle();
    }
    static std::string Read(const fs::path& thePath)
    {
        // A missing file reads as an empty string, so comparing with non-empty content also proves
        // that the file exists. Binary mode keeps line ends as they were written.
        std::ifstream in(thePath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The directory's entries, by name.
    static std::vector<std::string> Names(const fs::path& theDirectory)
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(theDirectory))
            names.push_back(entry.path().filename().string());
        // A directory iterator promises no order, so the names are sorted to make them comparable
        // with a fixed list. Subdirectories are listed by name too, without their contents.
        std::sort(names.begin(), names.end());
        return names;
    }

    cChoreDriver myDriver;
    fs::path myDownloads;
};

// Little-endian bytes and strings as the format table has them.
void Short(std::vector<uint8_t>& theBytes, uint16_t theValue)
{
    // The low byte goes first: 0xFFFE becomes FE FF.
    theBytes.push_back(uint8_t(theValue));
    theBytes.push_back(uint8_t(theValue >> 8));
}
void Long(std::vector<uint8_t>& theBytes, uint32_t theValue)
{
    // The low half goes first as well, so 0x11223344 becomes 44 33 22 11.
    Short(theBytes, uint16_t(theValue));
    Short(theBytes, uint16_t(theValue >> 16));
}
void Text(std::vector<uint8_t>& theBytes, std::string_view theText)
{
    // A 16-bit length comes before the characters and no terminator follows: "/d" becomes 02 00 2F
    // 64.
    Short(theBytes, uint16_t(theText.size()));
    theBytes.insert(theBytes.end(), theText.begin(), theText.end());
}

// The option picks the form: WireForm for what the service sees, 0 for what the store keeps. The
// bytes are copied out because the buffer belongs to the local writer.
std::vector<uint8_t> Linear(zStorable& theObject, uint16_t theOption)
{
    zLinearizer writer(1024, theOption);
    theObject.Linearize(writer);
    return std::vector<uint8_t>(writer.GetBuffer(), writer.GetBuffer() + writer.GetLength());
}

bool EndsWith(const std::vector<uint8_t>& theBytes, const std::vector<uint8_t>& theTail)
{
    // The size is checked first, since stepping back by a longer tail would leave the vector.
    // Comparing the tail alone keeps the document's own fields, which come earlier, out of these
    // tests.
    return theBytes.size() >= theTail.size() && std::equal(theTail.begin(), theTail.end(), theBytes.end() - theTail.size());
}

// The message and its body are filled with known values and written in both forms, and the endings
// are compared with bytes built by hand. Then the store is reopened and the message read back, and
// at last the service form is turned into a second message that must lack the local state.
TEST_F(LibraryMessageTest, TheStoredAndServiceFormsAreTheFormatsFieldsInOrderAndReadBackAfterARestart)
{
    const zOID folder = NewLocalFolder();
    const zOID id = zLibraryMsg::Create(zLibraryMsg::kContributionCatalog, folder, true);
    // No task is created under this id; it is just a value that must come back unchanged.
    const zOID task(0x77, 4111);
    std::vector<uint8_t> wire, store;
    {
        zItemLocker locker;
        zLibraryMsg& message = Message(locker, id);
        EXPECT_EQ(id.GetType(), zLibraryMsg::kContributionCatalog);
        EXPECT_EQ(message.GetRating().Std(), "Not Yet Rated");
        EXPECT_TRUE(message.IsDraft());
        EXPECT_EQ(message.GetDesignID(), zLibraryMsg::kLibraryDesign);
        message.SetVersion("1.2");
        message.SetAuthor("Ann");
        message.SetSource("Src");
        message.SetFileDate(cTimeStamp(0x01020304));
        message.SetFileFormat("Txt");
        message.SetFileType("Util");
        message.SetSynopsis("Notes");
        message.SetDownloadPrice(-2);
        message.SetDateLastDownloaded(cTimeStamp(0x0A0B0C0D));
        message.SetDownloads(7);
        // This has to come before the pending task is set, because queuing records the id of its
        // own new task and would overwrite the one expected below.
        message.QueueDownload("/d", true);
        message.SetPendingTaskzOID(task);
        zItemLocker bodyLocker;
        zLibraryMsgSecondary& body = Body(bodyLocker, id);
        body.SetRunFileName("run.sh");
        body.SetReadFileName("read.me");
        body.SetDownloadName("PKG");
        body.SetCompressedSize(0x11223344);
        body.SetUncompressedSize(5);
        // Both forms are taken from the same unchanged message, so the store form must be the
        // service fields followed by the local ones.
        wire = Linear(message, zLinearizer::WireForm);
        store = Linear(message, 0);
        // The body: the document body's part, then the names and the two sizes.
        std::vector<uint8_t> bodyTail;
        Text(bodyTail, "run.sh");
        Text(bodyTail, "read.me");
        Text(bodyTail, "PKG");
        Long(bodyTail, 0x11223344);
        Long(bodyTail, 5);
        EXPECT_TRUE(EndsWith(Linear(body, zLinearizer::WireForm), bodyTail));
    }
    // After the document's part: the price before the date last downloaded.
    std::vector<uint8_t> shared;
    Short(shared, 7);
    for (const char* text : {"1.2", "Not Yet Rated", "Ann", "Src"})
        Text(shared, text);
    Long(shared, 0x01020304);
    for (const char* text : {"Txt", "Util", "Notes"})
        Text(shared, text);
    // The price is signed and 16 bits wide, so -2 is written as 0xFFFE.
    Short(shared, 0xFFFE);
    Long(shared, 0x0A0B0C0D);
    EXPECT_TRUE(EndsWith(wire, shared));
    // The store form goes on with the local state: directory, target folder, flags, task, kept list.
    std::vector<uint8_t> local = shared;
    Text(local, "/d");
    {
        // The ids are written by the linearizer itself and their 8 bytes taken over, so this test
        // pins where an id stands and not how it is encoded.
        zLinearizer ids(16, 0);
        ids.WritezOID(folder);
        local.insert(local.end(), ids.GetBuffer(), ids.GetBuffer() + 8);
    }
    // The draft flag comes from creating the message, the save flag from QueueDownload.
    Short(local, zLibraryMsg::kDraft | zLibraryMsg::kSaveFiles);
    {
        zLinearizer ids(16, 0);
        ids.WritezOID(task);
        local.insert(local.end(), ids.GetBuffer(), ids.GetBuffer() + 8);
    }
    // The kept list is empty, as no attachment has been relocated, and leaves just a zero count.
    Short(local, 0);
    EXPECT_TRUE(EndsWith(store, local));

    // The lockers above are all out of scope by now, so the values below come from the reopened
    // store and not from an object still held.
    Reopen();
    zDocInit::RegisterAttributes();
    zItemLocker locker;
    zLibraryMsg& message = Message(locker, id);
    EXPECT_EQ(message.GetDownloads(), 7);
    EXPECT_EQ(message.GetVersion().Std(), "1.2");
    EXPECT_EQ(message.GetDownloadPrice(), -2);
    // The message's own price is the answer here, not the 3 passed in.
    EXPECT_EQ(message.GetSurcharge(3), -2);
    EXPECT_EQ(message.GetDateLastDownloaded().GetValue(), 0x0A0B0C0Du);
    EXPECT_EQ(message.GetDownloadDirectory().Std(), "/d");
    EXPECT_EQ(message.GetTargetFolderzOID(), folder);
    EXPECT_EQ(message.GetPendingTaskzOID(), task);
    EXPECT_EQ(message.GetLibFlags(), zLibraryMsg::kDraft | zLibraryMsg::kSaveFiles);
    zItemLocker bodyLocker;
    EXPECT_EQ(Body(bodyLocker, id).GetDownloadName().Std(), "PKG");
    EXPECT_EQ(Body(bodyLocker, id).GetCompressedSize(), 0x11223344u);
    // Read in the service's form (under a service id), the local state is empty.
    {
        zLinearizer service(8, zLinearizer::WireForm);
        service.WritezOID(zOID(0x5001, zLibraryMsg::kContributionCatalog));
        // The id takes 8 bytes after the first two, so bytes 2 to 9 are replaced and the two in
        // front are kept.
        std::copy(service.GetBuffer(), service.GetBuffer() + 8, wire.begin() + 2);
    }
    zDecompressor reader(wire.data(), uint32_t(wire.size()), zLinearizer::WireForm);
    // The reader is not told which type to expect: CreateStorable builds the object from the
    // bytes, and the cast below checks that it became a library message.
    std::unique_ptr<zTransferable> arrived = CreateStorable(reader);
    auto* copy = dynamic_cast<zLibraryMsg*>(arrived.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetSynopsis().Std(), "Notes");
    EXPECT_TRUE(copy->GetDownloadDirectory().IsEmpty());
    EXPECT_TRUE(copy->GetPendingTaskzOID().IsNull());
    EXPECT_EQ(copy->GetLibFlags(), 0);
    // Until the stored copy hands it its local state.
    message.CopyStateTo(*copy);
    EXPECT_EQ(copy->GetDownloadDirectory().Std(), "/d");
    EXPECT_EQ(copy->GetPendingTaskzOID(), task);
}

TEST_F(LibraryMessageTest, TheDownloadTimeIsRoundedUpToWholeMinutesAtTheModemSpeed)
{
    // 9600 bits are 1200 bytes a second, times 60 is 72000 a minute. Exactly 72000 bytes stay at
    // one minute, and a single byte more makes it two. A speed of zero or one that is no number
    // gives no estimate, and the word is singular for 1 alone.
    struct Case {
        uint32_t mySize;
        const char* mySpeed;
        const char* myText;
    };
    // 9600 bits per second move 72000 bytes a minute.
    for (const Case& c : {Case{0, "9600", "About 0 minutes"}, Case{72000, "9600", "About 1 minute"},
                          Case{72001, "9600", "About 2 minutes"}, Case{144000, "9600", "About 2 minutes"},
                          Case{5000, "0", "No estimate"}, Case{5000, "fast", "No estimate"}}) {
        SCOPED_TRACE(std::to_string(c.mySize) + " at " + c.mySpeed);
        EXPECT_EQ(zLibraryMsgSecondary::EstimateDownloadTime(c.mySize, c.mySpeed).Std(), c.myText);
    }
}

// Follows a download from queuing to being withdrawn: the message gets the task and a place in the
// Downloads folder, the task takes over the price, and removing the task undoes both links.
TEST_F(LibraryMessageTest, DownloadIsQueuedFirstWithItsPriceAndTheMessageWaitsInDownloads)
{
    const zOID id = WithFiles({{"a.txt", "alpha"}});
    zOID task;
    {
        zItemLocker locker;
        zLibraryMsg& message = Message(locker, id);
        message.SetDownloadPrice(25);
        // Set as if an earlier save had failed, so that the check below proves queuing clears the
        // old result.
        message.SetLibFlag(zLibraryMsg::kNotAllSaved, true);
        task = message.QueueDownload(myDownloads.string(), true);
        ASSERT_FALSE(task.IsNull());
        EXPECT_EQ(message.GetPendingTaskzOID(), task);
        EXPECT_FALSE(message.HasLibFlag(zLibraryMsg::kNotAllSaved));
        EXPECT_TRUE(message.HasLibFlag(zLibraryMsg::kSaveFiles));
    }
    // Next to run, behind the permanent Check Mail.
    EXPECT_EQ(Tasks(kTaskManagerzOID), (std::vector<zOID>{kCheckMailTaskzOID, task}));
    {
        zItemLocker locker;
        auto& retrieve = Get<zSMReplicateTask>(locker, task);
        EXPECT_EQ(retrieve.GetReplicateFlags(), 0x0FC0);
        // The price set on the message has been carried into the task.
        EXPECT_EQ(retrieve.GetSurcharge(), 25);
        // The message was never given a title, so the description falls back to "No Title".
        EXPECT_EQ(retrieve.GetDescription().Std(), "Download \"No Title\"");
        zItemLocker downloads;
        EXPECT_TRUE(Get<zFolder>(downloads, kDownloadsFolderzOID).HasChild(id));
    }
    // Taken out of the list before it completed, the download gives up the message.
    {
        zItemLocker list;
        // Removing the task is all that is done here; the message is not told directly. The checks
        // below show that the removal itself reaches it.
        Get<zSMTaskManager>(list, kTaskManagerzOID).RemoveTask(task);
    }
    zItemLocker downloads;
    EXPECT_FALSE(Get<zFolder>(downloads, kDownloadsFolderzOID).HasChild(id));
    zItemLocker locker;
    EXPECT_FALSE(Message(locker, id).HasPendingTask());
}

// Three saves go into the same directory. The first has one file whose name is free and writes it
// there directly. The second finds the name taken and makes PKG, and the third has two files,
// finds PKG taken and makes PKG1.
TEST_F(LibraryMessageTest, OneFreeFileIsWrittenIntoTheDirectoryAndSeveralIntoTheirOwnSubdirectory)
{
    const zOID single = WithFiles({{"a.txt", "alpha"}});
    Save(single, myDownloads);
    EXPECT_EQ(Read(myDownloads / "a.txt"), "alpha");
    {
        zItemLocker locker;
        zLibraryMsg& message = Message(locker, single);
        EXPECT_TRUE(message.HasLibFlag(zLibraryMsg::kSaved));
        EXPECT_FALSE(message.HasLibFlag(zLibraryMsg::kOwnSubdirectory));
        // With no subdirectory made, the recorded directory is the one that was chosen.
        EXPECT_EQ(message.GetDownloadDirectory().Std(), myDownloads.string());
        EXPECT_TRUE(message.GetPendingTaskzOID().IsNull());
    }
    // The same name again is never written over: it goes into the subdirectory.
    const zOID again = WithFiles({{"a.txt", "newer"}});
    Save(again, myDownloads);
    EXPECT_EQ(Read(myDownloads / "a.txt"), "alpha");
    EXPECT_EQ(Read(myDownloads / "PKG" / "a.txt"), "newer");

    const zOID several = WithFiles({{"a.txt", "one"}, {"b.txt", "two"}});
    Save(several, myDownloads);
    EXPECT_EQ(Read(myDownloads / "PKG1" / "a.txt"), "one");
    EXPECT_EQ(Read(myDownloads / "PKG1" / "b.txt"), "two");
    zItemLocker locker;
    // The recorded directory is the subdirectory that was really used. Run, Read Me and Delete All
    // depend on this, since they look for the files there.
    EXPECT_EQ(Message(locker, several).GetDownloadDirectory().Std(), (myDownloads / "PKG1").string());
    EXPECT_TRUE(Message(locker, several).HasLibFlag(zLibraryMsg::kSaved));
    // No half-written file is left beside them.
    EXPECT_EQ(Names(myDownloads / "PKG1"), (std::vector<std::string>{"a.txt", "b.txt"}));
}

// A number replaces the end of a long name instead of extending it: ABCDEFGH becomes ABCDEFG1, and
// after 9 ABCDEF10, still eight characters. Characters unfit for a directory name are dropped, so
// "A/B:C" gives ABC, and "../..", which has nothing left, gives DOWNLOAD.
TEST_F(LibraryMessageTest, NumberedSubdirectoriesKeepWithinEightCharacters)
{
    struct Case {
        const char* myDownloadName;
        std::vector<std::string> myTaken;
        const char* myMade;
    };
    // The plain name and the numbers 1 to 9 are all taken, which forces the step to two digits.
    const std::vector<std::string> nine = {"ABCDEFGH", "ABCDEFG1", "ABCDEFG2", "ABCDEFG3", "ABCDEFG4",
                                           "ABCDEFG5", "ABCDEFG6", "ABCDEFG7", "ABCDEFG8", "ABCDEFG9"};
    for (const Case& c : {Case{"PKG", {}, "PKG"}, Case{"PKG", {"PKG"}, "PKG1"}, Case{"ABCDEFGH", {"ABCDEFGH"}, "ABCDEFG1"},
                          Case{"ABCDEFGH", nine, "ABCDEF10"}, Case{"../..", {}, "DOWNLOAD"}, Case{"A/B:C", {}, "ABC"}}) {
        SCOPED_TRACE(c.myMade);
        // Each case has its own directory, named after its expected result, so directories made by
        // one case don't count as taken in another.
        const fs::path directory = myHome.GetPath() / ("case-" + std::string(c.myMade));
        fs::create_directories(directory);
        for (const std::string& taken : c.myTaken)
            fs::create_directory(directory / taken);
        // Two files are used because a single one with a free name would go straight into the
        // directory and make no subdirectory.
        const zOID id = WithFiles({{"a.txt", "x"}, {"b.txt", "y"}}, c.myDownloadName);
        Save(id, directory);
        EXPECT_EQ(Read(directory / c.myMade / "b.txt"), "y");
    }
}

TEST_F(LibraryMessageTest, ASaveThatCannotMakeItsDirectoryWritesNothingAndSaysSo)
{
    const zOID id = WithFiles({{"a.txt", "x"}, {"b.txt", "y"}});
    // The parent is missing too. The save must not create the chosen directory on its own, and
    // reports the failure through kNotAllSaved.
    const fs::path missing = myHome.GetPath() / "no" / "such";
    Save(id, missing);
    EXPECT_FALSE(fs::exists(missing));
    zItemLocker locker;
    EXPECT_TRUE(Message(locker, id).HasLibFlag(zLibraryMsg::kNotAllSaved));
    EXPECT_FALSE(Message(locker, id).HasLibFlag(zLibraryMsg::kSaved));
}

TEST_F(LibraryMessageTest, NamesFromTheServiceNeverLeaveTheDirectory)
{
    // A path keeps only its last name; a name that is no plain file name is not written at all.
    const zOID id = WithFiles({{"../../escape.txt", "e"}, {"..", "dots"}, {"con", "device"}, {"fine.txt", "f"}});
    Save(id, myDownloads);
    // This is where "../../escape.txt" would land if it were followed from downloads/PKG.
    EXPECT_FALSE(fs::exists(myHome.GetPath() / "escape.txt"));
    EXPECT_EQ(Names(myDownloads), (std::vector<std::string>{"PKG"}));
    EXPECT_EQ(Names(myDownloads / "PKG"), (std::vector<std::string>{"escape.txt", "fine.txt"}));
    zItemLocker locker;
    // Two of the four entries, ".." and "con", were skipped. The others are still written, but the
    // message has to say that the save is incomplete.
    EXPECT_TRUE(Message(locker, id).HasLibFlag(zLibraryMsg::kNotAllSaved));
}

TEST_F(LibraryMessageTest, DeleteAllRemovesOnlyThePackageFilesAndFollowsNoLink)
{
    const zOID id = WithFiles({{"a.txt", "one"}, {"b.txt", "two"}});
    Save(id, myDownloads);
    const fs::path own = myDownloads / "PKG";
    // A file the user put there stays, and with it the subdirectory.
    std::ofstream(own / "mine.txt") << "keep";
    {
        zItemLocker locker;
        // Both package files go, but the subdirectory is not empty and so stays. The message
        // forgets its directory and its saved state all the same.
        Message(locker, id).DeleteDownloadedFiles();
        EXPECT_TRUE(Message(locker, id).GetDownloadDirectory().IsEmpty());
        EXPECT_FALSE(Message(locker, id).HasLibFlag(zLibraryMsg::kSaved));
    }
    EXPECT_EQ(Names(own), (std::vector<std::string>{"mine.txt"}));

    // A link in place of a package file is left alone, and so is what it points at.
    const zOID linked = WithFiles({{"c.txt", "three"}, {"d.txt", "four"}});
    Save(linked, myDownloads);
    const fs::path second = myDownloads / "PKG1";
    fs::remove(second / "c.txt");
    // The link has the name of a package file and points at the user's file in the other
    // subdirectory. Deleting by name alone would remove the link, and writing or deleting through
    // it would hit mine.txt.
    fs::create_symlink(own / "mine.txt", second / "c.txt");
    {
        zItemLocker locker;
        Message(locker, linked).DeleteDownloadedFiles();
        // Nothing without a directory.
        Message(locker, linked).DeleteDownloadedFiles();
    }
    EXPECT_EQ(Read(own / "mine.txt"), "keep");
    // d.txt, still an ordinary file, was deleted; the link remains and keeps the subdirectory from
    // being removed.
    EXPECT_EQ(Names(second), (std::vector<std::string>{"c.txt"}));
}

// Relocating makes the file list name the saved copies and keeps the entries as received beside
// it. The test checks that this survives a restart, and that both a new download and Delete All
// bring the received entries back.
TEST_F(LibraryMessageTest, RelocatedFilesNameTheSavedCopiesUntilTheyAreDeletedOrDownloadedAgain)
{
    const zOID id = WithFiles({{"a.txt", "one"}, {"b.txt", "two"}});
    // Taken before anything is saved, to compare with once the list has been given back.
    const std::vector<std::string> received = AttachedPaths(id);
    Save(id, myDownloads);
    const fs::path own = myDownloads / "PKG";
    {
        zItemLocker locker;
        Message(locker, id).RelocateAttachments();
    }
    const std::vector<std::string> saved = {(own / "a.txt").string(), (own / "b.txt").string()};
    EXPECT_EQ(AttachedPaths(id), saved);
    Reopen();
    EXPECT_EQ(AttachedPaths(id), saved) << "the relocation was committed";
    {
        zItemLocker locker;
        // One received entry is kept for each of the two relocated files.
        EXPECT_EQ(Message(locker, id).GetOriginalFiles().GetCount(), 2);
    }

    // Downloading again saves by the files as received: nothing of the copies' paths is taken.
    Save(id, myDownloads);
    // PKG still holds the first copies, so the second download goes into PKG1.
    EXPECT_EQ(Read(myDownloads / "PKG1" / "b.txt"), "two");
    EXPECT_EQ(AttachedPaths(id), received);
    {
        zItemLocker locker;
        // Relocated once more, so that the delete has both copies to remove and a list to restore.
        Message(locker, id).RelocateAttachments();
        Message(locker, id).DeleteDownloadedFiles();
        EXPECT_EQ(Message(locker, id).GetOriginalFiles().GetCount(), 0);
    }
    // Delete All takes the copies and gives the list back as received.
    EXPECT_FALSE(fs::exists(myDownloads / "PKG1"));
    EXPECT_EQ(AttachedPaths(id), received);
}

TEST_F(LibraryMessageTest, RunAndReadMeOpenOnlyAPlainFileOfTheDownloadDirectory)
{
    const zOID id = WithFiles({{"a.txt", "alpha"}});
    Save(id, myDownloads);
    struct Case {
        const char* myName;
        bool myOpens;
    };
    // The one saved file is a.txt. A name that is missing, contains a path or is empty must open
    // nothing and return 0.
    for (const Case& c : {Case{"a.txt", true}, Case{"missing.txt", false}, Case{"../a.txt", false}, Case{"", false}}) {
        SCOPED_TRACE(c.myName);
        theOpened.clear();
        zItemLocker body;
        Body(body, id).SetRunFileName(c.myName);
        Body(body, id).SetReadFileName(c.myName);
        zItemLocker locker;
        EXPECT_EQ(Message(locker, id).RunFile(), c.myOpens ? 1 : 0);
        EXPECT_EQ(Message(locker, id).ReadFile(), c.myOpens ? 1 : 0);
        // Run and Read Me are each called once with the same name, so a good name is recorded
        // twice, with its full path.
        EXPECT_EQ(theOpened, c.myOpens ? std::vector<fs::path>(2, myDownloads / "a.txt") : std::vector<fs::path>{});
    }
}

TEST_F(LibraryMessageTest, DownloadIsNotOfferedWhileFilesAreBeingSaved)
{
    const zOID id = WithFiles({{"a.txt", "alpha"}});
    // Offers a list holding just the Download command to the message's filter and reports whether
    // it is still there. The count is read before the loop empties the list.
    const auto offered = [&] {
        cObjectList commands;
        commands.Add(new zCmdId(zLibraryMsg::kCmdDownload));
        zItemLocker locker;
        Message(locker, id).FilterCommands(commands);
        const bool isOffered = commands.GetCount() == 1;
        while (commands.GetCount() != 0)
            delete commands.RemoveAt(0);
        return isOffered;
    };
    EXPECT_TRUE(offered());
    zItemLocker locker;
    zLibraryMsg& message = Message(locker, id);
    message.QueueDownload(myDownloads.string(), true);
    message.SaveDownloadedFiles(zOID());
    // The chores have not run yet, so the file is still waiting to be written. That is the state
    // in which the command must disappear.
    EXPECT_EQ(message.GetFilesPending(), 1);
    EXPECT_FALSE(offered());
    myDriver.RunUntilIdle();
    EXPECT_EQ(message.GetFilesPending(), 0);
    EXPECT_TRUE(offered());
}

// Spaces and punctuation are skipped before counting: "Orvane Notepad 2" gives ORVANEN, with the N
// of the second word as the seventh. A shorter title gives a shorter name, and one without letters
// or digits an empty one.
TEST_F(LibraryMessageTest, TheDownloadNameIsTheTitlesFirstSevenLettersAndDigitsInUpperCase)
{
    struct Case {
        const char* myTitle;
        const char* myName;
    };
    for (const Case& c : {Case{"Orvane Notepad 2", "ORVANEN"}, Case{"abcdefghijklmnopqrst", "ABCDEFG"},
                          Case{"-- !! --", ""}, Case{"zip 9", "ZIP9"}}) {
        SCOPED_TRACE(c.myTitle);
        EXPECT_EQ(zLibraryMsg::MakeDownloadName(c.myTitle).Std(), c.myName);
    }
}

TEST_F(LibraryMessageTest, SendMovesTheDraftToOutgoingMailAndItsUploadEndDecidesWhereItGoes)
{
    const zOID library = NewLocalFolder();
    const fs::path runFile = myHome.WriteFile("pkg/go.sh", "echo");
    const zOID id = zLibraryMsg::Create(zLibraryMsg::kContributionCatalog, library, true);
    {
        zItemLocker drafts;
        // The message was created in the library folder, so it is put into Drafts by hand to show
        // that Send takes it out again.
        Get<zFolder>(drafts, kMailDraftsFolderzOID).AddChild(id, kNullzOID, 1);
        zItemLocker locker;
        zLibraryMsg& message = Message(locker, id);
        message.SetTitle("go tool");
        // Asks for a copy to be kept, which is why the message is looked for in Sent once the
        // upload has ended.
        message.SetLibFlag(zLibraryMsg::kCopyOnSend, true);
        message.SetAttribute(zAttributeValue(0), aidFileNames);
        auto list = message.GetAttribute(aidFileNames).TakeObject<zPointerListIterator>();
        list->Insert(std::make_unique<zAttachmentFileSpec>(runFile.string(), 0, 0, 0u, 0));
        zItemLocker body;
        Body(body, id).SetRunFileName("go.sh");
        message.Send();
        EXPECT_FALSE(message.IsDraft());
        EXPECT_EQ(Body(body, id).GetDownloadName().Std(), "GOTOOL");
        // The one attached file holds "echo", which is 4 bytes.
        EXPECT_EQ(Body(body, id).GetUncompressedSize(), 4u);
        EXPECT_NE(message.GetFileDate().GetValue(), 0u);
        ASSERT_TRUE(message.HasPendingTask());
        EXPECT_EQ(Tasks(kTaskManagerzOID), (std::vector<zOID>{kCheckMailTaskzOID, message.GetPendingTaskzOID()}));
    }
    zItemLocker outgoing, drafts, sent;
    EXPECT_TRUE(Get<zFolder>(outgoing, kMailOutgoingFolderzOID).HasChild(id));
    EXPECT_FALSE(Get<zFolder>(drafts, kMailDraftsFolderzOID).HasChild(id));
    {
        zItemLocker locker;
        // The end of the upload is reported directly, without running the task. The message gives
        // up its task and moves from Outgoing to Sent.
        Message(locker, id).OnUploadFinished(1);
        EXPECT_FALSE(Message(locker, id).HasPendingTask());
    }
    EXPECT_FALSE(Get<zFolder>(outgoing, kMailOutgoingFolderzOID).HasChild(id));
    EXPECT_TRUE(Get<zFolder>(sent, kMailSentFolderzOID).HasChild(id));
}

TEST_F(LibraryMessageTest, AnUploadTakenOutOfTheListPutsTheMessageBackIntoDrafts)
{
    // Unlike in the test before, the message is never put into Drafts by hand. Finding it there at
    // the end shows that the withdrawn upload placed it there.
    const zOID id = zLibraryMsg::Create(zLibraryMsg::kContributionCatalog, NewLocalFolder(), true);
    zOID task;
    {
        zItemLocker locker;
        zLibraryMsg& message = Message(locker, id);
        message.SetTitle("thing");
        // A run file that names no attached file is given up.
        zItemLocker body;
        Body(body, id).SetRunFileName("absent.exe");
        message.Send();
        EXPECT_TRUE(Body(body, id).GetRunFileName().IsEmpty());
        task = message.GetPendingTaskzOID();
    }
    {
        // The message's locker is released before the task is removed, and the message is locked
        // afresh below to see its state after the removal.
        zItemLocker list;
        Get<zSMTaskManager>(list, kTaskManagerzOID).RemoveTask(task);
    }
    zItemLocker locker, outgoing, drafts;
    // Send had cleared the draft state; with the upload withdrawn the message can be edited and
    // sent again as a draft.
    EXPECT_TRUE(Message(locker, id).IsDraft());
    EXPECT_FALSE(Message(locker, id).HasPendingTask());
    EXPECT_FALSE(Get<zFolder>(outgoing, kMailOutgoingFolderzOID).HasChild(id));
    EXPECT_TRUE(Get<zFolder>(drafts, kMailDraftsFolderzOID).HasChild(id));
}

} // namespace
