#include "testharness/store_creation_test.h"

#include "items/item.h"
#include "items/item_locker.h"
#include "items/oid.h"
#include "platform/frame/error_message.h"
#include "platform/ui/system_metrics.h"
#include "platform/ui/win_constants.h"
#include "testharness/test_report.h"

#include <string>

namespace {

constexpr uint16_t kNotAvailableYet = 13258;

bool IsHeld(uint16_t theKey)
{
    return GetKeyState(theKey) < 0;
}

}   // namespace

zzStoreCreationTest::zzStoreCreationTest(cBureaucrat* theSuperior)
    : zzTestObj(theSuperior, "Store Creation", kCreateStore, {{kCreateStore, 8218}})
{
}

int zzStoreCreationTest::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    if (theCommand == kCreateStore) {
        // Shift and Ctrl together are asked first, then Alt, Ctrl and Shift alone.
        if (IsHeld(VK_SHIFT) && IsHeld(VK_CONTROL)) {
            OpenFolder(kTopzOID, "local folder 0");
        } else if (IsHeld(VK_MENU)) {
            OpenFolder(kDesktopzOID, "local folder 12");
        } else {
            const char* theName = IsHeld(VK_CONTROL) ? "data dictionary"
                                  : IsHeld(VK_SHIFT) ? "folder tree uploads"
                                                     : "creation run";
            zzTestReport::Write(std::string("Store creation: ") + theName + ": not available yet");
            cErrorMessage theNotice(kNotAvailableYet);
        }
    }
    return zzTestObj::HandleCommand(theCommand, theArgument, theWord);
}

void zzStoreCreationTest::OpenFolder(const zOID& theFolder, std::string_view theName)
{
    zItemLocker theLocker(theFolder);
    auto* theItem = theLocker.GetPtrAs<zItem>();
    zzTestReport::Write("Store creation: " + std::string(theName) + (theItem ? " opened" : " is not in the store"));
    if (theItem)
        theItem->Open(-1, -1, 0, 0);
}
