#pragma once
// zVWFolder: the viewer of a whole folder (type 405), the top of every folder window. Its design
// places a browser with its grid and fields that show the folder's attributes. It asks the
// service for the folder and its child list, switches on the browsers inside it as they announce
// themselves, offers them the browser commands whether or not they hold a selection, and
// repaints the fields that change with the child list (dates, counts) when the list arrives.

#include "viewers/item_viewer.h"

#include <cstdint>
#include <memory>

class zVWBrowser;

class zVWFolder : public zVWItem {
    OV_CLASS(zVWFolder, zVWItem)

    static constexpr uint16_t kViewerType = 405;
    static constexpr uint16_t kCmdLoadEnded = 8292, kCmdSwitchLayout = 8375, kCmdBrowserUpdated = 8301;

    using zVWItem::zVWItem;
    ~zVWFolder() override;

    static void RegisterClass();
    static std::unique_ptr<zVWView> Create(zVWCollection* theEnclosure, cBureaucrat* theSupervisor,
                                           const zBDElem* theElement, uint16_t* theIndex, uint16_t theViewerType,
                                           zInspectParameters* theRecord);

    // The folder with its child list, one level, waiting for the folder's own arrival.
    ReplicateRequest GetReplicateRequest() override;
    void ConstructPane() override;
    void Update() override;
    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
    // The buttons of the folder's design that give a browser command are enabled as the browser
    // says.
    int QueryCommand(uint16_t theCommand) override;
    uint16_t HandleOwnCommand(uint16_t theCommand, cObject* theArgument, uint16_t thePhase, uint16_t* theOut) override;
    uint16_t HandleOwnCommandLast(uint16_t theCommand, cObject* theArgument, uint16_t thePhase,
                                  uint16_t* theOut) override;

    bool HasAlternateLayout() const { return myHasAlternateLayout; }
    // Bit 0x4 of the design's CRITERIA.
    bool UsesServiceLayout();
    // The fields showing the last change, the update date, the child name or the branch count are
    // repainted (with theMode 1 refreshed first).
    void RefreshAttributeFields(uint16_t theMode);
    // The first active browser of the tree, or null.
    zVWBrowser* FindActiveBrowser();

private:
    bool myHasAlternateLayout = false;
};
