#include "viewers/shared_bitmaps.h"

#include "platform/ui/bitmap.h"
#include "viewers/view_init.h"

#include <map>
#include <memory>

namespace {

class zSharedBitmap;
std::map<uint16_t, zSharedBitmap*> theShared;

// The clean-up list's entry for one bitmap: it leaves the table when the list deletes it, so a
// later start loads the bitmap again instead of answering a deleted one.
class zSharedBitmap : public cObject {
    OV_CLASS(zSharedBitmap, cObject)

    zSharedBitmap(uint16_t theId, std::unique_ptr<cBitmap> theBitmap) : myId(theId), myBitmap(std::move(theBitmap))
    {
        theShared[myId] = this;
    }
    ~zSharedBitmap() override { theShared.erase(myId); }
    const cBitmap* GetBitmap() const { return myBitmap.get(); }

private:
    uint16_t myId;
    std::unique_ptr<cBitmap> myBitmap;
};

}   // namespace

const cBitmap* GetSharedViewerBitmap(uint16_t theResourceId)
{
    if (auto found = theShared.find(theResourceId); found != theShared.end())
        return found->second->GetBitmap();
    auto theEntry = std::make_unique<zSharedBitmap>(theResourceId, cBitmap::FromResource(theResourceId));
    const cBitmap* theBitmap = theEntry->GetBitmap();
    if (!AddToViewerCleanupList(std::move(theEntry)))
        return nullptr;
    return theBitmap;
}
