/*
 * Keeps the count text on a status panel in step with a task list, then lets the base class show
 * the rest. AttachPanel must have found the text control first; until then the text calls do
 * nothing.
 */
#include "tasks/toolbar_task_status_obj.h"

#include "items/transferable.h"
#include "platform/core/dyn_string.h"
#include "platform/ui/draw_text.h"
#include "shell/kes_panel.h"
#include "tasks/task_manager.h"

#include <string>

void zTlbTaskStatusObj::AttachPanel(zKesPanel* thePanel)
{
    auto* count = thePanel ? dynamic_cast<cDrawText*>(thePanel->FindSubview(kCountTextId)) : nullptr;
    myCountText = count ? count->GetHandle() : 0;
    zSMTaskStatusObj::AttachPanel(thePanel);
}

void zTlbTaskStatusObj::ShowListState(zSMTaskManager* theList)
{
    // Returning before the base call leaves the panel wholly untouched while this object is
    // inactive.
    if (!IsActive())
        return;
    if (!IsConnected()) {
        ClearCountText();
    } else if (theList) {
        myTaskCount = theList->GetTaskCount();
        // The 16-bit sum turns an index of -1 into 0, which leaves the count text as it is. With
        // three tasks, index 1 gives "Task 2 of 3" and index 3 gives next = 4, past the count, so
        // all are completed.
        const uint16_t next = uint16_t(theList->GetCurrentIndex() + 1);
        if (next != 0) {
            if (myTaskCount < next) {
                SetGaugeHidden(1);
                SetCountText("All Tasks Completed");
            } else {
                cDynString text("Task %%1 of %%2");
                text.ReplaceArguments({std::to_string(next), std::to_string(myTaskCount)});
                SetCountText(text.View());
            }
        }
    }
    zSMTaskStatusObj::ShowListState(theList);
}

void zTlbTaskStatusObj::SetCountText(std::string_view theText)
{
    // Each change of the list tells its count again; the same text is not laid out anew.
    if (auto* count = dynamic_cast<cDrawText*>(cView::FromHandle(myCountText)); count && count->GetText().View() != theText)
        count->SetText(theText);
}

void zTlbTaskStatusObj::ClearCountText()
{
    StopAnimation();
    SetGaugeHidden(1);
    SetCountText("");
}

void zTlbTaskStatusObj::Finish()
{
    ClearCountText();
    zSMTaskStatusObj::Finish();
}
