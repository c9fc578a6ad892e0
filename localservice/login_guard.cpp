/*
 * Counts failed logins per member and per peer and turns the counts into waits. Failed raises both
 * counts, while Succeeded clears the member's alone. GetMemberLockedUntil answers a point in time
 * and GetPeerDelay a duration, 0 meaning no wait in both. The caller supplies the time, which must
 * not run backwards, since the differences are unsigned.
 */
#include "localservice/login_guard.h"

#include <algorithm>

namespace {

std::string Folded(std::string_view theName)
{
    std::string name(theName);
    for (char& c : name)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return name;
}

} // namespace

lsLoginGuard::Count& lsLoginGuard::Of(std::map<std::string, Count>& theCounts, std::string_view theKey, uint64_t theNowMs)
{
    // The quiet ones go as the table is used, so that names never tried again do not pile up.
    std::erase_if(theCounts, [&](const auto& theEntry) { return theNowMs - theEntry.second.myLastMs >= kForgetMs; });
    return theCounts[Folded(theKey)];
}

uint64_t lsLoginGuard::Growing(uint32_t theFailures, uint32_t theFree, uint64_t theFirst, uint64_t theMax)
{
    if (theFailures < theFree)
        return 0;
    // The wait doubles with each failure past the free ones: with theFree 3 and theFirst 1000, 3
    // failures give 1000 and 5 give 4000, up to theMax. The cap of 20 keeps the shift within 64
    // bits.
    const uint32_t doublings = std::min<uint32_t>(theFailures - theFree, 20);
    return std::min(theMax, theFirst << doublings);
}

uint64_t lsLoginGuard::GetMemberLockedUntil(std::string_view theMember, uint64_t theNowMs)
{
    const auto found = myMembers.find(Folded(theMember));
    if (found == myMembers.end())
        return 0;
    const uint64_t until = found->second.myLastMs
                           + Growing(found->second.myFailures, kMemberFreeFailures, kMemberFirstLockMs, kMemberMaxLockMs);
    return until > theNowMs ? until : 0;
}

uint64_t lsLoginGuard::GetPeerDelay(std::string_view thePeer, uint64_t theNowMs)
{
    const auto found = myPeers.find(std::string(thePeer));
    if (found == myPeers.end() || theNowMs - found->second.myLastMs >= kForgetMs)
        return 0;
    return Growing(found->second.myFailures, kPeerFreeFailures, kPeerFirstDelayMs, kPeerMaxDelayMs);
}

void lsLoginGuard::Failed(std::string_view theMember, std::string_view thePeer, uint64_t theNowMs)
{
    // Of drops expired entries first, so a failure after a long quiet starts a new count.
    for (Count* count : {&Of(myMembers, theMember, theNowMs), &Of(myPeers, thePeer, theNowMs)}) {
        ++count->myFailures;
        count->myLastMs = theNowMs;
    }
}

void lsLoginGuard::Succeeded(std::string_view theMember)
{
    myMembers.erase(Folded(theMember));
}
