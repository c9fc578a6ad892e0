#pragma once
// The item helper for rows that are strings (cString and its subclasses): the text is the string,
// the order is its byte order.

#include "platform/ui/item_helper.h"

class cTextItemHelper : public cItemHelper {
    OV_CLASS(cTextItemHelper, cItemHelper)

    int CompareItems(const cObject* theLeft, const cObject* theRight) override;
    void GetItemText(const cObject* theItem, cString& theText) override;
};
