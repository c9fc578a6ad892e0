#include "items/mail_box_folder.h"

#include "items/db_constructors.h"
#include "items/item_locker.h"
#include "messaging/note_message.h"
#include "protocol/replicate_parameters.h"
#include "items/system_folder_creation_p.h"

namespace {

// An absent child counts as the latest, so the search passes it rather than read through it.
cTimeStamp DateOf(const zOID& theChild)
{
    zItemLocker locker(theChild);
    auto* item = locker.GetPtrAs<zItem>();
    return item ? item->GetLastModified() : cTimeStamp(0xFFFFFFFFu);
}

} // namespace

zMailBoxFolder::zMailBoxFolder(const zOID& theID, uint16_t theItemType) : zLocalOnlySystemFolder(theID, theItemType)
{
    SetModifiable(false);
}

void zMailBoxFolder::RegisterClass()
{
    RegisterStorableClass(zReadTransferable<zMailBoxFolder>, kClassID, zDBConstructors::Origin::StoreOnly);
}

zOID zMailBoxFolder::CreateWithzOID(const zOID& theID, uint16_t theItemType)
{
    return AddSystemFolder(std::make_unique<zMailBoxFolder>(theID, theItemType));
}

bool zMailBoxFolder::AddChild(const zOID& theChild, const zOID& thePosition, uint16_t theValue)
{
    {
        zItemLocker locker(theChild);
        if (locker.GetPtrAs<zNoteMessage>())
            return false;
    }
    if (IsFixedChild(theChild))
        return zFolder::AddChild(theChild, thePosition, theValue);
    if (HasChild(theChild))
        return false;
    zItemLocker locker(theChild);
    auto* child = locker.GetPtrAs<zItem>();
    // A child not in the store has no date to sort by: it goes after the others.
    const zOID position = child ? FindSortedPosition(child->GetLastModified()) : kEndPositionzOID;
    locker.Unlock();
    return zFolder::AddChild(theChild, position, theValue);
}

zOID zMailBoxFolder::FindSortedPosition(const cTimeStamp& theKey)
{
    const auto& children = GetChildList().GetIDs();
    const int32_t count = int32_t(children.size());
    // The fixed children actually present: a mail top folder may lack some of them.
    int32_t lo = 0;
    while (lo < count && lo < GetFixedChildCount() && IsFixedChild(children[size_t(lo)]))
        ++lo;
    int32_t hi = count - 1;
    while (hi >= lo) {
        const int32_t mid = (lo + hi) / 2;
        const cTimeStamp date = DateOf(children[size_t(mid)]);
        if (theKey == date) {
            lo = mid;
            break;
        }
        if (theKey < date)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    // After every child with an equal date, so ties keep their arrival order.
    int32_t at = lo;
    while (at < count && !(theKey < DateOf(children[size_t(at)])))
        ++at;
    if (at == 0)
        return kNullzOID;
    return children[size_t(at - 1)];
}

zWaiter* zMailBoxFolder::StartReplication(const zReplicateParameters& theParameters, uint16_t& theStatus,
                                          uint16_t theValue)
{
    zReplicateParameters full = theParameters;
    full.SetExtent(3);
    return zItem::StartReplication(full, theStatus, theValue);
}
