#pragma once
// zLinkAttribute: the value of an item attribute of the link value type (23): the target's id,
// icon and title, without the element id and surcharge of a link element.
//
// Stored form: target zOID (8), icon id (16), title (16-bit length, characters).

#include "platform/core/dyn_string.h"
#include "platform/core/object.h"
#include "items/oid.h"
#include "store/forward.h"

#include <cstdint>
#include <string_view>

class zLinkAttribute : public cObject {
    OV_CLASS(zLinkAttribute, cObject)

    static constexpr uint16_t kValueType = 23;

    zLinkAttribute() = default;
    // Target theTarget, title and icon from the item; an item that is not in the store gives the
    // missing link's title and icon.
    explicit zLinkAttribute(const zOID& theTarget);
    explicit zLinkAttribute(zDecompressor& theSource);
    zLinkAttribute(const zLinkAttribute& theSource) = default;

    virtual void WriteValue(zLinearizer& theLinearizer) const;
    virtual bool IsLinkValid() const { return true; }

    void SetzOID(const zOID& theTarget) { myTarget = theTarget; }
    const zOID* GetzOID() const { return &myTarget; }
    void SetIconID(uint16_t theIcon) { myIconID = theIcon; }
    uint16_t GetIconID() const { return myIconID; }
    void SetTitle(std::string_view theTitle) { myTitle = theTitle; }
    const cDynString* GetTitle() const { return &myTitle; }

    // Makes the value type known to the item model's properties.
    static void RegisterValueClass();

private:
    zOID myTarget;
    uint16_t myIconID = 0;
    cDynString myTitle;
};
