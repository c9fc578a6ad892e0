#pragma once
// The program's resources: tables of (type, number, bytes) compiled into the program from the
// resource scripts, installed at start-up (InstallProgramResources, resources/program_resources.h)
// and looked up by type and number. The store holds no copies: the bytes are the tables' own and
// live as long as the program.
// The store lives in core, so that programs without windows find their string lists and notices;
// ui interprets templates, bitmaps and cursors (their readers are in platform/core/resource_templates.h).

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class cResourceStore {
public:
    // Resource types. The class library's own formats keep its numbers (string lists 257, window
    // templates 259, menu templates 260), the others Windows' (a cursor is found by number as its
    // group cursor, 12, an icon as its group icon, 14), and message-box templates are 13644.
    enum Type : uint16_t {
        Bitmap = 2,
        Accelerators = 9,
        Cursor = 12,
        Icon = 14,
        StringList = 257,
        WindowTemplate = 259,
        MenuTemplate = 260,
        MessageBoxTemplate = 13644,
    };

    // One resource of a table. Tables are arrays of these with static storage duration.
    struct Entry {
        uint16_t myType;
        uint16_t myNumber;
        const uint8_t* myBytes;
        uint32_t mySize;

        std::span<const uint8_t> GetBytes() const { return {myBytes, mySize}; }
    };

    // The store that the program and the tests install into and the readers load from.
    static cResourceStore& Program();

    // Adds a table; a table already installed is not added again. Later tables are searched first,
    // so a test's table can stand in for a resource of the program.
    void Install(std::span<const Entry> theTable);
    // Takes a table out again (tests); no effect when it is not installed.
    void Uninstall(std::span<const Entry> theTable);
    void UninstallAll();

    // The resource, or null when there is none: a normal answer.
    const Entry* Find(uint16_t theType, uint16_t theNumber) const;
    bool Has(uint16_t theType, uint16_t theNumber) const { return Find(theType, theNumber) != nullptr; }
    // The resource's bytes; throws xResourceNotFound when there is none.
    std::span<const uint8_t> Load(uint16_t theType, uint16_t theNumber) const;

    // The installed tables, in the order they were installed (Find searches them from the last).
    const std::vector<std::span<const Entry>>& GetTables() const { return myTables; }

    // Names a resource in messages: "string list 100", "resource 3 of type 7".
    static std::string Describe(uint16_t theType, uint16_t theNumber);

private:
    std::vector<std::span<const Entry>> myTables;   // most recently installed last
};
