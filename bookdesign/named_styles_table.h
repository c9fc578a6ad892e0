#pragma once
// zNamedStylesTable: the named text styles by title, with their style numbers (300 to 544) and the
// viewer type each is for. Built from the book designs under the well-known object (4101, 33):
// each NAMEVAL element with TITLE, VALUE (the number, as text) and REFSTYLE (the viewer type)
// defines one. The design compiler resolves style names through it, and the text viewers put the
// styles into their Text > Styles menu (text/named_style_commands.h), each as a command 4875-5119.
// Like the section table it rebuilds when stale, which command 8658 makes it after a change of one
// of its designs.

#include "platform/core/hash_dictionary.h"
#include "platform/ui/bureaucrat.h"
#include "items/oid.h"

#include <cstdint>
#include <memory>
#include <string_view>

class zNamedStyleID : public cObject {
    OV_CLASS(zNamedStyleID, cObject)
    zNamedStyleID(uint16_t theNumber, uint16_t theViewerType) : myNumber(theNumber), myViewerType(theViewerType) {}
    uint16_t GetNumber() const { return myNumber; }
    uint16_t GetViewerType() const { return myViewerType; }

private:
    uint16_t myNumber;
    uint16_t myViewerType;
};

class zNamedStylesTable : public cBureaucrat {
    OV_CLASS(zNamedStylesTable, cBureaucrat)

    static constexpr uint16_t kChangedCommand = 8658;
    static constexpr zOID kSourcezOID{33u, uint16_t(4101)};
    static constexpr uint16_t kAllTargets = 0xFFFF;   // the target type -1

    zNamedStylesTable();
    ~zNamedStylesTable() override;

    static void Create();
    static void Destroy();
    static zNamedStylesTable* Get();
    // The style number of theTitle; 0 when no style has that title.
    static uint16_t Lookup(std::string_view theTitle);

    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
    bool IsStale() const { return myStale != 0; }
    void Rebuild();
    const cHashDictionary& GetTable() const { return myTable; }

private:
    cHashDictionary myTable{50};
    uint16_t myStale = 1;
};

// The command ids of the named styles: style number + 4575.
constexpr bool IsNamedStyleCommand(uint16_t theCommand) { return theCommand >= 4875 && theCommand <= 5119; }
constexpr uint16_t NamedStyleIDFromCommand(uint16_t theCommand) { return uint16_t(theCommand - 4575); }
constexpr bool IsNamedStyleID(uint16_t theNumber) { return theNumber >= 300 && theNumber <= 544; }
constexpr uint16_t NamedStyleCommandFromID(uint16_t theNumber)
{
    return IsNamedStyleID(theNumber) ? uint16_t(theNumber + 4575) : uint16_t(0);
}
