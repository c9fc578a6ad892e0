/*
 * Adds one command, kCmdNewMessage, to a browser of people and registers the viewer types of the
 * person browsers. GetAvailableCommands offers the command, HandleCommand catches it, and
 * MailToSelection gathers addresses from the selected rows and opens a draft. Other commands pass
 * on to zVWBrowser.
 */
#include "browsers/person_info_browser.h"

#include "browsers/address_book_browser.h"
#include "browsers/browser_row.h"
#include "browsers/person_info_browser_p.h"
#include "browsers/member_directory_browser.h"
#include "items/cmd_id.h"
#include "items/item_locker.h"
#include "messaging/mail_msg.h"
#include "messaging/person_info_entry.h"
#include "platform/core/object_list.h"
#include "platform/ui/cursor.h"
#include "viewers/inspector_registry.h"
#include "viewers/viewer_factory.h"

zVWPersonInfoBrowser::zVWPersonInfoBrowser(zVWCollection* theEnclosure, cBureaucrat* theSupervisor,
                                           const zBDElem* theElement, uint16_t* theIndex, uint16_t theViewerType)
    : zVWBrowser(theEnclosure, theSupervisor, theElement, theIndex, theViewerType)
{
}

void zVWPersonInfoBrowser::RegisterClasses()
{
    static bool theIsRegistered = false;
    if (theIsRegistered)
        return;
    theIsRegistered = true;
    using Node = zViewClassNode;
    zInspectorRegistry::Register("zVWPersonInfoBrowser", kViewerType, &CreateViewer<zVWPersonInfoBrowser>, Node::Collection, 0, 0);
    zInspectorRegistry::Register("zVWAddressBookBrowser", zVWAddressBookBrowser::kViewerType,
                                 &CreateViewer<zVWAddressBookBrowser>, Node::Collection, 0, 0);
    zInspectorRegistry::Register("zVWMemberDirectoryBrowser", zVWMemberDirectoryBrowser::kViewerType,
                                 &CreateViewer<zVWMemberDirectoryBrowser>, Node::Collection, 0, 0);
}

int zVWPersonInfoBrowser::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    // The new-message command ends here with 1, so the base class sees only the others.
    if (theCommand != kCmdNewMessage)
        return zVWBrowser::HandleCommand(theCommand, theArgument, theWord);
    MailToSelection();
    return 1;
}

void zVWPersonInfoBrowser::GetAvailableCommands(cObjectList& theList)
{
    // The base fills the list first. The command is added without looking at the selection, since
    // MailToSelection also copes with an empty one.
    zVWBrowser::GetAvailableCommands(theList);
    theList.Add(new zCmdId(kCmdNewMessage));
}

void zVWPersonInfoBrowser::MailToSelection()
{
    cWaitCursor wait;
    std::vector<zAddress> recipients;
    // Rows whose item is no person entry, and entries without an address, drop out silently: three
    // selected rows with one address missing give two recipients. The address is copied because
    // its owner ends with the if.
    ForEachSelectedEntry([&](zPersonInfoEntry& theEntry) {
        if (std::unique_ptr<zAddress> address = theEntry.MakeAddress())
            recipients.push_back(*address);
    });
    zMailMsg::OpenInWindow(zMailMsg::CreateDraft(recipients));
}
