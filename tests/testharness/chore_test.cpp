// The chore test chosen from the Test menu, on a clock of the test's own: three chores start with
// their counter windows, one sleeps until the chore it started wakes it with the time it sent,
// every one ends on time, and the date check is in "testtp.log" in the program's home.

#include "platform/frame/chore_scheduler.h"
#include "platform/frame/date.h"
#include "platform/frame/time_stamp.h"
#include "testharness/chore_test.h"
#include "testharness/kestrin_pane.h"
#include "tests/testharness/test_menu_fixture.h"

#include <filesystem>

namespace {

constexpr uint16_t kChores = 8213;

class ChoreTest : public TestMenuTest {
protected:
    void SetUp() override
    {
        TestMenuTest::SetUp();
        zTestChore::SetClock([this] { return myNow; });
    }
    void TearDown() override
    {
        // Chores that keep asking for steps would keep the loop from ever coming to rest.
        myNow += 1000;
        if (myApp) {
            EXPECT_TRUE(myDriver->RunUntil([] { return zTestChore::GetLiveCount() == 0; }));
        }
        TestMenuTest::TearDown();
        zTestChore::SetClock({});
    }
    // Chooses the chore test; the chores it starts never let the loop rest, so no idle wait.
    void ChooseChores()
    {
        cUiDriver::OpenMenuBarPopup(*myApp->GetMDIFrame(), TestMenu());
        ASSERT_TRUE(cUiDriver::ClickMenuItem(TestMenu(), kChores));
    }
    static size_t Count(const std::string& theText, const std::string& thePart)
    {
        size_t theCount = 0;
        for (size_t at = theText.find(thePart); at != std::string::npos; at = theText.find(thePart, at + 1))
            ++theCount;
        return theCount;
    }

    uint32_t myNow = 1'000'000'000;
};

TEST_F(ChoreTest, ThreeChoresRunTheirTimeAndTheSleeperIsWokenWithTheTimeSent)
{
    StartWithTestMenu();
    ChooseChores();
    // The two counters and the sleeper, then the waker that the sleeper starts.
    ASSERT_TRUE(myDriver->RunUntil([] { return zTestChore::GetLiveCount() == 4; }));
    EXPECT_EQ(zzKestrinPane::GetLine(), "Chores: three test chores started");
    const std::string theStart = cTimeStamp(myNow).GetFixedText().Std();
    EXPECT_EQ(Count(ReadLog(), theStart), 4u) << ReadLog();
    EXPECT_TRUE(IsCheckedOnOpening(kChores));

    // A second run while these live starts nothing.
    ChooseChores();
    ASSERT_TRUE(myDriver->RunUntil([] { return zzKestrinPane::GetLine() == "Chores: 4 test chores still run"; }));
    EXPECT_EQ(zTestChore::GetLiveCount(), 4u);

    // Past 90 seconds the waker sends the time; the sleeper logs it unchanged and ends.
    myNow += 91;
    ASSERT_TRUE(myDriver->RunUntil([] { return zTestChore::GetLiveCount() == 3; }));
    EXPECT_EQ(Count(ReadLog(), " " + std::to_string(myNow) + "\n"), 2u) << ReadLog();
    EXPECT_EQ(Count(ReadLog(), "Chores: assignment 2 finished"), 1u);

    // Past 180 seconds the two counters end; the waker past 210.
    myNow += 90;
    ASSERT_TRUE(myDriver->RunUntil([] { return zTestChore::GetLiveCount() == 1; }));
    EXPECT_EQ(Count(ReadLog(), "Chores: assignment 1 finished"), 2u);
    myNow += 30;
    ASSERT_TRUE(myDriver->RunUntil([] { return zTestChore::GetLiveCount() == 0; }));
    EXPECT_EQ(zzKestrinPane::GetLine().rfind("Chores: assignment 3 finished after ", 0), 0u) << zzKestrinPane::GetLine();
    EXPECT_TRUE(myDriver->RunUntilIdle());
}

TEST_F(ChoreTest, TheDateCheckIsWrittenIntoItsOwnLogInTheHome)
{
    StartWithTestMenu();
    ChooseChores();
    ASSERT_TRUE(myDriver->RunUntil([] { return zTestChore::GetLiveCount() == 4; }));
    const std::filesystem::path thePath = GetFrameLog()->GetPath().parent_path() / "testtp.log";
    ASSERT_TRUE(std::filesystem::exists(thePath));
    const std::string theText = ReadLog("testtp.log");
    // The four dates, then the date comparisons of (D1, D2): the same day.
    const std::string theDates = cDate().GetText(0).Std() + "\n" + cDate(0).GetText(0).Std() + "\n" +
                                 cDate(1).GetText(0).Std() + "\n" + cDate(1, 1, 1).GetText(0).Std() + "\n" +
                                 "1\n0\n0\n1\n0\n1\n";
    EXPECT_EQ(theText.rfind(theDates, 0), 0u) << theText;
    EXPECT_NE(theText.find(cTimeStamp(12, 9, 1992, 0, 20).GetText(0).Std() + "\n"), std::string::npos) << theText;
    // Nothing of the check goes to the diagnostic log.
    EXPECT_EQ(ReadLog().find(cTimeStamp(12, 9, 1992, 0, 20).GetText(0).Std()), std::string::npos);
}

}   // namespace
