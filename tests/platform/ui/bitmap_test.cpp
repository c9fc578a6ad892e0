/*
 * Checks loading bitmaps from resources, drawing one frame of a strip and copying an off-screen
 * image. The fixture installs a small set of test resources before each test, and results are read
 * back pixel by pixel after the device context that drew them has gone out of scope.
 */
#include "platform/ui/bitmap.h"

#include "platform/core/library_errors.h"
#include "platform/ui/device_context.h"
#include "tests/fixtures/ui/test_resources.h"
#include "tests/fixtures/ui/ui_test.h"

namespace {

class BitmapTest : public cUiTest {
protected:
    void SetUp() override
    {
        cUiTest::SetUp();
        // 9001 is a good image, 9002 holds four bytes that do not form a bitmap, and 9003 is left
        // out on purpose. So a broken resource and a missing one can be told apart by their
        // exceptions.
        myResources.Bitmap(9001, 30, 10, 3).Raw(cResourceStore::Bitmap, 9002, {1, 2, 3, 4}).Install();
    }
    cTestResources myResources;
};

TEST_F(BitmapTest, LoadsFromTheResourcesAndFailsCleanlyForAMissingOrBrokenOne)
{
    std::unique_ptr<cBitmap> theBitmap = cBitmap::FromResource(9001);
    EXPECT_EQ(theBitmap->GetWidth(), 30);
    EXPECT_EQ(theBitmap->GetHeight(), 10);
    EXPECT_EQ(theBitmap->GetResourceId(), 9001);
    EXPECT_TRUE(ISKINDOF(cBitmap, theBitmap.get()));
    EXPECT_THROW(cBitmap::FromResource(9003), xResourceNotFound);
    EXPECT_THROW(cBitmap::FromResource(9002), xResourceNotLoaded);
}

TEST_F(BitmapTest, TheApplicationLoadsAResourceImageIntoABitmap)
{
    cBitmap theTarget(1, 1);
    EXPECT_EQ(App().LoadResourceImage(9001, &theTarget), 1);
    EXPECT_EQ(theTarget.GetWidth(), 30);
    cObject theOther;
    // A target that is not a cBitmap gives 0, while a missing resource throws.
    EXPECT_EQ(App().LoadResourceImage(9001, &theOther), 0);
    EXPECT_THROW(App().LoadResourceImage(9003, &theTarget), xResourceNotFound);
    EXPECT_EQ(theTarget.GetWidth(), 30) << "a failed load leaves the bitmap as it was";
}

TEST_F(BitmapTest, DrawsOneFrameOfAStrip)
{
    std::unique_ptr<cBitmap> theStrip = cBitmap::FromResource(9001);
    ASSERT_EQ(theStrip->GetFrameWidth(3), 10);
    cBitmap theCanvas(20, 20, RGB(255, 255, 255));
    {
        cDeviceContext theDC(theCanvas);
        // Frame 1 of 3 covers columns 10 to 19 of the strip and lands on columns 5 to 14 of the
        // canvas, so canvas pixel 14,14 comes from strip pixel 19,9. Column 15 must stay white.
        theStrip->DrawFrame(theDC, 5, 5, 1, 3);
    }
    EXPECT_EQ(theCanvas.GetPixel(5, 5), theStrip->GetPixel(10, 0));
    EXPECT_EQ(theCanvas.GetPixel(14, 14), theStrip->GetPixel(19, 9));
    EXPECT_NE(theCanvas.GetPixel(5, 5), theStrip->GetPixel(0, 0));
    EXPECT_EQ(theCanvas.GetPixel(15, 5), RGB(255, 255, 255));
}

TEST_F(BitmapTest, OffScreenBitmapTakesDrawingAndIsCopiedIntoAPane)
{
    cBitmap theOffScreen(8, 8, RGB(0, 0, 0));
    {
        cDeviceContext theDC(theOffScreen);
        // The right edge is exclusive: columns 0 to 3 turn yellow and 4 to 7 stay black. Column 9
        // lies outside the 8 pixels and reads as kColorNone.
        theDC.FillRect(cRect(0, 0, 4, 8), RGB(255, 255, 0));
    }
    cBitmap theCopy(theOffScreen);
    EXPECT_EQ(theCopy.GetPixel(1, 1), RGB(255, 255, 0));
    EXPECT_EQ(theCopy.GetPixel(6, 1), RGB(0, 0, 0));
    EXPECT_EQ(theCopy.GetPixel(9, 1), kColorNone);
}

}   // namespace
