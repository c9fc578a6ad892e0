// The session log in the program's home: read back as a finished run left it, rewritten every
// tenth line, its text held to its newest 32765 characters, a zero byte after it at the end.

#include "resources/program_resources.h"
#include "tasks/task_log.h"
#include "tests/fixtures/core/temp_home.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class TaskLogTest : public TempHomeTest {
protected:
    static void SetUpTestSuite() { InstallProgramResources(); }
};

TEST_F(TaskLogTest, EveryTenthLineRewritesTheFileAndTheEndLeavesAZeroByte)
{
    myHome.WriteFile("session.log", std::string(100, 'x') + "\r\n");
    auto log = std::make_unique<zTaskLog>();
    EXPECT_EQ(log->GetPath(), myHome / "session.log");
    EXPECT_EQ(log->GetText().Std(), std::string(100, 'x') + "\r\n");
    for (int i = 1; i <= 9; ++i)
        log->AddLine("line " + std::to_string(i), false);
    EXPECT_EQ(myHome.ReadFile("session.log"), std::string(100, 'x') + "\r\n") << "nine lines wait in memory";
    log->AddLine("line 10", false);
    EXPECT_EQ(myHome.ReadFile("session.log"), log->GetText().Std());
    log->AddLine("", false);   // no text: no line
    log->AddLine("last", false);
    const std::string text = log->GetText().Std();
    EXPECT_EQ(text.substr(text.size() - 15), "line 10\r\nlast\r\n");
    log.reset();
    EXPECT_EQ(myHome.ReadFile("session.log"), text + std::string(1, '\0'));

    zTaskLog again;
    EXPECT_EQ(again.GetText().Std(), text) << "the text ends at the zero byte";
}

TEST_F(TaskLogTest, ALongLogKeepsItsNewestCharactersAndWritesWholeLines)
{
    zTaskLog log;
    EXPECT_EQ(log.GetText().Std(), "") << "no file: an empty log";
    log.AddLine(std::string(zTaskLog::kMaxText - 7, 'a'), false);   // 32760 characters with its line end
    log.AddLine("newest", true);
    const std::string text = log.GetText().Std();
    ASSERT_EQ(text.size(), zTaskLog::kMaxText);
    EXPECT_EQ(text.substr(text.size() - 8), "newest\r\n");
    EXPECT_EQ(myHome.ReadFile("session.log"), text);
}

TEST_F(TaskLogTest, SessionLinesCarryTheDateAndTheTime)
{
    zTaskLog log;
    log.SessionBegun();
    log.SessionEnded();
    const std::string text = log.GetText().Std();
    EXPECT_EQ(text.rfind("*Session begun ", 0), 0u) << text;
    const size_t ended = text.find("\r\n*Session ended ");
    ASSERT_NE(ended, std::string::npos) << text;
    // "... at 3:05 PM": the half-day marker in capitals.
    EXPECT_NE(text.find(" at "), std::string::npos);
    EXPECT_TRUE(text.find("M\r\n") == ended - 1) << text;
}

} // namespace
