#pragma once
// The service's ledger of surcharges: one entry per member, item and extent level, written the
// first time a surcharged request that covers the price gets that content. Amounts are the raw
// units the items carry (the client shows them times 0.05). The ledger lives in ledger.txt in the
// root, one entry a line: item (hex), level, amount, service time, then the member (whose name
// may hold blanks) to the line's end; written durably before the content goes out.

#include "items/oid.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class lsLedger {
public:
    struct Entry {
        std::string myMember;
        zOID myItem;
        uint16_t myLevel = 0;
        int32_t myAmount = 0;
        uint32_t myTime = 0;
    };

    // Reads theRoot/ledger.txt; an absent file is an empty ledger, a line that does not read is skipped.
    static lsLedger Load(const std::filesystem::path& theRoot);

    // Records a charge unless theMember was charged for theItem at theLevel before; false when it
    // could not be written.
    bool Charge(const std::string& theMember, const zOID& theItem, uint16_t theLevel, int32_t theAmount, uint32_t theTime);
    const std::vector<Entry>& GetEntries() const { return myEntries; }
    // The sum of theMember's charges.
    int64_t GetTotal(const std::string& theMember) const;

private:
    bool Save() const;

    std::filesystem::path myFile;
    std::vector<Entry> myEntries;
};
