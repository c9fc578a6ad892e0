/*
 * Builds the property type of a key and handles the key's value words: printing, copying and
 * freeing them. Make picks the class for a type, and its constructor reads that type's vocabulary
 * row for the C type and the value kind. Two codes steer the rest: AppendValueText goes by the
 * property type, while CopyValue and FreeObject go by the C type. A value is one word, either a
 * number or a pointer to an object its holder owns, so copying and freeing must agree on which C
 * types are objects.
 */
#include "bookdesign/bd_prop_type.h"

#include "bookdesign/bd_value_kind.h"
#include "platform/core/dyn_string.h"
#include "platform/core/dyn_string_list.h"
#include "platform/core/rect.h"
#include "items/oid.h"

#include <string_view>

namespace {

// The return after the switch covers a kind without a case. It gives the integer kind and not
// null, because GetValueKind dereferences the result unchecked.
std::unique_ptr<zBDCType> MakeValueKind(BDLValueKind theKind)
{
    switch (theKind) {
    case BDLValueKind::Bool: return std::make_unique<zBDCTypeBool>();
    case BDLValueKind::Integer: return std::make_unique<zBDCTypeInteger>();
    case BDLValueKind::DynString: return std::make_unique<zBDCTypeDynString>();
    case BDLValueKind::CollectionDynString: return std::make_unique<zBDCTypeCollectionDynString>();
    case BDLValueKind::Rect: return std::make_unique<zBDCTypeRect>();
    case BDLValueKind::zOID: return std::make_unique<zBDCTypezOID>();
    }
    return std::make_unique<zBDCTypeInteger>();
}

// Only the low 16 bits print, here as signed: 0xFFFF gives "-1", where AppendUnsigned16 gives
// "65535".
cString& AppendSigned16(cString& t, zAttributeValue v) { return t.AppendFormat("%d", int32_t(v.GetShort())); }
cString& AppendUnsigned16(cString& t, zAttributeValue v) { return t.AppendFormat("%u", uint32_t(v.GetUShort())); }

// The word of the value, else the type's unknown-value text, else the number.
cString& AppendWord(cString& t, const BDLPropertyTypeInfo& theInfo, int32_t theValue)
{
    if (const BDLWord* word = BDLFindWordByValue(theInfo.myType, theValue))
        return t += word->myName;
    if (theInfo.myUnknownText)
        return t += theInfo.myUnknownText;
    return t.AppendFormat("%d", theValue);
}

} // namespace

// The vocabulary row is looked up once for the C type and once for the value kind; afterwards the
// object keeps its own copy of the first and owns the second.
zBDPropType::zBDPropType(BDLPropertyType theType)
    : myType(theType),
      myCType(BDLGetPropertyType(theType).myCType),
      myValueKind(MakeValueKind(BDLGetPropertyType(theType).myValueKind))
{
}

// Defined here, where bd_value_kind.h makes zBDCType a complete type, as deleting myValueKind
// requires.
zBDPropType::~zBDPropType() = default;

// Needs one case per property type. A type without a case gives null, so a new class in the header
// also needs its line here.
std::unique_ptr<zBDPropType> zBDPropType::Make(BDLPropertyType theType)
{
    using PT = BDLPropertyType;
    switch (theType) {
    case PT::zFLAGType: return std::make_unique<zFLAGType>();
    case PT::zCOMMAND_IDType: return std::make_unique<zCOMMAND_IDType>();
    case PT::zBEDSIZEVALType: return std::make_unique<zBEDSIZEVALType>();
    case PT::zUNITSPECVALType: return std::make_unique<zUNITSPECVALType>();
    case PT::zDATESPECVALType: return std::make_unique<zDATESPECVALType>();
    case PT::zFONTFAMILYVALType: return std::make_unique<zFONTFAMILYVALType>();
    case PT::zFONTSTYLEVALType: return std::make_unique<zFONTSTYLEVALType>();
    case PT::zJUSTSPECType: return std::make_unique<zJUSTSPECType>();
    case PT::zLAYOUTRULEVALType: return std::make_unique<zLAYOUTRULEVALType>();
    case PT::zNAMETOOBJECTRULEType: return std::make_unique<zNAMETOOBJECTRULEType>();
    case PT::zWINDOWSTYLEType: return std::make_unique<zWINDOWSTYLEType>();
    case PT::zLISTBOXTYPEVALType: return std::make_unique<zLISTBOXTYPEVALType>();
    case PT::zLINETYPEVALType: return std::make_unique<zLINETYPEVALType>();
    case PT::zCRITERIAVALType: return std::make_unique<zCRITERIAVALType>();
    case PT::zITEMTYPEVALType: return std::make_unique<zITEMTYPEVALType>();
    case PT::zCELLINDENTACTIONVALType: return std::make_unique<zCELLINDENTACTIONVALType>();
    case PT::zCOLORType: return std::make_unique<zCOLORType>();
    case PT::zUSHORT_INTEGERType: return std::make_unique<zUSHORT_INTEGERType>();
    case PT::zDISTANCEVALType: return std::make_unique<zDISTANCEVALType>();
    case PT::zUNSIGNED_INTEGERType: return std::make_unique<zUNSIGNED_INTEGERType>();
    case PT::zSIGNED_INTEGERType: return std::make_unique<zSIGNED_INTEGERType>();
    case PT::zATTRIBUTEVALType: return std::make_unique<zATTRIBUTEVALType>();
    case PT::zSTYLEVALType: return std::make_unique<zSTYLEVALType>();
    case PT::zSTRINGType: return std::make_unique<zSTRINGType>();
    case PT::zSTRINGLISTVALType: return std::make_unique<zSTRINGLISTVALType>();
    case PT::zRECTANGLEType: return std::make_unique<zRECTANGLEType>();
    case PT::zZOIDVALType: return std::make_unique<zZOIDVALType>();
    }
    return nullptr;
}

cString& zBDPropType::AppendTypeName(cString& theText) const
{
    theText += "zz";
    // Going through string_view lets substr drop the first character without building a temporary
    // string.
    theText += std::string_view(GetClassName()).substr(1);
    return theText += "Type";
}

// Appends to t and returns it, so calls can be chained. Null objects add no text.
cString& zBDPropType::AppendValueText(cString& t, zAttributeValue v) const
{
    using PT = BDLPropertyType;
    const BDLPropertyTypeInfo& info = BDLGetPropertyType(myType);
    switch (myType) {
    case PT::zFLAGType:
        return t += v.GetUShort() ? "TRUE" : "FALSE";
    case PT::zCOMMAND_IDType: case PT::zDISTANCEVALType: case PT::zSIGNED_INTEGERType:
        return AppendSigned16(t, v);
    case PT::zUSHORT_INTEGERType:
        return AppendUnsigned16(t, v);
    case PT::zUNSIGNED_INTEGERType:
        // The suffix lands after the digits because AppendUnsigned16 returns t itself: 12 prints
        // as "12U".
        return AppendUnsigned16(t, v) += "U";
    case PT::zATTRIBUTEVALType:
        AppendSigned16(t, v) += ":";
        // The value packs two parts: the low word is the number already printed before the colon,
        // the high word the format code tested here.
        return t += (v.GetULong() >> 16) == BDLFormat::DT_SHORT ? "DT_SHORT" : "DT_LONG";
    case PT::zSTYLEVALType:
        // The "#" is appended while the argument is evaluated, so it comes before the number: 5
        // prints as "#5".
        return AppendSigned16(t += "#", v);
    case PT::zUNITSPECVALType:
        // Signed: the codes below 0 are the relative units.
        return AppendWord(t, info, v.GetShort());
    case PT::zCOLORType:
        // Only the low byte takes part in the lookup, the same width that CopyValue keeps for a
        // colour.
        return AppendWord(t, info, v.GetByte());
    case PT::zSTRINGType:
        if (auto* text = v.GetPointer<cDynString>())
            t += *text;
        return t;
    case PT::zSTRINGLISTVALType:
        if (auto* list = v.GetPointer<cDynStringList>())
            for (int32_t i = 0; i < list->GetCount(); ++i) {
                // The separator goes before each element but the first, so two strings print as
                // "a, b" with nothing trailing.
                if (i)
                    t += ", ";
                t += *list->GetAt(i);
            }
        return t;
    case PT::zRECTANGLEType:
        if (auto* r = v.GetPointer<cRect>())
            t.AppendFormat("( L:%ld( T:%ld( R:%ld( B:%ld", r->GetLeft(), r->GetTop(), r->GetRight(), r->GetBottom());
        return t;
    case PT::zZOIDVALType:
        // Eight decimal bytes, byte 0 first. This is not the form zBDCTypezOID::ParseHex reads,
        // which is hexadecimal with byte 7 first.
        if (auto* id = v.GetPointer<zOID>())
            for (int i = 0; i < 8; ++i)
                t.AppendFormat(i ? " %u" : "%u", uint32_t(id->GetByte(i)));
        return t;
    default:
        // Every enumeration: the word of the low 16 bits. A set of criteria bits
        // has no single word and prints as its number.
        return AppendWord(t, info, int32_t(v.GetUShort()));
    }
}

// For the object types the caller owns the new object and must release it through FreeValue or
// FreeObject. A null object value stays null.
zAttributeValue zBDPropType::CopyValue(zAttributeValue theValue) const
{
    switch (myCType) {
    case CTYPEID_SHORT: case CTYPEID_USHORT: case CTYPEID_DISTANCE:
        // Signed numbers are cut the same way: -1 becomes 0x0000FFFF, which GetShort still reads
        // as -1 but GetULong reads as 65535.
        return uint32_t(theValue.GetUShort());
    case CTYPEID_COLOR:
        return uint32_t(theValue.GetByte());
    case CTYPEID_STRING:
        return theValue ? new cDynString(*theValue.GetPointer<cDynString>()) : nullptr;
    case CTYPEID_STRINGLIST:
        // Copy hands back an owning pointer; release passes that ownership into the plain value
        // word, which frees nothing by itself.
        return theValue ? theValue.GetPointer<cDynStringList>()->Copy().release() : nullptr;
    case CTYPEID_RECT:
        return theValue ? new cRect(*theValue.GetPointer<cRect>()) : nullptr;
    case CTYPEID_ZOID:
        return theValue ? new zOID(*theValue.GetPointer<zOID>()) : nullptr;
    default:
        // Other C types keep their full 32 bits.
        return theValue.GetULong();
    }
}

// The cases must match the object types in CopyValue: one missing here would leak each copy. Each
// case names the concrete class so that delete runs the right destructor.
void zBDPropType::FreeObject(uint16_t theCType, zAttributeValue& theValue)
{
    switch (theCType) {
    case CTYPEID_STRING: delete theValue.GetPointer<cDynString>(); break;
    case CTYPEID_STRINGLIST: delete theValue.GetPointer<cDynStringList>(); break;
    case CTYPEID_RECT: delete theValue.GetPointer<cRect>(); break;
    case CTYPEID_ZOID: delete theValue.GetPointer<zOID>(); break;
    // Returning here skips the clearing below, which is how numbers keep their value.
    default: return;
    }
    // Clearing the caller's word means a second call deletes a null pointer, which does nothing.
    theValue = 0;
}

// Codes and bit sets cannot be confused, since the codes 693 to 699 lie above the largest byte,
// 255.
uint8_t FontStyleBits(uint32_t theValue)
{
    switch (theValue) {
    case 693: return 0;  // PLAIN
    case 694: return 1;  // BOLD
    case 695: return 2;  // ITALIC
    case 696: return 4;  // UNDERLINE
    case 697: return 8;  // STRIKETHROUGH
    case 698:            // OUTLINE
    case 699: return 0;  // SHADOW
    // Already a bit set: 3 stays 3, bold and italic. Only the low byte survives, so 259 also gives
    // 3.
    default: return uint8_t(theValue);
    }
}
