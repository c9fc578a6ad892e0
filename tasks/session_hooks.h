#pragma once
// What the task list does when the connection changes. The toolbar's status panel follows the
// connection ("Connecting...." with the moving stripes while the line comes up, "Disconnecting...."
// while it goes down, "Not Connected" after). Both task lists start over at every connect and
// disconnect; a new session goes first to the system task list, whose last task, the yield task,
// lets the Task List run.

class zKesToolbar;

void SessionConnecting();
// Answers whether the Task List could be held for the system task list.
bool SessionConnected();
// A disconnection is wanted: with theAsk, the user is asked while tasks of this connection are
// under way, and may keep the connection (false) or let the Task List finish first (false, with
// "Disconnect When Finished" set). When it may go ahead both lists stop their current task.
bool SessionDisconnecting(bool theAsk);
void SessionDisconnected();
void ShowNotConnected();
