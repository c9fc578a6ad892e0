#pragma once
// zSectionTable: which book design items shown in a section (a folder or publication section)
// use instead of their own. Built from the documents under the well-known object (4101, 32): in
// each document's body, link element 2k-1 names a section and element 2k that section's design.
// The table rebuilds before a lookup when stale: when made, and whenever one of the documents it
// read (or their holder) changes, which the registrar tells it with command 8658.

#include "platform/core/hash_dictionary.h"
#include "platform/ui/bureaucrat.h"
#include "items/oid.h"

#include <cstdint>
#include <memory>

class zSectionTable : public cBureaucrat {
    OV_CLASS(zSectionTable, cBureaucrat)

    static constexpr uint16_t kChangedCommand = 8658;
    static constexpr zOID kSourcezOID{32u, uint16_t(4101)};

    zSectionTable();
    // Drops the table's registrations.
    ~zSectionTable() override;

    static void Create();
    static void Destroy();
    static zSectionTable* Get();
    // The design for theSection; the null id when the section has none (the item keeps its own).
    static zOID Lookup(const zOID& theSection);

    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
    bool IsStale() const { return myStale != 0; }
    void Rebuild();

private:
    cHashDictionary myTable{50};
    uint16_t myStale = 1;
};
