// The real program: started with a fresh home on the offscreen platform, left to reach its idle
// main window (it writes its snapshot then), asked to end, and its exit and its files checked.

#include "tests/fixtures/core/temp_home.h"
#include "tests/shell/connection_fixture.h"
#include "tests/support/orvane_process.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

TEST(OrvaneProgram, StartsToItsIdleMainWindowAndEndsCleanlyOnRequest)
{
    for (int theSignal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(theSignal == SIGTERM ? "SIGTERM" : "SIGINT");
        cTempHome theHome;
        const std::filesystem::path theSnapshot = theHome / "desktop.png";
        cOrvaneProcess theProgram(theHome.GetPath(), theSnapshot);
        ASSERT_TRUE(theProgram.IsStarted()) << cOrvaneProcess::GetPath();
        ASSERT_TRUE(WaitForFile(theSnapshot, std::chrono::seconds(60))) << "no idle main window";
        // A picture taken away is made again: a script asks for one after its own steps so.
        std::filesystem::remove(theSnapshot);
        ASSERT_TRUE(WaitForFile(theSnapshot, std::chrono::seconds(60))) << "no second picture";
        theProgram.Signal(theSignal);
        EXPECT_EQ(theProgram.WaitForExit(std::chrono::seconds(60)), 0);

        const std::string theLog = theHome.ReadFile("ov1.log");
        EXPECT_NE(theLog.find("start zFrameInit"), std::string::npos);
        EXPECT_NE(theLog.find("stop zDBInit"), std::string::npos);
        EXPECT_TRUE(std::filesystem::is_directory(theHome / "data"));
        EXPECT_FALSE(std::filesystem::is_empty(theHome / "data"));
        EXPECT_FALSE(std::filesystem::is_empty(theHome / "core")) << "the program installs the core store it came with";
        if (const char* theKeep = std::getenv("ORVANE_SNAPSHOT"); theKeep && *theKeep && theSignal == SIGTERM)
            std::filesystem::copy_file(theSnapshot, theKeep, std::filesystem::copy_options::overwrite_existing);
    }
}

TEST(OrvaneProgram, AScheduledRunEndsByItselfWhenItCannotConnect)
{
    cTempHome theHome;
    theHome.WriteFile("orvane.ini", ServiceProfile(ClosedLoopbackPort()));
    cOrvaneProcess theProgram(theHome.GetPath(), theHome / "scheduled.png", {"/B"});
    ASSERT_TRUE(theProgram.IsStarted());
    EXPECT_EQ(theProgram.WaitForExit(std::chrono::seconds(60)), 0);
    EXPECT_NE(theHome.ReadFile("orvane.ini").find("UpdateStatus=ConnectionFailure"), std::string::npos);
    EXPECT_NE(theHome.ReadFile("ov1.log").find("stop zFrameInit"), std::string::npos);
}

TEST(OrvaneProgram, TheHomeOptionIsNotReadAsASwitch)
{
    cTempHome theHome;
    const std::filesystem::path theOptionHome = theHome / "b";
    std::filesystem::create_directories(theOptionHome);
    // The home comes from the environment first; the option's directory ends in "/b" and must not
    // make a scheduled run.
    cOrvaneProcess theProgram(theHome.GetPath(), theHome / "desktop.png", {"--home", theOptionHome.string()});
    ASSERT_TRUE(theProgram.IsStarted());
    ASSERT_TRUE(WaitForFile(theHome / "desktop.png", std::chrono::seconds(60)));
    theProgram.Signal(SIGTERM);
    EXPECT_EQ(theProgram.WaitForExit(std::chrono::seconds(60)), 0);
    EXPECT_EQ(theHome.ReadFile("orvane.ini").find("ConnectionFailure"), std::string::npos);
}

// The home and the profile hold the store and the password's digest: under a umask that lets
// others read, a home the program makes, and a home and profile a script made before the first
// run, end up the user's alone.
TEST(OrvaneProgram, KeepsItsHomeAndProfileFromOtherUsers)
{
    struct Case { const char* name; bool isMadeBefore; };
    for (const Case& theCase : {Case{"home made by the program", false}, Case{"home and profile made before", true}}) {
        SCOPED_TRACE(theCase.name);
        cTempHome theRoot;
        const std::filesystem::path theHome = theRoot / "home";
        const mode_t theMask = ::umask(022);
        if (theCase.isMadeBefore) {
            std::filesystem::create_directories(theHome);
            theRoot.WriteFile("home/orvane.ini", "[Security]\nUSER=demo\n");
            ASSERT_EQ(std::filesystem::status(theHome / "orvane.ini").permissions() & std::filesystem::perms::others_read,
                      std::filesystem::perms::others_read);
        }
        cOrvaneProcess theProgram(theHome, theRoot / "desktop.png");
        ::umask(theMask);
        ASSERT_TRUE(theProgram.IsStarted());
        ASSERT_TRUE(WaitForFile(theRoot / "desktop.png", std::chrono::seconds(60)));
        theProgram.Signal(SIGTERM);
        EXPECT_EQ(theProgram.WaitForExit(std::chrono::seconds(60)), 0);
        using std::filesystem::perms;
        EXPECT_EQ(std::filesystem::status(theHome).permissions() & perms::all, perms::owner_all);
        if (!theCase.isMadeBefore)
            continue;
        EXPECT_EQ(std::filesystem::status(theHome / "orvane.ini").permissions() & perms::all,
                  perms::owner_read | perms::owner_write);
    }
}

// The notice of a failed scheduled update is up when the session ends: its loop ends, and the
// store is stopped and the program ends as from the main window.
TEST(OrvaneProgram, EndsCleanlyOnSigtermWhileANoticeBoxIsUp)
{
    cTempHome theHome;
    theHome.WriteFile("orvane.ini", "[AutoSchedule]\nUpdateStatus=ConnectionFailure\nLastUpdate=12/01/2026@10:00\n");
    cOrvaneProcess theProgram(theHome.GetPath(), theHome / "desktop.png");
    ASSERT_TRUE(theProgram.IsStarted());
    // The picture is taken from the box's loop: the box is up.
    ASSERT_TRUE(WaitForFile(theHome / "desktop.png", std::chrono::seconds(60)));
    theProgram.Signal(SIGTERM);
    EXPECT_EQ(theProgram.WaitForExit(std::chrono::seconds(60)), 0);
    const std::string theLog = theHome.ReadFile("ov1.log");
    EXPECT_NE(theLog.find("stop zDBInit"), std::string::npos) << theLog;
    EXPECT_NE(theLog.find("delete zDBInit"), std::string::npos) << theLog;
}
