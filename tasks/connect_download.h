#pragma once
// The task list's side of connect on demand: Connect in the "Open" question queues a retrieve task
// for the item into the system task list, to run first once the connection is up; its end, whatever
// the outcome, tells the dialog that its wait is over.

// Gives the connection helper its download hook; Uninstall takes it away again.
void InstallConnectDownloads();
void UninstallConnectDownloads();
