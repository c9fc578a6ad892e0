/*
 * Checks the frame log against real files: the tests write through a cFrameLog and compare the
 * file's text, so separators and line ends count too. Relative log names end up in the fixture's
 * myHome. Where the last text depends on the log's destruction, the log lives in an inner block
 * that closes before the file is read. The clock and the installed log are shared state, so a test
 * that sets one puts it back.
 */
#include "platform/frame/frame_log.h"

#include "platform/frame/error_message.h"
#include "tests/fixtures/core/temp_home.h"
#include "tests/fixtures/frame/notice_recorder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ctime>

namespace {

using FrameLogTest = TempHomeTest;

TEST_F(FrameLogTest, EntriesAreLinesOfValuesInTheProgramHome)
{
    // The date text depends on the time zone, and tzset makes the C library take up the new TZ. In
    // UTC 723860400 is 8378 whole days and 1200 seconds after the epoch, hence 00:20:00.
    setenv("TZ", "UTC0", 1);
    tzset();
    {
        cFrameLog log(cFrameLog::kApplicationLogName);
        EXPECT_EQ(log.GetPath(), myHome / "ov1.log");
        log.LogLong(0x12345678);
        log.LogWord(65535);
        log.LogDateTime(723860400);
        log.EndEntry();
        log.LogLine("progress");
        log.LogText("unfinished");   // the entry ends when the log goes
    }
    EXPECT_EQ(myHome.ReadFile("ov1.log"), "305419896 65535 Wed Dec  9 00:20:00 1992\nprogress\nunfinished\n");
    unsetenv("TZ");
    tzset();
}

TEST_F(FrameLogTest, ALogAppendsToWhatIsThere)
{
    myHome.WriteFile("testtp.log", "before\n");
    // The temporary log is destroyed at the end of this statement, before the file is read back.
    cFrameLog("testtp.log").LogLine("after");
    EXPECT_EQ(myHome.ReadFile("testtp.log"), "before\nafter\n");
}

TEST_F(FrameLogTest, TheSwitchesTurnLoggingOffOrToTheWindow)
{
    cFrameLog log("ov1.log");
    log.SetEnabled(false);
    log.LogLine("off");
    log.SetEnabled(true);
    log.SetTarget(cFrameLog::Target::Window);
    log.LogLine("to the window");
    log.SetTarget(cFrameLog::Target::Disk);
    log.LogLine("to disk");
    EXPECT_EQ(log.GetWindowText(), "to the window\n");
    EXPECT_EQ(myHome.ReadFile("ov1.log"), "to disk\n");

    EXPECT_TRUE(log.IsLogging(cFrameLog::Storage));
    log.SetCategory(cFrameLog::Storage, false);
    EXPECT_FALSE(log.IsLogging(cFrameLog::Storage));
    EXPECT_TRUE(log.IsLogging(cFrameLog::Commands));
    log.SetAllCategories(false);
    EXPECT_FALSE(log.IsCategoryOn(cFrameLog::Translation));
    log.SetCategory(cFrameLog::CategoryCount, true);   // no such category
    EXPECT_FALSE(log.IsCategoryOn(cFrameLog::CategoryCount));
}

TEST_F(FrameLogTest, TheWindowKeepsOnlyTheNewestText)
{
    cFrameLog log("ov1.log");
    log.SetTarget(cFrameLog::Target::Window);
    // With its newline each line is 100 characters, so the loop sends 40000 to the window.
    const std::string line(99, 'x');
    for (int i = 0; i < 400; ++i)
        log.LogLine(line);
    log.LogLine("last");
    EXPECT_LE(log.GetWindowText().GetLength(), cFrameLog::kMaxWindowText);
    EXPECT_TRUE(log.GetWindowText().View().ends_with("xxx\nlast\n"));
}

TEST_F(FrameLogTest, ALogThatCannotOpenItsFileLosesOnlyItsLines)
{
    cFrameLog log((myHome / "no such directory/ov1.log").string());
    EXPECT_FALSE(log.IsOpen());
    EXPECT_NO_THROW(log.LogLine("lost"));
}

TEST_F(FrameLogTest, NoticesGoToTheInstalledLog)
{
    cNoticeRecorder notices;
    SetFrameLog(std::make_unique<cFrameLog>("ov1.log"));
    cErrorMessage("Disk almost full", "Orvane");
    // The log is taken out before the read, and none stays installed for later tests. The 0 in the
    // expected line is the number of a notice built from text instead of a code.
    SetFrameLog(nullptr);
    EXPECT_EQ(GetFrameLog(), nullptr);
    EXPECT_EQ(myHome.ReadFile("ov1.log"), "notice 0 Orvane - Disk almost full\n");
}

} // namespace

namespace {

// A missing file counts as 0 bytes, so a lower bound on the size also proves that the file exists.
uintmax_t SizeOf(const std::filesystem::path& thePath)
{
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(thePath, error);
    return error ? 0 : size;
}

}   // namespace

TEST_F(FrameLogTest, AFileAtItsCapIsMovedAsideAndBegunAnew)
{
    // A log from an earlier run just below the cap: the next lines begin a new file.
    myHome.WriteFile("ov1.log", std::string(cFrameLog::kMaxFileBytes - 10, 'x') + "\n");
    // The file starts at kMaxFileBytes - 9 bytes and each line adds 1000, so not even the first
    // one fits. Three caps' worth of lines then forces the move more than once.
    const std::string line(999, 'a');
    {
        cFrameLog log(cFrameLog::kApplicationLogName);
        for (uint64_t written = 0; written < 3 * cFrameLog::kMaxFileBytes; written += line.size() + 1)
            log.LogLine(line);
        log.LogLine("last");
    }
    EXPECT_LE(SizeOf(myHome / "ov1.log"), cFrameLog::kMaxFileBytes);
    EXPECT_LE(SizeOf(myHome / "ov1.log.1"), cFrameLog::kMaxFileBytes);
    EXPECT_GT(SizeOf(myHome / "ov1.log.1"), cFrameLog::kMaxFileBytes / 2);
    const std::string text = myHome.ReadFile("ov1.log");
    EXPECT_EQ(text.substr(text.size() - 5), "last\n");
}

TEST_F(FrameLogTest, LinesOfAKindAreFoldedIntoACountAnInterval)
{
    uint32_t now = 5000;
    // The lambda reads now by reference, so changing the variable moves the time; the clock must
    // be replaced before now goes out of scope.
    cFrameLog::SetClock([&] { return now; });
    {
        cFrameLog log("testtp.log");
        for (int i = 0; i < 1000; ++i)
            log.LogFolded("drop", "dropped " + std::to_string(i));
        log.LogFolded("other", "other 0");
        EXPECT_EQ(log.GetFoldedCount("drop"), 999u);
        // One second short of the interval the line is still folded, raising the count from 999 to
        // 1000. A second later "dropped next" is written with that count, and "dropped after"
        // starts a new count, written out when the log is destroyed.
        now += cFrameLog::kFoldSeconds - 1;
        log.LogFolded("drop", "dropped late");
        now += 1;
        log.LogFolded("drop", "dropped next");
        log.LogFolded("drop", "dropped after");
    }
    cFrameLog::SetClock({});
    EXPECT_EQ(myHome.ReadFile("testtp.log"), "dropped 0\nother 0\n"
                                             "dropped next (1000 more like it since the last such line)\n"
                                             "drop: (1 more like it since the last such line)\n");
}
