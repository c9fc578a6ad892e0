#pragma once
// zTlbTaskStatusObj: a task list's status object on the toolbar's panel. Besides what every task
// status object shows it keeps the panel's count text ("Task 2 of 3", "All Tasks Completed") up to
// date, and shows nothing at all while another status object has the panel.

#include "tasks/task_status_obj.h"

#include <cstdint>
#include <string_view>

class zTlbTaskStatusObj : public zSMTaskStatusObj {
    OV_CLASS(zTlbTaskStatusObj, zSMTaskStatusObj)

    // The draw-text control of the toolbar's panel that shows the count.
    static constexpr uint16_t kCountTextId = 12968;

    zTlbTaskStatusObj() = default;

    // Looks the count text up in the panel first.
    void AttachPanel(zKesPanel* thePanel) override;
    void ShowListState(zSMTaskManager* theList) override;
    void Finish() override;

    void SetCountText(std::string_view theText);
    void ClearCountText();

private:
    uint16_t myCountText = 0;   // the control's handle, which names nothing once the panel is gone
    uint16_t myTaskCount = 0xFFFF;
};
