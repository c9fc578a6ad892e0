#pragma once
// The book-design failures: the program's exception family with the data that names the key,
// value, design, layout or style at fault. Each renders itself as a text (AsText), which the
// viewers print for failures they treat as non-fatal and the compiler glue shows; by default
// the class name and its fields in parentheses. The spare word of the family marks an exception
// the viewers have reported already.

#include "bookdesign/bd_key.h"
#include "bookdesign/bd_key_value.h"
#include "platform/frame/kes_general.h"

#include <cstdint>
#include <memory>
#include <string>

class cString;

class xBDGeneral : public xKesGeneral {
    OV_CLASS(xBDGeneral, xKesGeneral)
    using xKesGeneral::xKesGeneral;
    // Appends the exception's text and answers the string.
    virtual cString& AsText(cString& theText) const = 0;
    cDynString GetText() const override;
};

class xBDDuplicateKV : public xBDGeneral {
    OV_CLASS(xBDDuplicateKV, xBDGeneral)
    static constexpr uint16_t kCode = 13115;
    // Keeps a copy of the key-value already there, which may go before the exception does.
    explicit xBDDuplicateKV(const zBDKeyValue& theExisting, uint16_t theCode = kCode);
    const zBDKeyValue& GetKeyValue() const { return *myKeyValue; }
    cString& AsText(cString& theText) const override;

private:
    std::shared_ptr<const zBDKeyValue> myKeyValue;
};

class xBDWrongTypePassed : public xBDGeneral {
    OV_CLASS(xBDWrongTypePassed, xBDGeneral)
    static constexpr uint16_t kCode = 13117;
    explicit xBDWrongTypePassed(zBDKey theKey, uint16_t theCode = kCode) : xBDGeneral(theCode), myKey(theKey) {}
    zBDKey GetKey() const { return myKey; }
    cString& AsText(cString& theText) const override;

private:
    zBDKey myKey;
};

class xBDDateNotValid : public xBDGeneral {
    OV_CLASS(xBDDateNotValid, xBDGeneral)
    static constexpr uint16_t kCode = 13118;
    xBDDateNotValid(zBDKey theKey, std::string theText, uint16_t theCode = kCode)
        : xBDGeneral(theCode), myKey(theKey), myText(std::move(theText)) {}
    cString& AsText(cString& theText) const override;

private:
    zBDKey myKey;
    std::string myText;
};

class xBDFeatureUnImplemented : public xBDGeneral {
    OV_CLASS(xBDFeatureUnImplemented, xBDGeneral)
    static constexpr uint16_t kCode = 13119;
    explicit xBDFeatureUnImplemented(std::string theText, uint16_t theCode = kCode)
        : xBDGeneral(theCode), myText(std::move(theText)) {}
    cString& AsText(cString& theText) const override;

private:
    std::string myText;
};

class xBDUnknownAttribute : public xBDGeneral {
    OV_CLASS(xBDUnknownAttribute, xBDGeneral)
    static constexpr uint16_t kCode = 13120;
    xBDUnknownAttribute(zBDKey theKey, uint16_t theAttribute, uint16_t theCode = kCode)
        : xBDGeneral(theCode), myKey(theKey), myAttribute(theAttribute) {}
    cString& AsText(cString& theText) const override;

private:
    zBDKey myKey;
    uint16_t myAttribute;
};

class xBDAddressNotValid : public xBDGeneral {
    OV_CLASS(xBDAddressNotValid, xBDGeneral)
    static constexpr uint16_t kCode = 13121;
    xBDAddressNotValid(zBDKey theKey, std::string theText, uint16_t theCode = kCode)
        : xBDGeneral(theCode), myKey(theKey), myText(std::move(theText)) {}
    cString& AsText(cString& theText) const override;

private:
    zBDKey myKey;
    std::string myText;
};

class xBDCanNotConvertFromAttrToProp : public xBDGeneral {
    OV_CLASS(xBDCanNotConvertFromAttrToProp, xBDGeneral)
    static constexpr uint16_t kCode = 13122;
    xBDCanNotConvertFromAttrToProp(zBDKey theKey, std::string theFirst, std::string theSecond, uint16_t theCode = kCode)
        : xBDGeneral(theCode), myKey(theKey), myFirst(std::move(theFirst)), mySecond(std::move(theSecond)) {}
    cString& AsText(cString& theText) const override;

private:
    zBDKey myKey;
    std::string myFirst, mySecond;
};

// The attribute's type name and the kind that was wanted ("integer").
class xBDCanNotConvertFromPropToAttr : public xBDGeneral {
    OV_CLASS(xBDCanNotConvertFromPropToAttr, xBDGeneral)
    static constexpr uint16_t kCode = 13123;
    xBDCanNotConvertFromPropToAttr(zBDKey theKey, std::string theFirst, std::string theSecond, uint16_t theCode = kCode)
        : xBDGeneral(theCode), myKey(theKey), myFirst(std::move(theFirst)), mySecond(std::move(theSecond)) {}
    cString& AsText(cString& theText) const override;

private:
    zBDKey myKey;
    std::string myFirst, mySecond;
};

class xBDBookDesignNotFound : public xBDGeneral {
    OV_CLASS(xBDBookDesignNotFound, xBDGeneral)
    static constexpr uint16_t kCode = 13124;
    // theDetail, when given, says what was wrong with a stored design; it goes to the log.
    explicit xBDBookDesignNotFound(uint16_t theDesign, uint16_t theCode = kCode, std::string theDetail = {})
        : xBDGeneral(theCode, KeepRunning, std::move(theDetail)), myDesign(theDesign) {}
    uint16_t GetDesign() const { return myDesign; }
    cString& AsText(cString& theText) const override;

private:
    uint16_t myDesign;
};

class xBDLayoutNotFound : public xBDGeneral {
    OV_CLASS(xBDLayoutNotFound, xBDGeneral)
    static constexpr uint16_t kCode = 13125;
    xBDLayoutNotFound(uint16_t theDevice, uint16_t theLayout, uint16_t theCode = kCode)
        : xBDGeneral(theCode), myDevice(theDevice), myLayout(theLayout) {}
    cString& AsText(cString& theText) const override;

private:
    uint16_t myDevice, myLayout;
};

class xBDStyleNotFound : public xBDGeneral {
    OV_CLASS(xBDStyleNotFound, xBDGeneral)
    static constexpr uint16_t kCode = 13126;
    explicit xBDStyleNotFound(uint16_t theStyle, uint16_t theCode = kCode) : xBDGeneral(theCode), myStyle(theStyle) {}
    cString& AsText(cString& theText) const override;

private:
    uint16_t myStyle;
};

// "Parse Error: " and the compiler's message.
class xBDParseError : public xBDGeneral {
    OV_CLASS(xBDParseError, xBDGeneral)
    static constexpr uint16_t kCode = 13128;
    explicit xBDParseError(std::string theMessage, uint16_t theCode = kCode)
        : xBDGeneral(theCode), myMessage(std::move(theMessage)) {}
    const std::string& GetMessage() const { return myMessage; }
    cString& AsText(cString& theText) const override;

private:
    std::string myMessage;
};

// Two geometry properties that may not be combined: of a parent and its child (kind 0), or of one
// element (kind 1). Keeps copies of both key-values.
class xBDGeomComboNotAllowed : public xBDGeneral {
    OV_CLASS(xBDGeomComboNotAllowed, xBDGeneral)
    static constexpr uint16_t kCode = 13127;
    enum Kind : uint16_t { ParentAndChild = 0, TwoProperties = 1 };
    xBDGeomComboNotAllowed(const zBDKeyValue& theFirst, const zBDKeyValue& theSecond, uint16_t theLayout,
                           uint16_t theViewer, uint16_t theLevel, uint16_t theKind, uint16_t theCode = kCode);
    const zBDKeyValue& GetFirst() const { return *myFirst; }
    const zBDKeyValue& GetSecond() const { return *mySecond; }
    uint16_t GetLayout() const { return myLayout; }
    uint16_t GetViewer() const { return myViewer; }
    uint16_t GetLevel() const { return myLevel; }
    uint16_t GetKind() const { return myKind; }
    cString& AsText(cString& theText) const override;

private:
    std::shared_ptr<const zBDKeyValue> myFirst, mySecond;
    uint16_t myLayout, myViewer, myLevel, myKind;
};
