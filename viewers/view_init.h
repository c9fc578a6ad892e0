#pragma once
// The viewer framework's start-up object, made, started and stopped by the document layer's. It
// owns what all viewers share: the colour table and the clean-up list of objects made once for
// every viewer (bitmaps, dictionaries), which lives from Start to Stop. Start also registers the
// viewer classes with the inspector registry, before the first viewer can be built.

#include "platform/frame/subsystem_init.h"

#include <memory>
#include <vector>

class cView;
class zColorTable;

class zViewInit : public cSubsystemInit {
    OV_CLASS(zViewInit, cSubsystemInit)

    explicit zViewInit(cApplication* theApplication) : cSubsystemInit(theApplication) {}
    ~zViewInit() override;

    // The colour table, then the clean-up list; records the frame window.
    void Start() override;
    // Deletes the colour table and every object of the clean-up list; nothing when not started.
    void Stop() override;
    // The viewer layer builds no controls for window templates.
    cObject* CreateControl(const cTemplateItem& theItem, uint16_t theValue) override;

    // Registers every viewer class of the program and the viewers' command handlers; once.
    static void RegisterViewerClasses();

    // Null outside Start..Stop.
    static zColorTable* GetColorTable();
    static cView* GetFrameWindow();
};

// Hands theObject to the clean-up list, which deletes it at Stop. Outside Start..Stop it is
// deleted at once (nothing would ever delete it), and the answer is false.
bool AddToViewerCleanupList(std::unique_ptr<cObject> theObject);
