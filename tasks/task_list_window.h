#pragma once
// The window in which the user watches and steers a task list, as the list sees it: the list keeps
// it up to date and the window, which owns itself, detaches from the list when it goes.

class zTaskListWindow {
public:
    virtual ~zTaskListWindow() = default;

    // Brought forward (built again when its view went).
    virtual void Show() = 0;
    virtual void EnableStartOver(bool theOn) = 0;
    virtual void SetDisconnectCheck(bool theOn) = 0;
    // The rows or the current task changed: the buttons follow the selected row.
    virtual void SelectionChanged() = 0;
    // The list is going: the window tells it nothing any more, and closes.
    virtual void OnTaskListGone() = 0;
};
