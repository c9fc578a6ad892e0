#pragma once
// zSMToDoDoc: the Task List window, in which the user watches and steers one task list: a status
// panel with what the list does, a row per task, the buttons Pause (or Continue), Start Over, Do
// This Next, Delete and Session Log, and "Disconnect When Finished". The list keeps its rows and
// its status object up to date; the window reads the list and calls its operations. The Session
// Log window is a second view of it, made on the first "Session Log".

#include "items/oid.h"
#include "platform/ui/doc_window.h"
#include "tasks/task_list_window.h"

#include <cstdint>

class cListBox;
class zSMTaskManager;
class zSMTaskToken;

class zSMToDoDoc : public cDocWindow, public zTaskListWindow {
    OV_CLASS(zSMToDoDoc, cDocWindow)

    static constexpr uint16_t kTemplate = 9816;
    static constexpr uint16_t kSessionLogTemplate = 9819;
    enum Control : uint16_t {
        kPause = 8850, kContinue = 8851, kStartOver = 8852, kDelete = 8853, kDoThisNext = 8854,
        kSessionLog = 8855, kLogOk = 8857, kDisconnectCheck = 8858, kList = 9817, kPanel = 9818, kLogText = 9822,
    };
    // What the list box tells its owner, and the editorial mode's close request.
    static constexpr uint16_t kRowDoubleClicked = 16;
    static constexpr uint16_t kSelectionChanged = 17;
    static constexpr uint16_t kEditorialClose = 9187;
    static constexpr uint16_t kDeleteBox = 9823;
    static constexpr uint16_t kUnavailableBox = 9824;
    static constexpr uint16_t kDeleteAnswer = 13654;
    static constexpr uint32_t kLogLimit = 32765;

    // The window of theList in the application's desktop, shown.
    zSMToDoDoc(const zOID& theList, cBureaucrat* theOwner);
    // Tells the list that its window is gone.
    ~zSMToDoDoc() override;

    // Builds the view again when it went, else shows it; the current task's row in the middle.
    void Show() override;
    void EnableStartOver(bool theOn) override;
    void SetDisconnectCheck(bool theOn) override;
    // The selected row decides which of Delete and Do This Next may act on it.
    void SelectionChanged() override;
    void ShowSessionLog();
    // The list went first: nothing is told to it any more.
    void ForgetTaskList() { myTaskListzOID = zOID(); }
    void OnTaskListGone() override;

    cView* GetView() const { return myView; }
    cView* GetSessionLogWindow() const { return mySessionLogWindow; }
    const zOID& GetTaskListzOID() const { return myTaskListzOID; }

    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
    int OnKeyDown(uint16_t theKey) override;
    int OnChar(uint16_t theChar) override;
    bool CloseView(cView* theView) override;
    void OnViewRemoved(cView* theView) override;

private:
    cView* Build();
    // Hands the list the view's rows and panel, and shows the list's flag in the check box.
    void AttachToList();
    cListBox* GetList() const;
    // The selected row's index; -1 when none.
    int32_t GetSelectedRow() const;
    const zSMTaskToken* GetSelectedToken() const;
    void OnPause();
    void OnContinue();
    void OnStartOver();
    void OnDelete();
    void OnDoThisNext();
    void OpenSelectedItem();
    void SetPanelTextWidth(int32_t theWidth);
    // Swaps the shown one of Pause and Continue, the focus moving along.
    void SwapButtons(uint16_t theShown, uint16_t theHidden);
    void CreateSessionLogWindow();

    cView* mySessionLogWindow = nullptr;   // owned by the desktop; cleared when it goes
    cView* myView = nullptr;               // the same
    zOID myTaskListzOID;
};
