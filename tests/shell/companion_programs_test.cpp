// The values the client hands its companion programs, and the schedule the daemon keeps.

#include "platform/core/profile.h"
#include "platform/frame/app_holders.h"
#include "shell/auto_schedule.h"
#include "shell/companion_programs.h"
#include "tests/fixtures/core/temp_home.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

class CompanionValuesTest : public TempHomeTest {
protected:
    // Each call overwrites the same file and returns the same member, so a case must finish with
    // its profile before the next one asks for another.
    cProfile& Profile(const std::string& theText)
    {
        myHome.WriteFile("orvane.ini", theText);
        return myProfile;
    }
    cProfile myProfile{myHome / "orvane.ini"};
};

TEST_F(CompanionValuesTest, UpgradeVersionHasTwoDigitsEachAndStaysInRange)
{
    char theOwn[16];
    // The expected fallback is built from the running version, padded to two digits: 7 would give
    // "00.07". The test therefore needs no change when the version does.
    std::snprintf(theOwn, sizeof theOwn, "00.%2.2d", GetProgramVersion());
    struct Case {
        const char* value;   // null: the key is absent
        std::string expected;
    };
    // Each side of the point is a number of its own, so "1.5" becomes 01.05 and not 01.50. Numbers
    // are held between 0 and 99: 150 gives 99 and -3 gives 00. A lone point counts as two zeros,
    // while a text without a point falls back to the program's own version.
    const Case kCases[] = {
        {"3.10", "03.10"},
        {"1.5", "01.05"},
        {"12.34", "12.34"},
        {nullptr, theOwn},
        {"310", theOwn},          // no point: as if absent, never numbers nothing has set
        {"150.7", "99.07"},
        {"-3.2", "00.02"},
        {".", "00.00"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.value ? c.value : "absent");
        // A null value writes an empty file, so the section is missing along with the key.
        cProfile& theProfile = Profile(c.value ? std::string("[KESDBG]\nUPGRADEFROMVERSION=") + c.value + "\n" : "");
        EXPECT_EQ(zCompanionPrograms::UpgradeFromVersion(&theProfile), c.expected);
    }
}

TEST_F(CompanionValuesTest, OnlyTheExactWordForcesAnUpgrade)
{
    EXPECT_TRUE(zCompanionPrograms::IsUpgradeForced(&Profile("[KESDBG]\nFORCEUPGRADE=PLOVER\n")));
    EXPECT_FALSE(zCompanionPrograms::IsUpgradeForced(&Profile("[KESDBG]\nFORCEUPGRADE=plover\n")));
    EXPECT_FALSE(zCompanionPrograms::IsUpgradeForced(&Profile("[KESDBG]\nFORCEUPGRADE=PLOVERS\n")));
    EXPECT_FALSE(zCompanionPrograms::IsUpgradeForced(&Profile("")));
    // A null profile is a permitted argument and means that nothing is forced.
    EXPECT_FALSE(zCompanionPrograms::IsUpgradeForced(nullptr));
}

TEST(CompanionQuoting, AnExecWordKeepsBlanksAndSpecialCharacters)
{
    EXPECT_EQ(zCompanionPrograms::QuoteExecArgument("/opt/my programs/ovdaemon"), "\"/opt/my programs/ovdaemon\"");
    EXPECT_EQ(zCompanionPrograms::QuoteExecArgument("/a\"b$c`d\\e"), "\"/a\\\\\"b\\\\$c\\\\`d\\\\\\e\"");
    // A percent sign starts a field code in an Exec line, so a literal one has to be doubled.
    EXPECT_EQ(zCompanionPrograms::QuoteExecArgument("/100%/x"), "\"/100%%/x\"");
}

// The time is fixed so that no result depends on the day or hour at which the tests run.
class AutoScheduleTest : public CompanionValuesTest {
protected:
    // Wednesday 9 December 1992, 14:30 local time.
    const cTimeStamp myNow{12, 9, 1992, 14, 30};
};

TEST_F(AutoScheduleTest, DueOnAChosenDayFromTheTimeOnOncePerDay)
{
    // The masks in the table are written for a Wednesday, whose bit is 8: 127 is all seven days
    // and 119 is 127 - 8, every day but this one. With another weekday the cases would test
    // something else, so the test stops here.
    ASSERT_EQ(zAutoSchedule::DayBit(myNow), zAutoSchedule::Wednesday);
    const std::string theToday = zAutoSchedule::LastUpdateText(myNow);
    const std::string theYesterday = zAutoSchedule::LastUpdateText(cTimeStamp(12, 8, 1992, 14, 30));
    struct Case {
        const char* name;
        std::string section;
        bool isDue;
    };
    // The set time itself counts as due, 14:30 at 14:30, and one minute later does not. "9:05" has
    // no leading zero and must be compared as a time, since as text it would sort after "14:30".
    // An unreadable time is never due, but an unreadable last run is treated as no run at all.
    const Case kCases[] = {
        {"due", "AutoConnect=1\nTOD=14:30\nDOW=8\n", true},
        {"due after the time", "AutoConnect=1\nTOD=9:05\nDOW=127\n", true},
        {"automatic connection off", "AutoConnect=0\nTOD=14:30\nDOW=127\n", false},
        {"another day", "AutoConnect=1\nTOD=14:30\nDOW=119\n", false},
        {"before the time", "AutoConnect=1\nTOD=14:31\nDOW=127\n", false},
        {"no time", "AutoConnect=1\nDOW=127\n", false},
        {"a time that does not parse", "AutoConnect=1\nTOD=half past\nDOW=127\n", false},
        {"run today already", "AutoConnect=1\nTOD=14:30\nDOW=127\nLastUpdate=" + theToday + "\n", false},
        {"run yesterday", "AutoConnect=1\nTOD=14:30\nDOW=127\nLastUpdate=" + theYesterday + "\n", true},
        {"last run without a time", "AutoConnect=1\nTOD=14:30\nDOW=127\nLastUpdate=garbage\n", true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The schedule is built after the file has been rewritten, one for each case, so no state
        // passes from one case to the next.
        zAutoSchedule theSchedule(Profile("[AutoSchedule]\n" + c.section));
        EXPECT_EQ(theSchedule.IsDue(myNow), c.isDue);
    }
}

TEST_F(AutoScheduleTest, ARecordedRunIsNotDueAgainThatDay)
{
    zAutoSchedule theSchedule(Profile("[AutoSchedule]\nAutoConnect=1\nTOD=08:00\nDOW=127\n"));
    ASSERT_TRUE(theSchedule.IsDue(myNow));
    theSchedule.RecordRun(myNow);
    cDynString theLast;
    ASSERT_TRUE(myProfile.ProfileReadString("AutoSchedule", "LastUpdate", theLast));
    EXPECT_EQ(std::string(theLast.View()), std::string(myNow.GetDateText(true).View()) + "@14:30");
    // The same object answered true before RecordRun, so the record alone makes the difference.
    EXPECT_FALSE(theSchedule.IsDue(myNow));
    cTimeStamp theNextDay = myNow;
    theNextDay.AddDays(1);
    // One day later it is again 14:30, past the set 08:00, and the mask 127 allows any weekday;
    // only the recorded date could hold the run back.
    EXPECT_TRUE(theSchedule.IsDue(theNextDay));
}

}   // namespace
