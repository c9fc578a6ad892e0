/*
 * Gives the test objects their shared behaviour: a check mark that flips on the own command and a
 * lookup in the command ranges.
 */
#include "testharness/test_obj.h"

#include "platform/ui/command_status.h"

// The name is kept as a view, so its text must outlive the object; string literals do.
zzTestObj::zzTestObj(cBureaucrat* theSuperior, std::string_view theTestName, uint16_t theCommandID,
                     std::initializer_list<Range> theRanges)
    : cBureaucrat(theSuperior), myCommandID(theCommandID), myTestName(theTestName), myRanges(theRanges)
{
}

int zzTestObj::HandleCommand(uint16_t theCommand, cObject*, uint16_t)
{
    if (theCommand == myCommandID)
        myChecked = myChecked ? 0 : 1;
    return 0;
}

void zzTestObj::UpdateCommandState(cCommandStatus& theStatus, uint16_t)
{
    theStatus.Enable(myCommandID);
    if (myChecked == 1)
        theStatus.Check(myCommandID);
}

bool zzTestObj::OwnsCommand(uint16_t theCommand) const
{
    // Both ends count: {8243, 8245} owns 8245 but not 8246.
    for (const Range& theRange : myRanges)
        if (theCommand >= theRange.first && theCommand <= theRange.second)
            return true;
    return false;
}
