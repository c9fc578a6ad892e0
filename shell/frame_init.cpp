/*
 * Installs and removes the program's faces, shows the notices of two command-line switches and
 * switches the main window's frame-started flag. Start does all the setting up; Stop only takes
 * the flag back, and the destructor removes the faces. Installing and removing walk the same table
 * and look up each file in the same way.
 */
#include "shell/frame_init.h"

#include "platform/frame/app_holders.h"
#include "platform/frame/error_message.h"
#include "platform/frame/frame_app.h"
#include "platform/core/string.h"
#include "platform/ui/font.h"
#include "shell/mdi_app_desktop.h"

#include <filesystem>
#include <string>

namespace {

// The program's faces, in the order they are installed, each with the DejaVu face that stands
// for it when the program's own file is not in its directory.
struct cProgramFont {
    const char* myStem;
    const char* myStandIn;
};
constexpr cProgramFont kProgramFonts[] = {
    {"ovsanboc", "DejaVuSansCondensed-Bold.ttf"},
    {"ovsanbol", "DejaVuSans-Bold.ttf"},
    {"ovsanita", "DejaVuSans-Oblique.ttf"},
    {"ovsanmon", "DejaVuSansMono.ttf"},
    {"ovsanreg", "DejaVuSans.ttf"},
    {"ovserbol", "DejaVuSerif-Bold.ttf"},
    {"ovserreg", "DejaVuSerif.ttf"},
    {"ovnarrow", "DejaVuSansCondensed.ttf"},   // the narrow bitmap face
};

std::filesystem::path& StandInDirectory()
{
    static std::filesystem::path theDirectory = "/usr/share/fonts/truetype/dejavu";
    return theDirectory;
}

std::string FontFileOf(const cProgramFont& theFont)
{
    // With an error code the test does not throw; a path that cannot be examined counts as absent.
    std::error_code theError;
    const std::filesystem::path theOwn = std::filesystem::path(std::string(GetProgramDirectory().View())) / (std::string(theFont.myStem) + ".ttf");
    if (std::filesystem::is_regular_file(theOwn, theError))
        return theOwn.string();
    return (StandInDirectory() / theFont.myStandIn).string();
}

}   // namespace

void SetFontStandInDirectory(std::filesystem::path theDirectory)
{
    StandInDirectory() = std::move(theDirectory);
}

int InstallProgramFonts(int theInstall)
{
    int theCount = 0;
    for (const cProgramFont& theFont : kProgramFonts) {
        const std::string theFile = FontFileOf(theFont);
        theCount += theInstall ? AddFontResource(theFile) : RemoveFontResource(theFile);
    }
    // The toolkit's font database is the process's own: no other program needs telling.
    return theCount;
}

// Runs for an object that was never started as well.
zFrameInit::~zFrameInit()
{
    InstallProgramFonts(0);
}

int CheckCommandSwitches(std::string_view theCommandLine)
{
    // Only the first argument counts, and case matters: "/UC x" answers 1, while "x /UC" and "/uc"
    // answer 0.
    const std::vector<std::string_view> theArguments = cString::Tokens(theCommandLine, " \t\n");
    if (theArguments.empty())
        return 0;
    if (theArguments.front() == "/UC") {
        cErrorMessage theNotice(13295);
        return 1;
    }
    if (theArguments.front() == "/UF") {
        cErrorMessage theNotice(13296);
        return 2;
    }
    return 0;
}

namespace {

zMDIAppDesktop* DesktopOf(cApplication* theApplication)
{
    return theApplication ? dynamic_cast<zMDIAppDesktop*>(theApplication->GetMainWindow()) : nullptr;
}

}   // namespace

void zFrameInit::Start()
{
    // The faces go first, so they are installed when a switch's notice comes up. The switch
    // check's answer is not used: the start goes on after either notice.
    InstallProgramFonts(1);
    CheckCommandSwitches(GetApplication() ? std::string_view(GetApplication()->GetCommandLine()) : std::string_view());
    FramingStartNotify(dynamic_cast<cFrameApp*>(GetApplication()));
    if (zMDIAppDesktop* theDesktop = DesktopOf(GetApplication()))
        theDesktop->SetFrameStarted(1);
}

void zFrameInit::Stop()
{
    if (zMDIAppDesktop* theDesktop = DesktopOf(GetApplication()))
        theDesktop->SetFrameStarted(0);
}
