/*
 * Logs each line before it tries the test pane, and asks the current application for a new
 * document when no pane takes the line.
 */
#include "testharness/test_report.h"

#include "platform/frame/frame_log.h"
#include "platform/ui/application.h"
#include "testharness/kestrin_pane.h"

void zzTestReport::Write(std::string_view theLine)
{
    if (cFrameLog* theLog = GetFrameLog())
        theLog->LogLine(theLine);
    if (zzKestrinPane::ShowLine(theLine))
        return;
    if (cApplication* theApplication = cApplication::GetCurrent())
        theApplication->CreateDocument();
}
