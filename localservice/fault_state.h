#pragma once
// The standing faults the service is running under, as the fault commands set them. Each field
// is consulted where the behaviour it bends happens; the default state is a well-behaved service.

#include "localservice/fault_command.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>

struct lsFaultState {
    struct StatusFault {
        uint16_t myCode = 0;
        bool myIsOnce = false;
    };

    std::optional<uint16_t> myLoginRefuse;   // the next HELLO only
    std::optional<uint16_t> myLoginResult;   // the next HELLO only
    std::set<uint16_t> myRefusedChannels;
    std::map<uint16_t, uint16_t> myMap;      // catalog -> application id answered to 2052
    std::optional<uint64_t> myDropAfter;     // messages sent, counted from when it was set
    std::set<uint16_t> myDropOn;             // class ids whose arrival drops the connection
    std::set<uint16_t> myDropOnOnce;         // the same, for the next arrival only
    std::map<uint32_t, uint32_t> myDelayMs;  // channel (or kAllChannels) -> hold
    std::set<uint32_t> myStalled;            // channel (or kAllChannels)
    uint32_t myThrottleBps = 0;              // 0: no limit
    std::map<uint16_t, StatusFault> myStatus;   // class id -> forced status
    int64_t myClockOffsetSeconds = 0;
    std::optional<uint32_t> myClockHeldAt;   // the service time while the clock is held
    std::optional<uint32_t> myIdleSeconds;
    uint32_t myCommitDelayMs = 0;            // 0: an end of group is answered at once

    uint32_t GetDelayMs(uint16_t theChannel) const
    {
        if (auto at = myDelayMs.find(theChannel); at != myDelayMs.end())
            return at->second;
        auto all = myDelayMs.find(lsFaultCommand::kAllChannels);
        return all == myDelayMs.end() ? 0 : all->second;
    }
    bool IsStalled(uint16_t theChannel) const
    {
        return myStalled.count(theChannel) || myStalled.count(lsFaultCommand::kAllChannels);
    }
    // Whether the arrival of theClassID drops the connection; a drop for once is used up.
    bool TakeDropOn(uint16_t theClassID)
    {
        return myDropOn.count(theClassID) != 0 || myDropOnOnce.erase(theClassID) != 0;
    }
    // The forced status for a request of theClassID, used up when it was for once.
    std::optional<uint16_t> TakeStatus(uint16_t theClassID)
    {
        auto at = myStatus.find(theClassID);
        if (at == myStatus.end())
            return std::nullopt;
        const uint16_t code = at->second.myCode;
        if (at->second.myIsOnce)
            myStatus.erase(at);
        return code;
    }
};
