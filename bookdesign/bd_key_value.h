#pragma once
// zBDKeyValue: one property of a book-design element: a key and a value word. The value word is a
// number, or, for the C types 6, 10, 11 and 12, an object the key-value owns (a cRect,
// cDynString, cDynStringList or zOID). A flagged key binds the property to an item attribute:
// the value word then holds the attribute id in its low word and a display format in its high
// word, and GetValue converts that attribute of the item shown.
//
// zBDValue holds what GetValue answers: a number, or a new object that the holder owns.

#include "bookdesign/bd_key.h"
#include "items/attribute_value.h"

#include <cstdint>
#include <memory>

class cString;
class zItemLocker;

class zBDValue {
public:
    zBDValue() = default;
    // Owns the object when theCType is an object type.
    zBDValue(zAttributeValue theValue, uint16_t theCType) : myValue(theValue), myCType(theCType) {}
    zBDValue(zBDValue&& theOther) noexcept : myValue(theOther.myValue), myCType(theOther.myCType) { theOther.Release(); }
    zBDValue& operator=(zBDValue&& theOther) noexcept;
    zBDValue(const zBDValue&) = delete;
    zBDValue& operator=(const zBDValue&) = delete;
    ~zBDValue() { Free(); }

    zAttributeValue Get() const { return myValue; }
    template <class T>
    T* GetPointer() const { return IsObjectCType(myCType) ? myValue.GetPointer<T>() : nullptr; }
    // Hands the value (and any object) to the caller.
    zAttributeValue Release()
    {
        const zAttributeValue value = myValue;
        myValue = 0;
        myCType = CTYPEID_NULLTYPE;
        return value;
    }

private:
    void Free();

    zAttributeValue myValue;
    uint16_t myCType = CTYPEID_NULLTYPE;
};

class zBDKeyValue {
public:
    // The attribute ids a binding may name; 240 marks an obsolete attribute.
    static constexpr int16_t kFirstAttribute = 1;
    static constexpr int16_t kLastAttribute = 260;
    static constexpr int16_t kObsoleteAttribute = 240;
    static constexpr uint16_t kCannotConvert = 13123;

    // Takes over theValue's object, if any.
    zBDKeyValue(zBDKey theKey, zAttributeValue theValue) : myKey(theKey), myValue(theValue) {}
    // A copy: a flagged key or a key the table does not know copies the word, the others a copy
    // of the value by the key's property type.
    zBDKeyValue(const zBDKeyValue& theSource);
    zBDKeyValue& operator=(const zBDKeyValue&) = delete;
    // Frees the value by the key's property type unless the key is flagged.
    ~zBDKeyValue();

    // A copy of a value word of theKey: the word of a binding or of a key the table does not
    // know, else a copy by the key's property type.
    static zAttributeValue CopyWord(zBDKey theKey, zAttributeValue theWord);

    zBDKey GetKey() const { return myKey; }
    zAttributeValue GetWord() const { return myValue; }
    zBDKeyValue* GetNext() const { return myNext.get(); }
    std::unique_ptr<zBDKeyValue>& NextLink() { return myNext; }

    // The value as the caller's: a copy of an object value, or the word. A flagged key gives,
    // with an item, that item's attribute converted by the key's value kind; without one, the
    // binding word.
    static zBDValue GetValue(const zBDKeyValue& theKeyValue, const zItemLocker* theItem);
    zBDValue GetValue(const zItemLocker* theItem = nullptr) const { return GetValue(*this, theItem); }
    // The attribute theAttribute of theItem's item in theKey's value kind. An id that no binding
    // may name warns once for each key and id, and gives the kind's answer for 0.
    static zBDValue AttributeToProperty(zBDKey theKey, const zItemLocker& theItem, uint16_t theAttribute,
                                        uint16_t theFormat);
    // The warnings already given, forgotten (for a fresh run of a design).
    static void ForgetWarnings();

    // "NAME=" and the value's text ("AttributeID#" and the word for a binding; "(Can't locate
    // type)" and the word for a key the table does not know).
    cString& AppendText(cString& theText) const;

private:
    std::unique_ptr<zBDKeyValue> myNext;
    zBDKey myKey;
    zAttributeValue myValue;
};
