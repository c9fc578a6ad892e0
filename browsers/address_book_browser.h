#pragma once
// zVWAddressBookBrowser: the browser of the user's address book (viewer type 417). Besides writing
// to the selected people it makes new entries and opens the member directory's search: the search
// folder on the service, opened at once when its list is known locally, else asked for once while
// connected and opened when it arrives.

#include "browsers/person_info_browser.h"

#include <cstdint>

class zVWAddressBookBrowser : public zVWPersonInfoBrowser {
    OV_CLASS(zVWAddressBookBrowser, zVWPersonInfoBrowser)

    static constexpr uint16_t kViewerType = 417;
    enum Command : uint16_t { kNewEntry = 8515, kSearchMemberDirectory = 8518, kMemberDirectoryArrived = 8817 };
    // What the request asks for: the folder with its secondary record, soon.
    static constexpr uint16_t kRequestFlags = 0x00C0, kRequestPriority = 6;

    zVWAddressBookBrowser(zVWCollection* theEnclosure, cBureaucrat* theSupervisor, const zBDElem* theElement,
                          uint16_t* theIndex, uint16_t theViewerType);
    // The circuit manager forgets the viewer, so that an answer still on its way finds nobody.
    ~zVWAddressBookBrowser() override;

    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
    void GetKnownCommands(std::vector<uint16_t>& theList) const override;
    void GetAvailableCommands(cObjectList& theList) override;
    bool IsOwnCommand(uint16_t theCommand) const override;

    // A new address-book entry, opened in its inspector; it is filed in the book when saved.
    void NewEntry();
    // Opens the member directory's search folder, or asks the service for it once.
    void OpenMemberDirectorySearch();
    bool IsRequestPending() const { return myRequestPending; }

private:
    bool myRequestPending = false;
};
