#include "items/item_creation_context.h"

#include "items/item.h"
#include "items/item_locker.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

std::vector<std::unique_ptr<zItemCreationContext>>& LiveContexts()
{
    static std::vector<std::unique_ptr<zItemCreationContext>> theContexts;
    return theContexts;
}

} // namespace

zItemCreationContext::zItemCreationContext(const zOID& theItem, const zOID& theFolder, const zOID& thePosition,
                                           uint16_t theReleased)
    : myItem(theItem), myFolder(theFolder), myPosition(thePosition), myReleased(theReleased) {}

zItemCreationContext::~zItemCreationContext() = default;

zItemCreationContext& zItemCreationContext::Begin(const zOID& theItem, const zOID& theFolder, const zOID& thePosition)
{
    auto& contexts = LiveContexts();
    contexts.push_back(std::unique_ptr<zItemCreationContext>(new zItemCreationContext(theItem, theFolder, thePosition, 0)));
    zItemCreationContext& context = *contexts.back();
    if (theFolder.IsAvailable()) {
        zItemLocker item(theItem);
        if (auto* made = item.GetPtrAs<zItem>())
            made->AdoptProduct(theFolder);
    }
    return context;
}

zItemCreationContext& zItemCreationContext::GetNullEntry()
{
    static zItemCreationContext theNullEntry(zOID(), zOID(), zOID(), 1);
    return theNullEntry;
}

void zItemCreationContext::Release()
{
    if (IsNullEntry())
        return;
    myReleased = 1;
    auto& contexts = LiveContexts();
    auto found = std::find_if(contexts.begin(), contexts.end(), [this](const auto& c) { return c.get() == this; });
    if (found == contexts.end())
        return;
    // Out of the collection before it is destroyed: the context is gone once erase returns.
    std::unique_ptr<zItemCreationContext> gone = std::move(*found);
    contexts.erase(found);
}

zItemCreationContext& zItemCreationContextCollection::Find(const zOID& theItem)
{
    zOID wanted = theItem;
    for (const auto& context : LiveContexts()) {
        zOID candidate = context->GetItem();
        if (candidate.IsSameObject(wanted))
            return *context;
    }
    return zItemCreationContext::GetNullEntry();
}

uint32_t zItemCreationContextCollection::GetCount() { return static_cast<uint32_t>(LiveContexts().size()); }
