#pragma once
// zVWAddressBookBrowser: the browser of the user's address book (viewer type 417). Of its work
// only opening the member directory's search is here: the search folder on the service, opened
// at once when its list is known locally, else asked for once while connected and opened when it
// arrives. The address book's rows, grid and mail commands belong to the person browsers, which
// are not built; neither is its registration with the inspector registry.

#include "viewers/collection.h"

#include <cstdint>

class zVWAddressBookBrowser : public zVWCollection {
    OV_CLASS(zVWAddressBookBrowser, zVWCollection)

    static constexpr uint16_t kViewerType = 417;
    enum Command : uint16_t { kSearchMemberDirectory = 8518, kMemberDirectoryArrived = 8817 };
    // What the request asks for: the folder with its secondary record, soon.
    static constexpr uint16_t kRequestFlags = 0x00C0, kRequestPriority = 6;

    using zVWCollection::zVWCollection;
    // The circuit manager forgets the viewer, so that an answer still on its way finds nobody.
    ~zVWAddressBookBrowser() override;

    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;

    // Opens the member directory's search folder, or asks the service for it once.
    void OpenMemberDirectorySearch();
    bool IsRequestPending() const { return myRequestPending; }

private:
    bool myRequestPending = false;
};
