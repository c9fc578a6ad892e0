/*
 * Checks how zColorTable settles on a mode and how each mode turns a design's colour number into a
 * colour value. The tests put a mode into a profile in the temporary home, build a table from that
 * profile and fixed DisplayCaps, and query it. No real display is consulted, so the results are
 * the same on every machine.
 */
#include "itemviewers/color_table.h"

#include "platform/core/profile.h"
#include "platform/ui/colors.h"
#include "tests/fixtures/core/temp_home.h"

#include <gtest/gtest.h>

namespace {

const zColorTable::DisplayCaps kPaletteDisplay{1, 8, 0x0100, 20};
const zColorTable::DisplayCaps kSixteenColours{4, 1, 0, 16};
const zColorTable::DisplayCaps kTwoColours{1, 1, 0, 2};
// The colour count is -1 here, which must not be taken for a small number: the table is expected
// to be RGBColor, not Monochrome.
const zColorTable::DisplayCaps kTrueColour{1, 32, 0, -1};

class ColorTableTest : public TempHomeTest {
protected:
    // With a null theMode nothing is written, so the choice falls to the display capabilities.
    cProfile Profile(const char* theMode)
    {
        cProfile profile(myHome.GetPath() / "orvane.ini");
        if (theMode)
            profile.ProfileWriteString("DISPLAY", "ColorMode", theMode);
        return profile;
    }
};

}   // namespace

TEST_F(ColorTableTest, TheModeComesFromTheSettingElseFromTheDisplay)
{
    struct Case { const char* name; const char* setting; zColorTable::DisplayCaps caps; uint16_t mode; };
    // The cases without a setting come first, because all of them name the same ini file and a
    // mode written earlier could otherwise decide them.
    const Case cases[] = {
        {"palette display", nullptr, kPaletteDisplay, zColorTable::PaletteIndex},
        {"16 colours", nullptr, kSixteenColours, zColorTable::RGBColor},
        {"two colours", nullptr, kTwoColours, zColorTable::Monochrome},
        {"true colour counting -1 colours", nullptr, kTrueColour, zColorTable::RGBColor},
        {"grey asked for on a colour display", "2", kTrueColour, zColorTable::Grey},
        {"palette asked for", "0", kTwoColours, zColorTable::PaletteIndex},
        {"a mode with no column is ignored", "7", kSixteenColours, zColorTable::RGBColor},
        {"a negative mode is ignored", "-1", kTwoColours, zColorTable::Monochrome},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const cProfile profile = Profile(c.setting);
        EXPECT_EQ(zColorTable(&profile, c.caps).GetMode(), c.mode);
    }
    EXPECT_EQ(zColorTable(nullptr, kPaletteDisplay).GetMode(), zColorTable::PaletteIndex);
}

TEST_F(ColorTableTest, EachModeMapsTheDesignsColourNumbers)
{
    struct Case { uint16_t mode; uint16_t number; uint32_t color; };
    // Palette mode puts 0x01 in the top byte above the number, so 235 gives 0x010000EB. Grey
    // weighs red, green and blue by 30, 59 and 11 and rounds: 235 has only blue 204, and (11*204 +
    // 50) / 100 is 22, or 0x16.
    const Case cases[] = {
        {zColorTable::PaletteIndex, 0, 0x01000000},
        {zColorTable::PaletteIndex, 235, 0x010000EB},
        {zColorTable::RGBColor, 10, RGB(0xBD, 0x52, 0x31)},        // kOVRed
        {zColorTable::RGBColor, 69, RGB(0xFF, 0x00, 0xFF)},        // kOVWinMagenta
        {zColorTable::RGBColor, 70, RGB(0x99, 0x99, 0x00)},
        {zColorTable::RGBColor, 235, RGB(0x00, 0x00, 0xCC)},
        {zColorTable::Grey, 10, RGB(0x6E, 0x6E, 0x6E)},
        {zColorTable::Monochrome, 7, RGB(0xDB, 0xDB, 0xDB)},       // kOVLightRed
        {zColorTable::Grey, 32, RGB(0x55, 0x55, 0x55)},            // kOVWinDarkYellow, off the formula
        {zColorTable::Grey, 70, RGB(0x88, 0x88, 0x88)},            // (30*153 + 59*153 + 50) / 100
        {zColorTable::Grey, 235, RGB(0x16, 0x16, 0x16)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.number));
        const cProfile profile = Profile(std::to_string(c.mode).c_str());
        EXPECT_EQ(zColorTable(&profile, kTrueColour).GetColor(c.number), c.color);
    }
}

TEST_F(ColorTableTest, ANumberPastTheTableIsBlackInEveryMode)
{
    for (uint16_t mode = 0; mode <= 3; ++mode) {
        SCOPED_TRACE(mode);
        const cProfile profile = Profile(std::to_string(mode).c_str());
        const zColorTable table(&profile, kTrueColour);
        // 236 is the first number past the table. In palette mode too the result is plain 0, not
        // the 0x01000000 that number 0 gives.
        EXPECT_EQ(table.GetColor(236), RGB(0, 0, 0));
        EXPECT_EQ(table.GetColor(0xFFFF), RGB(0, 0, 0));
    }
}
