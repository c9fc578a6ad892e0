#pragma once
// Decides which status object owns a zKesPanel: an ordered list (not owning) whose first entry
// normally owns the panel while the others wait in order. Showing in front suspends the owner;
// removing the owner gives the panel to the next one.

#include "platform/core/object.h"

#include <vector>

class zKesPanel;
class zKesStatusObj;

class zKesStatusMgr : public cObject {
    OV_CLASS(zKesStatusMgr, cObject)

    // Becomes the panel's manager when the panel has no owner.
    explicit zKesStatusMgr(zKesPanel* thePanel);
    // Gives up the manager role; the objects in the list are not deleted.
    ~zKesStatusMgr() override;
    zKesStatusMgr(const zKesStatusMgr&) = delete;
    zKesStatusMgr& operator=(const zKesStatusMgr&) = delete;

    void Show(zKesStatusObj* theObject, bool theFront);
    // The object removed, or null when it was not in the list.
    zKesStatusObj* Remove(zKesStatusObj* theObject, bool theFinish);
    void SetPanel(zKesPanel* thePanel);

    zKesPanel* GetPanel() const { return myPanel; }
    const std::vector<zKesStatusObj*>& GetObjects() const { return myObjects; }
    bool Contains(const zKesStatusObj* theObject) const;

private:
    std::vector<zKesStatusObj*> myObjects;   // not owned
    zKesPanel* myPanel = nullptr;            // not owned
};
