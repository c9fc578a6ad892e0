/*
 * Registers and creates the folder, and ties the removal of a child to the cancelling of its send.
 * The base removal runs first, so a refused removal leaves the child's task alone.
 */
#include "items/mail_outbox_folder.h"

#include "items/db_constructors.h"
#include "items/item_locker.h"
#include "items/system_folder_creation_p.h"
#include "messaging/library_msg.h"
#include "messaging/mail_msg.h"

void zMailOutboxFolder::RegisterClass()
{
    RegisterStorableClass(zReadTransferable<zMailOutboxFolder>, kClassID, zDBConstructors::Origin::StoreOnly);
}

zOID zMailOutboxFolder::CreateWithzOID(const zOID& theID, uint16_t theItemType)
{
    return AddSystemFolder(std::make_unique<zMailOutboxFolder>(theID, theItemType));
}

bool zMailOutboxFolder::RemoveChild(const zOID& theChild)
{
    if (!zMailBoxFolder::RemoveChild(theChild))
        return false;
    zItemLocker locker(theChild);
    // A child that is neither message type has nothing to cancel, and the removal still answers
    // true.
    if (auto* library = locker.GetPtrAs<zLibraryMsg>(); library && library->HasPendingTask())
        library->CancelSend(false);
    else if (auto* mail = locker.GetPtrAs<zMailMsg>(); mail && !mail->GetSendTaskzOID().IsNull())
        mail->CancelSend(0);
    return true;
}
