#pragma once
// The upload groups of the sessions: one open group per circuit, for one item. Its parts (the
// item record, the secondary record, the pods) wait in memory until the end of the group
// commits them to the store at once, or are discarded (a cancel, five minutes of silence, the
// session's end), so a failed upload leaves nothing behind. A pod is staged only from its first
// message on, part by part at exactly the offset where the last stopped and never past its size.
//
// A group is bounded ([Limits] MaxGroupBytes), and so is what one session stages over all its
// groups: once over, the group stages nothing more and is refused as too large at its end.
//
// An add of a new item (option 0x0001) opens the group and runs only at the commit: the folder
// and its log then change together with the item's arrival.

#include "items/oid.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class lsFolderBook;
class lsService;
class lsSession;
class zStorable;

class lsUploadGroups {
public:
    static constexpr uint64_t kSilenceMs = 5 * 60 * 1000;

    // The add that an upload's commit runs.
    struct PendingAdd {
        zOID myFolder;
        zOID myPosition;   // after this child; kEndPositionzOID for the end
    };
    // The circuit a group belongs to: a session's channel, and who is logged in on it.
    struct Circuit {
        uint64_t mySession = 0;
        uint16_t myChannel = 0;
        std::string myMember;
        bool myHasPriorityTag = false;
    };
    static Circuit Of(const lsSession& theSession, uint16_t theChannel);
    // What an end of group answered, and why.
    struct Outcome {
        uint16_t myCode = 0;
        std::string myText;
    };

    lsUploadGroups(std::shared_ptr<lsFolderBook> theBook, uint64_t theMaxBytes);
    ~lsUploadGroups();
    lsUploadGroups(const lsUploadGroups&) = delete;
    lsUploadGroups& operator=(const lsUploadGroups&) = delete;

    // Opens theChannel's group for theItem with theAdd to run at the commit. A group open for
    // another item is replaced: the client starts one upload at a time on a circuit.
    void OpenWithAdd(const Circuit& theCircuit, const zOID& theItem, const PendingAdd& theAdd, uint64_t theNowMs);
    // A part (class id below 1125) as its bytes arrived; answers what became of it, for the trace.
    std::string OnPart(const Circuit& theCircuit, std::span<const uint8_t> theBytes, uint64_t theNowMs);
    // The end of theCircuit's group: checks it, commits it and writes the store back.
    Outcome Commit(lsService& theService, const Circuit& theCircuit);

    // Drops a group; false when none was open.
    bool Discard(uint64_t theSession, uint16_t theChannel);
    size_t DiscardSession(uint64_t theSession);
    // Drops the groups silent for kSilenceMs; answers how many.
    size_t Expire(uint64_t theNowMs);
    size_t GetCount(uint64_t theSession) const;
    // What theSession's groups hold staged.
    uint64_t GetStagedBytes(uint64_t theSession) const;

private:
    struct Group;
    using Key = std::pair<uint64_t, uint16_t>;
    Group& Open(const Circuit& theCircuit, uint64_t theNowMs);

    std::shared_ptr<lsFolderBook> myBook;
    uint64_t myMaxBytes;
    std::map<Key, std::unique_ptr<Group>> myGroups;
};
