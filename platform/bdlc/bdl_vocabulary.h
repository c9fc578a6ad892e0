#pragma once
// The words of the book-design language, kept in one place for the compiler and for the book-design
// model: the keys with their ids and property types, the property types with their C types, value
// kinds and enumerated words, the viewer types with the structural class that decides what they may
// hold, the colours, the flow names and the attribute formats. The tables are constant and sorted;
// nothing changes them at run time.

#include <cstdint>
#include <span>
#include <string_view>

// The property types of the key table, named as the model's classes are.
enum class BDLPropertyType : uint8_t {
    zFLAGType,
    zCOMMAND_IDType,
    zBEDSIZEVALType,
    zUNITSPECVALType,
    zDATESPECVALType,
    zFONTFAMILYVALType,
    zFONTSTYLEVALType,
    zJUSTSPECType,
    zLAYOUTRULEVALType,
    zNAMETOOBJECTRULEType,
    zWINDOWSTYLEType,
    zLISTBOXTYPEVALType,
    zLINETYPEVALType,
    zCRITERIAVALType,
    zITEMTYPEVALType,
    zCELLINDENTACTIONVALType,
    zCOLORType,
    zUSHORT_INTEGERType,
    zDISTANCEVALType,
    zUNSIGNED_INTEGERType,
    zSIGNED_INTEGERType,
    zATTRIBUTEVALType,
    zSTYLEVALType,
    zSTRINGType,
    zSTRINGLISTVALType,
    zRECTANGLEType,
    zZOIDVALType,
};
inline constexpr int kBDLPropertyTypeCount = 27;

// C type ids: how the 32-bit value word of a key-value is read.
struct BDLCType {
    static constexpr uint16_t Null = 0;
    static constexpr uint16_t Code = 1;        // 16-bit code or flag in the low word
    static constexpr uint16_t Word = 2;
    static constexpr uint16_t Unsigned = 3;    // unsigned 32-bit
    static constexpr uint16_t Signed = 4;      // signed 32-bit
    static constexpr uint16_t Long = 5;
    static constexpr uint16_t Rectangle = 6;   // pointer to four signed 32-bit values
    static constexpr uint16_t Color = 7;       // colour number in the low 8 bits
    static constexpr uint16_t UShort = 8;
    static constexpr uint16_t Distance = 9;    // signed 16-bit
    static constexpr uint16_t String = 10;
    static constexpr uint16_t StringList = 11;
    static constexpr uint16_t Oid = 12;
    static constexpr uint16_t Count = 13;
};

// The value kind that turns an item attribute into a value of the property type.
enum class BDLValueKind : uint8_t { Bool, Integer, DynString, CollectionDynString, Rect, zOID };

// One enumerated word. myValue is what a stored key-value holds; myToken is what the compiler puts in
// its tables, which differs only for the types the glue maps (font family, item type, unit spec).
struct BDLWord {
    const char* myName;
    int32_t myValue;
    uint16_t myToken;
};

struct BDLPropertyTypeInfo {
    BDLPropertyType myType;
    const char* myClassName;        // "zFLAGType"
    uint16_t myCType;
    BDLValueKind myValueKind;
    uint16_t myValueCode;           // the value code of the compiler's tables (bdl_tables.h)
    std::span<const BDLWord> myWords;
    // The text for a value that has no word; null when such a value is written as its number.
    const char* myUnknownText;
    bool myIsBitSet;                // words may be joined with '|'
};

struct BDLKeyInfo {
    uint16_t myId;
    const char* myName;
    BDLPropertyType myType;
};

// What a viewer type may hold, and where it may stand.
enum class BDLViewerClass : uint8_t {
    WholeItem,      // an item viewer: may be a layout root, an embedded port or a template
    Galley,
    Row,
    ColumnHeader,
    Browser,
    Grid,
    ItemGalley,     // its children are templates
    BodyBuilder,    // builds its children from the document body
    Cell,           // belongs in a ROW
    Leaf,
};

struct BDLViewerTypeInfo {
    uint16_t myId;
    const char* myName;
    BDLViewerClass myClass;
    bool myHasViewerClass;          // false: no viewer class shows the type
};

struct BDLFlowName {
    const char* myName;
    uint16_t myElementId;
};

// Key ids the compiler and the glue treat specially.
struct BDLKey {
    static constexpr uint16_t FlagBit = 0x8000;
    static constexpr uint16_t ACTION = 261;
    static constexpr uint16_t DESIGNID = 268;
    static constexpr uint16_t HEIGHT = 276;
    static constexpr uint16_t JUSTIFICATION = 281;
    static constexpr uint16_t LAYOUTRULE = 282;
    static constexpr uint16_t NAME = 284;
    static constexpr uint16_t RECTANGLE = 291;
    static constexpr uint16_t TITLE = 294;
    static constexpr uint16_t STYLE = 297;
    static constexpr uint16_t CRITERIA = 329;
    static constexpr uint16_t SUPERVISOR = 337;
    static constexpr uint16_t ELEMENTNAME = 345;
    static constexpr uint16_t ZOIDPROP = 352;
    static constexpr uint16_t ITEMVIEWPORT = 355;
    static constexpr uint16_t NAVIGATOR = 362;
    static constexpr uint16_t ITEMCLASSPROP = 363;
    static constexpr uint16_t VALUELIMITPROP = 366;
    static constexpr uint16_t VALUE = 492;
    static constexpr uint16_t REFSTYLE = 815;
};

struct BDLViewerType {
    static constexpr uint16_t First = 379;
    static constexpr uint16_t Last = 439;
    static constexpr uint16_t NAMEVAL = 382;
    static constexpr uint16_t ROW = 399;
    static constexpr uint16_t VWITEM = 407;
    static constexpr uint16_t VWITEMGALLEY = 409;
};

// Attribute formats of a binding (the high word of its value word).
struct BDLFormat {
    static constexpr uint16_t None = 0;
    static constexpr uint16_t DT_SHORT = 702;
    static constexpr uint16_t DT_LONG = 703;
    static constexpr uint16_t FirstTime = 817;
    static constexpr uint16_t LastTime = 820;
    static constexpr uint16_t Negate = 821;
};

// Style numbers.
struct BDLStyleNumber {
    static constexpr uint16_t FirstNamedText = 300;
    static constexpr uint16_t LastNamedText = 544;
    static constexpr uint16_t Information = 32766;
    static constexpr uint16_t Last = 32765;
};

// The 114 keys in id order.
std::span<const BDLKeyInfo> BDLKeys();
// The flag bit of theId is ignored. Null for an id that is not a key.
const BDLKeyInfo* BDLFindKey(uint16_t theId);
const BDLKeyInfo* BDLFindKeyByName(std::string_view theName);

// What a name of a source is: a key, a viewer type, or neither (the two sets are disjoint).
struct BDLNameClass {
    const BDLKeyInfo* myKey = nullptr;
    const BDLViewerTypeInfo* myViewerType = nullptr;
};
BDLNameClass BDLClassifyName(std::string_view theName);

std::span<const BDLPropertyTypeInfo> BDLPropertyTypes();
const BDLPropertyTypeInfo& BDLGetPropertyType(BDLPropertyType theType);
// A word of theType by name, or by the value a stored key-value holds; null when it has none.
const BDLWord* BDLFindWord(BDLPropertyType theType, std::string_view theName);
const BDLWord* BDLFindWordByValue(BDLPropertyType theType, int32_t theValue);

// Turns a token of the compiler's tables into the value the glue stores: font families pass any
// token they do not map unchanged; item types and unit specs answer false for one, and nothing is
// stored. Other property types store their tokens as they are.
bool BDLMapToken(BDLPropertyType theType, uint16_t theToken, int32_t& theValue);

// The 56 viewer types in id order.
std::span<const BDLViewerTypeInfo> BDLViewerTypes();
const BDLViewerTypeInfo* BDLFindViewerType(uint16_t theId);
const BDLViewerTypeInfo* BDLFindViewerTypeByName(std::string_view theName);
// 379-382, 384, 388-430 and 432-439.
bool BDLIsViewerType(uint16_t theId);
// The printer's name of a viewer type; "UnknowType" for any other id.
const char* BDLViewerTypeName(uint16_t theId);
bool BDLCanHoldViewers(BDLViewerClass theClass);

// The 70 colours by number (0-69); the words of zCOLORType.
std::span<const BDLWord> BDLColors();

// The nine flows of a document body.
std::span<const BDLFlowName> BDLFlowNames();
// The element id of a named flow, 0 for any other name (case matters).
uint16_t BDLLookupFlowName(std::string_view theName);

// 0, DT_SHORT, DT_LONG, 817-820 and 821.
bool BDLIsFormat(uint16_t theFormat);
// The format named DT_SHORT or DT_LONG, else 0.
uint16_t BDLFindFormatByName(std::string_view theName);
