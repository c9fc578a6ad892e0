#pragma once
// Opening an item in a viewer window: the work of the item's inspect operation for a top-level
// open. It finds or makes the item's inspector director and its window, chooses the book design
// (the one asked for, the item's own, else the default of its type), copies the layout for the
// screen (the printer while printing), sizes the window from the design and builds the top item
// viewer through the inspector registry. An item that is open already is only brought to the
// top. A failure leaves no window that this open made and is reported once.
//
// A surrogate is fetched first, and while connected a design the store lacks comes from the
// service, and so does the design of the item's section (by the section table) when the store
// lacks that one; an item notifyee then opens the item again when what it waits for has come.
// An open into an existing viewer window shows the item in that window's place: the item is
// opened in a window at the same place, and the window's own viewer then goes (for its own item
// it goes first). A package is shown by its key item, once it is up to date. An open whose
// supervisor is a viewer inside another (its enclosure the pane it draws in) puts a viewer of the
// item in that viewer's place in its enclosing collection.

#include "bookdesign/book_design_id.h"
#include "items/oid.h"
#include "platform/core/rect.h"

#include <cstdint>
#include <memory>
#include <optional>

class cBureaucrat;
class cObject;
class zNavigator;
class cView;
class zBDItem;
class zBDLayout;
class zItem;

struct zInspectArguments {
    cView* myEnclosure = nullptr;        // the desktop for a top-level open; the pane for one in place
    cBureaucrat* mySupervisor = nullptr; // the application, or the viewer whose place the item takes
    zNavigator* myNavigator = nullptr;
    uint32_t myCriteria = 1;             // the low 16 bits select the layout
    zBookDesignID myDesign;              // 0: the item's own
    int32_t myCursor = -1;
    uint16_t myOption = 0;
    const zOID* myPackage = nullptr;
    // An open that has waited for the item already: it is shown as the store has it, not fetched
    // again.
    bool myAfterWait = false;
    // The section's design was asked for once in this open (whether it came or not): a re-open
    // does not ask again.
    bool mySectionAsked = false;
    // When set, a new window of a top-level open takes this frame rectangle and keeps it, as the
    // window it stands in for had it.
    std::optional<cRect> myWindowRect;
    // An open in another viewer's place on that viewer's behalf: a failure passes on to the
    // caller (after the clean-up) instead of being reported here.
    bool myPassesFailures = false;
};

// The process-wide flags that the open path and the item notifyees share.
struct zInspectFlags {
    // Set to give up an open: the next inspect clears it and only cleans up.
    static bool theAbandon;
    // An iconic window is not restored while set.
    static bool theNoRestore;
};

void InspectItem(zItem& theItem, const zInspectArguments& theArguments);

// The design of an item that names none, by its type.
zBookDesignID DefaultDesignForItem(const zItem& theItem);
// Non-zero when designs are compiled on this machine rather than fetched ([EDITORIAL]).
int32_t ShouldCompileDesignLocally(zBookDesignID theDesign);
// A copy of theDesign's layout for theDevice (1 screen, 2 printer) and theCriteria; raises
// xBDLayoutNotFound (13125) when the design has none.
std::unique_ptr<zBDLayout> CopyDesignLayout(const zBDItem& theDesign, uint16_t theCriteria, uint16_t theDevice);
