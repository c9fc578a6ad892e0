#pragma once
// An ordered list of object pointers with indexed access. The list does not own its elements unless
// made with Ownership::Owns; either way DeleteAll deletes them, so ownership stays the holder's call.

#include "platform/core/object.h"

#include <cstdint>
#include <vector>

class cObjectList : public cObject {
    OV_CLASS(cObjectList, cObject)

    static constexpr int32_t kNotFound = -1;

    // Owns: the destructor deletes the elements still in the list. Nothing else changes: removing
    // an element hands it back, and only DeleteAll and RemoveAndDelete delete.
    enum class Ownership : uint8_t { Borrows, Owns };

    explicit cObjectList(int32_t theInitialRoom = 0, Ownership theOwnership = Ownership::Borrows);
    // A copy holds the same elements in the same order and never owns them: the copy to walk when
    // the walk may change the live list (check each element with HasElement on the live list).
    cObjectList(const cObjectList& theOther);
    cObjectList(cObjectList&& theOther) noexcept;
    cObjectList& operator=(const cObjectList&) = delete;
    ~cObjectList() override;

    void Add(cObject* theElement);
    // theIndex is clamped to 0..count: an index past the end appends.
    void InsertAt(int32_t theIndex, cObject* theElement);
    // The element at theIndex; null when the index lies outside the list.
    cObject* GetAt(int32_t theIndex) const;
    cObject* operator[](int32_t theIndex) const { return GetAt(theIndex); }
    cObject* GetFirst() const { return GetAt(0); }
    cObject* GetLast() const { return GetAt(GetCount() - 1); }
    // Puts theElement at theIndex and answers the element it replaced (null, and no change, when the
    // index lies outside the list).
    cObject* ReplaceAt(int32_t theIndex, cObject* theElement);

    // Takes out the first occurrence of this very element; false when it is not in the list.
    bool Remove(const cObject* theElement);
    // Takes out the element at theIndex and answers it; null when the index lies outside the list.
    cObject* RemoveAt(int32_t theIndex);
    // Takes out the first occurrence of this very element and deletes it; false (and nothing
    // deleted) when it is not in the list.
    bool RemoveAndDelete(cObject* theElement);
    // Empties the list without deleting anything.
    void RemoveAll();
    // Deletes every element, in order, and empties the list. The list is emptied before the first
    // delete, so an element whose destructor removes itself from the list finds nothing to remove.
    void DeleteAll();

    // Index of the first occurrence of this very element; kNotFound when absent.
    int32_t IndexOf(const cObject* theElement) const;
    // Whether this very element is in the list: the "still in the live list" test.
    bool HasElement(const cObject* theElement) const { return IndexOf(theElement) != kNotFound; }
    // Whether an element equal to theObject (IsEqual, asked of theObject) is in the list.
    bool Contains(const cObject& theObject) const { return FindEqual(theObject) != nullptr; }
    // The first element equal to theObject; null when none is.
    cObject* FindEqual(const cObject& theObject) const;

    int32_t GetCount() const { return static_cast<int32_t>(myElements.size()); }
    bool IsEmpty() const { return myElements.empty(); }
    bool IsOwner() const { return myOwnership == Ownership::Owns; }
    void Reserve(int32_t theRoom);

    // The element array, for walks over a list that does not change meanwhile.
    cObject* const* GetArray() const { return myElements.data(); }
    std::vector<cObject*>::const_iterator begin() const { return myElements.begin(); }
    std::vector<cObject*>::const_iterator end() const { return myElements.end(); }

protected:
    std::vector<cObject*> myElements;
    Ownership myOwnership;
};
