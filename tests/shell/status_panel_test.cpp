// The status panel and its reporters: which status object owns the panel as objects are shown in
// turn or in front and removed; waiting objects change nothing on screen; the fill, the hidden
// gauge and the moving stripes with the toolbar's gauge; the toolbar's own panel as the director
// lays it out, with "Not Connected" from the start.

#include "platform/ui/bitmap.h"
#include "shell/kes_panel.h"
#include "shell/status_manager.h"
#include "shell/status_object.h"
#include "shell/toolbar.h"
#include "shell/toolbar_director.h"
#include "tests/shell/connection_fixture.h"
#include "tests/shell/shell_fixture.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

class StatusPanelTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        Start();
        // The panel's repaint interval runs on this clock: it moves only when a test moves it.
        zStatusPanel::SetClock([this] { return myNow; });
        myPanel = new zKesPanel(myApp->GetMainWindow(), cRect(0, 0, 240, 47));
        zKesTlbDirector::ConfigureStatusPanel(*myPanel);
        myPanel->SetGaugeHidden(0);
        myManager = std::make_unique<zKesStatusMgr>(myPanel);
    }
    void TearDown() override
    {
        myManager.reset();
        delete myPanel;
        zStatusPanel::SetClock(nullptr);
        ShellTest::TearDown();
    }
    // The panel's last paint is an interval ago: the next change is painted in the next turn.
    void NextInterval() { myNow += zStatusPanel::kRepaintIntervalMs; }

    uint32_t myNow = 1000;
    zKesPanel* myPanel = nullptr;
    std::unique_ptr<zKesStatusMgr> myManager;
};

TEST_F(StatusPanelTest, TheFirstShownOwnsThePanelAndTheNextTakesOverWhenItIsRemoved)
{
    zKesStatusObj a, b;
    myManager->Show(&a, false);
    myManager->Show(&b, false);
    EXPECT_TRUE(a.IsActive());
    EXPECT_FALSE(b.IsActive());
    EXPECT_EQ(b.GetPanel(), myPanel) << "waiting, with its panel";
    b.SetText("waiting");
    EXPECT_EQ(myPanel->GetText(), "") << "a waiting object changes nothing on screen";
    a.SetText("first");
    EXPECT_EQ(myPanel->GetText(), "first");
    EXPECT_EQ(myManager->Remove(&a, true), &a);
    EXPECT_TRUE(b.IsActive());
    b.SetText("second");
    EXPECT_EQ(myPanel->GetText(), "second");
    EXPECT_EQ(myManager->Remove(&a, true), nullptr) << "not in the list any more";
    myManager->Remove(&b, true);
}

TEST_F(StatusPanelTest, AnObjectShownInFrontSuspendsTheOwnerUntilItIsRemoved)
{
    struct cFinishCounter : zKesStatusObj {
        void Finish() override { ++myFinishes; }
        int myFinishes = 0;
    };
    cFinishCounter a, b;
    myManager->Show(&a, false);
    myManager->Show(&b, true);
    EXPECT_FALSE(a.IsActive());
    EXPECT_TRUE(b.IsActive());
    ASSERT_EQ(myManager->GetObjects().size(), 2u);
    EXPECT_EQ(myManager->GetObjects().front(), &b);
    myManager->Show(&b, true);
    EXPECT_EQ(myManager->GetObjects().size(), 2u) << "showing a shown object does nothing";
    myManager->Remove(&b, true);
    EXPECT_EQ(b.myFinishes, 1) << "an owner removed with the finish flag finishes";
    EXPECT_TRUE(a.IsActive()) << "the suspended one resumes";
    myManager->Remove(&a, false);
    EXPECT_EQ(a.myFinishes, 0);
}

TEST_F(StatusPanelTest, AnObjectThatGoesWhileListedLeavesTheListAndPassesThePanelOn)
{
    zKesStatusObj b;
    {
        zKesStatusObj a;
        myManager->Show(&a, false);
        myManager->Show(&b, false);
    }
    ASSERT_EQ(myManager->GetObjects().size(), 1u);
    EXPECT_TRUE(b.IsActive());
    myManager->Remove(&b, false);
}

TEST_F(StatusPanelTest, APanelThatGoesLeavesItsObjectsWithoutAPanel)
{
    zKesStatusObj a;
    myManager->Show(&a, false);
    delete myPanel;
    myPanel = nullptr;
    EXPECT_EQ(a.GetPanel(), nullptr);
    EXPECT_EQ(myManager->GetPanel(), nullptr);
    EXPECT_EQ(a.SetFill(10), 0) << "calls without a panel do nothing";
    EXPECT_EQ(a.IsGaugeHidden(), 1);
    myManager->Remove(&a, false);
}

TEST_F(StatusPanelTest, TheFillIsClampedToTheGaugeAndZeroClearsIt)
{
    zKesStatusObj a;
    myManager->Show(&a, false);
    EXPECT_EQ(a.SetFill(40), 40);
    EXPECT_EQ(a.SetFill(500), 90) << "the gauge is 90 wide";
    EXPECT_EQ(a.SetFill(0), 0);
    a.SetMessage("Connecting....");
    EXPECT_EQ(myPanel->GetText(), "Connecting....");
    EXPECT_EQ(myPanel->GetFill(), 45) << "a message fills half the gauge";
    myManager->Remove(&a, false);
}

TEST_F(StatusPanelTest, HidingAndShowingTheGaugeRepaintsOnlyOnAChange)
{
    myPanel->ValidateAll();
    EXPECT_EQ(myPanel->SetGaugeHidden(1), 0);
    EXPECT_TRUE(myPanel->HasUpdateRegion());
    myPanel->ValidateAll();
    EXPECT_EQ(myPanel->SetGaugeHidden(1), 1);
    EXPECT_FALSE(myPanel->HasUpdateRegion()) << "no change, no repaint";
    EXPECT_EQ(myPanel->SetGaugeHidden(0), 1);
    EXPECT_TRUE(myPanel->HasUpdateRegion());
}

TEST_F(StatusPanelTest, TheToolbarsGaugeStripesLeanEightWithAPeriodOfNineteenAndStepByThree)
{
    const zStatusPanel::cStripeMetrics theMetrics = zStatusPanel::ComputeStripes(88, 11, 6);
    EXPECT_EQ(theMetrics.myLean, 8);
    EXPECT_EQ(theMetrics.myPeriod, 19);
    EXPECT_EQ(theMetrics.myWidth, 127);
    EXPECT_EQ(theMetrics.myHeight, 11);
    EXPECT_EQ(zStatusPanel::ComputeStripes(88, 11, 0).myPeriod, 0) << "no steps, no pattern";

    zKesStatusObj a;
    myManager->Show(&a, false);
    zStatusPanel::SetStripePhase(0);
    a.SetBusy(1);
    EXPECT_TRUE(myPanel->IsAnimating());
    EXPECT_EQ(myPanel->IsGaugeHidden(), 0);
    ASSERT_NE(myPanel->GetStripePattern(), nullptr);
    EXPECT_EQ(myPanel->GetStripePattern()->GetWidth(), 127);
    EXPECT_EQ(myPanel->GetStripePattern()->GetHeight(), 11);
    const uint16_t theStart = zStatusPanel::GetStripePhase();
    myPanel->StepAnimation();
    EXPECT_EQ(zStatusPanel::GetStripePhase(), theStart + 3);
    // The phase wraps at the period plus one.
    zStatusPanel::SetStripePhase(20);
    myPanel->StepAnimation();
    EXPECT_EQ(zStatusPanel::GetStripePhase(), 0 + 3);
    a.SetBusy(0);
    EXPECT_FALSE(myPanel->IsAnimating());
    EXPECT_EQ(myPanel->IsGaugeHidden(), 1);
    myManager->Remove(&a, false);
}

TEST_F(StatusPanelTest, TheGaugeShowsItsFillAndStripesThatMoveToTheRight)
{
    const cRect theInner = myPanel->GetGaugeInnerRect();
    const int32_t theRow = theInner.GetTop() + theInner.GetHeight() / 2;
    auto RowOfGauge = [&] {
        myDriver->RunUntilIdle();
        const cUiDriver::Picture thePicture = cUiDriver::TakePicture(*myPanel);
        std::vector<uint32_t> thePixels;
        for (int32_t x = theInner.GetLeft(); x < theInner.GetRight(); ++x)
            thePixels.push_back(thePicture.At(x, theRow));
        NextInterval();
        return thePixels;
    };
    const uint32_t theEmpty = RowOfGauge().back();
    // Grown in two steps, as a download moves it.
    myPanel->SetFill(12);
    RowOfGauge();
    myPanel->SetFill(30);
    const std::vector<uint32_t> theFilled = RowOfGauge();
    // The bar runs from one pixel inside the frame to the fill's width.
    for (int32_t x = 0; x < 29; ++x)
        ASSERT_NE(theFilled[size_t(x)], theEmpty) << "filled at " << x;
    for (size_t x = 30; x < theFilled.size(); ++x)
        ASSERT_EQ(theFilled[x], theEmpty) << "beyond the fill at " << x;

    zStatusPanel::SetStripePhase(0);
    myPanel->StartAnimation();
    EXPECT_EQ(myPanel->GetFill(), 0) << "the stripes take the place of the bar";
    const std::vector<uint32_t> theFirst = RowOfGauge();
    myPanel->StepAnimation();
    const std::vector<uint32_t> theNext = RowOfGauge();
    EXPECT_NE(std::count(theFirst.begin(), theFirst.end(), theEmpty), 0);
    EXPECT_NE(std::count(theFirst.begin(), theFirst.end(), theEmpty), std::ptrdiff_t(theFirst.size())) << "stripes are drawn";
    for (size_t x = 3; x < theNext.size(); ++x)
        ASSERT_EQ(theNext[x], theFirst[x - 3]) << "a step moves the stripes three pixels right, at " << x;
    myPanel->StopAnimation();
    const std::vector<uint32_t> theStopped = RowOfGauge();
    EXPECT_EQ(std::count(theStopped.begin(), theStopped.end(), theEmpty), std::ptrdiff_t(theStopped.size()))
        << "stopped, the empty bar shows again";
}

// A panel that counts its paints.
class CountingPanel : public zKesPanel {
public:
    using zKesPanel::zKesPanel;
    void Draw(cDeviceContext& theDC, const cRect& theUpdateRect) override
    {
        ++myDraws;
        zKesPanel::Draw(theDC, theUpdateRect);
    }
    int myDraws = 0;
};

// The filled columns of the gauge as painted.
int32_t FilledColumns(zStatusPanel& thePanel)
{
    const cRect theInner = thePanel.GetGaugeInnerRect();
    const int32_t theRow = theInner.GetTop() + theInner.GetHeight() / 2;
    const cUiDriver::Picture thePicture = cUiDriver::TakePicture(thePanel);
    const uint32_t theEmpty = thePicture.At(theInner.GetRight() - 1, theRow);
    int32_t theCount = 0;
    for (int32_t x = theInner.GetLeft(); x < theInner.GetRight(); ++x)
        theCount += thePicture.At(x, theRow) != theEmpty ? 1 : 0;
    return theCount;
}

// The pixels of the text's line as painted.
std::vector<uint32_t> TextLine(zStatusPanel& thePanel)
{
    const cUiDriver::Picture thePicture = cUiDriver::TakePicture(thePanel);
    const int32_t theTop = thePanel.GetTextY();
    std::vector<uint32_t> thePixels;
    for (int32_t y = theTop; y < theTop + 12; ++y)
        for (int32_t x = thePanel.GetTextX(); x < thePanel.GetTextX() + 120; ++x)
            thePixels.push_back(thePicture.At(x, y));
    return thePixels;
}

// A download moves the bar and may change the line many times between two turns of the event
// loop: the panel paints once, then, and shows the last of them; a bar that shrinks loses its end.
TEST_F(StatusPanelTest, StepsWithinOneTurnArePaintedOnceAsTheLastOfThemLeftThePanel)
{
    CountingPanel panel(myApp->GetMainWindow(), cRect(0, 50, 240, 97));
    zKesTlbDirector::ConfigureStatusPanel(panel);
    panel.SetGaugeHidden(0);
    myDriver->RunUntilIdle();
    ASSERT_EQ(FilledColumns(panel), 0);
    panel.myDraws = 0;
    NextInterval();

    for (int32_t fill = 1; fill <= 60; ++fill) {
        panel.SetFill(fill);
        panel.SetText("Downloading part " + std::to_string(fill));
    }
    EXPECT_EQ(panel.myDraws, 0) << "nothing is painted while the steps come";
    myDriver->RunUntilIdle();
    EXPECT_EQ(panel.myDraws, 1);
    EXPECT_EQ(panel.GetText(), "Downloading part 60");
    EXPECT_EQ(FilledColumns(panel), 59) << "the bar runs from one pixel inside the frame to the last fill";

    NextInterval();
    panel.SetFill(20);
    myDriver->RunUntilIdle();
    EXPECT_EQ(FilledColumns(panel), 19) << "the shrunk bar's old end is gone";
    NextInterval();
    panel.SetFill(0);
    myDriver->RunUntilIdle();
    EXPECT_EQ(FilledColumns(panel), 0);
}

// Parts of a download come in turns of their own, far more often than a screen shows: changes
// within the interval that a paint began are painted together once it has passed, as the last of
// them left the panel, and the panel is not painted meanwhile.
TEST_F(StatusPanelTest, ChangesInTheTurnsOfOneIntervalArePaintedOnceWhenItEndsAsTheLastLeftThePanel)
{
    CountingPanel panel(myApp->GetMainWindow(), cRect(0, 50, 240, 97));
    zKesTlbDirector::ConfigureStatusPanel(panel);
    panel.SetGaugeHidden(0);
    myDriver->RunUntilIdle();
    NextInterval();
    panel.SetFill(10);
    myDriver->RunUntilIdle();
    ASSERT_EQ(FilledColumns(panel), 9);
    const std::vector<uint32_t> theOldText = TextLine(panel);
    panel.myDraws = 0;

    for (int32_t fill = 11; fill <= 40; ++fill) {
        panel.SetFill(fill);
        panel.SetText("Downloading part " + std::to_string(fill));
        myDriver->RunUntilIdle();
    }
    myNow += zStatusPanel::kRepaintIntervalMs - 1;
    myDriver->RunUntilIdle();
    EXPECT_EQ(panel.myDraws, 0) << "within the interval the panel is not painted";
    EXPECT_EQ(FilledColumns(panel), 9);
    EXPECT_EQ(TextLine(panel), theOldText);

    myNow += 1;
    EXPECT_TRUE(myDriver->RunUntil([&] { return panel.myDraws > 0; })) << "the interval's end paints what came";
    myDriver->RunUntilIdle();
    EXPECT_EQ(panel.myDraws, 1);
    EXPECT_EQ(FilledColumns(panel), 39);
    EXPECT_NE(TextLine(panel), theOldText) << "the last text is painted with the bar";
}

TEST_F(StatusPanelTest, StartingTheStripesTwiceKeepsOneTimer)
{
    myPanel->StartAnimation();
    const auto* theFirst = myPanel->GetStripePattern();
    myPanel->StartAnimation();
    EXPECT_TRUE(myPanel->IsAnimating());
    EXPECT_EQ(myPanel->GetStripePattern(), theFirst);
    // Stopping once stops them: there was only the one.
    myPanel->StopAnimation();
    EXPECT_FALSE(myPanel->IsAnimating());
}

TEST_F(StatusPanelTest, TheToolbarsPanelIsLaidOutByItsDirectorAndSaysNotConnected)
{
    zKesToolbar* theToolbar = myApp->GetToolbar();
    ASSERT_NE(theToolbar, nullptr);
    auto* thePanel = dynamic_cast<zKesPanel*>(theToolbar->GetStatusPanel());
    ASSERT_NE(thePanel, nullptr);
    EXPECT_EQ(thePanel->GetId(), zKesToolbar::kStatusPanel);
    EXPECT_EQ(thePanel->GetTextX(), 10);
    EXPECT_EQ(thePanel->GetTextY(), 5);
    EXPECT_EQ(thePanel->GetGaugeX(), 108);
    EXPECT_EQ(thePanel->GetGaugeY(), 27);
    EXPECT_EQ(thePanel->GetGaugeWidth(), 90);
    EXPECT_EQ(thePanel->GetGaugeHeight(), 13);
    EXPECT_EQ(thePanel->GetBorder(), 0);
    EXPECT_EQ(thePanel->IsGaugeHidden(), 1);
    EXPECT_EQ(thePanel->GetText(), "Not Connected");
    ASSERT_NE(theToolbar->GetOwnStatusObject(), nullptr);
    EXPECT_TRUE(theToolbar->GetOwnStatusObject()->IsActive());

    // A reporter put in front takes the panel; the toolbar's texts wait until it goes.
    zKesStatusObj theTask;
    theToolbar->ShowStatusObject(&theTask, true);
    theToolbar->SetStatusText("Connecting....");
    EXPECT_EQ(thePanel->GetText(), "Not Connected");
    theToolbar->RemoveStatusObject(&theTask);
    theToolbar->SetStatusText("Connecting....");
    EXPECT_EQ(thePanel->GetText(), "Connecting....");
}

}   // namespace

namespace {

// The dial-up against a port where nothing listens: the panel says "Connecting...." with the
// stripes moving while the line comes up, and "Not Connected" without them once it failed.
class ConnectionStatusTest : public ConnectionTest {};

TEST_F(ConnectionStatusTest, ThePanelFollowsTheDialUp)
{
    StartFor(ClosedLoopbackPort());
    auto* thePanel = dynamic_cast<zKesPanel*>(myApp->GetToolbar()->GetStatusPanel());
    ASSERT_NE(thePanel, nullptr);
    std::string theTextWhileDialling;
    bool wasAnimating = false;
    myUser = [&](zConnectionMessage& theDialog) {
        if (theTextWhileDialling.empty()) {
            theTextWhileDialling = std::string(thePanel->GetText());
            wasAnimating = thePanel->IsAnimating();
        }
        if (theDialog.GetStatus() != zConnectionMessage::kRunning && !theDialog.IsEnded())
            theDialog.HandleCommand(zConnectionMessage::kButton);
    };
    Connect();
    EXPECT_TRUE(Eventually([&] { return !myApp->IsConnecting(); }));
    EXPECT_EQ(theTextWhileDialling, "Connecting....");
    EXPECT_TRUE(wasAnimating);
    EXPECT_EQ(thePanel->GetText(), "Not Connected");
    EXPECT_FALSE(thePanel->IsAnimating());
}

}   // namespace
