#pragma once
// The stylings of one text, found by value: a run that gets a styling equal to one the set holds
// takes that one. The set owns its members: removing one deletes it, and so does the set's end.
// Members keep the order they entered in, which is the order the linear form numbers them.

#include "text/forward.h"

#include <cstddef>
#include <vector>

class zStylingSet {
public:
    zStylingSet() = default;
    ~zStylingSet();
    zStylingSet(const zStylingSet&) = delete;
    zStylingSet& operator=(const zStylingSet&) = delete;

    // Takes ownership; a member already held is not added twice.
    void Add(zStyling* theStyling);
    // The member equal to theStyling (the stylings' own equality), or null.
    zStyling* Find(const zStyling& theStyling) const;
    bool Contains(const zStyling* theStyling) const;
    // Deletes a member; a styling that is not one is left alone.
    void Remove(zStyling* theStyling);
    // Takes a member out without deleting it: a styling another set owns, held here for a while.
    void Release(zStyling* theStyling);
    void DeleteAll();

    size_t GetCount() const { return myMembers.size(); }
    zStyling* GetAt(size_t theIndex) const { return myMembers[theIndex]; }
    auto begin() const { return myMembers.begin(); }
    auto end() const { return myMembers.end(); }

private:
    std::vector<zStyling*> myMembers;
};
