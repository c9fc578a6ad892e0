#include "testharness/design_tool_test.h"

#include "bookdesign/dtools_init.h"
#include "bookdesign/tools_init.h"
#include "platform/frame/error_message.h"
#include "platform/ui/application.h"
#include "platform/ui/command_status.h"
#include "shell/kes_app.h"

namespace {

constexpr uint16_t kCompile = 8255, kHighlightsSample = 8256, kArticleSample = 8257;
constexpr uint16_t kNotAvailableYet = 13258;

zToolsInit* GetTools()
{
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
    // The compile and sample commands belong to the developer control tool of the design tools,
    // which are not built: the commands say so rather than doing nothing.
    if (theCommand >= kCompile && theCommand <= kArticleSample)
        cErrorMessage theNotice(kNotAvailableYet);
    return zzTestObj::HandleCommand(theCommand, theArgument, theWord);
}

void zzDesignToolTest::UpdateCommandState(cCommandStatus& theStatus, uint16_t theWord)
{
    zzTestObj::UpdateCommandState(theStatus, theWord);
    zToolsInit* theTools = GetTools();
    const zDToolsInit* theDesignTools = theTools ? theTools->GetDToolsInit() : nullptr;
    if (theDesignTools && theDesignTools->IsLoaded())
        for (uint16_t theCommand : {kCompile, kHighlightsSample, kArticleSample})
            theStatus.Enable(theCommand);
}
