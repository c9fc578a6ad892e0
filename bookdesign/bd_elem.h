#pragma once
// zBDElem: the unit of a book design: one viewer of a layout, or one named style, with its ordered
// key-values. A layout element has a nesting level (0 outermost) and a viewer type (stored as
// type - 258); a style element holds its style number, with bit 15 set, in the word that those
// two bytes form, and is a style element exactly when that bit is set. The element owns its
// key-values; the layout owns its elements.

#include "bookdesign/bd_key.h"
#include "bookdesign/bd_key_value.h"

#include <cstdint>
#include <functional>
#include <memory>

class cDynString;
class cDynStringList;
class cRect;
class cString;
class zItem;
class zOID;

class zBDElem {
public:
    // Layout elements have viewer types between these, exclusive.
    static constexpr uint16_t FIRST_PROPERTY = 258;
    static constexpr uint16_t LAST_VIEWER = 488;
    static constexpr uint16_t kStyleBit = 0x8000;

    // The value source of StoreAttributes: puts the value for the key (a number, or the address of
    // a cDynString, cDynStringList or zOID that stays the source's) and answers true when it did.
    using ValueSource = std::function<bool(zBDKey theKey, uint16_t theAttribute, zAttributeValue& theValue)>;

    // A layout element; viewer type 0 leaves the type byte 0.
    explicit zBDElem(uint16_t theViewerType = 0, uint8_t theLevel = 0);
    // A style element.
    static std::unique_ptr<zBDElem> MakeStyle(uint16_t theStyleNumber);
    ~zBDElem();
    zBDElem(const zBDElem&) = delete;
    zBDElem& operator=(const zBDElem&) = delete;

    uint16_t GetViewerType() const { return uint16_t(myTypeByte + FIRST_PROPERTY); }
    void SetViewerType(uint16_t theType);
    uint8_t GetLevel() const { return myLevel; }
    void SetLevel(uint8_t theLevel) { myLevel = theLevel; }
    uint8_t GetTypeByte() const { return myTypeByte; }
    void SetTypeByte(uint8_t theByte) { myTypeByte = theByte; }
    // The word of the level (high byte) and type byte (low byte).
    uint16_t GetNumberWord() const { return uint16_t(myLevel << 8 | myTypeByte); }
    void SetNumberWord(uint16_t theWord);
    bool IsStyleElement() const { return (GetNumberWord() & kStyleBit) != 0; }
    uint16_t GetStyleNumber() const { return uint16_t(GetNumberWord() & ~kStyleBit); }

    const zBDKeyValue* GetFirstKeyValue() const { return myFirst.get(); }
    uint16_t CountKeyValues() const;
    // The first key-value of the key's id (flag ignored), or null.
    const zBDKeyValue* FindKeyValue(zBDKey theKey) const;
    // Appends a key-value owning theValue's object. Unless duplicates are allowed, a key-value of
    // the same id raises xBDDuplicateKV (13115) and the new one (its object with it) is dropped.
    void AddKeyValue(zBDKey theKey, zAttributeValue theValue, bool theFlag, bool theAllowDuplicates = false);
    void DeleteKeyValues();
    // Removes every key-value of the key's id (flag ignored) with its object; answers whether
    // there was one.
    bool RemoveKeyValue(zBDKey theKey);
    // Appends copies of theSource's key-values to theTarget (no duplicates), then its style
    // number or its viewer type and level. Answers theTarget.
    static zBDElem& CopyElement(const zBDElem& theSource, zBDElem& theTarget);

    // One setter and getter per C type. Each raises xBDWrongTypePassed (13117) when the key's C
    // type is another; a setter then adds without duplicates. A getter of a missing key answers
    // 0 or null; object getters answer a copy the caller owns.
    void SetShort(zBDKey theKey, int16_t theValue, bool theFlag = false);
    void SetInt(zBDKey theKey, int16_t theValue, bool theFlag = false);
    void SetULong(zBDKey theKey, uint32_t theValue, bool theFlag = false);
    void SetLong(zBDKey theKey, int32_t theValue, bool theFlag = false);
    void SetDWord(zBDKey theKey, uint32_t theValue, bool theFlag = false);
    void SetRect(zBDKey theKey, const cRect& theValue, bool theFlag = false);
    void SetColor(zBDKey theKey, uint8_t theValue, bool theFlag = false);
    void SetUShort(zBDKey theKey, uint16_t theValue, bool theFlag = false);
    void SetDistance(zBDKey theKey, int16_t theValue, bool theFlag = false);
    void SetString(zBDKey theKey, std::string_view theValue, bool theFlag = false);
    void SetStringList(zBDKey theKey, const cDynStringList& theValue, bool theFlag = false);
    void SetzOID(zBDKey theKey, const zOID& theValue, bool theFlag = false);
    int16_t GetShort(zBDKey theKey) const;
    int16_t GetInt(zBDKey theKey) const;
    uint32_t GetULong(zBDKey theKey) const;
    int32_t GetLong(zBDKey theKey) const;
    uint32_t GetDWord(zBDKey theKey) const;
    std::unique_ptr<cRect> GetRect(zBDKey theKey) const;
    uint8_t GetColor(zBDKey theKey) const;
    uint16_t GetUShort(zBDKey theKey) const;
    int16_t GetDistance(zBDKey theKey) const;
    std::unique_ptr<cDynString> GetString(zBDKey theKey) const;
    std::unique_ptr<cDynStringList> GetStringList(zBDKey theKey) const;
    std::unique_ptr<zOID> GetzOID(zBDKey theKey) const;

    // Writes the values that theSource gives for the attribute-bound key-values into theItem's
    // attributes; answers whether any binding was served. A served item is marked changed, and
    // its secondary record too when an attribute met lives there.
    bool StoreAttributes(zItem* theItem, const ValueSource& theSource) const;

    // The element's text, indented by theIndent tabs (layout elements by their level too).
    cString& AsText(int theIndent, cString& theText) const;

    zBDElem* GetNext() const { return myNext.get(); }
    std::unique_ptr<zBDElem>& NextLink() { return myNext; }

private:
    zAttributeValue RequireValue(zBDKey theKey, uint16_t theCType) const;
    void RequireCType(zBDKey theKey, uint16_t theCType) const;
    void AddTyped(zBDKey theKey, uint16_t theCType, zAttributeValue theValue, bool theFlag);

    std::unique_ptr<zBDKeyValue> myFirst;
    zBDKeyValue* myLast = nullptr;
    uint8_t myLevel = 0;
    uint8_t myTypeByte = 0;
    std::unique_ptr<zBDElem> myNext;
};

// The key-values of an element in order.
class zBDKeyValueCursor {
public:
    explicit zBDKeyValueCursor(const zBDElem& theElement) : myCurrent(theElement.GetFirstKeyValue()) {}
    // The current key-value (null at the end); moves past it.
    const zBDKeyValue* Next();

private:
    const zBDKeyValue* myCurrent;
};

// The key-values of an element with each STYLE key-value replaced, in place, by the key-values of
// the style it names in theItem, expanded in turn. A STYLE whose style is missing, or is being
// expanded already further out (a cycle in the design), is answered as it is.
class zBDStyledKeyValueCursor {
public:
    zBDStyledKeyValueCursor(const zBDElem& theElement, const zBDItem* theItem);
    ~zBDStyledKeyValueCursor();
    const zBDKeyValue* Next();

private:
    zBDStyledKeyValueCursor(const zBDElem& theElement, const zBDItem* theItem, const zBDStyledKeyValueCursor* theOuter,
                            uint16_t theStyle);
    bool IsExpanding(uint16_t theStyle) const;

    const zBDKeyValue* myCurrent;
    const zBDItem* myItem;
    const zBDStyledKeyValueCursor* myOuter = nullptr;
    uint16_t myStyle = 0;   // the style this cursor walks; 0 for the element's own
    std::unique_ptr<zBDStyledKeyValueCursor> myNested;
};
