#pragma once
// Property types: each key of the key table has one. A property type knows the C type of the
// key's values, copies and frees such values, writes them as text (with the names of its
// enumerated values), and holds the value kind that turns item attributes into such values.
// Only the key table makes them, one object per key.

#include "bookdesign/bd_key.h"
#include "platform/bdlc/bdl_vocabulary.h"
#include "platform/core/object.h"
#include "items/attribute_value.h"

#include <cstdint>
#include <memory>

class cString;

class zBDPropType : public cObject {
    OV_CLASS(zBDPropType, cObject)

    ~zBDPropType() override;

    // A new property-type object of theType.
    static std::unique_ptr<zBDPropType> Make(BDLPropertyType theType);

    BDLPropertyType GetType() const { return myType; }
    bool IsCType(uint16_t theCType) const { return theCType == myCType; }
    uint16_t GetCType() const { return myCType; }
    const zBDCType& GetValueKind() const { return *myValueKind; }

    // "zz", the class name without its "z", "Type": "zzCOLORTypeType".
    virtual cString& AppendTypeName(cString& theText) const;
    // The value's text: an enumerated value's word (else the type's "Unknown ..." text or the
    // number), a number in the width the C type uses, the object's text.
    virtual cString& AppendValueText(cString& theText, zAttributeValue theValue) const;
    // A copy of theValue: a deep copy of the object types; the used width of the number types,
    // zero-extended (nothing of the source's other bits survives into the copy).
    zAttributeValue CopyValue(zAttributeValue theValue) const;
    // Frees what an object type's value points at, and clears the value.
    void FreeValue(zAttributeValue& theValue) const { FreeObject(myCType, theValue); }
    // Frees the object of an object C type's value and clears the value; numbers stay.
    static void FreeObject(uint16_t theCType, zAttributeValue& theValue);

protected:
    explicit zBDPropType(BDLPropertyType theType);

private:
    BDLPropertyType myType;
    uint16_t myCType;
    std::unique_ptr<zBDCType> myValueKind;
};

// The members, one class each as the type names say; the vocabulary gives each its C type, its
// value kind and its words.
#define OV_BD_PROP_TYPE(Name)                                 \
    class Name : public zBDPropType {                         \
        OV_CLASS(Name, zBDPropType)                           \
        Name() : zBDPropType(BDLPropertyType::Name) {}        \
    };

OV_BD_PROP_TYPE(zFLAGType)
OV_BD_PROP_TYPE(zCOMMAND_IDType)
OV_BD_PROP_TYPE(zBEDSIZEVALType)
OV_BD_PROP_TYPE(zUNITSPECVALType)
OV_BD_PROP_TYPE(zDATESPECVALType)
OV_BD_PROP_TYPE(zFONTFAMILYVALType)
OV_BD_PROP_TYPE(zFONTSTYLEVALType)
OV_BD_PROP_TYPE(zJUSTSPECType)
OV_BD_PROP_TYPE(zLAYOUTRULEVALType)
OV_BD_PROP_TYPE(zNAMETOOBJECTRULEType)
OV_BD_PROP_TYPE(zWINDOWSTYLEType)
OV_BD_PROP_TYPE(zLISTBOXTYPEVALType)
OV_BD_PROP_TYPE(zLINETYPEVALType)
OV_BD_PROP_TYPE(zCRITERIAVALType)
OV_BD_PROP_TYPE(zITEMTYPEVALType)
OV_BD_PROP_TYPE(zCELLINDENTACTIONVALType)
OV_BD_PROP_TYPE(zCOLORType)
OV_BD_PROP_TYPE(zUSHORT_INTEGERType)
OV_BD_PROP_TYPE(zDISTANCEVALType)
OV_BD_PROP_TYPE(zUNSIGNED_INTEGERType)
OV_BD_PROP_TYPE(zSIGNED_INTEGERType)
OV_BD_PROP_TYPE(zATTRIBUTEVALType)
OV_BD_PROP_TYPE(zSTYLEVALType)
OV_BD_PROP_TYPE(zSTRINGType)
OV_BD_PROP_TYPE(zSTRINGLISTVALType)
OV_BD_PROP_TYPE(zRECTANGLEType)
OV_BD_PROP_TYPE(zZOIDVALType)

#undef OV_BD_PROP_TYPE

// The style bits (bold 1, italic 2, underline 4, strikethrough 8) of a FONTSTYLE or TITLEFONTSTYLE
// value: a design may give one of the type's words (PLAIN ... SHADOW, stored as their codes) or
// the bits as a number. OUTLINE and SHADOW have no bit here and draw plain.
uint8_t FontStyleBits(uint32_t theValue);
