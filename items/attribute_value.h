#pragma once
// zAttributeValue: the one value that attribute getters answer and setters take, in every
// subsystem. It is pointer-wide, so it carries either a number or the address of an object:
//
//   value types 1, 4-9, 12    the number itself (a boolean is 0 or 1; 16-bit values are zero- or
//                             sign-extended as their getter chooses; read them back with the
//                             accessor of their width)
//   value types 2, 3, 10, 21, 23, 36
//                             the address of the object (cDynString, cTimeStamp, zOID, zAddress,
//                             zLinkAttribute, zAttachmentFileSpec): getters hand out their own
//                             object, which stays the holder's and may go with the next set;
//                             setters copy from the object they are given
//   value types 11, 16, 22, 33, 37 (lists)
//                             getters answer a new iterator over the list that the caller owns
//                             (take it with TakeObject); setters of a property take a capacity
//
// The value type of the attribute says which. A value never goes to a stored or wire form as
// such: each value type writes its number in its own width, or its object in the object's form.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

class zAttributeValue {
public:
    constexpr zAttributeValue() = default;
    // Numbers of every width; a bool is 0 or 1. Implicit, so that "answers 0" reads as return 0.
    template <class T, std::enable_if_t<std::is_integral_v<T> || std::is_enum_v<T>, int> = 0>
    constexpr zAttributeValue(T theNumber) : myValue(static_cast<intptr_t>(theNumber)) {}
    // The address of an object; the value does not own it.
    template <class T>
    zAttributeValue(T* theObject) : myValue(reinterpret_cast<intptr_t>(theObject)) {}
    constexpr zAttributeValue(std::nullptr_t) {}
    // Text travels as the address of a cString, never of its bytes.
    zAttributeValue(const char*) = delete;
    zAttributeValue(char*) = delete;

    static constexpr zAttributeValue FromRaw(intptr_t theRaw)
    {
        zAttributeValue value;
        value.myValue = theRaw;
        return value;
    }

    constexpr intptr_t GetRaw() const { return myValue; }
    constexpr bool IsZero() const { return myValue == 0; }
    constexpr bool IsTrue() const { return myValue != 0; }
    explicit constexpr operator bool() const { return myValue != 0; }

    // The number in a stated width: the low bits, as the stored forms keep them.
    constexpr uint32_t GetULong() const { return static_cast<uint32_t>(myValue); }
    constexpr int32_t GetLong() const { return static_cast<int32_t>(static_cast<uint32_t>(myValue)); }
    constexpr uint16_t GetUShort() const { return static_cast<uint16_t>(myValue); }
    constexpr int16_t GetShort() const { return static_cast<int16_t>(static_cast<uint16_t>(myValue)); }
    constexpr uint8_t GetByte() const { return static_cast<uint8_t>(myValue); }

    // The object the value points at; null for the zero value. The caller knows its class from
    // the value type.
    template <class T>
    T* GetPointer() const { return reinterpret_cast<T*>(myValue); }
    // For values that hand an object on (the iterators of list-valued getters).
    template <class T>
    std::unique_ptr<T> TakeObject() const { return std::unique_ptr<T>(GetPointer<T>()); }

    friend constexpr bool operator==(zAttributeValue a, zAttributeValue b) { return a.myValue == b.myValue; }

private:
    intptr_t myValue = 0;
};

static_assert(sizeof(zAttributeValue) == sizeof(void*));
