#pragma once
// The attach dialog: the program's open-file dialog turned into an editor of a document's
// attached files. The user browses the disk and adds files and whole directories to the list, or
// takes entries out of it; OK keeps the changes, Cancel puts the list back exactly as it was. A
// typed file name never ends the dialog.

#include "platform/core/object.h"
#include "platform/ui/forward.h"

#include <cstdint>

class zPointerListIterator;

class zAttachDialog : public cObject {
    OV_CLASS(zAttachDialog, cObject)

    static constexpr uint16_t kTemplateId = 9003;
    static constexpr uint16_t kStringList = 9002;
    enum Control : uint16_t {
        kEnterButton = 9006, kAddButton = 9007, kRemoveButton = 9008, kOkButton = 9009, kAttachedList = 9010,
    };

    // theCursor runs over the document's attachment list, which the dialog edits in place.
    zAttachDialog(cBureaucrat* theOwner, zPointerListIterator& theCursor);

    // 2 after OK, 3 after Cancel.
    int Run();
    int GetEndCode() const { return myEndCode; }

private:
    cBureaucrat* myOwner;
    zPointerListIterator& myCursor;
    int myEndCode = 3;
};
