/*
 * Reads and rewrites an ini file through cProfile and compares both the values and the exact bytes
 * left on disk. Reads match sections and keys without regard to case, pass over lines they cannot
 * use and leave the caller's variable alone when a key is absent. Writes change one line, or add
 * one, and keep the others as they were; a write that is refused or fails must leave the old file
 * in place. Each test builds its own orvane.ini in the temporary home, and counting the
 * directory's entries shows whether a write left an extra file behind.
 */
#include "platform/core/profile.h"

#include "platform/core/dyn_string.h"
#include "platform/core/short_string.h"
#include "tests/fixtures/core/temp_home.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>

namespace {

class ProfileTest : public TempHomeTest {
protected:
    cProfile MakeProfile(std::string_view theText)
    {
        // Writes the text to the one fixed name that Text reads back, so a second call in a test
        // starts again from the new text.
        return cProfile(myHome.WriteFile("orvane.ini", theText));
    }
    std::string Text() const { return myHome.ReadFile("orvane.ini"); }
    int FileCount() const
    {
        int count = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(myHome.GetPath()))
            ++count;
        return count;
    }
};

TEST_F(ProfileTest, MatchesSectionsAndKeysWithoutRegardToCase)
{
    // The literals are split after the hex escapes because an escape takes in every hex digit that
    // follows, and f is one.
    cProfile profile = MakeProfile("[Security]\nHASH=abc\n[Pr\xE9" "f]\nCl\xE9=1\n");
    struct Case { const char* section; const char* key; bool present; };
    const Case cases[] = {
        {"Security", "HASH", true},  {"SECURITY", "Hash", true}, {"security", "hash", true},
        {" Security", "HASH", false}, {"Security", "HAS", false}, {"Securit", "HASH", false},
        {"PR\xC9" "F", "CL\xC9", true},   // Windows-1252 letters fold too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        cDynString value;
        EXPECT_EQ(profile.ProfileReadString(c.section, c.key, value), c.present);
    }
}

TEST_F(ProfileTest, EmptyValueIsPresentAndAbsentKeyLeavesTheCallersValue)
{
    // One value is empty and the other only blanks, which trimming makes empty. Missing exists
    // only under [Other], so a lookup that ignored the section would find it.
    cProfile profile = MakeProfile("[EDITORIAL]\nbookDesignPath=\nTestTextPath =  \n[Other]\nMissing=x\n");
    cDynString text("before");
    EXPECT_TRUE(profile.ProfileReadString("EDITORIAL", "bookDesignPath", text));
    EXPECT_EQ(text, "");
    // Set again before each read, so that an empty result can only come from the read itself.
    text = "before";
    EXPECT_TRUE(profile.ProfileReadString("EDITORIAL", "TestTextPath", text));
    EXPECT_EQ(text, "");
    text = "before";
    EXPECT_FALSE(profile.ProfileReadString("EDITORIAL", "Missing", text));
    EXPECT_EQ(text, "before");

    int32_t value = 7;
    EXPECT_FALSE(profile.ProfileReadInt("SERVICES", "MigrateInbox", &value));
    EXPECT_EQ(value, 7);
    // This form returns the given default when the key is absent; the pointer form above answers
    // false and leaves the variable as it was.
    EXPECT_EQ(profile.ProfileReadInt("SERVICES", "MigrateInbox", 1), 1);
    // The key is there with an empty value, so the read succeeds and the number is 0.
    EXPECT_TRUE(profile.ProfileReadInt("EDITORIAL", "bookDesignPath", &value));
    EXPECT_EQ(value, 0);
}

TEST_F(ProfileTest, ReadsTheLeadingNumberOfAValue)
{
    struct Case { const char* value; int32_t expected; };
    // Digits are taken up to the first character that does not fit: 12abc gives 12, and 0x10 gives
    // 0 because it stops at the x. Numbers out of range are held at the nearest limit instead of
    // wrapping round.
    const Case cases[] = {
        {"42", 42}, {"  -7  ", -7}, {"+5", 5}, {"12abc", 12}, {"abc", 0},
        {"99999999999", INT32_MAX}, {"-99999999999", INT32_MIN}, {"0x10", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        cProfile profile = MakeProfile(std::string("[S]\nK=") + c.value + "\n");
        // Starts at a value no case expects, so the zeros below must have been written by the
        // read.
        int32_t value = 1;
        EXPECT_TRUE(profile.ProfileReadInt("S", "K", &value));
        EXPECT_EQ(value, c.expected);
    }
}

TEST_F(ProfileTest, ValueIsTrimmedAndTheFirstOfDuplicatesWins)
{
    // KEY repeats key in the same section, and [a] is the same section as [A], so three lines
    // compete for A/key and the first one wins. The blanks around the name and the value are
    // dropped.
    cProfile profile = MakeProfile("[A]\nkey = first value \nKEY=second\n[B]\nkey=b\n[a]\nkey=third\n");
    cDynString text;
    ASSERT_TRUE(profile.ProfileReadString("A", "key", text));
    EXPECT_EQ(text, "first value");
    ASSERT_TRUE(profile.ProfileReadString("B", "key", text));
    EXPECT_EQ(text, "b");
}

TEST_F(ProfileTest, ShortStringTakesTheValueCutAtItsCapacity)
{
    std::string longValue(40, 'x');
    cProfile profile = MakeProfile("[S]\nK=" + longValue + "\n");
    cShortString text;
    // A value that is too long still counts as found; it is cut, not refused.
    ASSERT_TRUE(profile.ProfileReadString("S", "K", text));
    EXPECT_EQ(text.GetLength(), text.GetCapacity());
}

TEST_F(ProfileTest, DamagedLinesAreSkippedAndNeverLendTheirKeysToTheSectionBefore)
{
    // [Broken lacks its closing bracket but still ends [Good]. Hidden therefore belongs to no
    // section and is found under neither name, and reading picks up again at [Good2].
    cProfile profile = MakeProfile(
        "orphan=before any section\n"
        "[Good]\n"
        "no equals sign here\n"
        "=no key\n"
        "\x01\x02\xFF binary junk\n"
        "Kept=1\n"
        "[Broken\n"
        "Hidden=2\n"
        "[Good2]\n"
        "After=3\n");
    int32_t value = -1;
    EXPECT_TRUE(profile.ProfileReadInt("Good", "Kept", &value));
    EXPECT_EQ(value, 1);
    EXPECT_FALSE(profile.ProfileReadInt("Good", "Hidden", &value));
    EXPECT_FALSE(profile.ProfileReadInt("Broken", "Hidden", &value));
    // A key ahead of the first section cannot be reached through an empty section name either.
    EXPECT_FALSE(profile.ProfileReadInt("", "orphan", &value));
    EXPECT_TRUE(profile.ProfileReadInt("Good2", "After", &value));
    EXPECT_EQ(value, 3);
}

TEST_F(ProfileTest, RewriteKeepsCommentsUnknownLinesAndTheKeysSpelling)
{
    cProfile profile = MakeProfile(
        "; the program's settings\n"
        "[Security]\n"
        "  Hash = old\n"
        "; keep me\n"
        "garbage line\n"
        "\n"
        "[COMM]\n"
        "PORT=1\n");
    // The line is written anew as Hash=new: the key keeps the file's spelling rather than the
    // caller's, while its indent and the blanks round the equals sign go.
    ASSERT_TRUE(profile.ProfileWriteString("SECURITY", "HASH", "new"));
    // A new key goes straight after the last key of its section, ahead of the comment and the
    // damaged line that follow.
    ASSERT_TRUE(profile.ProfileWriteInt("security", "UPDATETIME", -12));
    // A section the file lacks is added at the end, set off by a blank line.
    ASSERT_TRUE(profile.ProfileWriteInt("Preferences", "KeepCopies", 1));
    EXPECT_EQ(Text(),
              "; the program's settings\n"
              "[Security]\n"
              "Hash=new\n"
              "UPDATETIME=-12\n"
              "; keep me\n"
              "garbage line\n"
              "\n"
              "[COMM]\n"
              "PORT=1\n"
              "\n"
              "[Preferences]\n"
              "KeepCopies=1\n");
}

TEST_F(ProfileTest, RewriteKeepsWindowsLineEnds)
{
    cProfile profile = MakeProfile("[S]\r\nA=1\r\n");
    int32_t value = 0;
    ASSERT_TRUE(profile.ProfileReadInt("S", "A", &value));
    EXPECT_EQ(value, 1);
    // The added line takes the CR LF ending the file already uses.
    ASSERT_TRUE(profile.ProfileWriteInt("S", "B", 2));
    EXPECT_EQ(Text(), "[S]\r\nA=1\r\nB=2\r\n");
}

TEST_F(ProfileTest, RewriteKeepsTheBytesOfEveryLineItDoesNotWrite)
{
    struct Case {
        const char* myName;
        const char* myBefore;
        const char* myAfter;   // after writing [S] B=2
    };
    // A last line without an end gets one before anything is added after it, or the two would run
    // together. In the first case the extra CR belongs to the value of A and must survive a change
    // to B.
    const Case theCases[] = {
        {"a value that ends in CR CR LF", "[S]\r\nA=x\r\r\nB=1\r\n", "[S]\r\nA=x\r\r\nB=2\r\n"},
        {"mixed line ends", "[S]\nA=1\r\nC=3\n", "[S]\nA=1\r\nC=3\nB=2\n"},
        {"no line end at the end", "[S]\nA=1", "[S]\nA=1\nB=2\n"},
        {"a replaced last line without an end", "[S]\nB=1", "[S]\nB=2\n"},
        {"a new section after a last line without an end", "[T]\nA=1", "[T]\nA=1\n\n[S]\nB=2\n"},
    };
    for (const Case& theCase : theCases) {
        SCOPED_TRACE(theCase.myName);
        cProfile profile = MakeProfile(theCase.myBefore);
        ASSERT_TRUE(profile.ProfileWriteInt("S", "B", 2));
        EXPECT_EQ(Text(), theCase.myAfter);
    }
}

TEST_F(ProfileTest, WriteMakesTheFileWhenMissing)
{
    // Only the path is given, and nothing is on disk yet. Reading does not create the file; the
    // first write does, with no blank line ahead of its first section.
    cProfile profile(myHome / "orvane.ini");
    EXPECT_FALSE(profile.Exists());
    EXPECT_EQ(profile.ProfileReadInt("AutoSchedule", "LastUpdate", 5), 5);
    ASSERT_TRUE(profile.ProfileWriteInt("AutoSchedule", "LastUpdate", 2147483647));
    EXPECT_TRUE(profile.Exists());
    EXPECT_EQ(Text(), "[AutoSchedule]\nLastUpdate=2147483647\n");
    EXPECT_EQ(FileCount(), 1);
}

TEST_F(ProfileTest, RefusesWhatWouldBreakTheFilesLines)
{
    const std::string before = "[Security]\nUSER=member\n";
    cProfile profile = MakeProfile(before);
    // These are std::string so that the value with a NUL keeps its three bytes; as a C string it
    // would end after x.
    struct Case { const char* name; std::string section; std::string key; std::string value; };
    // Written as they are, these would read back as something else: a line break starts a new
    // line, an equals sign ends the key early, and a leading bracket or semicolon turns the key
    // into a section or a comment.
    const Case cases[] = {
        {"value with a new line", "Security", "Note", "x\n[Security]\nUSER=other"},
        {"value with a carriage return", "Security", "Note", "x\rUSER=other"},
        {"value with a NUL", "Security", "Note", std::string("x\0y", 3)},
        {"key with =", "Security", "USER=other", "x"},
        {"key that starts a section", "Security", "[USER", "x"},
        {"key that starts a comment", "Security", ";USER", "x"},
        {"key with outer blanks", "Security", " USER", "x"},
        {"empty key", "Security", "", "x"},
        {"section with ]", "Secu]rity", "Note", "x"},
        {"section with a new line", "A\nB", "Note", "x"},
        {"empty section", "", "Note", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(profile.ProfileWriteString(c.section, c.key, c.value));
        // A refusal must leave the file byte for byte as it was, so this is checked after each
        // case.
        EXPECT_EQ(Text(), before);
    }
}

TEST_F(ProfileTest, FailedWriteLeavesTheOldFileAndNoNewFileBehind)
{
    const std::string before = "[S]\nA=1\n";
    cProfile profile = MakeProfile(before);

    // The file size limit makes the write of the new file fail part way, as a full disk would.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal ends the process. Ignored, it lets the write return an error that the
    // profile can handle.
    auto savedSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // The old file has 8 bytes and the new one would need over 200, so the write runs into the
    // limit after it has begun.
    limited.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    bool isWritten = profile.ProfileWriteString("S", "B", std::string(200, 'b'));
    // The limit holds for the whole process, so it is lifted before the checks, which may
    // themselves write output to a file.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedSignal);

    EXPECT_FALSE(isWritten);
    EXPECT_EQ(Text(), before);
    EXPECT_EQ(FileCount(), 1);
}

TEST_F(ProfileTest, UnreadableFileIsNeverReplaced)
{
    // A directory where the profile should be: it cannot be read, so a write must not replace it.
    std::filesystem::create_directory(myHome / "orvane.ini");
    // A file inside shows afterwards that the directory was neither removed nor replaced.
    myHome.WriteFile("orvane.ini/inside", "kept");
    cProfile profile(myHome / "orvane.ini");
    int32_t value = 3;
    EXPECT_FALSE(profile.ProfileReadInt("S", "A", &value));
    EXPECT_EQ(value, 3);
    // Something has this name, but a directory does not count as an existing profile.
    EXPECT_FALSE(profile.Exists());
    EXPECT_FALSE(profile.ProfileWriteInt("S", "A", 1));
    EXPECT_EQ(myHome.ReadFile("orvane.ini/inside"), "kept");
}

}
