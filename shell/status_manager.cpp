/*
 * Hands one panel from status object to status object along a list of bare pointers. Show and
 * Remove let the present owner go before the next one acquires, and SetPanel carries the whole
 * list over to another panel. An object has to leave the list before it is deleted.
 */
#include "shell/status_manager.h"

#include "shell/kes_panel.h"
#include "shell/status_object.h"

#include <algorithm>

zKesStatusMgr::zKesStatusMgr(zKesPanel* thePanel) : myPanel(thePanel)
{
    if (myPanel && !myPanel->GetOwner())
        myPanel->SetManager(this);
}

zKesStatusMgr::~zKesStatusMgr()
{
    // The panel may have been given another manager since, and that one must stay.
    if (myPanel && myPanel->GetManager() == this)
        myPanel->SetManager(nullptr);
}

bool zKesStatusMgr::Contains(const zKesStatusObj* theObject) const
{
    return std::find(myObjects.begin(), myObjects.end(), theObject) != myObjects.end();
}

void zKesStatusMgr::Show(zKesStatusObj* theObject, bool theFront)
{
    if (!theObject || Contains(theObject))
        return;
    // Comes before Acquire, which reaches the panel through the object.
    theObject->AttachPanel(myPanel);
    size_t theIndex = myObjects.size();
    if (theFront && !myObjects.empty()) {
        // The one shown before stays in the list, suspended, and resumes when this one goes.
        myObjects.front()->Release();
        theIndex = 0;
    }
    theObject->Acquire(this);
    myObjects.insert(myObjects.begin() + std::ptrdiff_t(theIndex), theObject);
}

zKesStatusObj* zKesStatusMgr::Remove(zKesStatusObj* theObject, bool theFinish)
{
    const auto theEntry = std::find(myObjects.begin(), myObjects.end(), theObject);
    if (theEntry == myObjects.end())
        return nullptr;
    // Erased first, so that the front of the list is already the successor. With A owning and B
    // waiting, removing A lets B acquire; removing B leaves A active and changes no owner.
    myObjects.erase(theEntry);
    if (theObject->IsActive()) {
        if (theFinish)
            theObject->Finish();
        theObject->Release();
    }
    if (!myObjects.empty() && !myObjects.front()->IsActive())
        myObjects.front()->Acquire(this);
    return theObject;
}

void zKesStatusMgr::SetPanel(zKesPanel* thePanel)
{
    if (!thePanel) {
        if (myPanel && myPanel->GetManager() == this)
            myPanel->SetManager(nullptr);
        myPanel = nullptr;
        for (zKesStatusObj* theObject : myObjects) {
            // Released while still attached: afterwards the object could no longer find the panel
            // it has to let go.
            theObject->Release();
            theObject->AttachPanel(nullptr);
        }
        return;
    }
    // Only a panel that nobody owns takes a new manager.
    if (thePanel->GetOwner())
        return;
    zKesPanel* theOld = myPanel;
    if (theOld && theOld->GetManager() == this)
        theOld->SetManager(nullptr);
    thePanel->SetManager(this);
    myPanel = thePanel;
    for (zKesStatusObj* theObject : myObjects) {
        // Only the old panel's owner acquires the new one; the waiting objects are just attached
        // to it.
        const bool wasOwner = theOld && theOld->GetOwner() == theObject;
        if (wasOwner) {
            theObject->Release();
            theObject->AttachPanel(thePanel);
            theObject->Acquire(this);
        } else {
            theObject->AttachPanel(thePanel);
        }
    }
}
