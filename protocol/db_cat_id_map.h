#pragma once
// zDBCatIDMap: which circuit (application id) serves a database catalog. It starts with the
// service's own pair 4101 -> 4101, learns a pair whenever the service answers a mapping request,
// and can redirect circuit ids through the [CustomerSupport] "Remap" setting ("from,to;from,to":
// decimal numbers; as many pairs as commas; a pair cut short adds nothing).
//
// Lookup answers the first pair added for a catalog; an unknown catalog answers 1 when it lies in
// 1..4095 and 0 (ask the service) otherwise. The remap redirects only circuit ids it names: its
// own fallback answer for small ids is not a redirection. Catalog 0 is never a pair, as 0 marks a
// free slot.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

class zDBCatIDMap {
public:
    static constexpr uint16_t kHomeCatalog = 4101;
    static constexpr uint16_t kInitialCapacity = 2;

    // Reads "Remap" from the application's profile (none without a profile or the key).
    zDBCatIDMap();
    // With theRemap as the setting's value, or no setting.
    explicit zDBCatIDMap(std::optional<std::string_view> theRemap);
    ~zDBCatIDMap();
    zDBCatIDMap(const zDBCatIDMap&) = delete;
    zDBCatIDMap& operator=(const zDBCatIDMap&) = delete;

    uint32_t Lookup(uint16_t theCatalog) const;
    // Adds theCatalog -> theCircuitID (redirected by the remap when it names the id; only its low
    // 16 bits are kept). A circuit id of 0 or catalog 0 adds nothing.
    void Add(uint16_t theCatalog, uint32_t theCircuitID);

    uint16_t GetCount() const { return myCount; }
    uint16_t GetCapacity() const { return uint16_t(myPairs.size()); }
    const zDBCatIDMap* GetRemap() const { return myRemap.get(); }

private:
    struct Pair {
        uint16_t myFrom = 0;
        uint16_t myTo = 0;
    };
    struct FixedPairOnly {};
    explicit zDBCatIDMap(FixedPairOnly);
    // The to value of the first pair for theFrom, if any.
    std::optional<uint16_t> FindPair(uint16_t theFrom) const;
    void ReadRemap(std::string_view theRemap);

    uint16_t myCount = 0;
    std::vector<Pair> myPairs;
    std::unique_ptr<zDBCatIDMap> myRemap;
};
