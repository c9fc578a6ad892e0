#pragma once
// The list-box helpers of the addressing dialogs, named by class in their templates: rows are
// zAddress objects. zAddressItemHelper shows and orders them by their display names,
// zAddressInvertedItemHelper by the display names' sort form ("Last, First"). Rows are 150 pixels
// wide and one text line high.

#include "platform/ui/item_helper.h"

class zAddress;

class zAddressItemHelperBase : public cItemHelper {
    OV_CLASS(zAddressItemHelperBase, cItemHelper)

    // -1, 0 or 1 by the rows' texts; rows that are no addresses as the library orders them.
    int CompareItems(const cObject* theLeft, const cObject* theRight) override;
    void GetItemText(const cObject* theItem, cString& theText) override;
    void MeasureItem(const cObject* theItem, int32_t& theWidth, int32_t& theHeight) override;

protected:
    virtual cDynString TextOf(const zAddress& theAddress) const = 0;
};

class zAddressItemHelper : public zAddressItemHelperBase {
    OV_CLASS(zAddressItemHelper, zAddressItemHelperBase)

protected:
    cDynString TextOf(const zAddress& theAddress) const override;
};

class zAddressInvertedItemHelper : public zAddressItemHelperBase {
    OV_CLASS(zAddressInvertedItemHelper, zAddressItemHelperBase)

protected:
    cDynString TextOf(const zAddress& theAddress) const override;
};
