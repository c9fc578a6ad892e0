#pragma once
// A module built into the program, standing for a DLL: its file name, its entries by name and its
// resources. Entries are plain function addresses; the caller casts one to the type it knows the
// entry has. The editor's GetClassFunc exports and its direct entries are entries alike, so either
// route of lookup works, as callers use both. A module with a resource table of its own finds its
// resources there; one without finds them among the program's resources, which is where the
// framing library's own are.

#include "platform/core/resource_store.h"

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

class cStringListResource;

class cModule {
public:
    using Entry = void (*)();
    struct NamedEntry {
        const char* myName;
        Entry myAddress;
    };

    cModule(std::string theFileName, std::initializer_list<NamedEntry> theEntries);
    cModule(const cModule&) = delete;
    cModule& operator=(const cModule&) = delete;
    virtual ~cModule() = default;

    const std::string& GetFileName() const { return myFileName; }
    // Entry names are exact, as export names are. Null when the module has no such entry.
    Entry FindEntry(std::string_view theName) const;
    void AddEntry(std::string_view theName, Entry theAddress);
    size_t GetEntryCount() const { return myEntries.size(); }

    template <class Function>
    Function FindEntryAs(std::string_view theName) const { return reinterpret_cast<Function>(FindEntry(theName)); }

    // The module's own resources (a table of static storage, as the program's are).
    void SetResources(std::span<const cResourceStore::Entry> theTable) { myResources = theTable; }
    // Null when the module has no such resource.
    const cResourceStore::Entry* FindResource(uint16_t theType, uint16_t theNumber) const;
    // A string list of the module; nothing when it has none of that number. A damaged list
    // raises the resource error of its reader.
    std::optional<cStringListResource> FindStringList(uint16_t theNumber) const;

private:
    std::string myFileName;
    std::map<std::string, Entry, std::less<>> myEntries;
    std::span<const cResourceStore::Entry> myResources;
};
