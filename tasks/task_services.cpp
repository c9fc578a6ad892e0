/*
 * Answers that hold until a derived class overrides them: the void calls do nothing, a run counts
 * as unscheduled, and the makers return null.
 */
#include "tasks/task_services.h"

#include "tasks/task_list_window.h"
#include "tasks/task_status_view.h"

void zTaskServices::SetUpdateTime(const cTimeStamp&) {}

bool zTaskServices::IsScheduledRun() const { return false; }

std::unique_ptr<zTaskStatusView> zTaskServices::MakeToolbarStatus() { return nullptr; }

void zTaskServices::ShowOnToolbar(zTaskStatusView&) {}

void zTaskServices::RemoveFromToolbar(zTaskStatusView&) {}

zTaskListWindow* zTaskServices::MakeTaskListWindow(const zOID&) { return nullptr; }
