#pragma once
// Value lists: growable arrays of fixed-size elements (ListOfULONG, ListOfUSHORT, ListOfzSOID,
// ListOfzOID), with iterators that walk, insert and remove. Linearized as a 16-bit count, then the
// elements in their own form. An iterator may lock the list's owner so it stays resident while the
// list is walked; value-list edits do not mark the owner changed.

#include "platform/core/object.h"
#include "items/item_locker.h"
#include "items/oid.h"
#include "store/forward.h"

#include <cstdint>
#include <cstring>
#include <memory>

class zSimpleListIterator;

class zSimpleList : public cObject {
    OV_CLASS(zSimpleList, cObject)

    // A count is 16 bits in the linear form, so no list holds more.
    static constexpr uint32_t kMaxCount = 65535;
    static constexpr uint16_t kGrowth = 8;

    zSimpleList(uint16_t theCapacity, uint16_t theElementSize);
    zSimpleList(const zSimpleList& theOther);
    zSimpleList& operator=(const zSimpleList& theOther);
    ~zSimpleList() override;

    virtual uint16_t GetCount() const { return myCount; }
    virtual uint16_t GetElementSize() const { return myElementSize; }
    // Reads GetCount() elements into the slots; the list is sized to the count already.
    virtual void ReadElements(zDecompressor& theSource) = 0;
    // Grows the linearizer once for all elements, then writes them in order.
    virtual void WriteElements(zLinearizer& theTarget) const = 0;

    uint16_t GetCapacity() const { return myCapacity; }
    bool IsFull() const { return myCount == myCapacity; }
    // Count and capacity 0, the array released.
    void Clear();
    // 0 releases the array; otherwise it holds theCapacity elements, keeping the contents that fit.
    void SetCapacity(uint32_t theCapacity);
    // Sets the count within the capacity (the decompressor sizes the list before it reads).
    void SetCount(uint16_t theCount);
    // Swaps arrays and capacities, takes the other's count and leaves it 0.
    void TakeContents(zSimpleList& theOther);

    uint8_t* GetElement(uint16_t theIndex) { return myElements + size_t(theIndex) * myElementSize; }
    const uint8_t* GetElement(uint16_t theIndex) const { return myElements + size_t(theIndex) * myElementSize; }
    // Inserts at theIndex (at most the count), growing by kGrowth when full. Raises the program's
    // error when the list is at kMaxCount.
    void InsertAt(uint16_t theIndex, const void* theElement);
    void RemoveAt(uint16_t theIndex);

    std::unique_ptr<zSimpleListIterator> CreateIterator();
    std::unique_ptr<zSimpleListIterator> CreateIterator(const zOID& theOwner, uint16_t thePart);

protected:
    // Grows the linearizer once when its free bytes do not exceed what the elements need.
    void PrepareWrite(zLinearizer& theTarget) const;

private:
    uint8_t* myElements = nullptr;
    uint16_t myCapacity = 0;
    uint16_t myCount = 0;
    uint16_t myElementSize;
};

// Typed access for the lists below; elements are trivially copyable.
template <class T>
class zSimpleListOf : public zSimpleList {
public:
    explicit zSimpleListOf(uint16_t theCapacity = 0) : zSimpleList(theCapacity, sizeof(T)) {}

    T Get(uint16_t theIndex) const
    {
        T value;
        std::memcpy(&value, GetElement(theIndex), sizeof(T));
        return value;
    }
    void Set(uint16_t theIndex, const T& theValue) { std::memcpy(GetElement(theIndex), &theValue, sizeof(T)); }
    void Append(const T& theValue) { InsertAt(GetCount(), &theValue); }
    // The index of the first equal element, or -1.
    int32_t IndexOf(const T& theValue) const
    {
        for (uint16_t i = 0; i < GetCount(); ++i)
            if (Get(i) == theValue)
                return i;
        return -1;
    }
};

class ListOfULONG : public zSimpleListOf<uint32_t> {
    OV_CLASS(ListOfULONG, zSimpleList)
    using zSimpleListOf::zSimpleListOf;
    void ReadElements(zDecompressor& theSource) override;
    void WriteElements(zLinearizer& theTarget) const override;
};

class ListOfUSHORT : public zSimpleListOf<uint16_t> {
    OV_CLASS(ListOfUSHORT, zSimpleList)
    using zSimpleListOf::zSimpleListOf;
    void ReadElements(zDecompressor& theSource) override;
    void WriteElements(zLinearizer& theTarget) const override;
};

// Elements: the zOID then the 16-bit part number.
class ListOfzSOID : public zSimpleListOf<zSOID> {
    OV_CLASS(ListOfzSOID, zSimpleList)
    using zSimpleListOf::zSimpleListOf;
    uint16_t GetElementSize() const override { return 10; }
    void ReadElements(zDecompressor& theSource) override;
    void WriteElements(zLinearizer& theTarget) const override;
};

// A count and the ids, no flag word.
class ListOfzOID : public zSimpleListOf<zOID> {
    OV_CLASS(ListOfzOID, zSimpleList)
    using zSimpleListOf::zSimpleListOf;
    void ReadElements(zDecompressor& theSource) override;
    void WriteElements(zLinearizer& theTarget) const override;
};

class zSimpleListIterator : public cObject {
    OV_CLASS(zSimpleListIterator, cObject)

    explicit zSimpleListIterator(zSimpleList& theList) : myList(theList) {}
    // Locks the owner (theOwner, thePart) while the iterator lives.
    zSimpleListIterator(zSimpleList& theList, const zOID& theOwner, uint16_t thePart)
        : myOwner(theOwner, thePart), myList(theList) {}

    virtual uint16_t GetElementSize() const { return myList.GetElementSize(); }
    void First() { myIndex = 0; }
    void ToEnd() { myIndex = myList.GetCount(); }
    bool IsDone() const { return myIndex >= myList.GetCount(); }
    void SetIndex(uint32_t theIndex) { myIndex = uint16_t(theIndex < myList.GetCount() ? theIndex : myList.GetCount()); }
    uint16_t GetIndex() const { return myIndex; }
    uint16_t GetCount() const { return myList.GetCount(); }
    bool IsListFull() const { return myList.IsFull(); }
    // Inserts at the index (at the end when past the last); the index stays on the new element.
    void Insert(const void* theElement) { myList.InsertAt(myIndex, theElement); }
    // Removes the current element; the index stays. Nothing at or past the end.
    void RemoveCurrent();
    void Next() { if (myIndex < myList.GetCount()) ++myIndex; }
    void Prev() { if (myIndex > 0) --myIndex; }
    void ClearList() { myList.Clear(); myIndex = 0; }
    // The current element, or null when done.
    const uint8_t* GetCurrentElement() const { return IsDone() ? nullptr : myList.GetElement(myIndex); }
    zSimpleList& GetList() const { return myList; }

private:
    zItemLocker myOwner;
    zSimpleList& myList;
    uint16_t myIndex = 0;
};

template <class T>
class zSimpleListIteratorOf : public zSimpleListIterator {
public:
    using zSimpleListIterator::zSimpleListIterator;
    // The current element; only when not done.
    T GetCurrent() const { return static_cast<const zSimpleListOf<T>&>(GetList()).Get(GetIndex()); }
    void Insert(const T& theValue) { zSimpleListIterator::Insert(&theValue); }
};

class IterOfULONG : public zSimpleListIteratorOf<uint32_t> {
    OV_CLASS(IterOfULONG, zSimpleListIterator)
    using zSimpleListIteratorOf::zSimpleListIteratorOf;
};

class IterOfUSHORT : public zSimpleListIteratorOf<uint16_t> {
    OV_CLASS(IterOfUSHORT, zSimpleListIterator)
    using zSimpleListIteratorOf::zSimpleListIteratorOf;
};

class IterOfzSOID : public zSimpleListIteratorOf<zSOID> {
    OV_CLASS(IterOfzSOID, zSimpleListIterator)
    using zSimpleListIteratorOf::zSimpleListIteratorOf;
};

class IterOfzOID : public zSimpleListIteratorOf<zOID> {
    OV_CLASS(IterOfzOID, zSimpleListIterator)
    using zSimpleListIteratorOf::zSimpleListIteratorOf;
};
