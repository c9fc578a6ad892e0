#pragma once
// zQueryManager: a stored search form: the attributes that the Find dialog offers, in order, each
// with its label and value entry, and the three sort keys of the results. Every folder names its
// query manager; the default one lives at "DEFAULTQUERYMANAGER". It is always complete locally,
// and opening it runs the design tool, never a viewer.
//
// Stored and transfer form after the item part: a length block holding the attribute managers
// (16-bit count, then each) and the three sort keys. A query manager that arrives from the
// service is marked changed, so that the received copy is written to the local store.

#include "items/item.h"
#include "query/attribute_manager.h"
#include "query/sort_criterion.h"

class zQueryManager : public zItem {
    OV_CLASS(zQueryManager, zItem)

    static constexpr uint16_t kClassID = 118;
    static constexpr uint16_t kTypeWord = 4107;
    static constexpr uint16_t kIcon = 11381;

    zQueryManager(uint16_t theTypeWord, bool theLocalOnly);
    explicit zQueryManager(const zOID& theID);
    explicit zQueryManager(zDecompressor& theSource);

    static void RegisterClass();
    // A new query manager in the store under a new id of theTypeWord; its id.
    static zOID Create(uint16_t theTypeWord, bool theLocalOnly);
    // The same under theID (the default query manager's, for one); null when the store holds
    // something there already.
    static zOID CreateWithzOID(const zOID& theID);

    uint32_t GetSize() const override { return sizeof(zQueryManager); }
    void Linearize(zLinearizer& theLinearizer) override;
    bool HasSecondary() const override { return false; }
    bool IsContentHeld() const override { return true; }
    uint16_t GetIconID() const override { return kIcon; }
    // Runs the query-manager design tool over it.
    void Inspect(int16_t theX, int16_t theY, int32_t theDesign, uint16_t theFlags) override;

    uint16_t GetAttributeManagerCount() const { return myAttributeManagers.GetCount(); }
    ListOfzAttributeManager& GetAttributeManagers() { return myAttributeManagers; }
    const ListOfzAttributeManager& GetAttributeManagers() const { return myAttributeManagers; }
    zSortCriterion::Keys& GetSortCriteria() { return mySortCriteria; }
    const zSortCriterion::Keys& GetSortCriteria() const { return mySortCriteria; }
    // The manager that offers theAttribute, or null.
    const zAttributeManager* FindAttributeManager(uint16_t theAttribute) const;

private:
    ListOfzAttributeManager myAttributeManagers;
    zSortCriterion::Keys mySortCriteria{};
};
