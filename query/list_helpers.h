#pragma once
// The list-item helpers of the search dialogs, named by class in their templates: the domains of
// the "Search in" list (zDomainHelper: rows are zDomain), the attributes a design tool may offer
// (zAttributeIDHelper: zAidRecord) and the attributes of a term row (zAttributeListHelper:
// zAttributeManager). Each row shows its name; rows are 150 pixels wide.
//
// Two domains are the same row when their names are; two attribute records when their ids are.

#include "platform/ui/item_helper.h"

class zDomainHelper : public cItemHelper {
    OV_CLASS(zDomainHelper, cItemHelper)

    int CompareItems(const cObject* theLeft, const cObject* theRight) override;
    // The domain's name: the library shows it and finds rows by it.
    void GetItemText(const cObject* theItem, cString& theText) override;
    void MeasureItem(const cObject* theItem, int32_t& theWidth, int32_t& theHeight) override;
};

class zAttributeIDHelper : public cItemHelper {
    OV_CLASS(zAttributeIDHelper, cItemHelper)

    int CompareItems(const cObject* theLeft, const cObject* theRight) override;
    void GetItemText(const cObject* theItem, cString& theText) override;
    void MeasureItem(const cObject* theItem, int32_t& theWidth, int32_t& theHeight) override;
};

class zAttributeListHelper : public cItemHelper {
    OV_CLASS(zAttributeListHelper, cItemHelper)

    void GetItemText(const cObject* theItem, cString& theText) override;
    void MeasureItem(const cObject* theItem, int32_t& theWidth, int32_t& theHeight) override;
};
