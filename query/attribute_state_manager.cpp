/*
 * Saves and reloads filled-in search rows one field at a time, and lets a list of them be copied
 * or stored element by element.
 */
#include "query/attribute_state_manager.h"

#include "store/decompressor.h"
#include "store/linearizer.h"

void zAttributeStateManager::Write(zLinearizer& theLinearizer) const
{
    theLinearizer.WriteUShort(myAttributeID);
    theLinearizer.WriteUShort(myState);
    theLinearizer.WriteString(myValue.View());
}

// Must take the fields in the order Write puts them, since the stored form carries nothing to tell
// them apart.
void zAttributeStateManager::Read(zDecompressor& theSource)
{
    myAttributeID = theSource.ReadUShort();
    myState = theSource.ReadUShort();
    theSource.ReadString(myValue);
}

void ListOfzAttributeStateManager::CopyFrom(const ListOfzAttributeStateManager& theOther)
{
    // The old elements go first, so theOther must be a different list.
    DeleteAll();
    for (uint16_t i = 0; i < theOther.GetCount(); ++i)
        Append(std::make_unique<zAttributeStateManager>(*theOther.Get(i)));
}

std::unique_ptr<cObject> ListOfzAttributeStateManager::ReadElement(zDecompressor& theSource)
{
    auto theState = std::make_unique<zAttributeStateManager>();
    theState->Read(theSource);
    return theState;
}

void ListOfzAttributeStateManager::WriteElement(zLinearizer& theTarget, const cObject& theElement) const
{
    static_cast<const zAttributeStateManager&>(theElement).Write(theTarget);
}
