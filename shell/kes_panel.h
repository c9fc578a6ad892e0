#pragma once
// The toolbar's status panel: a zStatusPanel that knows which status object owns it and which
// status manager hands it out, and draws its text in "Arial" at size 11. Besides 9037 it
// announces itself to its director with 9038.

#include "shell/status_panel.h"

class zKesStatusObj;
class zKesStatusMgr;

class zKesPanel : public zStatusPanel {
    OV_CLASS(zKesPanel, zStatusPanel)

    static constexpr uint16_t kAnnounceKesCommand = 9038;

    explicit zKesPanel(const cTemplateItem& theItem);
    zKesPanel(cView* theEnclosure, const cRect& theRect, cBureaucrat* theDirector = nullptr);
    // Tells its owner and its manager that it is gone.
    ~zKesPanel() override;

    // The object becomes the owner exactly when there is none and the panel has no manager or
    // theManager is its manager; answers the owner afterwards.
    zKesStatusObj* Acquire(zKesStatusMgr* theManager, zKesStatusObj* theObject);
    // 1 when the object was the owner (there is none now); else 0.
    int Release(zKesStatusObj* theObject);

    zKesStatusObj* GetOwner() const { return myOwner; }
    zKesStatusMgr* GetManager() const { return myManager; }
    void SetManager(zKesStatusMgr* theManager) { myManager = theManager; }
    void ForgetOwner() { myOwner = nullptr; }

private:
    void UseOwnFont();

    zKesStatusObj* myOwner = nullptr;    // not owned
    zKesStatusMgr* myManager = nullptr;  // not owned
};
