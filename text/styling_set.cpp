/*
 * Holds stylings and tells them apart by address in Add, Contains, Release and Remove, but by
 * value in Find. Add therefore lets in a second styling equal to a member, and a caller that wants
 * equal ones shared calls Find first, as InsertEmbedded does.
 */
#include "text/styling_set.h"

#include "text/styling.h"

#include <algorithm>

zStylingSet::~zStylingSet()
{
    DeleteAll();
}

void zStylingSet::Add(zStyling* theStyling)
{
    if (theStyling && !Contains(theStyling))
        myMembers.push_back(theStyling);
}

zStyling* zStylingSet::Find(const zStyling& theStyling) const
{
    for (zStyling* theMember : myMembers)
        if (theMember == &theStyling || theMember->EqualBase(theStyling))
            return theMember;
    return nullptr;
}

bool zStylingSet::Contains(const zStyling* theStyling) const
{
    return std::find(myMembers.begin(), myMembers.end(), theStyling) != myMembers.end();
}

void zStylingSet::Release(zStyling* theStyling)
{
    auto theFound = std::find(myMembers.begin(), myMembers.end(), theStyling);
    if (theFound != myMembers.end())
        myMembers.erase(theFound);
}

void zStylingSet::Remove(zStyling* theStyling)
{
    auto theFound = std::find(myMembers.begin(), myMembers.end(), theStyling);
    if (theFound == myMembers.end())
        return;
    myMembers.erase(theFound);
    delete theStyling;
}

void zStylingSet::DeleteAll()
{
    // Every base is released while all members live, so no styling releases a base already gone.
    for (zStyling* theStyling : myMembers)
        theStyling->DetachBase();
    // The list is emptied before the first delete, so the set no longer names a styling that is
    // being deleted.
    std::vector<zStyling*> theMembers;
    theMembers.swap(myMembers);
    for (zStyling* theStyling : theMembers)
        delete theStyling;
}
