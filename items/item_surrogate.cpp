/*
 * Makes and updates placeholder items from links. EnsureForLink decides by what the store holds:
 * Create for an absent target, Update for a surrogate, nothing for a real item. LinkTo builds the
 * link, and since it may read from a surrogate, its title can itself be the "not available" one.
 */
#include "items/item_surrogate.h"

#include "items/db_constructors.h"
#include "items/item_locker.h"
#include "protocol/operation_parameters.h"
#include "store/decompressor.h"
#include "store/linearizer.h"

zItemSurrogate::zItemSurrogate(const Link& theLink)
    : zItem(theLink.myTarget, kClassID), myBaseIcon(theLink.myIconID), mySurcharge(theLink.mySurcharge)
{
    SetTitle(theLink.myText.View());
    SetStateFlags(kFromService, true);
    ChangeFlags(kSecondaryHeld | kContent200Held, false);
}

// Reads in the order Linearize writes, surcharge before icon. The surcharge is read unsigned, so
// the cast restores the sign: -1 arrives as 65535 and becomes -1 again.
zItemSurrogate::zItemSurrogate(zDecompressor& theSource) : zItem(theSource)
{
    mySurcharge = static_cast<int16_t>(theSource.ReadUShort());
    myBaseIcon = theSource.ReadUShort();
}

zItemSurrogate::~zItemSurrogate() = default;

void zItemSurrogate::RegisterClass()
{
    RegisterStorableClass(zReadTransferable<zItemSurrogate>, kClassID, zDBConstructors::Origin::StoreOnly);
}

void zItemSurrogate::Linearize(zLinearizer& theLinearizer)
{
    zItem::Linearize(theLinearizer);
    theLinearizer.WriteShort(mySurcharge);
    theLinearizer.WriteUShort(myBaseIcon);
}

zItemSurrogate::Link zItemSurrogate::LinkTo(const zOID& theItem)
{
    Link link;
    link.myTarget = theItem;
    zItemLocker locker(theItem);
    if (const zItem* item = locker.GetPtrAs<zItem>()) {
        link.myText = item->GetTitle();
        link.myIconID = item->GetIconID();
        link.mySurcharge = item->GetSurcharge(2);
    } else {
        link.myText = kTitleNotAvailable;
    }
    return link;
}

zOID zItemSurrogate::Create(const Link& theLink)
{
    // The store owns the surrogate from here on; the raw pointer is used only to finish creation
    // and read the id.
    zItem* item = static_cast<zItem*>(AddToStore(std::make_unique<zItemSurrogate>(theLink)));
    item->PostCreate();
    return item->GetzOID();
}

zOID zItemSurrogate::EnsureForLink(const Link& theLink)
{
    const zOID& target = theLink.myTarget;
    if (target.IsNull())
        return target;
    if (!target.IsInStore())
        return Create(theLink);
    zItemLocker locker(target);
    if (auto* surrogate = locker.GetPtrAs<zItemSurrogate>())
        surrogate->Update(theLink);
    return target;
}

// Fills gaps and does not overwrite: a surcharge of 0 takes a link's 5, but a later link with 7
// leaves it at 5.
void zItemSurrogate::Update(const Link& theLink)
{
    if (GetTitle() == kTitleNotAvailable && theLink.myText != kTitleNotAvailable)
        SetTitle(theLink.myText.View());
    if (mySurcharge == 0 && theLink.mySurcharge != 0) {
        mySurcharge = theLink.mySurcharge;
        SetStateFlags(kChanged, true);
    }
    if (myBaseIcon == kItemIcon && theLink.myIconID != kItemIcon) {
        myBaseIcon = theLink.myIconID;
        SetStateFlags(kChanged, true);
    }
}

uint16_t zItemSurrogate::DoItemCommand(uint16_t theCode, uint16_t theMode, cObject* theState)
{
    if (theCode == 109 && theMode == 1)
        return 0;
    // Answers before zItem's version can add its bits, so myWord ends as 0 whatever myRules holds.
    if (theCode == 119 && theMode != 1) {
        if (auto* rules = dynamic_cast<zDomainRulesParameters*>(theState))
            rules->myWord = 0;
        return 1;
    }
    return zItem::DoItemCommand(theCode, theMode, theState);
}
