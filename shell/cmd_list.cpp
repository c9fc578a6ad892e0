/*
 * Keeps one global list that ties commands to menu items or views and pushes states into them.
 * Entries are looked up by command and kind together, so a menu item and a control can share a
 * command. Callers of Get must allow for null before CreateCommandList and after
 * DeleteCommandList.
 */
#include "shell/cmd_list.h"

#include "platform/ui/menu.h"
#include "platform/ui/view.h"

namespace {

zCmdList* theCommandList = nullptr;

}   // namespace

zCommandID::zCommandID(uint16_t theCommand, uint16_t theKind, cObject* theElement)
    : myCommand(theCommand), myKind(theKind)
{
    if (theKind == MenuItem || theKind == Control)
        myElement = theElement;
}

void zCommandID::ApplyState(uint16_t theState) const
{
    if (myKind == MenuItem) {
        auto* theMenu = dynamic_cast<cMenu*>(myElement);
        if (theMenu && theState != 0)
            theMenu->EnableItem(myCommand, 1);
    } else if (myKind == Control) {
        if (auto* theView = dynamic_cast<cView*>(myElement))
            theView->Enable(theState != 0 ? 1 : 0);
    }
}

zCmdList* zCmdList::Get()
{
    return theCommandList;
}

void zCmdList::CreateCommandList()
{
    if (!theCommandList)
        theCommandList = new zCmdList;
}

void zCmdList::DeleteCommandList()
{
    delete theCommandList;
    theCommandList = nullptr;
}

zCmdList::~zCmdList()
{
    DeleteAll();
}

int zCmdList::Register(zCommandID* theEntry)
{
    // On 0 the list has not taken the entry over, so a new one still belongs to the caller.
    if (!theEntry || Contains(*theEntry))
        return 0;
    Add(theEntry);
    return 1;
}

zCommandID* zCmdList::Find(uint16_t theCommand, uint16_t theKind) const
{
    for (int32_t i = 0; i < GetCount(); ++i) {
        auto* theEntry = static_cast<zCommandID*>(GetAt(i));
        // The first match wins; a second entry with the same command and kind is found only after
        // the first is removed.
        if (theEntry->GetCommand() == theCommand && theEntry->GetKind() == theKind)
            return theEntry;
    }
    return nullptr;
}

int zCmdList::Remove(zCommandID* theEntry, bool theDelete)
{
    // A pointer the list does not hold is never deleted, even when theDelete is set.
    if (!theEntry || !cObjectList::Remove(theEntry))
        return 0;
    if (theDelete)
        delete theEntry;
    return 1;
}

int zCmdList::Unregister(uint16_t theCommand, bool theDelete, uint16_t theKind)
{
    zCommandID* theEntry = Find(theCommand, theKind);
    return theEntry ? Remove(theEntry, theDelete) : 0;
}

zCommandID* zCmdListIter::Current() const
{
    return static_cast<zCommandID*>(myList.GetAt(myIndex));
}
