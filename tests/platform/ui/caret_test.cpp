/*
 * Puts text carets on a small white pane and checks what the screen shows, what the pane's backing
 * image holds and which caret is current. The fixture makes and paints the pane before each test;
 * a test then moves, shows, hides, guards or replaces carets on it.
 */
#include "platform/ui/caret.h"

#include "platform/ui/pane.h"
#include "tests/fixtures/ui/pane_test_window.h"

#include <memory>

namespace {

class CaretTest : public cPaneTest {
protected:
    void SetUp() override
    {
        cPaneTest::SetUp();
        myPane = std::make_unique<cPane>(myWindow.get(), nullptr, PaneBox(0, 0, 80, 80));
        myPane->SetBackground(RGB(255, 255, 255));
        myPane->Repaint(1);
    }
    void TearDown() override
    {
        // The pane was built on myWindow, so it goes before the base fixture takes its own things
        // down.
        myPane.reset();
        cPaneTest::TearDown();
    }
    std::unique_ptr<cPane> myPane;
};

TEST_F(CaretTest, ShowsOverTheImageWithoutDrawingIntoIt)
{
    cCaret theCaret(*myPane, 2, 12);
    EXPECT_EQ(cCaret::GetCurrent(), &theCaret);
    EXPECT_EQ(theCaret.GetWidth(), 2);
    EXPECT_FALSE(theCaret.IsShown()) << "made hidden";
    theCaret.MoveTo(cPoint(10, 20));
    theCaret.Show();
    EXPECT_TRUE(theCaret.IsShown());
    EXPECT_EQ(cUiDriver::GetPixel(*myPane, cPoint(10, 25)), 0x000000u);
    // A caret 2 wide at x 10 covers columns 10 and 11, so 12 is the first column beside it.
    EXPECT_EQ(cUiDriver::GetPixel(*myPane, cPoint(12, 25)), 0xFFFFFFu);
    EXPECT_EQ(myPane->GetImagePixel(10, 25), RGB(255, 255, 255)) << "the backing image keeps no caret";
    theCaret.Hide();
    EXPECT_EQ(cUiDriver::GetPixel(*myPane, cPoint(10, 25)), 0xFFFFFFu);
}

TEST_F(CaretTest, HideAndShowNestAndTheGuardHidesWhileItLives)
{
    cCaret theCaret(*myPane, 1, 10);
    theCaret.Show();
    theCaret.Hide();
    theCaret.Hide();
    theCaret.Show();
    EXPECT_FALSE(theCaret.IsShown()) << "hidden twice needs two shows";
    theCaret.Show();
    ASSERT_TRUE(theCaret.IsShown());
    {
        cCaretGuard theGuard(&theCaret);
        EXPECT_FALSE(theCaret.IsShown());
    }
    EXPECT_TRUE(theCaret.IsShown());
    // A guard made with no caret must come and go without effect.
    cCaretGuard theNone(nullptr);
}

TEST_F(CaretTest, ANewCaretReplacesTheOld)
{
    auto theFirst = std::make_unique<cCaret>(*myPane, 1, 10);
    theFirst->Show();
    cCaret theSecond(*myPane, 3, 10);
    EXPECT_EQ(cCaret::GetCurrent(), &theSecond);
    EXPECT_FALSE(theFirst->IsShown());
    {
        // Guarding the replaced caret must not make it current again.
        cCaretGuard theGuard(theFirst.get());
    }
    theFirst.reset();
    EXPECT_EQ(cCaret::GetCurrent(), &theSecond) << "deleting the old one leaves the new one";
}

}   // namespace
