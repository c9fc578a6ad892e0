#pragma once
// zItemSurrogate: stands in the local store for an item that a link points to but that the store
// does not hold yet. It carries the link's title, icon and surcharge under the linked item's own
// zOID until the real item arrives from the service and takes its place. Never sent.
//
// Linear form: the item's, then the surcharge (16, signed) and the base icon id (16).

#include "platform/core/dyn_string.h"
#include "items/item.h"

#include <cstdint>

class zItemSurrogate : public zItem {
    OV_CLASS(zItemSurrogate, zItem)

    static constexpr uint16_t kClassID = 2092;
    static constexpr const char* kTitleNotAvailable = "Title Not Available";

    // What a link knows of its target.
    struct Link {
        zOID myTarget;
        uint16_t myIconID = kItemIcon;
        int16_t mySurcharge = 0;
        cDynString myText;
    };
    // A link to theItem, filled from it when it is in the store (title, base icon, surcharge);
    // otherwise titled kTitleNotAvailable with the plain item's icon.
    static Link LinkTo(const zOID& theItem);

    // The link's target id, icon, surcharge and text; a service copy (state 0x01) that holds
    // neither its secondary record nor its content (0x02800000 clear).
    explicit zItemSurrogate(const Link& theLink);
    explicit zItemSurrogate(zDecompressor& theSource);
    ~zItemSurrogate() override;

    static void RegisterClass();
    // A surrogate in the store, creation finished; answers its id.
    static zOID Create(const Link& theLink);
    // Answers the target's id (null for a link without target). A target not in the store gets a
    // surrogate; a surrogate already there is brought up to date from the link (a title that is
    // still kTitleNotAvailable, a surcharge of 0, the plain item's icon); a real item is left alone.
    static zOID EnsureForLink(const Link& theLink);
    static zOID EnsureForItem(const zOID& theItem) { return EnsureForLink(LinkTo(theItem)); }

    uint32_t GetSize() const override { return sizeof(zItemSurrogate); }
    uint16_t GetClassID() const override { return kClassID; }
    void Send(zWaiter*, uint16_t) override {}
    void Linearize(zLinearizer& theLinearizer) override;
    uint16_t GetIconID() const override { return myBaseIcon; }
    bool IsSurrogate() const override { return true; }
    bool IsContentHeld() const override { return false; }
    int32_t GetSurchargeFlags() const override { return -1; }
    int16_t GetSurcharge(uint16_t theKind) const override { return theKind == 2 ? mySurcharge : 0; }
    // A stand-in has no search rules of its own: command 119 leaves none; the rest as an item.
    uint16_t DoItemCommand(uint16_t theCode, uint16_t theMode, cObject* theState) override;

private:
    // Takes what the link knows better.
    void Update(const Link& theLink);

    uint16_t myBaseIcon = kItemIcon;
    int16_t mySurcharge = 0;
};
