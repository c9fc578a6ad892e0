#pragma once
// The task list's class names, for headers that only pass pointers or references.

class zSMTask;
class zSMTaskToken;
class zSMTaskManager;
class zSMReplicateTask;
class zSMSubscribeTask;
class zSubscription;
class zUpdateSubscription;
