#pragma once
// The detach dialog: shows a document's attached files (a directory entry stands for its member
// entries, which it does not list) and writes the chosen ones into a directory of the disk. Every
// name that comes with the document is one plain entry of that directory; an existing file is
// replaced only after the user's yes, and only once the new content is complete. After each write
// the Detach button rests for two seconds of the clock.

#include "platform/core/object.h"
#include "platform/ui/forward.h"

#include <cstdint>
#include <filesystem>
#include <functional>

class zAttachmentFileSpec;
class zItem;
class zPointerListIterator;

class zDetachDialog : public cObject {
    OV_CLASS(zDetachDialog, cObject)

    static constexpr uint16_t kTemplateId = 9004;
    static constexpr uint16_t kStringList = 9002;
    enum Control : uint16_t { kDoneButton = 9009, kAttachedList = 9010, kDetachButton = 9011 };
    static constexpr uint32_t kPauseSeconds = 2;

    zDetachDialog(cBureaucrat* theOwner, zItem& theDocument);

    // 2 when it ended with Done; 3 otherwise.
    int Run();
    int GetEndCode() const { return myEndCode; }

    // What a write into theDestination does with theEntry: 1 write, 0 skip (a directory in the way,
    // a declined overwrite, a name that is no plain entry; each told with its box). theReplace
    // tells the caller that the user agreed to replace an existing file.
    static int CheckTarget(const zAttachmentFileSpec& theEntry, const std::filesystem::path& theDestination, bool& theReplace);
    // Writes theEntry's content into theDestination; false when it could not start.
    static bool WriteEntry(zItem& theDocument, const zAttachmentFileSpec& theEntry, const std::filesystem::path& theDestination,
                           bool theReplace);

    // The seconds clock of the pause (tests give their own).
    using SecondsClock = std::function<uint32_t()>;
    static void SetSecondsClock(SecondsClock theClock);
    static uint32_t GetSeconds();

private:
    cBureaucrat* myOwner;
    zItem& myDocument;
    int myEndCode = 3;
};
