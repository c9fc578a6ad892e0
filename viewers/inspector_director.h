#pragma once
// zInspectorDirector: the document window of one open item. There is at most one per item (found
// by the item's id) and it has at most one viewer window, window id 0. It keeps the top item
// viewer of that window, is registered under the item's id so that changes of the item reach it
// (8658), routes commands between the application, its window's viewer and the command dictionary
// (type code 444), closes its window with the viewer's save-or-discard decision, and prints.
//
// The viewers in its list are not its own: each belongs to its window (zViewerWindow).
//
// zCloseCallback: a function told the item's id once the window has closed.

#include "items/oid.h"
#include "platform/core/point.h"
#include "platform/ui/doc_window.h"
#include "viewers/forward.h"

#include <cstdint>
#include <memory>
#include <vector>

class cApplication;
class cRect;
class zViewerWindow;

class zCloseCallback : public cObject {
    OV_CLASS(zCloseCallback, cObject)

    using Function = void (*)(void* theData, const zOID& theItem);
    zCloseCallback(Function theFunction, void* theData) : myFunction(theFunction), myData(theData) {}
    void Call(const zOID& theItem) const
    {
        if (myFunction)
            myFunction(myData, theItem);
    }

private:
    Function myFunction;
    void* myData;
};

class zInspectorDirector : public cDocWindow {
    OV_CLASS(zInspectorDirector, cDocWindow)

    static constexpr int16_t INSPDIR_MAXWINDOWCOUNT = 1;
    static constexpr uint16_t kTargetType = 444;
    static constexpr uint16_t kCmdItemChanged = 8658;

    // What the confirm question answers, and what closing does with it.
    enum CloseDecision : uint16_t { Cancel = 0, Save = 1, Discard = 2, NothingToSave = 3 };

    zInspectorDirector(const zOID& theItem, cApplication* theApplication);
    ~zInspectorDirector() override;

    // The first director of the application whose item is the same object as theItem (temporary
    // ids compare after translation); null when none.
    static zInspectorDirector* FindForItem(const zOID& theItem);

    const zOID* GetzOID() const { return &myItem; }

    // -- the viewers of the windows, by window id
    zVWView* GetViewer(int16_t theWindowId) const;
    // The index of the window whose viewer theViewer is; -1 when none.
    int16_t GetViewerId(const zVWView* theViewer) const;
    int16_t AddViewer(zVWView* theViewer);
    int16_t SetViewer(int16_t theWindowId, zVWView* theViewer);
    void RemoveViewer(zVWView* theViewer);
    uint32_t GetViewerCount() const { return uint32_t(myViewers.size()); }
    // Window 0, when it is a viewer window.
    zViewerWindow* GetViewerWindow() const;

    void AddCloseCallback(zCloseCallback::Function theFunction, void* theData);
    // Hands theAction (a zChange) to every viewer of the list.
    void BroadcastAction(uint16_t theWord, cObject* theAction);

    // -- windows
    // Makes the viewer window in the application's desktop and places it so that its client area
    // is theRect (empty: the desktop's default); maximised when the desktop's active window is.
    virtual zViewerWindow* CreateViewerWindow(const cRect& theRect, uint16_t theStyle);
    // Brings window 0 to the top, restores it and activates it.
    virtual void Activate();
    // Closes theWindow after asking its viewer what to do with changes; false when refused.
    virtual bool CloseWindow(cView* theWindow);
    // Closes the window whose viewer theViewer is (only compared, never used: it may be gone).
    virtual void CloseViewer(const cObject* theViewer);
    // Closes every window; without theForce CanClose decides first. True when closed; the
    // director then deletes itself. Inside itself it closes nothing.
    virtual bool CloseAll(bool theForce, uint16_t theArgument);
    bool CloseAll() override { return CloseAll(false, 0); }
    int CanClose() override { return 1; }
    bool CloseView(cView* theView) override { return CloseWindow(theView ? theView : GetCurrentWindow()); }
    // 1 while printing, else the document state's modified bit.
    int IsModified() override;

    // -- saving
    // Commits the registered item onto theTaskList; a non-zero answer tells the viewers (a zChange
    // of code 1) and clears the changed bit of the document state.
    virtual uint16_t SaveItem(const zOID& theTaskList);
    bool GetSaveFlag() const { return mySaveFlag != 0; }
    void SetSaveFlag(bool theFlag) { mySaveFlag = theFlag ? 1 : 0; }
    bool WasCloseRefused() const { return myCloseRefused != 0; }
    // The last save's commit failed: the changes it held were not stored, and a viewer that goes
    // must not revert them and queue the old copy in their place.
    bool HasSaveFailed() const { return mySaveFailed; }

    // The process-wide printing flag: set while a print builds or activates the viewer it prints.
    static bool IsPrinting();
    static void SetPrinting(bool theFlag);

    // -- commands
    // A command of the menus or their keys that the viewer holding the keyboard focus in this
    // director's window enables (a text being edited: Cut, Paste, Delete, the styles) goes to that
    // viewer; every other command is the director's.
    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
    // The menu's Print reaches the active window's director, which runs it; the focused viewer
    // enables its own commands.
    void UpdateCommandState(cCommandStatus& theStatus, uint16_t theWord) override;
    // The viewer on the chain of supervisors of the view that has the keyboard focus, when that
    // view is inside one of this director's windows; null otherwise.
    zVWView* GetFocusedViewer() const;
    // The current window first, then the dictionary at 444; the other order. The answers are the
    // dictionary's (bit 2 set: not handled; 3: nothing handled).
    virtual uint16_t RouteCommand(uint16_t theCommand, cObject* theArgument, uint16_t thePhase, uint16_t* theOut);
    virtual uint16_t RouteCommandDictFirst(uint16_t theCommand, cObject* theArgument, uint16_t thePhase,
                                           uint16_t* theOut);

    // -- printing
    // Lays window 0's viewer out for a page of thePageSize printer dots.
    virtual void PreparePrintPage(const cPoint& thePageSize);
    // theValue × (theFrom × 100000 ÷ theTo) ÷ 100000, as the printer and screen conversions do; in
    // 64 bits, so large values keep their size.
    static int32_t ConvertResolution(int32_t theValue, int32_t theFrom, int32_t theTo);

protected:
    void OnViewActivated(cView* theView) override;

private:
    void Print();
    // 8660: the target takes the focus (now, or at the window's next activation), else the next field
    // after the origin does.
    void ApplyTabChange(const zTabChangeObject& theChange);
    void SendToCollections(uint16_t theCommand);
    // The decision for closing theViewer: the confirm question when it holds changes.
    CloseDecision AskCloseDecision(zVWView& theViewer);
    int HandleOwnCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord);

    std::vector<zVWView*> myViewers;                       // not owned
    std::vector<std::unique_ptr<zCloseCallback>> myCloseCallbacks;
    uint16_t mySaveFlag = 0;
    uint16_t myCloseRefused = 0;
    bool mySaveFailed = false;
    zOID myItem;
};
