#pragma once
// What the task list does when the connection changes, as far as the application needs it now:
// the toolbar's status panel follows the connection ("Connecting...." with the moving stripes
// while the line comes up, "Disconnecting...." while it goes down, "Not Connected" after). The
// task lists' own session work joins these once the lists run tasks.

class zKesToolbar;

void SessionConnecting();
void SessionConnected();
void SessionDisconnecting();
void SessionDisconnected();
void ShowNotConnected();
