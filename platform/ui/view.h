#pragma once
// The base of every window of the class library: the MDI frame, the desktop's document views,
// dialogs, controls and (later) panes. A view has a Qt widget as its peer, a parent that owns it,
// the children it owns, a view id (a control's id is its command id), a handle by which messages
// reach it, and one dispatch switch that turns messages into calls of typed handlers.
//
// A view made with the MDI frame (or its client area) as parent is a window of the desktop: a
// document view with a title, listed in its document window. Closing is a question first: Close
// asks, then hides the view and posts its destruction, which the loop carries out after the
// current message; a view is never deleted inside one of its own handlers by the library.

#include "platform/core/dyn_string.h"
#include "platform/core/rect.h"
#include "platform/ui/bureaucrat.h"
#include "platform/ui/forward.h"
#include "platform/ui/win_constants.h"
#include "platform/ui/window_message.h"

#include <cstdint>
#include <string>
#include <memory>
#include <string_view>
#include <vector>

class cViewPeer;
class cWindowTemplate;

// The window placement record: length 22, flags, the show command (3 when maximised), the
// minimised and maximised positions and the normal rectangle, as 16-bit values.
struct cWindowPlacement {
    uint16_t myLength = 22;
    uint16_t myFlags = 0;
    uint16_t myShowCommand = SW_SHOWNORMAL;
    int16_t myMinX = 0, myMinY = 0;
    int16_t myMaxX = 0, myMaxY = 0;
    int16_t myLeft = 0, myTop = 0, myRight = 0, myBottom = 0;
};

class cView : public cBureaucrat {
    OV_CLASS(cView, cBureaucrat)

    // Rectangle values that leave the choice to the window system (the MDI default 0x8000).
    static constexpr int32_t kDefaultPosition = 0x8000;

    // A child view at theRect (pixels, relative to the parent's client area), or a top-level
    // window when theParent is null. The parent owns it.
    cView(cView* theParent, const cRect& theRect, uint16_t theId = 0, uint32_t theStyle = WS_CHILD | WS_VISIBLE);
    // A window of the desktop made in theDesktop (the MDI frame or its client area) with a title,
    // listed in theDocWindow (which may be null); hidden until shown.
    cView(cView* theDesktop, std::string_view theTitle, cDocWindow* theDocWindow,
          const cRect& theRect = cRect(kDefaultPosition, kDefaultPosition, kDefaultPosition, kDefaultPosition));
    // A window of the desktop built from window template theTemplateId: its title, size and
    // controls are the template's; the controls' owner is theOwner (the document window when null).
    cView(cView* theDesktop, uint16_t theTemplateId, cDocWindow* theDocWindow, cBureaucrat* theOwner = nullptr);
    ~cView() override;

    // The handle by which messages reach the view; 0 is never a view's.
    uint16_t GetHandle() const { return myHandle; }
    static cView* FromHandle(uint16_t theHandle);   // null when the view is gone
    static bool IsWindow(uint16_t theHandle) { return FromHandle(theHandle) != nullptr; }

    uint16_t GetId() const { return myId; }
    void SetId(uint16_t theId) { myId = theId; }
    uint32_t GetStyle() const { return myStyle; }
    // A desktop window's title bar follows WS_SYSMENU, WS_MINIMIZEBOX, WS_MAXIMIZEBOX, WS_THICKFRAME.
    void SetStyle(uint32_t theStyle);
    uint32_t GetExStyle() const { return myExStyle; }
    // WS_EX_TRANSPARENT: the view is drawn over its siblings and lets them show under it.
    void SetExStyle(uint32_t theExStyle);

    cView* GetParent() const { return myParent; }
    // A snapshot, so a walk survives a child closing itself.
    std::vector<cView*> GetChildren() const { return myChildren; }
    uint32_t GetChildCount() const { return static_cast<uint32_t>(myChildren.size()); }
    cView* GetChild(uint32_t theIndex) const { return theIndex < myChildren.size() ? myChildren[theIndex] : nullptr; }
    cView* FindChild(uint16_t theId) const;        // a direct child
    cView* FindSubview(uint16_t theId) const;      // any descendant, depth first in order
    bool IsChild(const cView* theView) const;      // theView lies anywhere below this view
    bool IsTopLevel() const { return myParent == nullptr; }
    bool IsDesktopWindow() const { return myIsDesktopWindow; }
    cDocWindow* GetDocWindow() const { return myDocWindow; }
    // The view at the top of this view's tree (the dialog, the desktop window, the frame).
    cView* GetTopView();

    // Title (Windows-1252).
    virtual void SetTitle(std::string_view theTitle);
    cDynString GetTitle() const;
    // The icon a desktop window shows in its title bar and while minimised; null for none. The
    // view does not own it: it must outlive the view or be taken back first.
    void SetIcon(const cIcon* theIcon);
    const cIcon* GetIcon() const { return myIcon; }

    // Showing and enabling. Enable passes the state to every control of the view.
    virtual void Show(int theState = 1);
    void Hide() { Show(0); }
    bool IsVisible() const;
    // Writes a picture of the window as it is now to thePath (UTF-8) as a PNG file; false on failure.
    bool SavePicture(const std::string& thePath) const;
    virtual void Enable(int theState = 1);
    bool IsEnabled() const;

    // Focus.
    void SetFocus();
    void TakeFocus() { SetFocus(); }
    bool HasFocus() const;
    // The view or one of its descendants has the focus: a viewer window's focus flag, which
    // holds while a child control has the focus.
    bool HasFocusWithin() const;
    static cView* GetFocus();             // the view that has the keyboard focus; null when none
    // The view below this one (or this one) that has the focus, or that had it last while the
    // window was not active: the one that takes the keys when the window is active again.
    cView* GetFocusWithin() const;
    static cView* GetActiveWindow();      // the active top-level window or desktop window

    // Geometry in pixels: the rectangle relative to the parent's client area (the screen for a
    // top-level window), the client rectangle (origin 0, 0) and the rectangle on the screen.
    cRect GetRect() const;
    virtual void SetRect(const cRect& theRect, int theRepaint = 1);
    void Move(int32_t theX, int32_t theY, int32_t theWidth, int32_t theHeight, int theRepaint = 1);
    cRect GetClientRect() const;
    void SetClientSize(int32_t theWidth, int32_t theHeight);
    cRect GetWindowRect() const;

    // Window states and system commands.
    virtual void Activate();
    void BringToTop();
    bool IsIconic() const;
    bool IsMaximized() const;
    virtual void Minimize() { SendSysCommand(SC_MINIMIZE); }
    virtual void Maximize() { SendSysCommand(SC_MAXIMIZE); }
    virtual void Restore() { SendSysCommand(SC_RESTORE); }
    void SendSysCommand(uint16_t theCommand);
    // Takes a command out of a desktop window's system menu and title bar: SC_CLOSE, SC_MAXIMIZE,
    // SC_MINIMIZE, SC_SIZE (the frame no longer sizes). False for other commands.
    bool RemoveSystemCommand(uint16_t theCommand);
    cWindowPlacement GetPlacement() const;
    void SetPlacement(const cWindowPlacement& thePlacement);

    // Asks CanClose (the view's, then its document window's); when both agree the view hides and
    // its destruction is posted. Answers false when refused.
    virtual bool Close();
    virtual int CanClose() { return 1; }
    // Destroys the view after the current message (hides it at once).
    void DestroyLater();
    bool IsClosing() const { return myIsClosing; }

    // Messages.
    intptr_t SendMessage(uint16_t theMessage, uint16_t theWParam = 0, intptr_t theLParam = 0);
    bool PostMessage(uint16_t theMessage, uint16_t theWParam = 0, intptr_t theLParam = 0);
    // The dispatch switch; an override handles what it takes and hands the rest to its base.
    virtual intptr_t HandleMessage(uint16_t theMessage, uint16_t theWParam, intptr_t theLParam, uint16_t theWord = 0);
    // Runs before the library's own handling of input messages (keys, characters, mouse, the
    // library's notification); non-zero swallows the message.
    virtual int FilterMessage(const cWindowMessage& theMessage) { (void)theMessage; return 0; }

    // Window timers: WM_TIMER with theTimerId every thePeriodMs until killed or the view goes.
    void SetTimer(uint16_t theTimerId, uint32_t thePeriodMs);
    void KillTimer(uint16_t theTimerId);

    // The controls of this view by id (null when absent or of another class).
    cControl* GetControl(uint16_t theId) const;
    cCheckBox* GetCheckBox(uint16_t theId) const;
    cEntryListBox* GetEntryList(uint16_t theId) const;
    cRadioGroup* GetRadioGroup(uint16_t theId) const;
    cRadioButton* GetRadioButton(uint16_t theId) const;
    cPushButton* GetPushButton(uint16_t theId) const;
    cEditControl* GetEditControl(uint16_t theId) const;
    cListBox* GetListBox(uint16_t theId) const;
    cComboBox* GetComboBox(uint16_t theId) const;
    // Text of the control theId; false when there is none.
    bool SetControlText(uint16_t theId, std::string_view theText);
    // The text's length; theText gets the text (empty when there is no such control).
    uint32_t GetControlText(uint16_t theId, cString& theText) const;
    // Enables (1) or disables (0) every control that gives command theId.
    void EnableCommand(uint16_t theId, int theState = 1);
    bool ShowControl(uint16_t theId, int theState = 1);

    // The dialog base units of the fixed dialog font: horizontal in the low word, vertical in
    // the high word (GetDialogBaseUnits).
    static uint32_t GetDialogBaseUnits();
    // Template rectangles: dialog units to pixels.
    static cRect DialogUnitsToPixels(const cRect& theRect);

    cViewPeer* GetPeer() const { return myPeer.get(); }

protected:
    enum class PeerLater { Tag };
    // For subclasses that make their own peer: nothing is shown until InstallPeer.
    cView(cView* theParent, const cRect& theRect, uint16_t theId, uint32_t theStyle, PeerLater);
    // Takes the peer and places, shows and enables it as the view's values say.
    void InstallPeer(std::unique_ptr<cViewPeer> thePeer);
    // Builds the template's controls as children (their owner theOwner); the library builds the
    // classes it knows and asks the application's CreateControl for the others. Helper objects
    // that come back are kept by this view until it goes.
    void BuildControls(const cWindowTemplate& theTemplate, uint16_t theTemplateId, cBureaucrat* theOwner);
    void KeepHelper(std::unique_ptr<cObject> theHelper);

    // Typed handlers of the dispatch switch.
    virtual void OnTimer(uint16_t theTimerId) { (void)theTimerId; }
    virtual intptr_t OnSysCommand(uint16_t theCommand);
    virtual void OnCloseRequest() { Close(); }
    // The main window's default ends the loop when the session ends.
    virtual void OnEndSession(bool theIsEnding);
    virtual void OnSize(int32_t theWidth, int32_t theHeight) { (void)theWidth; (void)theHeight; }
    virtual void OnSetFocus(uint16_t theLostFocusHandle) { (void)theLostFocusHandle; }
    virtual void OnKillFocus() {}
    virtual intptr_t OnInitMenuPopup(uint16_t theMenuHandle, uint16_t thePosition, bool theIsSystemMenu);
    virtual intptr_t OnOtherMessage(uint16_t theMessage, uint16_t theWParam, intptr_t theLParam) { (void)theMessage; (void)theWParam; (void)theLParam; return 0; }

private:
    friend class cViewPeer;
    friend class cDocWindow;
    friend class cMDIFrame;

    void Register(cView* theParent);
    void AddChild(cView* theChild) { myChildren.push_back(theChild); }
    void RemoveChild(cView* theChild);
    void MakeDesktopWindow(cView* theDesktop, cDocWindow* theDocWindow, const cRect& theRect);
    void ApplyFrameStyle();
    template <class Control>
    Control* FindAs(uint16_t theId) const { return dynamic_cast<Control*>(FindSubview(theId)); }

    std::unique_ptr<cViewPeer> myPeer;
    cView* myParent = nullptr;               // owns this view
    std::vector<cView*> myChildren;          // owned
    std::vector<std::unique_ptr<cObject>> myHelpers;
    cDocWindow* myDocWindow = nullptr;       // lists this view; not owned
    const cIcon* myIcon = nullptr;           // not owned
    cRect myInitialRect;
    uint16_t myHandle = 0;
    uint16_t myId = 0;
    uint32_t myStyle = 0;
    uint32_t myExStyle = 0;
    bool myIsDesktopWindow = false;
    bool myIsClosing = false;
    bool myIsEnabled = true;
};
