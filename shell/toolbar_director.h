#pragma once
// The command and key handler behind the toolbar's controls: it builds the toolbar from its
// template into the main window, lays out the status panel that announces itself while the
// template is built and attaches it to the toolbar, opens the Inbox and the Archives, and moves
// the focus between the toolbar's buttons and the active document window.

#include "platform/ui/bureaucrat.h"

#include <cstdint>

class cView;
class zKesToolbar;
class zKesPanel;
class zStatusPanel;

class zKesTlbDirector : public cBureaucrat {
    OV_CLASS(zKesTlbDirector, cBureaucrat)

    static constexpr uint16_t kReturnFocus = 18;

    // theOwner (the application) takes what the director does not.
    zKesTlbDirector(cView* theMainWindow, uint16_t theTemplateId, cBureaucrat* theOwner);

    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
    int HandleKey(uint16_t theKey, uint16_t theRepeat, uint16_t theFlags) override;

    // The toolbar's layout of a status panel.
    static void ConfigureStatusPanel(zStatusPanel& thePanel);

    zKesToolbar* GetToolbar() const { return myToolbar; }
    zKesPanel* GetStatusPanel() const { return myStatusPanel; }

private:
    int OpenSystemFolder(uint16_t theCommand);
    void FocusActiveDocument();
    // The toolbar's control that has the focus now, or null.
    cView* FocusedControl() const;
    void MoveFocus(bool theForward);

    cView* myMainWindow;                 // not owned
    zKesToolbar* myToolbar = nullptr;    // a child of the main window
    zKesPanel* myStatusPanel = nullptr;  // a child of the toolbar
};
