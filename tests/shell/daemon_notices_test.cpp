// The client and its companion programs over the per-user sockets: the notices a daemon gets, the
// real daemon started and answering with a scheduled run, the upgrade program started, told and
// closed, and the notice of a failed scheduled update.

#include "platform/core/process.h"
#include "platform/core/profile.h"
#include "platform/frame/app_holders.h"
#include "platform/frame/time_stamp.h"
#include "tests/shell/companion_fixture.h"
#include "tests/shell/shell_fixture.h"

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace {

namespace companion = zCompanionPrograms;

// Adds to the shell fixture what tests with other processes need: a desktop of their own, a file
// check that can be polled, and a way to close the daemon and see it gone.
class DaemonNoticesTest : public ShellTest {
protected:
    bool Exists(const std::filesystem::path& thePath)
    {
        // The overload with an error code answers false when the look itself fails, where the
        // plain one would throw, so this can be polled while another process is still making the
        // file.
        std::error_code theError;
        return std::filesystem::exists(thePath, theError);
    }
    void StopDaemon()
    {
        // The close is only posted, so the daemon may still be running when this returns. The wait
        // below goes on until its window is no longer found.
        cProgramLink::Post(companion::kDaemonClass, WM_CLOSE, 0, 0);
        EXPECT_TRUE(myDriver->RunUntil([] { return companion::FindDaemonWindow() == companion::kNoDaemon; }));
    }

    // A member of the fixture, so it is constructed before SetUp runs and is there before a test
    // calls Start().
    cPrivateDesktop myDesktop;
};

TEST_F(DaemonNoticesTest, WithoutADaemonStartAndExitPostNothingAndShowNothing)
{
    zzKesApp& theApp = Start();
    EXPECT_EQ(companion::PostDaemonMessage(companion::kClientStarted, 1), companion::kNoDaemon);
    myDriver->RunUntilIdle();
    theApp.ExitInstance();
    // The instance was ended by hand, so the fixture's flag is cleared to match.
    myIsStarted = false;
    EXPECT_EQ(myRecorder->GetCount(), 0u);
}

TEST_F(DaemonNoticesTest, ARunningDaemonIsToldOfStartAndExitWithTheMainWindow)
{
    std::unique_ptr<cMessageCatcher> theDaemon;
    // The catcher takes the daemon's place. It is made in the hook because it must be listening
    // while the application initialises; after Start() returned, the start notice would already
    // have been posted to nobody.
    myBeforeInit = [&] { theDaemon = std::make_unique<cMessageCatcher>(companion::kDaemonClass); };
    zzKesApp& theApp = Start();
    ASSERT_TRUE(theDaemon->IsListening());
    // The notice's number comes from registering its name, so the test registers the same name and
    // compares the two instead of holding a fixed number.
    const uint16_t theNotice = cApplication::RegisterWindowMessage(companion::kDaemonMessage);
    // Read while the main window is there, because the comparisons come after ExitInstance.
    const uint16_t theWindow = theApp.GetMainWindow()->GetHandle();
    // The first notice is awaited before the exit, so a count of 1 can only mean the start and the
    // second entry is the exit.
    ASSERT_TRUE(myDriver->RunUntil([&] { return theDaemon->myMessages.size() == 1; }));
    theApp.ExitInstance();
    myIsStarted = false;
    ASSERT_TRUE(myDriver->RunUntil([&] { return theDaemon->myMessages.size() == 2; }));
    const uint16_t theCodes[] = {companion::kClientStarted, companion::kClientExiting};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(theDaemon->myMessages[i].myMessage, theNotice);
        EXPECT_EQ(theDaemon->myMessages[i].myWParam, theCodes[i]);
        EXPECT_EQ(theDaemon->myMessages[i].myLParam, theWindow) << "the main window in the low word, 0 above";
    }
}

TEST_F(DaemonNoticesTest, TheDaemonStartsOnceWithAnAutostartEntryAndRunsTheDueUpdateThroughTheClient)
{
    // Must come before EnsureDaemonRunning, which is to find the real ovdaemon in the build
    // directory.
    companion::SetDirectory(BuiltProgramsDirectory());
    // A time of 00:00 has passed at whatever hour the test runs, so the daemon finds the run due
    // at once.
    Start("[AutoSchedule]\nAutoConnect=1\nTOD=00:00\nDOW=127\n");
    myDriver->RunUntilIdle();
    ASSERT_EQ(companion::EnsureDaemonRunning(1), 1);
    // A result of 1 does not yet mean that the daemon can be reached; the new process needs time
    // until its window is found.
    ASSERT_TRUE(myDriver->RunUntil([] { return companion::FindDaemonWindow() == companion::kDaemonFound; }));

    const std::string theEntry = ReadWholeFile(companion::GetAutostartPath());
    // Both paths stand in quotes in the entry, so a directory with a space in its name stays one
    // argument.
    EXPECT_NE(theEntry.find("Exec=\"" + (BuiltProgramsDirectory() / "ovdaemon").string() + "\" --home \"" + myHome.GetPath().string() + "\""),
              std::string::npos) << theEntry;
    EXPECT_EQ(companion::EnsureDaemonRunning(1), 1) << "running already";

    // Due since midnight: the daemon records the run and asks the running client for it; the
    // client, with no connection to be had, records the failure.
    EXPECT_TRUE(myDriver->RunUntil([&] { return ReadSetting("AutoSchedule", "UpdateStatus") == "ConnectionFailure"; },
                                   std::chrono::seconds(20)));
    // The value has the form date@time. With 12/09/1992@00:20, find gives 10 and substr keeps
    // 12/09/1992, which is compared with today's date; the time depends on when the test ran.
    const std::string theLast = ReadSetting("AutoSchedule", "LastUpdate");
    EXPECT_EQ(theLast.substr(0, theLast.find('@')), std::string(cTimeStamp::Now().GetDateText(true).View())) << theLast;
    StopDaemon();
}

TEST_F(DaemonNoticesTest, WithNoClientUpTheDaemonStartsItForTheScheduledRunWithB)
{
    // The daemon starts the client found beside itself: a copy of it beside a client that writes
    // down its arguments. No client of this user listens.
    const std::filesystem::path theArgs = myDesktop.WriteRecordingProgram("orvane");
    // The recording program and its argument file share a directory, and the daemon's copy goes
    // there too, so that it finds "orvane" beside itself.
    const std::filesystem::path theDaemon = theArgs.parent_path() / "ovdaemon";
    std::filesystem::copy_file(BuiltProgramsDirectory() / "ovdaemon", theDaemon);
    // Start() is not called in this test, so the settings are written straight to the file, and
    // before the daemon is spawned.
    myHome.WriteFile("orvane.ini", "[AutoSchedule]\nAutoConnect=1\nTOD=00:00\nDOW=127\n");
    const pid_t theChild = cProcess::Spawn(theDaemon, {"--home", myHome.GetPath().string()});
    ASSERT_GT(theChild, 0);

    // Waits for the other processes, with room for a loaded machine; the pause only spaces the looks.
    const auto Within = [](const std::function<bool()>& theCondition, std::chrono::seconds theLimit) {
        const auto theEnd = std::chrono::steady_clock::now() + theLimit;
        while (!theCondition()) {
            // The condition is looked at before the clock, so it gets at least one look even with
            // a limit of zero. The steady clock keeps the limit right if the system time is
            // changed.
            if (std::chrono::steady_clock::now() > theEnd)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    };
    EXPECT_TRUE(Within([&] { return Exists(theArgs); }, std::chrono::seconds(30)));
    // The program writes one argument to a line. The whole text is compared, so an additional
    // argument would fail the test too.
    EXPECT_EQ(ReadWholeFile(theArgs), "--home\n" + myHome.GetPath().string() + "\nB\n");
    // Read as soon as the client's arguments are there, so the daemon has to record the run before
    // it starts the client.
    cProfile theProfile(myHome.GetPath() / "orvane.ini");
    cDynString theLast;
    theProfile.ProfileReadString("AutoSchedule", "LastUpdate", theLast);
    EXPECT_EQ(theLast.Std().substr(0, theLast.Std().find('@')), std::string(cTimeStamp::Now().GetDateText(true).View()));

    // Asked to close, it ends; it is killed, by its own id, only when it did not.
    EXPECT_TRUE(Within([] { return companion::FindDaemonWindow() == companion::kDaemonFound; }, std::chrono::seconds(30)));
    cProgramLink::Post(companion::kDaemonClass, WM_CLOSE, 0, 0);
    int theStatus = 0;
    // With WNOHANG, waitpid gives 0 while the child runs and its id once it has ended, which also
    // reaps it.
    const bool hasEnded = Within([&] { return waitpid(theChild, &theStatus, WNOHANG) == theChild; }, std::chrono::seconds(30));
    if (!hasEnded) {
        // The child has not been reaped at this point, so its id cannot have passed to another
        // process. The blocking wait then collects it.
        kill(theChild, SIGKILL);
        waitpid(theChild, &theStatus, 0);
    }
    EXPECT_TRUE(hasEnded);
}

TEST_F(DaemonNoticesTest, AMissingDaemonProgramIsNotStarted)
{
    myDesktop.WriteRecordingProgram("ovupg");   // a directory without ovdaemon
    Start();
    EXPECT_EQ(companion::EnsureDaemonRunning(1), 0);
    // The autostart entry may be written only once the program is found; otherwise each login
    // would try a program that is not there.
    EXPECT_FALSE(Exists(companion::GetAutostartPath()));
}

TEST_F(DaemonNoticesTest, UpgradeResultsStartTheUpgradeProgramWithTheVersion)
{
    struct Case {
        const char* name;
        const char* profile;
        uint16_t code;
        const char* version;   // null: no upgrade
    };
    // Codes 5 and 6 ask for an upgrade by themselves, code 0 only with the exact word PLOVER. Each
    // part of the version is a number padded to two digits: 1.5 becomes 01.05, not 01.50.
    const Case kCases[] = {
        {"result 5", "[KESDBG]\nUPGRADEFROMVERSION=3.10\n", 5, "03.10"},
        {"result 6", "[KESDBG]\nUPGRADEFROMVERSION=1.5\n", 6, "01.05"},
        {"forced", "[KESDBG]\nFORCEUPGRADE=PLOVER\nUPGRADEFROMVERSION=2.0\n", 0, "02.00"},
        {"not forced in lower case", "[KESDBG]\nFORCEUPGRADE=plover\n", 0, nullptr},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path theArguments = myDesktop.WriteRecordingProgram("ovupg");
        // A file left by an earlier case would satisfy the wait below at once and show the wrong
        // version.
        std::filesystem::remove(theArguments);
        zzKesApp& theApp = Start(c.profile);
        theApp.OnConnectResult(c.code);
        if (c.version) {
            ASSERT_TRUE(myDriver->RunUntil([&] { return Exists(theArguments); }));
            EXPECT_EQ(ReadWholeFile(theArguments), std::string(c.version) + "\n");
            EXPECT_FALSE(theApp.GetMainWindow()->IsEnabled()) << "no session; the upgrade runs";
        } else {
            EXPECT_TRUE(theApp.GetMainWindow()->IsEnabled());
        }
        EXPECT_EQ(myRecorder->GetCount(), 0u);
        // Each case needs a fresh application, so the fixture is taken down by hand. The test
        // framework calls TearDown once more at the end, so it has to bear a second call.
        TearDown();
        myApp.reset();
    }
}

TEST_F(DaemonNoticesTest, AnUpgradeProgramThatCannotStartIsReportedAndTheWindowComesBack)
{
    myDesktop.WriteRecordingProgram("ovdaemon");   // a directory without ovupg
    zzKesApp& theApp = Start();
    // Code 5 asks for an upgrade, as in the table above. The failed start is known before the call
    // returns, so the notice and the window are checked without waiting.
    theApp.OnConnectResult(5);
    ASSERT_EQ(myRecorder->GetCount(), 1u);
    EXPECT_EQ(myRecorder->Last().myNumber, 13302);
    EXPECT_TRUE(theApp.GetMainWindow()->IsEnabled());
}

TEST_F(DaemonNoticesTest, TheNextConnectionResultClosesARunningUpgradeProgram)
{
    companion::SetDirectory(BuiltProgramsDirectory());
    zzKesApp& theApp = Start();
    ASSERT_TRUE(companion::StartUpgradeProgram("01.00"));
    // The program must have its window before the next result comes, or there would be nothing to
    // close.
    ASSERT_TRUE(myDriver->RunUntil([] { return cProgramLink::Exists(companion::kUpgradeClass); }, std::chrono::seconds(20)));
    // Code 0 without a forced upgrade starts no new program, so the window's absence below can
    // only come from the close.
    theApp.OnConnectResult(0);
    EXPECT_TRUE(myDriver->RunUntil([] { return !cProgramLink::Exists(companion::kUpgradeClass); }, std::chrono::seconds(20)));
}

TEST_F(DaemonNoticesTest, AFailedScheduledUpdateIsReportedOnceAtTheNextStart)
{
    struct Case {
        const char* name;
        const char* section;
        const char* notice;   // null: none
        const char* statusAfter;
    };
    // LastUpdate is split at the @: 12/09/1992@00:20 gives "12/09/1992 at 00:20", and without an @
    // the time is empty, leaving two spaces in the text. A failure with no LastUpdate gives no
    // notice, yet its status is cleared.
    const Case kCases[] = {
        {"failure with its time", "UpdateStatus=ConnectionFailure\nLastUpdate=12/09/1992@00:20\n",
         "The automatic update of 12/09/1992 at 00:20 could not connect to the service.", ""},
        {"failure without a time", "UpdateStatus=ConnectionFailure\nLastUpdate=12/09/1992\n",
         "The automatic update of 12/09/1992 at  could not connect to the service.", ""},
        {"failure without a password or a secret service",
         "UpdateStatus=ConnectionFailure\nUpdateReason=NoSecretService\nLastUpdate=12/09/1992@00:20\n",
         "The automatic update of 12/09/1992 at 00:20 could not connect to the service. No password is kept for it: "
         "this desktop has no secret service to keep one in.", ""},
        {"failure without a kept password",
         "UpdateStatus=ConnectionFailure\nUpdateReason=NoPassword\nLastUpdate=12/09/1992@00:20\n",
         "The automatic update of 12/09/1992 at 00:20 could not connect to the service. No password is kept for it: "
         "enter it once with \"Enter password automatically\" ticked.", ""},
        {"failure, no last update", "UpdateStatus=ConnectionFailure\n", nullptr, ""},
        {"success", "UpdateStatus=\nLastUpdate=12/09/1992@00:20\n", nullptr, ""},
        {"nothing recorded", "LastUpdate=12/09/1992@00:20\n", nullptr, "<absent>"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Start(std::string("[AutoSchedule]\n") + c.section);
        myDriver->RunUntilIdle();
        if (c.notice) {
            // The count is 1 in each such case, so every Start has to begin with an empty
            // recorder.
            ASSERT_EQ(myRecorder->GetCount(), 1u);
            EXPECT_EQ(std::string(myRecorder->Last().myText.View()), c.notice);
            EXPECT_EQ(std::string(myRecorder->Last().myTitle.View()), "Automatic Update");
        } else {
            EXPECT_EQ(myRecorder->GetCount(), 0u);
        }
        // The emptied status is what keeps the notice from coming twice: the next start finds what
        // the "success" row has. A key that was absent is not created.
        EXPECT_EQ(ReadSetting("AutoSchedule", "UpdateStatus"), c.statusAfter);
        TearDown();
        myApp.reset();
    }
}

}   // namespace
