// The client and its companion programs over the per-user sockets: the notices a daemon gets, the
// real daemon started and answering with a scheduled run, the upgrade program started, told and
// closed, and the notice of a failed scheduled update.

#include "platform/core/profile.h"
#include "platform/frame/app_holders.h"
#include "platform/frame/time_stamp.h"
#include "tests/shell/companion_fixture.h"
#include "tests/shell/shell_fixture.h"

#include <string>

namespace {

namespace companion = zCompanionPrograms;

class DaemonNoticesTest : public ShellTest {
protected:
    bool Exists(const std::filesystem::path& thePath)
    {
        std::error_code theError;
        return std::filesystem::exists(thePath, theError);
    }
    void StopDaemon()
    {
        cProgramLink::Post(companion::kDaemonClass, WM_CLOSE, 0, 0);
        EXPECT_TRUE(myDriver->RunUntil([] { return companion::FindDaemonWindow() == companion::kNoDaemon; }));
    }

    cPrivateDesktop myDesktop;
};

TEST_F(DaemonNoticesTest, WithoutADaemonStartAndExitPostNothingAndShowNothing)
{
    zzKesApp& theApp = Start();
    EXPECT_EQ(companion::PostDaemonMessage(companion::kClientStarted, 1), companion::kNoDaemon);
    myDriver->RunUntilIdle();
    theApp.ExitInstance();
    myIsStarted = false;
    EXPECT_EQ(myRecorder->GetCount(), 0u);
}

TEST_F(DaemonNoticesTest, ARunningDaemonIsToldOfStartAndExitWithTheMainWindow)
{
    std::unique_ptr<cMessageCatcher> theDaemon;
    myBeforeInit = [&] { theDaemon = std::make_unique<cMessageCatcher>(companion::kDaemonClass); };
    zzKesApp& theApp = Start();
    ASSERT_TRUE(theDaemon->IsListening());
    const uint16_t theNotice = cApplication::RegisterWindowMessage(companion::kDaemonMessage);
    const uint16_t theWindow = theApp.GetMainWindow()->GetHandle();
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
    companion::SetDirectory(BuiltProgramsDirectory());
    Start("[AutoSchedule]\nAutoConnect=1\nTOD=00:00\nDOW=127\n");
    myDriver->RunUntilIdle();
    ASSERT_EQ(companion::EnsureDaemonRunning(1), 1);
    ASSERT_TRUE(myDriver->RunUntil([] { return companion::FindDaemonWindow() == companion::kDaemonFound; }));

    const std::string theEntry = ReadWholeFile(companion::GetAutostartPath());
    EXPECT_NE(theEntry.find("Exec=\"" + (BuiltProgramsDirectory() / "ovdaemon").string() + "\" --home \"" + myHome.GetPath().string() + "\""),
              std::string::npos) << theEntry;
    EXPECT_EQ(companion::EnsureDaemonRunning(1), 1) << "running already";

    // Due since midnight: the daemon records the run and asks the running client for it; the
    // client, with no connection to be had, records the failure.
    EXPECT_TRUE(myDriver->RunUntil([&] { return ReadSetting("AutoSchedule", "UpdateStatus") == "ConnectionFailure"; },
                                   std::chrono::seconds(20)));
    const std::string theLast = ReadSetting("AutoSchedule", "LastUpdate");
    EXPECT_EQ(theLast.substr(0, theLast.find('@')), std::string(cTimeStamp::Now().GetDateText(true).View())) << theLast;
    StopDaemon();
}

TEST_F(DaemonNoticesTest, AMissingDaemonProgramIsNotStarted)
{
    myDesktop.WriteRecordingProgram("ovupg");   // a directory without ovdaemon
    Start();
    EXPECT_EQ(companion::EnsureDaemonRunning(1), 0);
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
    const Case kCases[] = {
        {"result 5", "[KESDBG]\nUPGRADEFROMVERSION=3.10\n", 5, "03.10"},
        {"result 6", "[KESDBG]\nUPGRADEFROMVERSION=1.5\n", 6, "01.05"},
        {"forced", "[KESDBG]\nFORCEUPGRADE=PLOVER\nUPGRADEFROMVERSION=2.0\n", 0, "02.00"},
        {"not forced in lower case", "[KESDBG]\nFORCEUPGRADE=plover\n", 0, nullptr},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path theArguments = myDesktop.WriteRecordingProgram("ovupg");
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
        TearDown();
        myApp.reset();
    }
}

TEST_F(DaemonNoticesTest, AnUpgradeProgramThatCannotStartIsReportedAndTheWindowComesBack)
{
    myDesktop.WriteRecordingProgram("ovdaemon");   // a directory without ovupg
    zzKesApp& theApp = Start();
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
    ASSERT_TRUE(myDriver->RunUntil([] { return cProgramLink::Exists(companion::kUpgradeClass); }, std::chrono::seconds(20)));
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
    const Case kCases[] = {
        {"failure with its time", "UpdateStatus=ConnectionFailure\nLastUpdate=12/09/1992@00:20\n",
         "The automatic update of 12/09/1992 at 00:20 could not connect to the service.", ""},
        {"failure without a time", "UpdateStatus=ConnectionFailure\nLastUpdate=12/09/1992\n",
         "The automatic update of 12/09/1992 at  could not connect to the service.", ""},
        {"failure, no last update", "UpdateStatus=ConnectionFailure\n", nullptr, ""},
        {"success", "UpdateStatus=\nLastUpdate=12/09/1992@00:20\n", nullptr, ""},
        {"nothing recorded", "LastUpdate=12/09/1992@00:20\n", nullptr, "<absent>"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Start(std::string("[AutoSchedule]\n") + c.section);
        myDriver->RunUntilIdle();
        if (c.notice) {
            ASSERT_EQ(myRecorder->GetCount(), 1u);
            EXPECT_EQ(std::string(myRecorder->Last().myText.View()), c.notice);
            EXPECT_EQ(std::string(myRecorder->Last().myTitle.View()), "Automatic Update");
        } else {
            EXPECT_EQ(myRecorder->GetCount(), 0u);
        }
        EXPECT_EQ(ReadSetting("AutoSchedule", "UpdateStatus"), c.statusAfter);
        TearDown();
        myApp.reset();
    }
}

}   // namespace
