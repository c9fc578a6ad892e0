#pragma once
// The failed password checks, counted per member and per peer address, so that guessing costs
// time: a member's logins and password changes are locked for a while after a few failures in a
// row, the lock doubling with each further failure; a peer's checks wait a delay that grows the
// same way, so that other members on the same address are slowed, never locked out. A success
// clears the member's count; counts are forgotten after a quiet spell.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

class lsLoginGuard {
public:
    static constexpr uint32_t kMemberFreeFailures = 5;
    static constexpr uint64_t kMemberFirstLockMs = 2'000;
    static constexpr uint64_t kMemberMaxLockMs = 60'000;
    static constexpr uint32_t kPeerFreeFailures = 10;
    static constexpr uint64_t kPeerFirstDelayMs = 250;
    static constexpr uint64_t kPeerMaxDelayMs = 8'000;
    static constexpr uint64_t kForgetMs = 15 * 60'000;

    // Until when theMember's checks are refused without a check; 0 when they are not.
    uint64_t GetMemberLockedUntil(std::string_view theMember, uint64_t theNowMs);
    // How long a check from thePeer waits before it runs.
    uint64_t GetPeerDelay(std::string_view thePeer, uint64_t theNowMs);
    void Failed(std::string_view theMember, std::string_view thePeer, uint64_t theNowMs);
    void Succeeded(std::string_view theMember);

private:
    struct Count {
        uint32_t myFailures = 0;
        uint64_t myLastMs = 0;
    };
    Count& Of(std::map<std::string, Count>& theCounts, std::string_view theKey, uint64_t theNowMs);
    static uint64_t Growing(uint32_t theFailures, uint32_t theFree, uint64_t theFirst, uint64_t theMax);

    std::map<std::string, Count> myMembers;   // by the name in lower case
    std::map<std::string, Count> myPeers;
};
