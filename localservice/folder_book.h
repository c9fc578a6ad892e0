#pragma once
// What the service keeps about its folders besides their child lists: who may change each folder
// (its access) and a log of changes (added, removed, moved; the service time; the member who made
// an add), from which delta lists are answered. A folder's log starts at its horizon, the time it
// was seeded: a delta since an earlier time is answered with the whole list.
//
// The book also knows each folder's children as its log left them, so that at start a difference
// from the store's child list (a crash between the two writes) is logged as a change made then.
// Entries older than the history kept are pruned, and the horizon moves up to the oldest kept.
//
// The log of a discussion also serves its branch list: a change of a branch is flagged. The
// mailboxes are folders of the book too, and it marks each message whose delivery is done, so
// that the mailbox changes of a send and its mark go to the file in one write.
//
// The book lives in folders.txt in the root, one line a folder, a change or a known child. A
// change is appended to it durably before the change is answered ("E+"/"B+" lines, which also
// move the child in the known list); anything else rewrites the file whole. The changes of one
// request can be held and written together (Batch).

#include "items/oid.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

class lsFolderBook {
public:
    enum class Access { Read, Contribute, Editors };
    enum class Change { Added, Removed, Moved };
    struct Entry {
        uint32_t myTime = 0;
        Change myChange = Change::Added;
        zOID myChild;
        std::string myMember;   // who made an add
        bool myIsBranch = false;   // a discussion's branch: the entry serves its branch list too
    };
    struct Folder {
        Access myAccess = Access::Read;
        uint32_t myHorizon = 0;
        std::vector<Entry> myLog;
        std::vector<zOID> myKnown;   // the children as the log leaves them
    };
    // What changed since a time, for a delta list.
    struct Delta {
        std::vector<zOID> myRemoved;               // ids removed at or after the time, not children now
        std::vector<std::pair<uint16_t, zOID>> myAdded;   // 1-based current position and id, ascending
    };

    // Holds the book's changes from its making until Commit (or its end), so that the changes of
    // one request go to the file in one durable write.
    class Batch {
    public:
        explicit Batch(lsFolderBook& theBook);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        // Writes what was held; false when it could not be written.
        bool Commit();

    private:
        lsFolderBook& myBook;
        bool myIsOpen = true;
    };

    static std::optional<Access> ParseAccess(const std::string& theText);
    // Reads theRoot/folders.txt; an absent file is an empty book. Lines that do not read are
    // skipped. A last line cut short (the service stopped while appending it, before the change
    // was answered) is dropped and cut off the file; theProblem then says so.
    static lsFolderBook Load(const std::filesystem::path& theRoot, std::string* theProblem = nullptr);
    // Writes the whole book durably; false when it could not be written.
    bool Save();

    void AddFolder(const zOID& theFolder, Access theAccess, uint32_t theHorizon);
    // The children a folder starts with (seeding): known, without a change in the log.
    void SetKnownChildren(const zOID& theFolder, const std::vector<zOID>& theChildren);
    // Logs at theTime what theChildren (the store's list) differ by from what the log left;
    // answers how many changes that made. Nothing is written: the caller saves.
    size_t Reconcile(const zOID& theFolder, const std::vector<zOID>& theChildren, uint32_t theTime);
    // Drops the changes before theOldest and moves each horizon up to it; answers how many went.
    size_t Prune(uint32_t theOldest);
    std::vector<zOID> GetFolders() const;
    const Folder* Find(const zOID& theFolder) const;
    // Logs a change and appends it to the file (held in a Batch: at its commit); false when it
    // could not be written.
    bool Record(const zOID& theFolder, Change theChange, const zOID& theChild, uint32_t theTime,
                const std::string& theMember = {}, bool theIsBranch = false);
    // Marks theMessage as delivered, as Record logs a change.
    bool RecordSent(const zOID& theMessage);
    bool IsSent(const zOID& theMessage) const;
    // Whether theMember made the newest add of theChild to theFolder.
    bool IsAddedBy(const zOID& theFolder, const zOID& theChild, const std::string& theMember) const;
    // The delta since theSince against the current children (with theBranches, against a
    // discussion's branches, from the branch entries alone); nothing when the log does not reach
    // back that far.
    std::optional<Delta> GetDelta(const zOID& theFolder, uint32_t theSince, const std::vector<zOID>& theChildren,
                                  bool theBranches = false) const;

private:
    // The log and the known children after theEntry.
    static void Apply(Folder& theFolder, const Entry& theEntry);
    // Appends theLines, or writes the whole book when the file lacks other changes.
    bool Write(const std::string& theLines);
    // Writes theLine now, or at the commit of the batch that holds the book.
    bool Append(const std::string& theLine);

    std::filesystem::path myFile;
    std::map<uint64_t, Folder> myFolders;
    std::set<uint64_t> mySent;
    bool myIsWritten = true;     // the file holds every change but those held
    bool myIsHeld = false;
    std::string myHeldLines;
};
