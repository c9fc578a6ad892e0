#pragma once
// The command list: user-interface elements whose enabled and check states are refreshed from the
// command handlers (zzKesApp::UpdateCommandStates). It holds the toolbar's drop buttons for the
// whole run, a popup's menu items only while the popup opens, and a viewer's controls only while
// the viewer refreshes them. One global list lives from the main window's creation to the
// application's destructor, which deletes it with its entries.

#include "platform/core/object.h"
#include "platform/core/object_list.h"

#include <cstdint>

// One element of the list: a menu item of the main window's menus (kind 1, the element is the
// menu bar) or a control (kind 2, the element is the control's view).
class zCommandID : public cObject {
    OV_CLASS(zCommandID, cObject)

    enum Kind : uint16_t { MenuItem = 1, Control = 2 };

    // The element is kept only for kinds 1 and 2.
    zCommandID(uint16_t theCommand, uint16_t theKind, cObject* theElement);

    uint16_t GetCommand() const { return myCommand; }
    uint16_t GetKind() const { return myKind; }
    cObject* GetElement() const { return myElement; }
    // Kind 1: a non-zero state enables the item through the menu (0 leaves the state that the
    // library's own pass gave it). Kind 2: the state goes to the view's Enable.
    void ApplyState(uint16_t theState) const;

private:
    uint16_t myCommand;
    uint16_t myKind;
    cObject* myElement = nullptr;   // not owned
};

class zCmdList : public cObjectList {
    OV_CLASS(zCmdList, cObjectList)

    // The global list; null outside its lifetime.
    static zCmdList* Get();
    static void CreateCommandList();
    // Deletes the list and its entries.
    static void DeleteCommandList();

    ~zCmdList() override;

    // 1 when added (the list owns the entry from then on); 0 when the list holds it already.
    int Register(zCommandID* theEntry);
    zCommandID* Find(uint16_t theCommand, uint16_t theKind) const;
    // 0 when the list does not hold it; otherwise takes it out, deletes it when asked, and 1.
    int Remove(zCommandID* theEntry, bool theDelete);
    int Unregister(uint16_t theCommand, bool theDelete, uint16_t theKind);
};

// Walks a command list from its start.
class zCmdListIter {
public:
    explicit zCmdListIter(const zCmdList& theList) : myList(theList) {}
    zCommandID* Current() const;
    void Next() { ++myIndex; }
    bool IsDone() const { return myIndex >= myList.GetCount(); }

private:
    const zCmdList& myList;
    int32_t myIndex = 0;
};
