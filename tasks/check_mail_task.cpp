#include "tasks/check_mail_task.h"

#include "tasks/new_object_p.h"

zSMCheckMailTask::zSMCheckMailTask() : zSMTask(kCheckMailTaskzOID, "Check Mail", kMailTopFolderzOID, {true, false, true}) {}

zOID zSMCheckMailTask::Create() { return AddNewObject(std::make_unique<zSMCheckMailTask>()); }
