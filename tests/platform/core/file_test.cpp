/*
 * Drives cFile against real files in a temporary home and checks both what the object reports and
 * what lands on disk. A typical test builds a spec under myHome, takes a cFile through Open, some
 * reads, writes or seeks and Close, then compares the bytes through myHome rather than through the
 * object under test. Misuse and system failures are expected as exceptions of a particular class,
 * while reading at the end or deleting a file that is gone comes back as false.
 */
#include "platform/core/file.h"

#include "platform/core/file_errors.h"
#include "tests/fixtures/core/stream_bytes.h"
#include "tests/fixtures/core/temp_home.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

class FileTest : public TempHomeTest {
protected:
    cFileSpec Spec(std::string_view theRelative) const { return cFileSpec::FromPath(myHome / theRelative); }
};

TEST_F(FileTest, CreateReadWriteAndReadBack)
{
    cFile file(Spec("pod.dat"));
    file.Open(cFile::CreateReadWrite);
    WriteBytes(file, "hello world");
    EXPECT_EQ(file.GetPosition(), 11u);
    EXPECT_EQ(file.GetLength(), 11u);
    file.Close();
    EXPECT_EQ(file.GetLength(), 11u);   // answered while closed too

    file.Open(cFile::ReadOnly);
    EXPECT_EQ(file.GetPosition(), 0u);
    EXPECT_EQ(file.Seek(6), 6u);
    EXPECT_EQ(ReadBytes(file, 10), "world");   // 10 asked where 5 remain: 5 read
    EXPECT_EQ(file.GetPosition(), 11u);
    // The count goes in as the bytes asked for and comes out as the bytes read, so it must drop
    // from 4 to 0 here.
    uint32_t count = 4;
    char buffer[4];
    EXPECT_FALSE(file.Read(buffer, count));   // at the end
    EXPECT_EQ(count, 0u);
    file.Close();
}

TEST_F(FileTest, CreateEmptiesAnExistingFile)
{
    myHome.WriteFile("full.dat", "old content");
    cFile file(Spec("full.dat"));
    file.Open(cFile::CreateReadWrite);
    // The create bit empties the file at Open, before anything is written.
    EXPECT_EQ(file.GetLength(), 0u);
    file.Close();
    file.Open(cFile::ReadWrite);   // without the create bit the content stays
    WriteBytes(file, "abc");
    file.Close();
    file.Open(cFile::ReadWrite);
    // Opening starts at position 0, so without this seek the X would replace the a. From position
    // 1 it overwrites the b and leaves the c.
    file.Seek(1);
    WriteBytes(file, "X");
    file.Close();
    EXPECT_EQ(myHome.ReadFile("full.dat"), "aXc");
}

TEST_F(FileTest, SetLengthCutsAndExtendsAndKeepsThePosition)
{
    cFile file(Spec("len.dat"));
    file.Open(cFile::CreateReadWrite);
    WriteBytes(file, "0123456789");
    EXPECT_TRUE(file.SetLength(4));
    EXPECT_EQ(file.GetLength(), 4u);
    // The position stays at 10 although the file now ends at 4; cutting does not pull it back.
    EXPECT_EQ(file.GetPosition(), 10u);
    EXPECT_TRUE(file.SetLength(6));
    file.Close();
    // Extending from 4 to 6 fills with zero bytes and does not bring back the cut digits 4 and 5.
    // The explicit size 6 keeps std::string from stopping at the first zero.
    EXPECT_EQ(myHome.ReadFile("len.dat"), std::string("0123\0\0", 6));
}

TEST_F(FileTest, WritablePositionPastTheEndGrowsTheFileWhenWritten)
{
    cFile file(Spec("sparse.dat"));
    file.Open(cFile::CreateReadWrite);
    // The file is still empty, yet a writable one accepts a position past its end. The single byte
    // lands at offset 5, which makes the length 6.
    EXPECT_EQ(file.Seek(5), 5u);
    WriteBytes(file, "x");
    EXPECT_EQ(file.GetLength(), 6u);
    file.Close();
}

TEST_F(FileTest, SeekFailuresRaiseInsteadOfLandingElsewhere)
{
    myHome.WriteFile("short.dat", "abc");
    cFile file(Spec("short.dat"));
    EXPECT_THROW(file.Seek(0), xBadPosition);   // closed
    file.Open(cFile::ReadOnly);
    EXPECT_EQ(file.Seek(3), 3u);                // the end itself is a position
    // The file has 3 bytes and is open for reading only, so position 4 is refused, and the refused
    // seek leaves the position at 3.
    EXPECT_THROW(file.Seek(4), xAttemptToPositionAfterEndOfFile);
    EXPECT_EQ(file.GetPosition(), 3u);
    file.Close();
}

TEST_F(FileTest, OperationsOnClosedOrReadOnlyFilesRaiseTheirClass)
{
    myHome.WriteFile("ro.dat", "abc");
    cFile file(Spec("ro.dat"));
    char buffer[4];
    uint32_t count = 4;
    EXPECT_THROW(file.Read(buffer, count), xCantReadClosedFile);
    EXPECT_THROW(file.SetLength(0), xCantResizeClosedFile);
    EXPECT_THROW(file.Close(), xCantCloseAlreadyClosedFile);
    // Writing to a closed file raises the same class as writing to one opened for reading, unlike
    // Read, SetLength and Close, which have classes of their own for the closed state.
    EXPECT_THROW(file.Write("x", count), xFileNotOpenForWriting);
    file.Open(cFile::ReadOnly);
    count = 1;
    EXPECT_THROW(file.Write("x", count), xFileNotOpenForWriting);
    EXPECT_THROW(file.SetLength(0), xFileNotOpenForWriting);
    file.Close();
    EXPECT_EQ(myHome.ReadFile("ro.dat"), "abc");
}

TEST_F(FileTest, OpenFailuresRaiseByTheSystemsAnswer)
{
    EXPECT_THROW(cFile(Spec("absent.dat")).Open(cFile::ReadOnly), xFileNotFound);
    // The parent directory is what is absent here, so even a creating open fails, and with another
    // class than an absent file in an existing directory.
    EXPECT_THROW(cFile(Spec("no/such/dir.dat")).Open(cFile::CreateReadWrite), xDirectoryNotFound);
    EXPECT_THROW(cFile(Spec("")).Open(cFile::ReadOnly), xBadFileSpecification);   // the home itself
    EXPECT_THROW(cFile(cFileSpec()).Open(cFile::ReadOnly), xBadFileSpecification);
    myHome.WriteFile("x.dat", "x");
    // The file exists, so these two refusals can come only from the mode value and not from the
    // lookup.
    EXPECT_THROW(cFile(Spec("x.dat")).Open(0x0003), xBadAccessMode);
    EXPECT_THROW(cFile(Spec("x.dat")).Open(0x0100), xBadAccessMode);
}

TEST_F(FileTest, ReopeningAnOpenFile)
{
    myHome.WriteFile("twice.dat", "x");
    cFile file(Spec("twice.dat"));
    file.Open(cFile::ReadOnly);
    EXPECT_TRUE(file.Open(cFile::ReadOnly));   // a reader is simply opened again
    file.Close();
    file.Open(cFile::ReadWrite);
    EXPECT_THROW(file.Open(cFile::ReadWrite), xFileAlreadyOpenForWriting);
    EXPECT_THROW(file.SetSpec(Spec("other.dat")), xFileAlreadyOpenForWriting);
    file.Close();
}

TEST_F(FileTest, DenyWriteKeepsWritersOutAndWaitsForThem)
{
    myHome.WriteFile("shared.dat", "keep me");
    cFile reader(Spec("shared.dat"));
    reader.Open(cFile::ReadOnly | cFile::DenyWrite);

    cFile writer(Spec("shared.dat"));
    EXPECT_THROW(writer.Open(cFile::ReadWrite), xCantOpenLockedFileForWriting);
    EXPECT_THROW(writer.Open(cFile::CreateReadWrite), xCantOpenLockedFileForWriting);
    EXPECT_EQ(myHome.ReadFile("shared.dat"), "keep me");   // a refused create empties nothing

    cFile otherReader(Spec("shared.dat"));
    EXPECT_NO_THROW(otherReader.Open(cFile::ReadOnly));    // reading stays allowed
    otherReader.Close();

    // The denial lasts as long as the reader is open; the writer that was refused twice can then
    // open with the same object.
    reader.Close();
    writer.Open(cFile::ReadWrite);
    cFile denier(Spec("shared.dat"));
    // The denial also works the other way round: it cannot be granted while a writer already has
    // the file open.
    EXPECT_THROW(denier.Open(cFile::ReadOnly | cFile::DenyWrite), xCantDenyOthersAccessBecauseOfExistingAccess);
    writer.Close();
    EXPECT_NO_THROW(denier.Open(cFile::ReadOnly | cFile::DenyWrite));
}

TEST_F(FileTest, TwoObjectsOnOneFileKeepTheirOwnPositions)
{
    cFile a(Spec("two.dat")), b(Spec("two.dat"));
    // a goes first because its create bit makes the file that b then opens.
    a.Open(cFile::CreateReadWrite);
    b.Open(cFile::ReadWrite);
    WriteBytes(a, "abcdef");
    EXPECT_EQ(b.GetPosition(), 0u);
    // b sees the bytes while a is still open, so a write must reach the shared file at once and
    // not wait for Close.
    EXPECT_EQ(ReadBytes(b, 3), "abc");
    WriteBytes(a, "gh");
    // b stands at 3 of 8 bytes, so 5 of the 10 asked for arrive, including the two a added after
    // b's first read.
    EXPECT_EQ(ReadBytes(b, 10), "defgh");
}

TEST_F(FileTest, DeleteTellsAMissingFileApart)
{
    myHome.WriteFile("gone.dat", "x");
    cFile file(Spec("gone.dat"));
    file.Open(cFile::ReadOnly);
    // Deleting works on an open file and closes it as well. The second call finds nothing to
    // delete and says so with false.
    EXPECT_TRUE(file.Delete());
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(Spec("gone.dat").Exists());
    EXPECT_FALSE(file.Delete());
}

TEST_F(FileTest, FailedNamesCarryThePath)
{
    try {
        cFile(Spec("absent.dat")).Open(cFile::ReadOnly);
        FAIL();
    } catch (const xFileError& e) {
        EXPECT_EQ(e.GetPath(), (myHome / "absent.dat").string());
        EXPECT_EQ(e.GetErrno(), ENOENT);
    }
}

// A new file is made only where no entry of the name is, in any case; what is there stays as it was.
TEST_F(FileTest, CreateNewMakesAFileOnlyWhereNoEntryOfTheNameIs)
{
    myHome.WriteFile("kept.pod", "old content");
    std::filesystem::create_directory(myHome / "taken");
    struct Case {
        const char* myName;
        bool myIsMade;
        const char* myOnDisk;   // the entry that holds the name afterwards
    };
    // NEW.POD ends up on disk as new.pod. The other rows differ in case or name a directory, and
    // both count as the name being taken.
    const Case kCases[] = {
        {"NEW.POD", true, "new.pod"},
        {"kept.pod", false, "kept.pod"},
        {"KEPT.POD", false, "kept.pod"},
        {"TAKEN", false, "taken"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.myName);
        EXPECT_EQ(cFile::CreateNew(Spec(c.myName)), c.myIsMade);
        EXPECT_TRUE(std::filesystem::exists(myHome / c.myOnDisk));
    }
    EXPECT_EQ(myHome.ReadFile("new.pod"), "");
    EXPECT_EQ(myHome.ReadFile("kept.pod"), "old content");
    // False is kept for a name already taken; a directory that does not exist raises instead.
    EXPECT_THROW(cFile::CreateNew(Spec("missing/dir/x.pod")), xFileError);
}

// Space set aside leaves the length and the content as they were.
TEST_F(FileTest, ReserveKeepsTheLengthAndTheContent)
{
    cFile file(Spec("room.dat"));
    file.Open(cFile::CreateReadWrite);
    WriteBytes(file, "abc");
    // Reserves 1 MB from offset 0 while the length stays 3. The position stays too, so the next
    // write continues right after abc.
    file.Reserve(0, 1 << 20);
    EXPECT_EQ(file.GetLength(), 3u);
    WriteBytes(file, "def");
    file.Close();
    EXPECT_EQ(myHome.ReadFile("room.dat"), "abcdef");
}

} // namespace
