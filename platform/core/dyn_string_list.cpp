/*
 * Keeps strings in order, each in its own allocation owned by the list. A pointer from GetAt thus
 * stays good while other strings are added or removed, until its own string is deleted. No element
 * is ever null, and copying, searching, comparing and hashing rely on that by dereferencing
 * without a test.
 */
#include "platform/core/dyn_string_list.h"

#include <algorithm>

cDynStringList::cDynStringList(int32_t theInitialRoom)
{
    // A negative room would become a huge size_t in the cast.
    if (theInitialRoom > 0)
        myStrings.reserve(static_cast<size_t>(theInitialRoom));
}

cDynStringList::cDynStringList(const cDynStringList& theOther) : cObject(theOther)
{
    myStrings.reserve(theOther.myStrings.size());
    for (const auto& text : theOther.myStrings)
        myStrings.push_back(std::make_unique<cDynString>(*text));
}

cDynStringList& cDynStringList::operator=(const cDynStringList& theOther)
{
    if (this != &theOther) {
        // The copy is finished before anything changes, so a failed allocation leaves this list as
        // it was. The old strings go away with the local copy.
        cDynStringList copy(theOther);
        myStrings.swap(copy.myStrings);
    }
    return *this;
}

cDynStringList::~cDynStringList() = default;

std::unique_ptr<cDynStringList> cDynStringList::Copy() const
{
    return std::make_unique<cDynStringList>(*this);
}

void cDynStringList::Add(std::string_view theText)
{
    myStrings.push_back(std::make_unique<cDynString>(theText));
}

void cDynStringList::Add(std::unique_ptr<cDynString> theString)
{
    // A null pointer is stored as an empty string, to keep the list free of null elements.
    if (!theString)
        theString = std::make_unique<cDynString>();
    myStrings.push_back(std::move(theString));
}

void cDynStringList::InsertAt(int32_t theIndex, std::string_view theText)
{
    // In a list of 3, index -5 inserts at the front and index 9 at position 3, the end.
    int32_t at = std::clamp(theIndex, 0, GetCount());
    myStrings.insert(myStrings.begin() + at, std::make_unique<cDynString>(theText));
}

cDynString* cDynStringList::GetAt(int32_t theIndex)
{
    return IsIndex(theIndex) ? myStrings[static_cast<size_t>(theIndex)].get() : nullptr;
}

const cDynString* cDynStringList::GetAt(int32_t theIndex) const
{
    return IsIndex(theIndex) ? myStrings[static_cast<size_t>(theIndex)].get() : nullptr;
}

std::unique_ptr<cDynString> cDynStringList::RemoveAt(int32_t theIndex)
{
    if (!IsIndex(theIndex))
        return nullptr;
    // The pointer is moved out first, since erase destroys the element and shifts the later ones
    // down by one.
    auto taken = std::move(myStrings[static_cast<size_t>(theIndex)]);
    myStrings.erase(myStrings.begin() + theIndex);
    return taken;
}

bool cDynStringList::DeleteAt(int32_t theIndex)
{
    // The returned pointer is dropped at once, which deletes the string.
    return RemoveAt(theIndex) != nullptr;
}

void cDynStringList::DeleteAll()
{
    myStrings.clear();
}

int32_t cDynStringList::IndexOf(std::string_view theText, uint16_t theOptions) const
{
    for (int32_t i = 0; i < GetCount(); ++i)
        if (cString::CompareText(myStrings[static_cast<size_t>(i)]->View(), theText, theOptions) == 0)
            return i;
    return kNotFound;
}

bool cDynStringList::IsEqual(const cObject& theOther) const
{
    const auto* other = dynamic_cast<const cDynStringList*>(&theOther);
    // The counts must agree before std::equal, which reads as many elements from the other list as
    // this one has.
    if (!other || other->GetCount() != GetCount())
        return false;
    return std::equal(myStrings.begin(), myStrings.end(), other->myStrings.begin(),
                      [](const auto& a, const auto& b) { return a->View() == b->View(); });
}

uint32_t cDynStringList::Hash() const
{
    // Order counts: two strings give (2 * 31 + h1) * 31 + h2, wrapping at 32 bits. Lists that
    // IsEqual calls equal get the same hash.
    uint32_t hash = static_cast<uint32_t>(GetCount());
    for (const auto& text : myStrings)
        hash = hash * 31u + cString::HashBytes(text->View());
    return hash;
}
