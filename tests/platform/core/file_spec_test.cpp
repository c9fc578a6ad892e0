/*
 * Checks how a file spec splits and joins its text, carries flags, and resolves to a path on disk.
 * The text keeps its spelling and separators; ToPath translates it, matching existing entries
 * without regard to case and writing missing parts in lower case. The early tests work on text
 * alone. The later ones build small trees under the temporary home and compare the resolved path
 * with the spelling really on disk.
 */
#include "platform/core/file_spec.h"

#include "platform/core/dos_date_time.h"
#include "platform/core/file_system.h"
#include "tests/fixtures/core/temp_home.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

namespace fs = std::filesystem;

namespace {

// A text and the pieces expected from it.
struct PieceCase {
    const char* myText;
    const char* myFullPath;
    const char* myDirectory;
    const char* myName;
    const char* myExtension;
};

// Either slash separates, and the directory runs through the last one, with doubled or mixed
// separators kept as given. The extension starts at the last dot, so "archive.tar.gz" gives ".gz";
// a text ending in a separator has no name at all.
const PieceCase kPieceCases[] = {
    {"/home/u/data/U13b4.POD", "/home/u/data/U13b4.POD", "/home/u/data/", "U13b4.POD", ".POD"},
    {"C:\\ORVANE\\DATA\\udata.xxx", "C:\\ORVANE\\DATA\\udata.xxx", "C:\\ORVANE\\DATA\\", "udata.xxx", ".xxx"},
    {"/home/u//data\\\\x", "/home/u//data\\\\x", "/home/u//data\\\\", "x", ""},
    {"dir\\sub/name.txt", "dir\\sub/name.txt", "dir\\sub/", "name.txt", ".txt"},
    {"/home/u/data/", "/home/u/data/", "/home/u/data/", "", ""},
    {"readme", "readme", "", "readme", ""},
    {"archive.tar.gz", "archive.tar.gz", "", "archive.tar.gz", ".gz"},
};

TEST(FileSpec, SplitsThePathIntoItsPieces)
{
    for (const auto& c : kPieceCases) {
        SCOPED_TRACE(c.myText);
        cFileSpec spec(c.myText);
        EXPECT_EQ(spec.GetFullPath(), c.myFullPath);
        EXPECT_EQ(spec.GetDirectory(), c.myDirectory);
        EXPECT_EQ(spec.GetNameString(), c.myName);
        EXPECT_EQ(spec.GetExtension(), c.myExtension);
        EXPECT_EQ(spec.GetDrive(), "");
    }
}

TEST(FileSpec, SetsAndCombinesPieces)
{
    cFileSpec spec("/a/b/old.txt");
    spec.SetName("new.txt");
    EXPECT_EQ(spec.GetFullPath(), "/a/b/new.txt");
    // The missing separator before the name is added as a forward slash, while the backslash
    // already in the text stays until ToPath converts it.
    spec.SetDirectory("/c\\d");
    EXPECT_EQ(spec.GetFullPath(), "/c\\d/new.txt");
    EXPECT_EQ(spec.ToPath(), fs::path("/c/d/new.txt"));
    // Equality ignores case, the kind of slash and doubled separators. Equal specs must also hash
    // alike to work as dictionary keys.
    EXPECT_TRUE(spec.IsEqual(cFileSpec("/C/D//NEW.TXT")));
    EXPECT_EQ(spec.Hash(), cFileSpec("/c/d/new.txt").Hash());
    // A separator is added only where one is needed, and an empty directory leaves the bare name
    // without a leading slash.
    EXPECT_EQ(cFileSpec::Combine("/x/", "y").GetFullPath(), "/x/y");
    EXPECT_EQ(cFileSpec::Combine("/x", "y").GetFullPath(), "/x/y");
    EXPECT_EQ(cFileSpec::Combine("", "y").GetFullPath(), "y");
}

// A subclass whose flag setter goes through SetFromStringWithFlags, as attachment specs do.
class cFlagSpec : public cFileSpec {
    OV_CLASS(cFlagSpec, cFileSpec)
    void SetFlags(uint32_t theFlags) override
    {
        ++myCalls;
        // SetFromStringWithFlags must store the flags without calling the virtual SetFlags, or the
        // two would call each other without end; the test expects exactly one call. The text
        // passed is the spec's current path, which must come out unchanged.
        SetFromStringWithFlags(GetFullPath().View(), theFlags);
    }
    int myCalls = 0;
};

TEST(FileSpec, FlagsFollowTheStringSetters)
{
    cFileSpec spec("/a/b", cFileSpec::Directory | cFileSpec::DirectoryMark);
    EXPECT_EQ(spec.GetFlags(), 0x0018u);
    spec.SetFromString("/a/c");
    // Setting the string without flags clears the old ones, so flags never pass to another path.
    EXPECT_EQ(spec.GetFlags(), 0u);
    spec.SetFromStringWithFlags("/a/d", 0x4040);
    EXPECT_EQ(spec.GetFlags(), 0x4040u);

    cFlagSpec sub;
    sub.SetFromString("/a/e");
    sub.SetFlags(cFileSpec::MemberMark);
    EXPECT_EQ(sub.myCalls, 1);
    EXPECT_EQ(sub.GetFlags(), 0x40u);
    EXPECT_EQ(sub.GetFullPath(), "/a/e");
    // Copying a subclass object into a plain spec keeps both the path and the flags.
    cFileSpec copy(sub);
    EXPECT_EQ(copy.GetFlags(), 0x40u);
    EXPECT_EQ(copy.GetFullPath(), "/a/e");
}

TEST(FileSpec, EqualityAndHashIgnoreCase)
{
    cFileSpec a("/Data/UDATA.XXX"), b("/data/udata.xxx"), c("/data/udata.xxy");
    EXPECT_TRUE(a.IsEqual(b));
    EXPECT_EQ(a.Hash(), b.Hash());
    EXPECT_EQ(a.Compare(b), 0);
    EXPECT_FALSE(a.IsEqual(c));
    EXPECT_LT(b.Compare(c), 0);
}

TEST_F(TempHomeTest, FindsExistingEntriesWithoutRegardToCase)
{
    myHome.WriteFile("data/udata.xxx", "x");
    // The name part brings its own backslash and the wrong case, so resolving has to split it and
    // match each part separately.
    cFileSpec spec = cFileSpec::Combine(myHome.GetSpec().GetFullPath().View(), "DATA\\UDATA.XXX");
    EXPECT_EQ(spec.ToPath(), myHome / "data/udata.xxx");
    EXPECT_TRUE(spec.Exists());
    EXPECT_TRUE(cFileSpec::FromPath(myHome / "Data").IsDirectory());
    EXPECT_FALSE(spec.IsDirectory());
    EXPECT_EQ(cFileSystem::FindIgnoringCase(myHome / "data", "UData.Xxx"), myHome / "data/udata.xxx");
    EXPECT_EQ(cFileSystem::FindIgnoringCase(myHome / "data", "udata.xxy"), std::nullopt);
}

TEST_F(TempHomeTest, WritesMissingPartsInLowerCase)
{
    myHome.WriteFile("Mixed/keep.txt", "x");
    cFileSpec spec = cFileSpec::FromPath(myHome / "MIXED/Backup/U13B4.POD");
    // "MIXED" takes the spelling found on disk, "Mixed"; from the first missing part on, names
    // turn to lower case.
    EXPECT_EQ(spec.ToPath(), myHome / "Mixed/backup/u13b4.pod");
    // Resolving a path creates nothing.
    EXPECT_FALSE(spec.Exists());
    // Windows-1252 letters fold too: "\xC9" is E with an acute accent.
    EXPECT_EQ(cFileSpec("/x/\xC9T\xC9.TXT").ToPath().filename(), "\xC3\xA9t\xC3\xA9.txt");
}

TEST_F(TempHomeTest, ExactNameWinsOverOtherCases)
{
    // The two names can exist side by side only on a case-sensitive file system, which this test
    // needs.
    myHome.WriteFile("Name.txt", "upper");
    myHome.WriteFile("name.txt", "lower");
    EXPECT_EQ(cFileSpec::FromPath(myHome / "name.txt").ToPath(), myHome / "name.txt");
    EXPECT_EQ(cFileSpec::FromPath(myHome / "Name.txt").ToPath(), myHome / "Name.txt");
    // The lower-case spelling, as the program creates names, before the other spellings; among
    // those the first in name order.
    EXPECT_EQ(cFileSpec::FromPath(myHome / "NAME.TXT").ToPath(), myHome / "name.txt");
    myHome.WriteFile("Other.txt", "a");
    myHome.WriteFile("OTHER.txt", "b");
    // No lower-case "other.txt" exists, so name order decides: "OTHER.txt" comes before
    // "Other.txt" because capital T sorts before small t.
    EXPECT_EQ(cFileSpec::FromPath(myHome / "other.TXT").ToPath(), myHome / "OTHER.txt");
    EXPECT_EQ(cFileSystem::FindIgnoringCase(myHome.GetPath(), "oTHER.TXT"), myHome / "OTHER.txt");
}

// The program's own files are written in lower case: their names are not looked for in other
// spellings, while their directories still are and a name that exists as spelled is taken.
TEST_F(TempHomeTest, AnOwnFileIsTakenAsSpelledOrInLowerCaseWithoutOtherSpellings)
{
    myHome.WriteFile("Data/U13B4.Pod", "foreign");
    myHome.WriteFile("Data/S7.POD", "as spelled");
    // The path as asked for, then what it resolves to with the own-file mark and without it.
    struct Case {
        const char* myPath;
        fs::path myOwn;
        fs::path myFound;
    };
    // In the first row the unmarked spec finds the foreign "U13B4.Pod", while the marked one
    // answers "u13b4.pod", which does not exist. In the second the name exists just as spelled, so
    // both agree. In the third nothing exists below "Data", and both fall back to lower case.
    const Case cases[] = {
        {"DATA/U13B4.POD", myHome / "Data/u13b4.pod", myHome / "Data/U13B4.Pod"},
        {"data/S7.POD", myHome / "Data/S7.POD", myHome / "Data/S7.POD"},
        {"Data/New/U1.POD", myHome / "Data/new/u1.pod", myHome / "Data/new/u1.pod"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.myPath);
        cFileSpec spec = cFileSpec::FromPath(myHome / c.myPath);
        EXPECT_EQ(spec.ToPath(), c.myFound);
        // The same spec answers differently once marked, so an earlier resolution must not be
        // kept.
        spec.MarkOwnFile();
        EXPECT_EQ(spec.ToPath(), c.myOwn);
        spec.SetName("U13B4.POD");
        EXPECT_FALSE(spec.IsOwnFile()) << "a new path is no longer known to be the program's own";
    }
}

TEST_F(TempHomeTest, ResolutionFollowsRenamesAndRemovals)
{
    // Changed behind the program's back, as another process would: nothing may be remembered.
    const fs::path data = myHome / "Data";
    myHome.WriteFile("Data/u13b4.pod", "x");
    struct Step {
        const char* myChange;
        std::function<void()> myDo;
        fs::path myResolved;
        bool myExists;
    };
    // The steps build on one another and must run in this order; each changes the disk through
    // std::filesystem or the fixture, not through cFileSystem.
    const Step steps[] = {
        {"as created", [] {}, data / "u13b4.pod", true},
        {"renamed to other case", [&] { fs::rename(data / "u13b4.pod", data / "U13b4.Pod"); }, data / "U13b4.Pod", true},
        {"removed", [&] { fs::remove(data / "U13b4.Pod"); }, data / "u13b4.pod", false},
        {"made again as spelled", [&] { myHome.WriteFile("Data/U13B4.POD", "y"); }, data / "U13B4.POD", true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.myChange);
        step.myDo();
        // The text asked for is the same in each step, so a result remembered by path would show
        // up as a wrong spelling or a false existence.
        cFileSpec spec = cFileSpec::FromPath(myHome / "DATA/U13B4.POD");
        EXPECT_EQ(spec.ToPath(), step.myResolved);
        EXPECT_EQ(spec.Exists(), step.myExists);
    }
}

TEST_F(TempHomeTest, RelativeTextsStartAtTheProgramsCurrentDirectory)
{
    myHome.WriteFile("sub/file.txt", "x");
    // The current directory outlives this test, so it is put back below for the tests that follow.
    auto saved = cFileSystem::GetCurrentDirectory();
    ASSERT_EQ(cFileSystem::SetCurrentDirectory(cFileSpec::FromPath(myHome / "SUB")), cFileSystem::Success);
    EXPECT_EQ(cFileSpec("FILE.TXT").ToPath(), myHome / "sub/file.txt");
    EXPECT_EQ(cFileSystem::SetCurrentDirectory(cFileSpec::FromPath(myHome / "none")), cFileSystem::PathNotFound);
    ASSERT_EQ(cFileSystem::SetCurrentDirectory(cFileSpec::FromPath(saved)), cFileSystem::Success);
    // This also relies on the program's directory having started out equal to the process's own.
    EXPECT_EQ(fs::current_path(), saved);   // the process's own stays where it was
}

TEST_F(TempHomeTest, PlainSpecAnswersTheFileSystemsProperties)
{
    auto path = myHome.WriteFile("dated.txt", "x");
    // Six seconds is even, so the stamp survives the two-second steps exactly.
    auto stamp = cDosDateTime::FromParts(2001, 2, 3, 4, 5, 6);
    ASSERT_EQ(cFileSystem::SetFileDateTime(cFileSpec::FromPath(path), stamp.GetDate(), stamp.GetTime()),
              cFileSystem::Success);
    cFileSpec spec = cFileSpec::FromPath(path);
    EXPECT_EQ(spec.GetDateTime(), stamp.GetPacked());
    EXPECT_EQ(spec.GetDate(), stamp.GetDate());
    EXPECT_EQ(spec.GetTime(), stamp.GetTime());
    // Setting the date on a plain spec neither sticks nor touches the file; the getter goes on
    // answering the file's own stamp.
    spec.SetDateTime(0);
    spec.SetPodPart(7);
    spec.SetValue(9);
    spec.SetText("t");
    EXPECT_EQ(spec.GetDateTime(), stamp.GetPacked());   // a plain spec keeps none of them
    EXPECT_EQ(spec.GetPodPart(), 0);
    EXPECT_EQ(spec.GetValue(), 0u);
    EXPECT_EQ(spec.GetText(), "");
    // A missing file answers 0 and raises nothing.
    EXPECT_EQ(cFileSpec::FromPath(myHome / "absent").GetDateTime(), 0u);
}

} // namespace
