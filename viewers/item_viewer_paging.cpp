// The item viewer's paging through the browser list it was opened from: previous (8497) and next
// (8498) item.

#include "viewers/item_viewer.h"
#include "viewers/item_viewer_p.h"

#include "browsers/navigator.h"
#include "items/item.h"
#include "items/registrar.h"
#include "platform/frame/frame_app.h"
#include "platform/frame/kes_general.h"
#include "platform/ui/application.h"
#include "shell/surcharge.h"
#include "viewers/failure_report_p.h"
#include "viewers/inspector_director.h"
#include "viewers/inspect_notifyee.h"
#include "viewers/item_inspect.h"

#include <algorithm>
#include <vector>

namespace {

// Items of this type word (address-book entries) open in a window of their own when paged to.
constexpr uint16_t kOwnWindowType = 0x1014;
constexpr uint16_t kItemNotAvailable = 13257;
// The summing surcharge check; the item goes to the Inbox when it goes on.
constexpr uint16_t kSurchargeMode = 2, kAddToInbox = 1;

// Viewers in the middle of a page: the item shown next may take a viewer's place and destroy it
// before the failure path runs, which then must not touch it.
std::vector<const zVWItem*>& PagingViewers()
{
    static std::vector<const zVWItem*> theViewers;
    return theViewers;
}

bool IsPaging(const zVWItem* theViewer)
{
    const auto& viewers = PagingViewers();
    return std::find(viewers.begin(), viewers.end(), theViewer) != viewers.end();
}

// A cursor of the operation's own keeps the navigator alive while the viewer's may go.
class NavigatorPin {
public:
    explicit NavigatorPin(zNavigator& theNavigator)
        : myNavigator(theNavigator), myCursor(theNavigator.CreateCursor(1, nullptr, zOID(), nullptr, nullptr))
    {
    }
    ~NavigatorPin() { myNavigator.DeleteCursor(myCursor); }
    NavigatorPin(const NavigatorPin&) = delete;
    NavigatorPin& operator=(const NavigatorPin&) = delete;

private:
    zNavigator& myNavigator;
    int32_t myCursor;
};

// The item's own open on the desktop with its default design, keeping the list to page on.
void OpenWithNavigator(zItem& theItem, zNavigator* theNavigator)
{
    zInspectArguments arguments;
    arguments.mySupervisor = cApplication::GetCurrent();
    arguments.myNavigator = theNavigator;
    OpenItemInViewer(theItem, arguments);
}

}   // namespace

void ForgetPagingViewer(const zVWItem* theViewer)
{
    auto& viewers = PagingViewers();
    viewers.erase(std::remove(viewers.begin(), viewers.end(), theViewer), viewers.end());
}

void zVWItem::ShowAdjacentDocument(uint16_t theCommand)
{
    if (!myNavigator || myCursor == zNavigator::kNoCursor)
        return;
    zNavigator& navigator = *myNavigator;
    const int32_t cursor = myCursor;
    const uint16_t forward = theCommand == kCmdNextItem ? 1 : 0;
    NavigatorPin pin(navigator);
    uint16_t isAtEnd = 0;
    const zOID next = navigator.MoveCursor(cursor, forward, &isAtEnd);
    if (next.IsNull())
        return;
    PagingViewers().push_back(this);
    try {
        zCheckSurcharge surcharge(next, dynamic_cast<cFrameApp*>(cApplication::GetCurrent()), kAddToInbox);
        if (!surcharge.Confirm(kSurchargeMode))
            throw xKesGeneral(kUserDidntConnect);
        if (auto* other = dynamic_cast<zInspectorDirector*>(zRegistrar::FindWindow(next))) {
            // Open already: that window comes up in place of this one.
            navigator.GetAdjacentzOID(cursor, forward ? 0 : 1);
            CloseWindow(1);
            other->Activate();
        } else if (next.GetType() == kOwnWindowType) {
            zItemLocker locker(next);
            auto* item = locker.GetPtrAs<zItem>();
            if (!item)
                throw xKesGeneral(kItemNotAvailable);
            OpenWithNavigator(*item, &navigator);
            CloseWindow(1);
            // Finds the window the first open made and brings it up.
            OpenWithNavigator(*item, &navigator);
        } else {
            ShowItem(next, 1, zBookDesignID(0));
        }
    } catch (...) {
        navigator.GetAdjacentzOID(cursor, forward ? 0 : 1);
        if (IsPaging(this)) {
            ForgetPagingViewer(this);
            if (auto* top = dynamic_cast<zVWItem*>(GetSuperEnclosure()))
                top->UpdateCommandStates();
        }
        ReportViewerFailure("An exceptional condition occurred!");
        return;
    }
    ForgetPagingViewer(this);
}
