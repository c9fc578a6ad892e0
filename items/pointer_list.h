#pragma once
// Pointer lists: growable arrays of heap objects (ListOfcDynString, ListOfcFileSpec,
// ListOfzAttachmentFileSpec), linearized as a 16-bit count and each element in its own form.
// Each typed list owns its elements and deletes them when it is destroyed or cleared; a bare
// zPointerList does not. Iterators that lock an owner item mark it changed (0x0C) on every
// insert and removal.

#include "platform/core/object.h"
#include "items/item_locker.h"
#include "store/forward.h"

#include <cstdint>
#include <memory>
#include <vector>

class cDynString;
class cFileSpec;
class zPointerListIterator;

class zPointerList : public cObject {
    OV_CLASS(zPointerList, cObject)

    static constexpr uint32_t kMaxCount = 65535;
    static constexpr uint16_t kGrowth = 8;

    explicit zPointerList(uint16_t theCapacity = 0);
    zPointerList(const zPointerList&) = delete;
    zPointerList& operator=(const zPointerList&) = delete;
    // Releases the array, not the elements.
    ~zPointerList() override = default;

    virtual uint16_t GetCount() const { return static_cast<uint16_t>(myElements.size()); }
    // Deletes every element through DeleteElement; the count becomes 0.
    virtual void DeleteAll();
    std::unique_ptr<zPointerListIterator> CreateIterator(const zOID& theOwner, uint16_t thePart);
    std::unique_ptr<zPointerListIterator> CreateIterator();
    virtual void DeleteElement(cObject* theElement) { delete theElement; }
    // Builds, reads and appends theCount new elements. Elements already read stay in the list
    // when a later one fails, and go with it.
    virtual void ReadElements(zDecompressor& theSource, uint16_t theCount);
    // Grows the linearizer once for all elements, then writes each.
    virtual void WriteElements(zLinearizer& theTarget) const;
    // The in-memory size of one element, which the writer grows the linearizer by.
    virtual uint32_t GetElementSize() const = 0;

    uint16_t GetCapacity() const { return myCapacity; }
    bool IsFull() const { return GetCount() == myCapacity; }
    // 0 releases the array; the capacity never falls below the count.
    void Reserve(uint32_t theCapacity);
    cObject* GetAt(uint16_t theIndex) const { return myElements[theIndex]; }
    // Grows by kGrowth when full. Raises the program's error at kMaxCount.
    void InsertAt(uint16_t theIndex, std::unique_ptr<cObject> theElement);
    // Takes the element out; the caller owns it.
    std::unique_ptr<cObject> RemoveAt(uint16_t theIndex);

protected:
    // A new element read from the stream.
    virtual std::unique_ptr<cObject> ReadElement(zDecompressor& theSource) = 0;
    virtual void WriteElement(zLinearizer& theTarget, const cObject& theElement) const = 0;

private:
    std::vector<cObject*> myElements;
    uint16_t myCapacity = 0;
};

template <class T>
class zPointerListOf : public zPointerList {
public:
    using zPointerList::zPointerList;
    ~zPointerListOf() override { DeleteAll(); }

    T* Get(uint16_t theIndex) const { return static_cast<T*>(GetAt(theIndex)); }
    void Append(std::unique_ptr<T> theElement) { InsertAt(GetCount(), std::move(theElement)); }
    uint32_t GetElementSize() const override { return sizeof(T); }
};

// Strings in the linearizer's string form.
class ListOfcDynString : public zPointerListOf<cDynString> {
    OV_CLASS(ListOfcDynString, zPointerList)
    using zPointerListOf::zPointerListOf;

protected:
    std::unique_ptr<cObject> ReadElement(zDecompressor& theSource) override;
    void WriteElement(zLinearizer& theTarget, const cObject& theElement) const override;
};

// File specs in the linearizer's file-spec form.
class ListOfcFileSpec : public zPointerListOf<cFileSpec> {
    OV_CLASS(ListOfcFileSpec, zPointerList)
    using zPointerListOf::zPointerListOf;

protected:
    std::unique_ptr<cObject> ReadElement(zDecompressor& theSource) override;
    void WriteElement(zLinearizer& theTarget, const cObject& theElement) const override;
};

class zPointerListIterator : public cObject {
    OV_CLASS(zPointerListIterator, cObject)

    explicit zPointerListIterator(zPointerList& theList) : myList(theList) {}
    // Locks the owner while the iterator lives; edits mark it changed.
    zPointerListIterator(zPointerList& theList, const zOID& theOwner, uint16_t thePart)
        : myOwner(theOwner, thePart), myList(theList) {}

    void First() { myIndex = 0; }
    void ToEnd() { myIndex = myList.GetCount(); }
    bool IsDone() const { return myIndex >= myList.GetCount(); }
    void SetPosition(uint32_t theIndex) { myIndex = uint16_t(theIndex < myList.GetCount() ? theIndex : myList.GetCount()); }
    uint16_t GetIndex() const { return myIndex; }
    uint16_t GetCount() const { return myList.GetCount(); }
    bool IsListFull() const { return myList.IsFull(); }
    // The current element, or null when done.
    cObject* GetCurrent() const { return IsDone() ? nullptr : myList.GetAt(myIndex); }
    // Inserts at the position; the index stays on the new element.
    void Insert(std::unique_ptr<cObject> theElement);
    // Takes the current element out; the caller owns it. Null when done.
    std::unique_ptr<cObject> RemoveCurrent();
    // Deletes the current element through the list, then removes it.
    void DeleteCurrent();
    void DeleteAll();
    void Next() { if (myIndex < myList.GetCount()) ++myIndex; }
    void Prev() { if (myIndex > 0) --myIndex; }
    zPointerList& GetList() const { return myList; }

private:
    void MarkOwnerChanged();

    zItemLocker myOwner;
    zPointerList& myList;
    uint16_t myIndex = 0;
};

class IterOfcDynString : public zPointerListIterator {
    OV_CLASS(IterOfcDynString, zPointerListIterator)
    using zPointerListIterator::zPointerListIterator;
};

class IterOfcFileSpec : public zPointerListIterator {
    OV_CLASS(IterOfcFileSpec, zPointerListIterator)
    using zPointerListIterator::zPointerListIterator;
};
