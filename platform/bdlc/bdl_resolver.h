#pragma once
// Asks the glue's callbacks for the names a source uses: attributes, commands, named styles, well-known
// objects and items by title. Each distinct name is asked once per run and its answer kept, so the
// glue's message box for an unknown name appears once. Ids are copied at once: the glue's storage
// need not outlive the call.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

struct BDLCallbacks;

class BDLResolver {
public:
    using Oid = std::array<uint8_t, 8>;

    explicit BDLResolver(const BDLCallbacks* theCallbacks) : myCallbacks(theCallbacks) {}

    // 0 when the name is unknown (or no callback is installed).
    uint16_t AttributeId(std::string_view theName);
    uint16_t CommandId(std::string_view theName);
    uint16_t NamedStyle(std::string_view theName);
    // The null id when unknown.
    Oid WellKnownObject(std::string_view theName);
    Oid ItemByTitle(std::string_view theTitle);

    static bool IsNull(const Oid& theId);

private:
    const BDLCallbacks* myCallbacks;
    std::map<std::string, uint16_t, std::less<>> myAttributes;
    std::map<std::string, uint16_t, std::less<>> myCommands;
    std::map<std::string, uint16_t, std::less<>> myStyles;
    std::map<std::string, Oid, std::less<>> myObjects;
    std::map<std::string, Oid, std::less<>> myItems;
};
