#pragma once
// The tables that one compile run fills and the compiler glue reads: the symbol table (the design's
// own styles) and the viewer table (the viewer trees of its layouts), with the value codes that say
// how each compiled key-value's value area is read. The records keep the fields, their order, the
// counts and the limits of the glue's contract; pointers are native, as nothing outside the program
// reads them. Everything a table points to lives in the run's arena, except the texts array of a
// string list: that one is std::malloc'ed, and the glue std::free's it once it has copied the strings.

#include <cstdint>

inline constexpr int kBDLSymbolEntries = 30;
inline constexpr int kBDLValuesPerEntry = 30;

// Value codes of a compiled key-value.
struct BDLValueCode {
    static constexpr uint16_t String = 489;          // text
    static constexpr uint16_t StringList = 493;      // list
    static constexpr uint16_t Signed = 494;          // i32
    static constexpr uint16_t Unsigned = 495;        // u32
    static constexpr uint16_t FontFamilyToken = 496; // u16 token, mapped by the glue
    static constexpr uint16_t AttributeId = 497;     // u32: attribute id | format << 16, not a binding
    static constexpr uint16_t ItemTypeToken = 498;   // u16 token, mapped by the glue
    static constexpr uint16_t Color = 499;           // u16, 0-69
    static constexpr uint16_t Distance = 500;        // i16
    static constexpr uint16_t Rectangle = 501;       // rect
    static constexpr uint16_t Flag = 502;            // u16, 0 or 1
    static constexpr uint16_t Binding = 504;         // binding: the key reads an item attribute
    static constexpr uint16_t Enumeration = 505;     // u16 value
    static constexpr uint16_t CommandId = 506;       // u16
    static constexpr uint16_t Criteria = 507;        // u16 bits
    static constexpr uint16_t UShort = 509;          // u16
    static constexpr uint16_t UnitSpecToken = 588;   // u16 token, mapped by the glue
    static constexpr uint16_t StyleNumber = 591;     // u32
    static constexpr uint16_t Oid = 757;             // oid
};

// Item type 77 has no word; the language writes it as the number, and its token is this.
struct BDLItemTypeToken {
    static constexpr uint16_t Number77 = 630;
};

// The value area of a compiled key-value.
struct BDLValueArea {
    union {
        int16_t i16;
        uint16_t u16;
        int32_t i32;
        uint32_t u32;
        const char* text;                                      // String; viewer references
        struct { uint16_t count; const char** texts; } list;   // StringList
        int16_t rect[4];                                       // Rectangle: left, top, right, bottom
        struct { uint16_t attribute; uint16_t format; } binding;
        uint8_t oid[8];
    };
};

struct BDLCompiledKeyValue {
    uint16_t key;
    uint16_t valueCode;
    BDLValueArea value;
};

// A style of the design. A null name marks a free entry, which the glue skips.
struct BDLSymbolEntry {
    const char* name;
    uint16_t styleNumber;
    uint16_t count;
    BDLCompiledKeyValue values[kBDLValuesPerEntry];
};

// One viewer. A root has depth 1 and carries the viewer count in parent; any other entry has the
// 1-based index of its parent entry. Each layout's block holds the root's descendants in pre-order and
// then the root, so the glue's base index for a layout is its root's pre-order position. Names are
// written "k/name", k being the number of the layout block, since the glue looks names up over the
// whole table.
struct BDLViewerEntry {
    uint16_t viewerType;
    uint16_t depth;
    uint16_t parent;
    const char* name;
    uint16_t count;
    BDLCompiledKeyValue values[kBDLValuesPerEntry];
};

static_assert(sizeof(BDLSymbolEntry::values) / sizeof(BDLCompiledKeyValue) == 30);
static_assert(sizeof(BDLViewerEntry::values) / sizeof(BDLCompiledKeyValue) == 30);

// The callbacks the glue hands over, in its table order.
struct BDLCallbacks {
    uint16_t (*attributeId)(const char* theName);          // 0 unknown, 240 obsolete
    uint16_t (*commandId)(const char* theName);            // 0 unknown
    uint16_t (*namedStyle)(const char* theName);           // 300-544, 0 unknown
    int (*reportError)(const char* theMessage);            // answers -1
    const uint8_t* (*wellKnownObject)(const char* theName);  // the null id when unknown
    void (*reportWarning)(const char* theMessage, const char* theDetail);
    const uint8_t* (*itemByTitle)(const char* theTitle);   // the null id when none
};
