/*
 * Runs directory searches, DOS date packing and file system operations, mostly on real entries
 * below the fixture's home directory. Names drives FindFirst and FindNext to the end and keeps the
 * names in the order they arrive, so the expected lists test order as well as content. Spec and
 * Pattern turn names relative to the home into the arguments these calls take. The operation tests
 * compare result codes and, where it matters, look at the disk afterwards. Pattern matching and
 * date arithmetic need no disk and run outside the fixture.
 */
#include "platform/core/directory_search.h"
#include "platform/core/dos_date_time.h"
#include "platform/core/file_system.h"

#include "platform/core/file_errors.h"
#include "tests/fixtures/core/temp_home.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// An empty answer means either that nothing matched or that the directory is not there; the two
// cannot be told apart here.
std::vector<std::string> Names(std::string_view thePattern, uint8_t theAttributes)
{
    std::vector<std::string> names;
    cDirectorySearch search;
    // FindFirst already delivers an entry, so its name is read before FindNext moves on.
    for (bool found = search.FindFirst(thePattern, theAttributes); found; found = search.FindNext())
        names.push_back(search.GetName().Std());
    return names;
}

class DirectoryTest : public TempHomeTest {
protected:
    cFileSpec Spec(std::string_view theRelative) const { return cFileSpec::FromPath(myHome / theRelative); }
    // Only the last separator is a backslash, as in "<home>/d\*.*", so each search built here must
    // also cope with mixed separators.
    std::string Pattern(std::string_view theDirectory, std::string_view theNames) const
    {
        // The system writes its patterns with backslashes.
        return (myHome / theDirectory).string() + "\\" + std::string(theNames);
    }
};

TEST_F(DirectoryTest, SearchFindsFilesOnlyUnlessDirectoriesAreAsked)
{
    myHome.WriteFile("d/b.txt", "12345");
    myHome.WriteFile("d/a.XXX", "");
    myHome.WriteFile("d/.hidden", "");
    fs::create_directory(myHome / "d/sub");
    // An attribute of 0 leaves out both the dot file and the directory.
    EXPECT_EQ(Names(Pattern("d", "*.*"), 0), (std::vector<std::string> {"a.XXX", "b.txt"}));
    // The attribute adds a kind of entry to the ordinary files; it does not select that kind
    // alone.
    EXPECT_EQ(Names(Pattern("d", "*.*"), cDirectorySearch::Directory),
              (std::vector<std::string> {"a.XXX", "b.txt", "sub"}));
    EXPECT_EQ(Names(Pattern("d", "*.*"), cDirectorySearch::Hidden),
              (std::vector<std::string> {".hidden", "a.XXX", "b.txt"}));
    // Both the directory and the pattern are spelled in another case than on disk.
    EXPECT_EQ(Names(Pattern("D", "*.xxx"), 0), (std::vector<std::string> {"a.XXX"}));   // no regard to case
    EXPECT_TRUE(Names(Pattern("d", "*.pod"), 0).empty());
    EXPECT_TRUE(Names(Pattern("absent", "*.*"), 0).empty());
}

TEST_F(DirectoryTest, SearchAnswersAttributeSizeDateAndTime)
{
    auto path = myHome.WriteFile("e/file.bin", "12345");
    fs::create_directory(myHome / "e/dir");
    // The 30 seconds are even and so fit the two-second steps of a DOS time; an odd value would
    // not come back unchanged.
    auto stamp = cDosDateTime::FromParts(1999, 12, 31, 23, 58, 30);
    ASSERT_EQ(cFileSystem::SetFileDateTime(Spec("e/file.bin"), stamp.GetDate(), stamp.GetTime()),
              cFileSystem::Success);
    ::chmod(path.c_str(), 0444);

    cDirectorySearch search;
    // Entries come in name order, so "dir" is answered before "file.bin".
    ASSERT_TRUE(search.FindFirst(Pattern("e", "*.*"), cDirectorySearch::Directory));
    EXPECT_EQ(search.GetName(), "dir");
    EXPECT_EQ(search.GetAttribute(), cDirectorySearch::Directory);
    EXPECT_EQ(search.GetSize(), 0u);
    ASSERT_TRUE(search.FindNext());
    EXPECT_EQ(search.GetName(), "file.bin");
    // Mode 0444 takes away the write permission, which shows as ReadOnly, next to the Archive bit
    // that the file carries as well.
    EXPECT_EQ(search.GetAttribute(), cDirectorySearch::Archive | cDirectorySearch::ReadOnly);
    EXPECT_EQ(search.GetSize(), 5u);
    EXPECT_EQ(search.GetDate(), stamp.GetDate());
    EXPECT_EQ(search.GetTime(), stamp.GetTime());
    EXPECT_FALSE(search.FindNext());
    // The search can start again after its end.
    EXPECT_TRUE(search.FindFirst(Pattern("e", "*.bin"), 0));
}

TEST(DirectorySearch, PatternsMatchWithoutRegardToCase)
{
    // "*.*" also takes a name without a dot, and "?" needs exactly one character, so "?data.xxx"
    // misses "data.xxx". A pattern must use up the whole name: "a*b*c" fails on "aXbYcZ" because
    // of the Z after the c. The last row folds a letter outside ASCII, E with an acute accent in
    // Windows-1252.
    struct { const char* myPattern; const char* myName; bool myMatches; } cases[] = {
        {"*.*", "noext", true},        {"*.POD", "u13b4.pod", true}, {"*.pod", "u13b4.podx", false},
        {"udata*", "UDATA2.XXX", true}, {"?data.xxx", "udata.xxx", true}, {"?data.xxx", "data.xxx", false},
        {"a*b*c", "aXbYbZc", true},    {"a*b*c", "aXbYcZ", false},   {"*", "", true},
        {"\xC9*", "\xE9t\xE9", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.myPattern) + " ~ " + c.myName);
        EXPECT_EQ(cDirectorySearch::Matches(c.myPattern, c.myName), c.myMatches);
    }
}

TEST(DosDateTime, PackedFieldsAndRoundTripThroughLocalTime)
{
    // The first and last rows are the ends of the range: seven bits of year counted from 1980
    // reach 1980 + 127 = 2107. All seconds are even, so the round trips can be exact.
    struct { int y, mo, d, h, mi, s; } cases[] = {
        {1980, 1, 1, 0, 0, 0}, {1992, 12, 9, 1, 20, 58}, {2024, 2, 29, 12, 30, 44}, {2107, 12, 31, 23, 59, 58},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        auto stamp = cDosDateTime::FromParts(c.y, c.mo, c.d, c.h, c.mi, c.s);
        EXPECT_EQ(stamp.GetYear(), c.y);
        EXPECT_EQ(stamp.GetMonth(), c.mo);
        EXPECT_EQ(stamp.GetDay(), c.d);
        EXPECT_EQ(stamp.GetHour(), c.h);
        EXPECT_EQ(stamp.GetMinute(), c.mi);
        EXPECT_EQ(stamp.GetSecond(), c.s);
        EXPECT_EQ(cDosDateTime::FromTime(stamp.ToTime()), stamp);
        EXPECT_EQ(cDosDateTime::FromPacked(stamp.GetPacked()), stamp);
    }
    // The bit layout itself: 9 Dec 1992 01:20:58.
    auto stamp = cDosDateTime::FromParts(1992, 12, 9, 1, 20, 58);
    // The year counts from 1980, giving 12 for 1992, above four bits of month and five bits of
    // day: 6144 + 384 + 9 = 6537.
    EXPECT_EQ(stamp.GetDate(), (12 << 9) | (12 << 5) | 9);
    // Seconds are stored halved, 58 as 29, below the minutes and hours: 2048 + 640 + 29 = 2717.
    EXPECT_EQ(stamp.GetTime(), (1 << 11) | (20 << 5) | 29);
    // With the date in the upper half, packed values compare in order of time.
    EXPECT_EQ(stamp.GetPacked() >> 16, stamp.GetDate());
}

TEST(DosDateTime, MomentsOutsideTheRangeClampAndDamagedFieldsStayInTheirYear)
{
    EXPECT_EQ(cDosDateTime::FromParts(1970, 6, 6, 6, 6, 6), cDosDateTime::FromParts(1980, 1, 1, 0, 0, 0));
    EXPECT_EQ(cDosDateTime::FromParts(2200, 6, 6, 6, 6, 6), cDosDateTime::FromParts(2107, 12, 31, 23, 59, 58));
    // Time 0 is the start of 1970, or late 1969 in some time zones, so it clamps to the first year
    // of the range.
    EXPECT_EQ(cDosDateTime::FromTime(0).GetYear(), 1980);
    EXPECT_EQ(cDosDateTime::FromParts(2001, 7, 8, 9, 10, 11).GetSecond(), 10);   // even seconds only
    // Plain calendar arithmetic would carry these fields back to 30 November 2000 and, with 31
    // hours added, to 1 December 2000. The conversion has to hold the fields within bounds to stay
    // in 2001.
    cDosDateTime damaged((21 << 9) | (0 << 5) | 0, 31 << 11);   // 2001, month 0, day 0, hour 31
    EXPECT_EQ(cDosDateTime::FromTime(damaged.ToTime()).GetYear(), 2001);
}

TEST_F(DirectoryTest, MakeDirectoryTakesAnExistingOneAsSuccess)
{
    EXPECT_EQ(cFileSystem::MakeDirectory(Spec("data")), cFileSystem::Success);
    EXPECT_TRUE(fs::is_directory(myHome / "data"));
    // "DATA" resolves to the existing "data", which counts as success.
    EXPECT_EQ(cFileSystem::MakeDirectory(Spec("DATA")), cFileSystem::Success);
    // MakeDirectory creates one level only, so a missing parent fails; MakeDirectories creates the
    // parents too.
    EXPECT_EQ(cFileSystem::MakeDirectory(Spec("a/b")), cFileSystem::PathNotFound);
    EXPECT_EQ(cFileSystem::MakeDirectories(Spec("a/b/c")), cFileSystem::Success);
    EXPECT_TRUE(fs::is_directory(myHome / "a/b/c"));
    myHome.WriteFile("plain", "");
    // Only an existing directory is taken as success; a file of that name is a conflict.
    EXPECT_EQ(cFileSystem::MakeDirectory(Spec("plain")), cFileSystem::FileExists);
}

TEST_F(DirectoryTest, RemoveDirectoryOnlyWhenEmpty)
{
    myHome.WriteFile("full/x", "");
    EXPECT_EQ(cFileSystem::RemoveDirectory(Spec("full")), cFileSystem::AccessDenied);
    fs::create_directory(myHome / "empty");
    EXPECT_EQ(cFileSystem::RemoveDirectory(Spec("empty")), cFileSystem::Success);
    EXPECT_EQ(cFileSystem::RemoveDirectory(Spec("empty")), cFileSystem::PathNotFound);
}

TEST_F(DirectoryTest, RenameNeverReplacesATarget)
{
    myHome.WriteFile("from", "new");
    myHome.WriteFile("to", "old");
    // POSIX rename would silently replace the target, so the refusal needs a check of its own, and
    // the old content is read back below.
    EXPECT_EQ(cFileSystem::Rename(Spec("from"), Spec("to")), cFileSystem::FileExists);
    EXPECT_EQ(myHome.ReadFile("to"), "old");
    EXPECT_EQ(cFileSystem::Rename(Spec("from"), Spec("moved")), cFileSystem::Success);
    EXPECT_EQ(myHome.ReadFile("moved"), "new");
    EXPECT_EQ(cFileSystem::Rename(Spec("from"), Spec("again")), cFileSystem::FileNotFound);
    // A missing target directory gives PathNotFound, a missing source in an existing directory
    // FileNotFound.
    EXPECT_EQ(cFileSystem::Rename(Spec("moved"), Spec("no/dir/x")), cFileSystem::PathNotFound);
}

TEST_F(DirectoryTest, DeleteTellsNotFoundApart)
{
    myHome.WriteFile("victim", "");
    EXPECT_EQ(cFileSystem::DeleteFile(Spec("VICTIM")), cFileSystem::Success);
    EXPECT_EQ(cFileSystem::DeleteFile(Spec("victim")), cFileSystem::FileNotFound);
    EXPECT_EQ(cFileSystem::DeleteFile(Spec("none/victim")), cFileSystem::PathNotFound);
    fs::create_directory(myHome / "dir");
    EXPECT_EQ(cFileSystem::DeleteFile(Spec("dir")), cFileSystem::AccessDenied);
}

TEST_F(DirectoryTest, FreeSpaceIsClampedAndUnansweredIsAllOnes)
{
    uint32_t free = cFileSystem::GetFreeSpace(myHome.GetSpec());
    EXPECT_GT(free, 0u);
    // All ones stands for no answer, so a caller must test for it before taking the number as a
    // size.
    EXPECT_EQ(cFileSystem::GetFreeSpace(Spec("absent/dir")), 0xFFFFFFFFu);
}

TEST_F(DirectoryTest, ReadTextFileReadsAllOfABoundedFile)
{
    // The explicit length carries the text past its zero byte; as a plain C string it would end
    // after 16 bytes.
    myHome.WriteFile("text.txt", std::string("line one\r\nline \xE9\0two", 19));
    EXPECT_EQ(cFileSystem::ReadTextFile(Spec("TEXT.TXT")), std::string_view("line one\r\nline \xE9\0two", 19));
    // A file longer than the limit raises an error and is not cut to 10 bytes.
    EXPECT_THROW(cFileSystem::ReadTextFile(Spec("text.txt"), 10), xIOFailed);
    EXPECT_THROW(cFileSystem::ReadTextFile(Spec("none.txt")), xFileNotFound);
}

} // namespace
