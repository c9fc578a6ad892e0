// The waiting indicator: its busy count decides whether it shows, and it draws one of its two
// images only while a wait is in progress.
#include "viewers/bolt.h"

#include "platform/ui/bitmap.h"
#include "platform/ui/system_metrics.h"
#include "resources/program_resources.h"
#include "tests/fixtures/ui/pane_test_window.h"
#include "viewers/view_init.h"

#include <functional>

namespace {

// Gives each test a white 300 x 200 host pane, so that the colours looked for can come only from
// the bolt's images.
class BoltTest : public cPaneTest {
protected:
    static void SetUpTestSuite() { InstallProgramResources(); }
    void SetUp() override
    {
        cPaneTest::SetUp();
        // Started before a bolt is made and stopped only after the window is gone.
        myInit.Start();
        myHost = new cPane(myWindow.get(), nullptr, PaneBox(0, 0, 300, 200));
        myHost->SetBackground(RGB(255, 255, 255));
    }
    void TearDown() override
    {
        // Takes the host pane down with it while myInit is still started.
        myWindow.reset();
        myInit.Stop();
        cPaneTest::TearDown();
    }
    // Nothing here deletes the bolt: it is left to its parent pane, as myHost is left to the
    // window.
    zBolt& NewBolt() { return *new zBolt(myHost); }

    zViewInit myInit{nullptr};
    cPane* myHost = nullptr;   // the window owns it
};

// Whether any pixel of theBolt's image has theColor.
bool Shows(zBolt& theBolt, COLORREF theColor)
{
    // Repaints first, so that the pixels read below reflect the current busy count and image.
    theBolt.Repaint(1);
    const cRect theClient = theBolt.GetClientRect();
    for (int32_t y = 0; y < theClient.GetHeight(); ++y)
        for (int32_t x = 0; x < theClient.GetWidth(); ++x)
            if (theBolt.GetImagePixel(x, y) == theColor)
                return true;
    return false;
}

// The red is what tells the two images apart: it shows in the second and not in the first.
constexpr COLORREF kBoltYellow = RGB(0xE0, 0xB0, 0x00), kArrowRed = RGB(0xC0, 0x00, 0x00);

}   // namespace

TEST_F(BoltTest, TheBusyCountDecidesWhetherTheBoltShows)
{
    struct Step {
        const char* myName;
        std::function<void(zBolt&)> myDo;
        int16_t myCount;
        bool myIsHidden;
    };
    // The steps run in order on one bolt, so each expected count builds on the step before;
    // inserting or moving a step changes those after it.
    const Step steps[] = {
        {"placed with no wait", [](zBolt& b) { b.Place(); }, 0, true},
        {"a wait begins", [](zBolt& b) { b.BeginBusy(); }, 1, false},
        {"a second wait begins", [](zBolt& b) { b.BeginBusy(); }, 2, false},
        {"one wait ends", [](zBolt& b) { b.EndBusy(); }, 1, false},
        {"the last wait ends", [](zBolt& b) { b.EndBusy(); }, 0, true},
        {"set to three", [](zBolt& b) { b.SetBusy(3); }, 3, false},
        {"placed again keeps the count", [](zBolt& b) { b.Place(); }, 3, false},
        {"reset", [](zBolt& b) { b.ResetBusy(); }, 0, true},
        {"set to none", [](zBolt& b) { b.SetBusy(0); }, 0, true},
    };
    zBolt& bolt = NewBolt();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.myName);
        step.myDo(bolt);
        EXPECT_EQ(bolt.GetBusyCount(), step.myCount);
        EXPECT_EQ(bolt.IsHidden(), step.myIsHidden);
        EXPECT_EQ(bolt.IsVisible(), !step.myIsHidden);
        // The transparent window style has to follow the hidden state in both directions.
        EXPECT_EQ((bolt.GetExStyle() & WS_EX_TRANSPARENT) != 0, step.myIsHidden);
    }
}

TEST_F(BoltTest, PlaceSitsAtTheTopRightLeftOfTheScrollBar)
{
    zBolt& bolt = NewBolt();
    bolt.SetBusy(1);
    // Switches to the second image beforehand; otherwise the last check would pass even if Place
    // left the image alone.
    bolt.Toggle();
    bolt.Place();
    // The right edge keeps 3 pixels clear of the scroll bar: with a bar 17 wide it is at 280 and
    // the left edge at 270.
    const int32_t right = 300 - (GetSystemMetrics(SM_CXVSCROLL) + 3);
    EXPECT_EQ(bolt.GetBounds(), cRect(right - 10, 3, right, 16 + 6)) << "the images are 10 x 16";
    EXPECT_TRUE(bolt.IsPlaced());
    EXPECT_FALSE(bolt.IsAlternate()) << "placing starts from the first image";
}

TEST_F(BoltTest, ItDrawsAnImageOnlyWhileBusyAndToggleSwitchesImages)
{
    zBolt& bolt = NewBolt();
    bolt.SetBusy(0);
    bolt.Show(1);   // shown but idle: nothing of its own
    // Place hides an idle bolt, so the bolt is unhidden after it; without that the missing yellow
    // would show only that the bolt was hidden.
    bolt.Place();
    bolt.SetHidden(false);
    EXPECT_FALSE(Shows(bolt, kBoltYellow));

    bolt.BeginBusy();
    EXPECT_TRUE(Shows(bolt, kBoltYellow));
    EXPECT_FALSE(Shows(bolt, kArrowRed));
    bolt.Toggle();
    EXPECT_TRUE(bolt.IsAlternate());
    EXPECT_TRUE(Shows(bolt, kArrowRed)) << "the second image has the arrows";
    // The second toggle leads back to the first image, so the red has to be gone.
    bolt.Toggle();
    EXPECT_FALSE(Shows(bolt, kArrowRed));
}
