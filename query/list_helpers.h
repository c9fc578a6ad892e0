#pragma once
// The list-item helpers of the search dialogs, named by class in their templates: the domains of
// the "Search in" list (zDomainHelper: rows are zDomain), the attributes a design tool may offer
// (zAttributeIDHelper: zAidRecord) and the attributes of a term row (zAttributeListHelper:
// zAttributeManager). Each row shows its name; rows are 150 pixels wide.
//
// Two domains are the same row when their names are; two attribute records when their ids are.

#include "platform/ui/item_helper.h"

#include <cstdint>

class cListBox;
class cView;
struct zSortCriterion;

class zDomainHelper : public cItemHelper {
    OV_CLASS(zDomainHelper, cItemHelper)

    int CompareItems(const cObject* theLeft, const cObject* theRight) override;
    // The domain's name: the library shows it and finds rows by it.
    void GetItemText(const cObject* theItem, cString& theText) override;
    void MeasureItem(const cObject* theItem, int32_t& theWidth, int32_t& theHeight) override;
};

class zAttributeIDHelper : public cItemHelper {
    OV_CLASS(zAttributeIDHelper, cItemHelper)

    // Which named attribute ids a list offers: every one with an id, or only those whose name has
    // at least four characters and whose id is below 261, from the first 261 names.
    enum class Offer { Every, Sound };
    // Fills theList, which owns its rows from then on: first a blank row for "no attribute" (id 0),
    // then the offered names in id-table order; selects the row of theSelected (the blank one when
    // none has it).
    static void FillList(cListBox& theList, Offer theOffer, uint16_t theSelected);
    // The attribute id of theList's selected row (0 when none).
    static uint16_t GetSelectedID(const cListBox& theList);
    // A sort key in theDialog: the list theList filled and on the key's attribute, the radio
    // button theAscending (or the one after it, descending) checked, and both enabled only for a
    // key that names an attribute.
    static void ShowSortKey(cView& theDialog, uint16_t theList, uint16_t theAscending, const zSortCriterion& theKey,
                            Offer theOffer);
    static void EnableDirection(cView& theDialog, uint16_t theAscending, bool theIsEnabled);

    int CompareItems(const cObject* theLeft, const cObject* theRight) override;
    void GetItemText(const cObject* theItem, cString& theText) override;
    void MeasureItem(const cObject* theItem, int32_t& theWidth, int32_t& theHeight) override;
};

// The Up and Down buttons of a list whose rows the user orders: with more than one row, Up is
// enabled unless the first row is selected and Down unless the last is; else both are disabled.
void EnableMoveButtons(cView& theDialog, const cListBox* theList, uint16_t theUp, uint16_t theDown);

class zAttributeListHelper : public cItemHelper {
    OV_CLASS(zAttributeListHelper, cItemHelper)

    void GetItemText(const cObject* theItem, cString& theText) override;
    void MeasureItem(const cObject* theItem, int32_t& theWidth, int32_t& theHeight) override;
};
