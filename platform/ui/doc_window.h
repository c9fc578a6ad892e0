#pragma once
// A document window: the object behind one or more windows of the desktop (its views, each a
// window with a title). It supervises its views (their unhandled commands and keys come here,
// then go to its owner), keeps their list and the current one, and carries the document's state
// word. When its last view goes it deletes itself, after the current message; CloseAll closes
// every view and so deletes the document window, also while the library walks the application's
// list of document windows. The application lists every document window that exists.

#include "platform/ui/bureaucrat.h"
#include "platform/ui/forward.h"

#include <cstdint>
#include <vector>

class cDocWindow : public cBureaucrat {
    OV_CLASS(cDocWindow, cBureaucrat)

    // State word bits.
    static constexpr uint16_t kStateModified = 0x08;
    static constexpr uint16_t kStateChanged = 0x10;

    // theOwner is the application or the window that the library names for new documents (the
    // MDI frame); theFlags and theKind are the two values the program passes (1 and 0).
    explicit cDocWindow(cBureaucrat* theOwner, uint16_t theFlags = 1, uint16_t theKind = 0);
    ~cDocWindow() override;

    cBureaucrat* GetOwner() const { return GetSupervisor(); }

    // The window list.
    void AddWindow(cView* theView);
    void LeaveWindow(cView* theView);       // takes it out of the list (does not close it)
    int32_t IndexOf(const cView* theView) const;   // -1 when not listed
    uint32_t GetWindowCount() const { return static_cast<uint32_t>(myWindows.size()); }
    cView* GetWindowAt(uint32_t theIndex) const { return theIndex < myWindows.size() ? myWindows[theIndex] : nullptr; }
    cView* FindWindowById(uint16_t theId) const;
    std::vector<cView*> GetWindows() const { return myWindows; }
    cView* GetFrame() const { return myWindows.empty() ? nullptr : myWindows.front(); }
    cView* GetLastFrame() const { return myWindows.empty() ? nullptr : myWindows.back(); }
    // The view that was active last (the current window); null when none.
    cView* GetCurrentWindow() const;
    cView* GetActiveView() const { return GetCurrentWindow(); }

    uint16_t GetState() const { return myState; }
    void SetState(uint16_t theState) { myState = theState; }
    uint16_t GetFlags() const { return myFlags; }
    uint16_t GetKind() const { return myKind; }

    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
    // Escape, Enter, Space and Tab reach OnKeyDown and OnChar first; Tab moves the focus.
    int HandleKey(uint16_t theKey, uint16_t theRepeat, uint16_t theFlags) override;
    int HandleChar(uint8_t theChar, uint16_t theRepeat, uint16_t theFlags) override;
    virtual int OnKeyDown(uint16_t theKey) { (void)theKey; return 0; }
    virtual int OnChar(uint16_t theChar) { (void)theChar; return 0; }
    // Next control of the current view; the previous one with Shift held.
    virtual void MoveFocus();

    virtual int IsModified() { return (myState & kStateModified) != 0; }
    // 0 refuses closing a view (and so the document window).
    virtual int CanClose() { return 1; }
    // Closes theView (null: the active view) after CanClose agreed; false when refused.
    virtual bool CloseView(cView* theView);
    bool CloseFirstView() { return CloseView(GetFrame()); }
    bool CloseLastView() { return CloseView(GetLastFrame()); }
    // Asks CanClose once and closes every view; the document window then deletes itself.
    virtual bool CloseAll();
    // Deletes the document window after the current message.
    void DeleteLater();
    bool IsDeleting() const { return myIsDeleting; }

    // The five notifications that subclasses may take: a view came, went, became active; the
    // state word changed; the document window is about to go.
    virtual void OnViewAdded(cView* theView) { (void)theView; }
    virtual void OnViewRemoved(cView* theView) { (void)theView; }
    virtual void OnViewActivated(cView* theView) { (void)theView; }
    virtual void OnStateChanged() {}
    virtual void OnClosing() {}

    // The library tells the document window which of its views became active.
    void ViewActivated(cView* theView);

private:

    std::vector<cView*> myWindows;   // not owned: each is owned by the desktop
    uint16_t myCurrentHandle = 0;    // the current window, by handle so it cannot dangle
    uint16_t myState = 0;
    uint16_t myFlags;
    uint16_t myKind;
    bool myIsDeleting = false;
};
