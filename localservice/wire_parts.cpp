#include "localservice/wire_parts.h"

#include "items/transferable.h"
#include "store/linearizer.h"

namespace {

// The item record's flag word follows the class id (2), the zOID (8) and the version (2).
constexpr size_t kFlagWordOffset = 12;

} // namespace

lsStreamScheduler::Message lsWireParts::Record(zTransferable& theObject, bool theIsChanged)
{
    zLinearizer out(0, zLinearizer::WireForm);
    out.SetPriorityTag(false);
    theObject.Linearize(out);
    lsStreamScheduler::Message message;
    message.myBytes.assign(out.GetBuffer(), out.GetBuffer() + out.GetLength());
    message.myClassID = theObject.GetClassID();
    if (theIsChanged && message.myBytes.size() >= kFlagWordOffset + 2)
        message.myBytes[kFlagWordOffset] |= uint8_t(kChangedFlag);
    return message;
}
