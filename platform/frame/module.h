#pragma once
// A module built into the program, standing for a DLL: its file name and its entries by name.
// Entries are plain function addresses; the caller casts one to the type it knows the entry has.

#include <map>
#include <string>
#include <string_view>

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

private:
    std::string myFileName;
    std::map<std::string, Entry, std::less<>> myEntries;
};
