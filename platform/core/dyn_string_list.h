#pragma once
// A list of dynamic strings. The list owns its strings and deletes them with itself; a copy is a
// new list of new strings with the same texts, so each list frees its own strings exactly once.

#include "platform/core/dyn_string.h"
#include "platform/core/object.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class cDynStringList : public cObject {
    OV_CLASS(cDynStringList, cObject)

    static constexpr int32_t kNotFound = -1;

    explicit cDynStringList(int32_t theInitialRoom = 0);
    cDynStringList(const cDynStringList& theOther);
    cDynStringList& operator=(const cDynStringList& theOther);
    cDynStringList(cDynStringList&&) noexcept = default;
    cDynStringList& operator=(cDynStringList&&) noexcept = default;
    ~cDynStringList() override;

    // A new list with a copy of every string, in order.
    std::unique_ptr<cDynStringList> Copy() const;

    void Add(std::string_view theText);
    void Add(std::unique_ptr<cDynString> theString);
    // theIndex is clamped to 0..count: an index past the end appends.
    void InsertAt(int32_t theIndex, std::string_view theText);
    // The string at theIndex; null when the index lies outside the list.
    cDynString* GetAt(int32_t theIndex);
    const cDynString* GetAt(int32_t theIndex) const;
    // Takes the string at theIndex out and hands it to the caller; null when the index lies outside.
    std::unique_ptr<cDynString> RemoveAt(int32_t theIndex);
    // Deletes the string at theIndex; false when the index lies outside the list.
    bool DeleteAt(int32_t theIndex);
    void DeleteAll();

    // Index of the first string with this text (cString::CompareText options); kNotFound when none.
    int32_t IndexOf(std::string_view theText, uint16_t theOptions = cString::Exact) const;
    int32_t GetCount() const { return static_cast<int32_t>(myStrings.size()); }
    bool IsEmpty() const { return myStrings.empty(); }

    // Equal when the other object is a string list with the same texts in the same order.
    bool IsEqual(const cObject& theOther) const override;
    uint32_t Hash() const override;

private:
    bool IsIndex(int32_t theIndex) const { return theIndex >= 0 && theIndex < GetCount(); }

    std::vector<std::unique_ptr<cDynString>> myStrings;
};
