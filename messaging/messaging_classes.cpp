/*
 * Runs the messaging classes' own registrations in sequence; attributes are registered through
 * zPersonInfoEntry, storable classes through the two entry types built on it.
 */
#include "messaging/messaging_classes.h"

#include "messaging/addr_book_entry.h"
#include "messaging/address_book.h"
#include "messaging/library_msg.h"
#include "messaging/mail_msg.h"
#include "messaging/member_dir_entry.h"

void RegisterMessagingClasses()
{
    zMailMsg::RegisterClass();
    zLibraryMsg::RegisterClass();
    zAddressBook::RegisterClass();
    zPersonInfoEntry::RegisterAttributes();
    zAddrBookEntry::RegisterClass();
    zMemberDirEntry::RegisterClass();
}
