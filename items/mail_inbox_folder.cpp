#include "items/mail_inbox_folder.h"

#include "items/db_constructors.h"
#include "items/system_folder_creation_p.h"
#include "protocol/list_request.h"

zMailInboxFolder::zMailInboxFolder(const zOID& theID) : zMailBoxFolder(theID, kClassID)
{
    SetContentsUpdateDate(cTimeStamp(1, 1, 1, 0, 0));
}

void zMailInboxFolder::RegisterClass()
{
    RegisterStorableClass(zReadTransferable<zMailInboxFolder>, kClassID, zDBConstructors::Origin::StoreOnly);
}

zOID zMailInboxFolder::CreateWithzOID(const zOID& theID)
{
    return AddSystemFolder(std::make_unique<zMailInboxFolder>(theID));
}

bool zMailInboxFolder::IsFixedChild(const zOID& theID) const
{
    for (const zOID& fixed : {kMailDraftsFolderzOID, kMailOutgoingFolderzOID, kMailSentFolderzOID,
                              kPersonalAddressBookzOID, kMemberDirectorySerfzOID}) {
        if (theID == fixed)
            return true;
    }
    return false;
}

bool zMailInboxFolder::RemoveChild(const zOID& theChild)
{
    return !IsFixedChild(theChild) && zMailBoxFolder::RemoveChild(theChild);
}

uint16_t zMailInboxFolder::RequestChildList(zWaiter* theWaiter, uint16_t theDepth, uint16_t, int16_t theLevel)
{
    if (theDepth < 2 && GetFolderSession() == GetCurrentSession())
        return 0;
    return SendChildListRequest(std::make_unique<zNewMailMessageListRequestSR>(GetzOID(), GetContentsUpdateDate().GetValue()),
                                theWaiter, theLevel);
}
