/*
 * Passes three menu commands on to the control tool of the design tools and enables their entries
 * once those tools are loaded. Both methods look the tools up afresh on each call, so nothing is
 * kept that could outlive them.
 */
#include "testharness/design_tool_test.h"

#include "bookdesign/dtools_init.h"
#include "bookdesign/tools_init.h"
#include "platform/ui/application.h"
#include "platform/ui/command_status.h"
#include "shell/ctrl_ztool.h"
#include "shell/kes_app.h"

namespace {

// The first and last of these also bound the command range given to the base class, so a new
// command should fall between them or the range must change.
constexpr uint16_t kCompile = 8255, kHighlightsSample = 8256, kArticleSample = 8257;

zToolsInit* GetTools()
{
    // The cast also yields null when there is no current application, so callers have one null
    // check to make.
    auto* theApplication = dynamic_cast<zzKesApp*>(cApplication::GetCurrent());
    return theApplication ? theApplication->GetToolsInit() : nullptr;
}

}   // namespace

zzDesignToolTest::zzDesignToolTest(cBureaucrat* theSuperior)
    : zzTestObj(theSuperior, "NothingButInitials", kCompile, {{kCompile, kArticleSample}})
{
}

int zzDesignToolTest::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    zToolsInit* theTools = GetTools();
    // Without the design tools the commands only take their check mark.
    if (auto* theTool = theTools ? dynamic_cast<zCtrlzTool*>(theTools->GetControlTool()) : nullptr) {
        switch (theCommand) {
        case kCompile: theTool->CompileBookDesign(); break;
        case kHighlightsSample: theTool->MakeHighlightsSample(); break;
        case kArticleSample: theTool->MakeArticleSample(); break;
        default: break;
        }
    }
    return zzTestObj::HandleCommand(theCommand, theArgument, theWord);
}

void zzDesignToolTest::UpdateCommandState(cCommandStatus& theStatus, uint16_t theWord)
{
    // The base sets its states first, so the enabling below has the last word. While the tools are
    // missing or not loaded, the base's states stand.
    zzTestObj::UpdateCommandState(theStatus, theWord);
    zToolsInit* theTools = GetTools();
    const zDToolsInit* theDesignTools = theTools ? theTools->GetDToolsInit() : nullptr;
    if (theDesignTools && theDesignTools->IsLoaded())
        for (uint16_t theCommand : {kCompile, kHighlightsSample, kArticleSample})
            theStatus.Enable(theCommand);
}
