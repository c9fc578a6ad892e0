#include "shell/frame_init.h"

#include "platform/frame/app_holders.h"
#include "platform/frame/error_message.h"
#include "platform/frame/frame_app.h"
#include "platform/core/string.h"
#include "shell/mdi_app_desktop.h"

int InstallProgramFonts(int)
{
    return 0;
}

int CheckCommandSwitches(std::string_view theCommandLine)
{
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
