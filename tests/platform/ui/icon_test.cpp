// Icons from the resources: loading, a clean failure for a missing or broken one, drawing, and the
// icon a desktop window shows in its title bar and while it is minimised.
#include "platform/ui/icon.h"

#include "platform/core/library_errors.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/device_context.h"
#include "platform/ui/mdi_frame.h"
#include "tests/fixtures/ui/test_resources.h"
#include "tests/fixtures/ui/ui_test.h"

#include <algorithm>

namespace {

constexpr COLORREF kIconColor = RGB(250, 0, 250);

class IconTest : public cUiTest {
protected:
    void SetUp() override
    {
        cUiTest::SetUp();
        myResources.Icon(9101, 16, 16, kIconColor)
            .Raw(cResourceStore::Icon, 9102, {1, 2, 3, 4})
            .Bitmap(9103, 16, 16)
            .Install();
    }
    // Whether the picture of theView has a pixel of the icon's colour.
    static bool ShowsTheIcon(cView& theView)
    {
        const cUiDriver::Picture picture = cUiDriver::TakePicture(theView);
        const uint32_t rgb = (uint32_t(GetRValue(kIconColor)) << 16) | (uint32_t(GetGValue(kIconColor)) << 8)
                             | GetBValue(kIconColor);
        return std::find(picture.myPixels.begin(), picture.myPixels.end(), rgb) != picture.myPixels.end();
    }
    cTestResources myResources;
};

TEST_F(IconTest, LoadsFromTheResourcesAndFailsCleanlyForAMissingOrBrokenOne)
{
    cIcon icon(9101);
    EXPECT_EQ(icon.GetResourceId(), 9101);
    EXPECT_EQ(icon.GetWidth(), 16);
    EXPECT_EQ(icon.GetHeight(), 16);
    EXPECT_EQ(icon.GetPixel(5, 5), kIconColor);
    EXPECT_EQ(icon.GetPixel(0, 0), kColorNone);
    EXPECT_THROW(cIcon{9102}, xResourceNotLoaded);
    // A bitmap of the number is not an icon.
    EXPECT_THROW(cIcon{9103}, xResourceNotFound);
    EXPECT_THROW(cIcon{9104}, xResourceNotFound);
}

TEST_F(IconTest, DrawsAtAPointAndLeavesItsTransparentPixels)
{
    cIcon icon(9101);
    cBitmap canvas(30, 30, RGB(255, 255, 255));
    {
        cDeviceContext dc(canvas);
        icon.Draw(dc, 10, 10);
    }
    EXPECT_EQ(canvas.GetPixel(10, 10), RGB(255, 255, 255));
    EXPECT_EQ(canvas.GetPixel(11, 10), kIconColor);
    EXPECT_EQ(canvas.GetPixel(25, 25), kIconColor);
    EXPECT_EQ(canvas.GetPixel(26, 26), RGB(255, 255, 255));
}

TEST_F(IconTest, ADesktopWindowShowsItsIconInTheTitleBarAndWhileMinimised)
{
    auto* frame = new cMDIFrame(&App(), 0);
    App().SetMainWindow(frame);
    frame->Show(1);
    cIcon icon(9101);
    auto* window = new cView(frame, "W", nullptr, cRect(10, 10, 210, 160));
    window->Show();
    EXPECT_FALSE(ShowsTheIcon(*frame));
    window->SetIcon(&icon);
    EXPECT_EQ(window->GetIcon(), &icon);
    EXPECT_TRUE(ShowsTheIcon(*frame));
    window->Minimize();
    ASSERT_TRUE(window->IsIconic());
    EXPECT_TRUE(ShowsTheIcon(*frame));
    window->SetIcon(nullptr);
    EXPECT_FALSE(ShowsTheIcon(*frame));
    delete window;
}

}   // namespace
