/*
 * Checks which files are left after a directory is mirrored, swapped for a copy or moved aside,
 * and how the recovery marker behaves. Failures are forced with a file size limit that holds for
 * one block, so a call can fail inside it and succeed after it.
 */
#include "store/store_directory.h"

#include "platform/core/file_system.h"
#include "tests/store/store_fixture.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;

class DirectoryCopyTest : public StoreDirectoryTest {
protected:
    cDynString Dir(std::string_view theName) const { return cDynString((myHome / theName).string() + "/"); }
    // Gives theTo the date of theFrom. Files written one after the other may differ in date, and
    // the mirror would then copy the file instead of keeping it.
    void SameDate(const char* theFrom, const char* theTo)
    {
        const cFileSpec from((myHome / theFrom).string());
        cFileSystem::SetFileDateTime(cFileSpec((myHome / theTo).string()), from.GetDate(), from.GetTime());
    }
};

TEST_F(DirectoryCopyTest, AMirrorKeepsMatchingFilesDropsStrayOnesAndSkipsSubdirectories)
{
    myHome.WriteFile("from/a.xxx", "new a");
    myHome.WriteFile("from/b.xxx", "bbbb");
    myHome.WriteFile("from/sub/c.xxx", "c");
    myHome.WriteFile("to/b.xxx", "BBBB");   // same size and date: kept although it differs
    myHome.WriteFile("to/stray.pod", "x");
    SameDate("from/b.xxx", "to/b.xxx");
    ASSERT_TRUE(CopyDirectory(Dir("from"), Dir("to")));
    EXPECT_EQ(myHome.ReadFile("to/a.xxx"), "new a");
    EXPECT_EQ(myHome.ReadFile("to/b.xxx"), "BBBB");
    EXPECT_FALSE(fs::exists(myHome / "to" / "stray.pod"));
    EXPECT_FALSE(fs::exists(myHome / "to" / "sub"));
    EXPECT_EQ(cFileSpec((myHome / "to/a.xxx").string()).GetDateTime(), cFileSpec((myHome / "from/a.xxx").string()).GetDateTime());
    // The 5 bytes of a.xxx and the 4 of b.xxx make 9.
    EXPECT_EQ(DirectorySize(Dir("to")), 9u);
}

TEST_F(DirectoryCopyTest, AFailedCopyAnswersFalseAndAFailedSwapKeepsTheTarget)
{
    myHome.WriteFile("from/a.xxx", std::string(20000, 'a'));
    myHome.WriteFile("kept/old.xxx", "old");
    {
        // A file of 20000 bytes cannot be written under a limit of 5000, so both calls fail.
        // Neither a partial a.xxx nor the kept.new directory may stay behind.
        cFileSizeLimit limit(5000);
        EXPECT_FALSE(CopyDirectory(Dir("from"), Dir("to")));
        EXPECT_FALSE(ReplaceDirectoryWithCopy(Dir("from"), Dir("kept")));
    }
    EXPECT_FALSE(fs::exists(myHome / "to" / "a.xxx"));
    EXPECT_EQ(myHome.ReadFile("kept/old.xxx"), "old");
    EXPECT_FALSE(fs::exists(myHome / "kept.new"));
}

TEST_F(DirectoryCopyTest, AnOldCopyLeftByACutSwapComesBack)
{
    myHome.WriteFile("backup.old/a.xxx", "the last good copy");
    myHome.WriteFile("data2/a.xxx", "newer");
    {
        // Two bytes are too few for the 5 of the new file. Only backup.old exists at this point,
        // so even the failing call must put that copy back under the name backup.
        cFileSizeLimit limit(2);   // the new copy fails
        EXPECT_FALSE(ReplaceDirectoryWithCopy(Dir("data2"), Dir("backup")));
    }
    EXPECT_EQ(myHome.ReadFile("backup/a.xxx"), "the last good copy");
    ASSERT_TRUE(ReplaceDirectoryWithCopy(Dir("data2"), Dir("backup")));
    EXPECT_EQ(myHome.ReadFile("backup/a.xxx"), "newer");
    EXPECT_FALSE(fs::exists(myHome / "backup.old"));
}

TEST_F(DirectoryCopyTest, TheRecoveryMarkerIsTakenOnce)
{
    EXPECT_TRUE(TakeRecoveryMarker());
    EXPECT_TRUE(fs::exists(DataPath("recover.ndx")));
    // The second call finds the marker made by the first, removes it and answers false.
    EXPECT_FALSE(TakeRecoveryMarker());
    EXPECT_FALSE(fs::exists(DataPath("recover.ndx")));
}

TEST_F(DirectoryCopyTest, ADirectoryMovedAsideKeepsItsFiles)
{
    myHome.WriteFile("data/udata.xxx", "records");
    const cDynString aside = MoveDirectoryAside(GetDataDirectory());
    EXPECT_EQ(aside.View(), (myHome / "data.aside1").string() + "/");
    EXPECT_EQ(myHome.ReadFile("data.aside1/udata.xxx"), "records");
    EXPECT_FALSE(fs::exists(myHome / "data"));
}

} // namespace
