#pragma once
// zVWMemberDirectoryBrowser: the browser of member-directory entries (viewer type 419), such as
// the results of a member search. Its own command adds the selected members to the address book.

#include "browsers/person_info_browser.h"

class zVWMemberDirectoryBrowser : public zVWPersonInfoBrowser {
    OV_CLASS(zVWMemberDirectoryBrowser, zVWPersonInfoBrowser)

    static constexpr uint16_t kViewerType = 419;
    static constexpr uint16_t kCmdAddToAddressBook = 8519;

    zVWMemberDirectoryBrowser(zVWCollection* theEnclosure, cBureaucrat* theSupervisor, const zBDElem* theElement,
                              uint16_t* theIndex, uint16_t theViewerType);

    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
    void GetKnownCommands(std::vector<uint16_t>& theList) const override;
    void GetAvailableCommands(cObjectList& theList) override;
    bool IsOwnCommand(uint16_t theCommand) const override;

    // A new address-book entry for each selected member, in selection order.
    void AddSelectionToAddressBook();
};
