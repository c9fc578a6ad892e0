// Text widths come from a table of character advances: a text must then be drawn exactly where
// its characters were measured, pairs that a font would kern included.

#include "platform/ui/bitmap.h"
#include "platform/ui/colors.h"
#include "platform/ui/device_context.h"
#include "platform/ui/font.h"
#include "tests/fixtures/ui/ui_test.h"

#include <string>

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

class FontWidthTest : public cUiTest {};

TEST_F(FontWidthTest, TextIsDrawnWhereItsCharactersWereMeasured)
{
    // Pairs that a kerning font pulls together, a ligature candidate, and a byte above 127.
    const std::string kTexts[] = {"AVAWAY To Ta", "office fluff", "Caf\xe9 \x80 5", "LT Yo r."};
    for (const std::string& theText : kTexts) {
        SCOPED_TRACE(theText);
        cBitmap theCanvas(240, 60, kWhite);
        cDeviceContext theDC(theCanvas);
        cFontSelection theSelection(theDC, cFont(std::string_view("DejaVu Sans"), 14));
        theDC.SetBkMode(TRANSPARENT);
        int32_t theSum = 0;
        for (char theChar : theText)
            theSum += theDC.GetTextWidth(std::string_view(&theChar, 1));
        EXPECT_EQ(theDC.GetTextWidth(theText), theSum);

        // The whole text on the first row, each character at its summed place on the second.
        theDC.TextOut(2, 0, theText);
        int32_t theX = 2;
        for (char theChar : theText) {
            theDC.TextOut(theX, 30, std::string_view(&theChar, 1));
            theX += theDC.GetTextWidth(std::string_view(&theChar, 1));
        }
        int theDifferent = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < theCanvas.GetWidth(); ++x)
                theDifferent += theCanvas.GetPixel(x, y) != theCanvas.GetPixel(x, y + 30) ? 1 : 0;
        EXPECT_EQ(theDifferent, 0) << "the drawn text moved glyphs away from their measured places";
    }
}

}   // namespace
