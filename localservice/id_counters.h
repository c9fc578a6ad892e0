#pragma once
// The next object number of each catalog for the new ids answered to 2050, kept in counters.txt
// in the root. A number is written back before it is handed out, so it is never issued twice, not
// even across a crash or a restart. Numbers made at run time start at 10,000,000, above what the
// seeding of content gives out.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>

class lsIdCounters {
public:
    static constexpr uint32_t kFirstRunTimeNumber = 10'000'000;

    static lsIdCounters Load(const std::filesystem::path& theRoot);

    // The next number of theCatalog, already durable; nothing when the file could not be written.
    std::optional<uint32_t> Issue(uint16_t theCatalog);
    uint32_t PeekNext(uint16_t theCatalog) const;
    // Makes the next number of theCatalog at least theNumber (seeding starts above its ids).
    void RaiseTo(uint16_t theCatalog, uint32_t theNumber);
    // Writes the counters back durably; false when the file could not be written.
    bool Save() const;

private:

    std::filesystem::path myFile;
    std::map<uint16_t, uint32_t> myNext;
};
