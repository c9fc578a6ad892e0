#pragma once
// The application's document window: a developer test window with one view titled "Kestrin
// Window" that shows the test pane (zzKestrinPane).

#include "platform/ui/doc_window.h"

class zzKestrinDocument : public cDocWindow {
    OV_CLASS(zzKestrinDocument, cDocWindow)

    explicit zzKestrinDocument(cBureaucrat* theOwner) : cDocWindow(theOwner, 1, 0) {}

    // The five notifications that the document window leaves to subclasses do nothing here.
    void OnViewAdded(cView*) override {}
    void OnViewRemoved(cView*) override {}
    void OnViewActivated(cView*) override {}
    void OnStateChanged() override {}
    void OnClosing() override {}

    bool IsModifiedFlagSet() const { return (GetState() & kStateModified) != 0; }
    // Builds the view in the main window (when it is an MDI frame) and shows it.
    void BuildPane();
};
