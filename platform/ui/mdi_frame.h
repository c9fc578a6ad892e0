#pragma once
// The MDI frame: the program's main window, with its menu bar, the window and help menus, the
// accelerators of the menu bar, and the client area (the desktop) that holds the document views.
// Commands of the menus and accelerators, and a command posted to the frame (0x501), go through
// the current chain: the active desktop window's document window, whose unhandled commands go on to
// the application, else the application directly; the state pass visits the same chain. An
// accelerator whose menu item the state pass leaves greyed does nothing, as choosing the item can't.
// The frame turns the window system's events into the messages the program handles:
// WM_INITMENUPOPUP before a popup of the menu bar opens (its default handling then runs the
// state pass), WM_ENDSESSION at the end of the session, WM_NCLBUTTONDBLCLK on the menu bar, and
// the framing events (0x600..0x700) go to HandleFrameMessage.

#include "platform/core/resource_templates.h"
#include "platform/ui/view.h"

#include <cstdint>
#include <memory>
#include <vector>

class cMDIFrame : public cView {
    OV_CLASS(cMDIFrame, cView)

    // Menus from templates (0: none). The window and help menus follow the menu bar's own.
    cMDIFrame(cApplication* theApplication, uint16_t theMenuBarId, uint16_t theWindowMenuId = 0, uint16_t theHelpMenuId = 0);
    ~cMDIFrame() override;

    intptr_t HandleMessage(uint16_t theMessage, uint16_t theWParam, intptr_t theLParam, uint16_t theWord = 0) override;
    // Messages 0x600..0x700; the default does nothing and answers 0.
    virtual intptr_t HandleFrameMessage(uint16_t theMessage, uint16_t theWParam, intptr_t theLParam, uint16_t theWord = 0);

    cMenu* GetMenuBar() const { return myMenuBar.get(); }
    cMenu* GetWindowMenu() const { return myWindowMenu; }
    cMenu* GetHelpMenu() const { return myHelpMenu; }
    // Replaces the menu bar (and its accelerators, those of theAcceleratorId when not 0).
    void SetMenuBar(std::unique_ptr<cMenu> theMenuBar, uint16_t theAcceleratorId = 0);
    // The command of the menu bar's accelerator for a key with these MK_ modifiers; 0 when none.
    uint16_t FindAccelerator(uint16_t theKey, uint16_t theModifiers) const;
    // Whether theCommand may be given now: for an item of the menu bar, the state pass of the
    // popup that holds it (as if it opened) decides; a command on no menu is always available.
    bool IsCommandAvailable(uint16_t theCommand);

    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;

    // The client area: the parent of every desktop window.
    cView* GetClient() const { return myClient; }
    // The active desktop window (the current one also while the application is not active).
    cView* GetActiveChild() const;
    bool IsActiveChildMaximized() const;
    // The desktop windows, in activation order (the most recently active last).
    std::vector<cView*> GetDesktopWindows() const;
    void ActivateNext();
    void Cascade();
    void Tile();

    // The frame's system commands act on the frame itself.
    void Enable(int theState = 1) override;

protected:
    void OnCloseRequest() override;

private:
    friend class cView;
    void AdoptChildWidget(cView& theChild);
    std::unique_ptr<cMenu> myMenuBar;
    cMenu* myWindowMenu = nullptr;   // inside myMenuBar
    cMenu* myHelpMenu = nullptr;
    cAcceleratorTable myAccelerators;
    cView* myClient = nullptr;       // a child of this view
    bool myIsForwarding = false;     // a document window owned by the frame hands commands back
};
