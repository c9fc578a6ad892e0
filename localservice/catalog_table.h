#pragma once
// Which circuit serves each database catalog, as the service answers 2052, and which channels a
// session may open. The fixed circuits (1, 4096, 4101, 4115) need no question; every application
// id the table answers may be opened too.

#include <cstdint>
#include <map>

class lsCatalogTable {
public:
    static constexpr uint16_t kCatalogCircuit = 1;   // every catalog from 1 to 4095
    static constexpr uint16_t kPasswordCircuit = 4096;
    static constexpr uint16_t kHomeCircuit = 4101;
    static constexpr uint16_t kQueryCircuit = 4115;

    // The built-in table with theOverrides ([Catalogs]) over it.
    explicit lsCatalogTable(const std::map<uint16_t, uint16_t>& theOverrides = {});

    // The application id answered for theCatalog; 0 when no circuit serves it.
    uint16_t GetApplicationID(uint16_t theCatalog) const;
    bool IsOpenable(uint16_t theChannel) const;

private:
    std::map<uint16_t, uint16_t> myMap;
};
