// The frame start-up object's faces: registered with the window layer at start, removed when the
// object goes, each the program's own file when there is one and its DejaVu stand-in otherwise.

#include "platform/frame/app_holders.h"
#include "shell/frame_init.h"
#include "tests/shell/shell_fixture.h"

#include <filesystem>
#include <fstream>

namespace {

class FrameInitTest : public ShellTest {
protected:
    void TearDown() override
    {
        ShellTest::TearDown();
        SetFontStandInDirectory("/usr/share/fonts/truetype/dejavu");
    }
};

TEST_F(FrameInitTest, StartAddsTheEightFacesAndDestructionRemovesThem)
{
    Start();
    // Start has added them already: a second add finds each there.
    EXPECT_EQ(InstallProgramFonts(1), 0);
    EXPECT_EQ(InstallProgramFonts(0), 8);
    EXPECT_EQ(InstallProgramFonts(0), 0) << "nothing left to remove";
    EXPECT_EQ(InstallProgramFonts(1), 8);
}

TEST_F(FrameInitTest, MissingFontFilesAddNothingAndTheRestStillCounts)
{
    Start();
    InstallProgramFonts(0);
    SetFontStandInDirectory(myHome / "nowhere");
    EXPECT_EQ(InstallProgramFonts(1), 0);
    // The program's own file in its directory wins over the stand-in.
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                               std::filesystem::path(std::string(GetProgramDirectory().View())) / "ovsanreg.ttf");
    EXPECT_EQ(InstallProgramFonts(1), 1);
    EXPECT_EQ(InstallProgramFonts(0), 1);
}

}   // namespace
