#pragma once
// zVWPersonInfoBrowser: the browser of a list of people (viewer type 448), the base of the address
// book's and the member directory's browsers. Each row is a person-information entry; New Mail
// Message writes to the selected people, in selection order.

#include "browsers/browser_viewer.h"

#include <cstdint>

class zVWPersonInfoBrowser : public zVWBrowser {
    OV_CLASS(zVWPersonInfoBrowser, zVWBrowser)

    static constexpr uint16_t kViewerType = 448;

    zVWPersonInfoBrowser(zVWCollection* theEnclosure, cBureaucrat* theSupervisor, const zBDElem* theElement,
                         uint16_t* theIndex, uint16_t theViewerType);

    // Registers the three person browsers with the inspector registry (once).
    static void RegisterClasses();

    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
    void GetAvailableCommands(cObjectList& theList) override;

    // A new message to the selected people, opened for writing; without a selection it has no
    // recipients.
    void MailToSelection();

protected:
    // The entries of the selected rows that are in the store, in selection order.
    template <class Each>
    void ForEachSelectedEntry(Each theEach);
};
