/*
 * Keeps folders in memory, each with a change log, its known children and a horizon time, along
 * with the set of sent messages, and mirrors them in one text file. Changes go into memory first.
 * Record and RecordSent then append a line, while AddFolder, SetKnownChildren, Reconcile and Prune
 * only clear myIsWritten, which makes the next Write save the whole book. A Batch holds appended
 * lines back until its Commit. Load replays the file from top to bottom, and GetDelta and
 * IsAddedBy answer from the log.
 */
#include "localservice/folder_book.h"

#include "localservice/durable_file.h"
#include "localservice/member_table.h"

#include <algorithm>
#include <set>
#include <sstream>

namespace {

// The second half fills the upper 32 bits: halves 2 (first) and 1 (second) give 0x100000002. IDOf
// undoes this exactly, and the hex ids in the file are these keys, so changing the layout would
// make existing files unreadable.
uint64_t KeyOf(const zOID& theID) { return (uint64_t(theID.GetSecondHalf()) << 32) | theID.GetFirstHalf(); }
zOID IDOf(uint64_t theKey) { return zOID::FromHalves(uint32_t(theKey), uint32_t(theKey >> 32)); }

const char* NameOf(lsFolderBook::Access theAccess)
{
    switch (theAccess) {
    case lsFolderBook::Access::Contribute:
        return "contribute";
    case lsFolderBook::Access::Editors:
        return "editors";
    default:
        return "read";
    }
}

const char* NameOf(lsFolderBook::Change theChange)
{
    switch (theChange) {
    case lsFolderBook::Change::Removed:
        return "removed";
    case lsFolderBook::Change::Moved:
        return "moved";
    default:
        return "added";
    }
}

// "E"/"B" a logged change of the whole book, "E+"/"B+" one appended after it.
std::string EntryLine(uint64_t theFolder, const lsFolderBook::Entry& theEntry, bool theIsAppended)
{
    std::ostringstream out;
    // A branch 2a added to folder 1f at time 100 by "ann" is appended as "B+ 1f 100 added 2a ann".
    // Ids are hex and the time decimal; without a member the line ends after the child.
    out << (theEntry.myIsBranch ? "B" : "E") << (theIsAppended ? "+ " : " ") << std::hex << theFolder << std::dec << ' '
        << theEntry.myTime << ' ' << NameOf(theEntry.myChange) << ' ' << std::hex << KeyOf(theEntry.myChild) << std::dec
        << (theEntry.myMember.empty() ? "" : " ") << theEntry.myMember << '\n';
    return out.str();
}

std::string SentLine(uint64_t theMessage)
{
    std::ostringstream out;
    out << "S " << std::hex << theMessage << '\n';
    return out.str();
}

// 64 MiB, the most that Load will read.
constexpr size_t kMaxFileBytes = 64 << 20;

} // namespace

lsFolderBook::Batch::Batch(lsFolderBook& theBook) : myBook(theBook) { myBook.myIsHeld = true; }

lsFolderBook::Batch::~Batch()
{
    // A batch that was never committed is written here, but the result is lost; call Commit to
    // learn whether the lines reached the disk.
    if (myIsOpen)
        Commit();
}

bool lsFolderBook::Batch::Commit()
{
    myIsOpen = false;
    // The hold ends and the held lines are taken out before the write, so later changes go
    // straight to the file and no line is written twice.
    myBook.myIsHeld = false;
    std::string lines;
    lines.swap(myBook.myHeldLines);
    return myBook.Write(lines);
}

std::optional<lsFolderBook::Access> lsFolderBook::ParseAccess(const std::string& theText)
{
    // "members" is a second spelling of read; Save writes it back as "read".
    if (theText == "read" || theText == "members")
        return Access::Read;
    if (theText == "contribute")
        return Access::Contribute;
    if (theText == "editors")
        return Access::Editors;
    return std::nullopt;
}

lsFolderBook lsFolderBook::Load(const std::filesystem::path& theRoot, std::string* theProblem)
{
    lsFolderBook book;
    book.myFile = theRoot / "folders.txt";
    const std::optional<lsDurableFile::Log> log = lsDurableFile::ReadLog(book.myFile, kMaxFileBytes);
    if (!log)
        return book;
    if (log->myIsCut && theProblem)
        *theProblem = book.myFile.string() + ": its last line was cut short and is dropped (the change was never answered)";
    std::stringstream lines(log->myLines);
    std::string line;
    while (std::getline(lines, line)) {
        std::stringstream fields(line);
        std::string kind, access, change, member;
        uint64_t folder = 0, child = 0;
        uint32_t time = 0;
        // Every kind of line has a hex id in its second field, so it is read before the kind is
        // looked at.
        fields >> kind >> std::hex >> folder >> std::dec;
        const bool isAppended = kind == "E+" || kind == "B+";
        if (kind == "S" && fields) {
            book.mySent.insert(folder);   // a message, not a folder
        } else if (kind == "F" && fields >> access >> time) {
            // An F line starts its folder afresh, and E, B and K lines count only for a folder
            // already met, so it has to come before them.
            if (const std::optional<Access> parsed = ParseAccess(access))
                book.myFolders[folder] = Folder{*parsed, time, {}, {}};
        } else if ((kind == "E" || kind == "B" || isAppended) && fields >> time >> change >> std::hex >> child >> std::dec) {
            // Read apart from the required fields, because a line without a member is valid and
            // leaves the name empty.
            fields >> member;
            const auto found = book.myFolders.find(folder);
            const std::optional<Change> parsed = change == "added"     ? std::optional(Change::Added)
                                                 : change == "removed" ? std::optional(Change::Removed)
                                                 : change == "moved"   ? std::optional(Change::Moved)
                                                                       : std::nullopt;
            // A line for an unknown folder or with an unknown change word is skipped, and the rest
            // of the file is still read.
            if (found == book.myFolders.end() || !parsed)
                continue;
            const Entry entry{time, *parsed, IDOf(child), member, kind[0] == 'B'};
            // A whole book lists its known children after its log; an appended change moves them.
            if (isAppended)
                Apply(found->second, entry);
            else
                found->second.myLog.push_back(entry);
        } else if (kind == "K" && fields >> std::hex >> child >> std::dec) {
            if (const auto found = book.myFolders.find(folder); found != book.myFolders.end())
                found->second.myKnown.push_back(IDOf(child));
        }
    }
    return book;
}

bool lsFolderBook::Save()
{
    std::ostringstream out;
    // Each folder is written as its F line, then its log, then its known children, the order Load
    // relies on. The log lines carry no plus sign, so on loading they leave the known children to
    // the K lines.
    for (const auto& [key, folder] : myFolders) {
        out << "F " << std::hex << key << std::dec << ' ' << NameOf(folder.myAccess) << ' ' << folder.myHorizon << '\n';
        for (const Entry& entry : folder.myLog)
            out << EntryLine(key, entry, false);
        for (const zOID& child : folder.myKnown)
            out << "K " << std::hex << key << ' ' << KeyOf(child) << std::dec << '\n';
    }
    for (const uint64_t message : mySent)
        out << SentLine(message);
    // After a failure myIsWritten stays false, so the next Write tries the whole book again.
    myIsWritten = lsDurableFile::Replace(myFile, out.str());
    if (myIsWritten)
        myHeldLines.clear();   // the whole book holds them
    return myIsWritten;
}

bool lsFolderBook::Write(const std::string& theLines)
{
    // While the file lacks something that only memory holds, theLines is not appended: the whole
    // book is saved instead. This loses nothing only because callers change memory before they
    // write.
    if (!myIsWritten)
        return Save();
    if (theLines.empty())
        return true;
    // A line not written would be missing under the lines appended later: the next write is whole.
    myIsWritten = lsDurableFile::Append(myFile, theLines);
    return myIsWritten;
}

void lsFolderBook::Apply(Folder& theFolder, const Entry& theEntry)
{
    theFolder.myLog.push_back(theEntry);
    // Removing the child first keeps it in the list once, however often it is added or moved; an
    // added or moved child ends up last.
    std::erase(theFolder.myKnown, theEntry.myChild);
    if (theEntry.myChange != Change::Removed)
        theFolder.myKnown.push_back(theEntry.myChild);
}

void lsFolderBook::AddFolder(const zOID& theFolder, Access theAccess, uint32_t theHorizon)
{
    // A folder already in the book is replaced, and its log and known children go with it.
    myFolders[KeyOf(theFolder)] = Folder{theAccess, theHorizon, {}, {}};
    myIsWritten = false;
}

const lsFolderBook::Folder* lsFolderBook::Find(const zOID& theFolder) const
{
    const auto found = myFolders.find(KeyOf(theFolder));
    return found == myFolders.end() ? nullptr : &found->second;
}

bool lsFolderBook::Record(const zOID& theFolder, Change theChange, const zOID& theChild, uint32_t theTime,
                          const std::string& theMember, bool theIsBranch)
{
    const auto found = myFolders.find(KeyOf(theFolder));
    if (found == myFolders.end())
        return false;
    const Entry entry{theTime, theChange, theChild, theMember, theIsBranch};
    Apply(found->second, entry);
    // The change stays in memory even when this returns false. Inside a batch true means only that
    // the line is held; the outcome on disk comes from Commit.
    return Append(EntryLine(found->first, entry, true));
}

bool lsFolderBook::RecordSent(const zOID& theMessage)
{
    mySent.insert(KeyOf(theMessage));
    return Append(SentLine(KeyOf(theMessage)));
}

bool lsFolderBook::IsSent(const zOID& theMessage) const { return mySent.count(KeyOf(theMessage)) != 0; }

bool lsFolderBook::Append(const std::string& theLine)
{
    if (!myIsHeld)
        return Write(theLine);
    myHeldLines += theLine;
    return true;
}

void lsFolderBook::SetKnownChildren(const zOID& theFolder, const std::vector<zOID>& theChildren)
{
    if (const auto found = myFolders.find(KeyOf(theFolder)); found != myFolders.end()) {
        // The list is replaced without a log entry, so GetDelta will not report the difference;
        // Reconcile is the call that logs it.
        found->second.myKnown = theChildren;
        myIsWritten = false;
    }
}

// Compares the known children with the ones given and logs each difference at theTime, with no
// member. With A and B known and B and C given, C is logged as added, A as removed, and the result
// is 2. The book is only marked for saving, so a Write or Save must follow.
size_t lsFolderBook::Reconcile(const zOID& theFolder, const std::vector<zOID>& theChildren, uint32_t theTime)
{
    const auto found = myFolders.find(KeyOf(theFolder));
    if (found == myFolders.end())
        return 0;
    Folder& folder = found->second;
    // Sets of keys make the comparison independent of order, and a child listed twice counts once.
    const std::set<uint64_t> now = [&] {
        std::set<uint64_t> keys;
        for (const zOID& child : theChildren)
            keys.insert(KeyOf(child));
        return keys;
    }();
    std::set<uint64_t> known;
    for (const zOID& child : folder.myKnown)
        known.insert(KeyOf(child));
    size_t changes = 0;
    for (const uint64_t key : now)
        if (!known.count(key)) {
            folder.myLog.push_back({theTime, Change::Added, IDOf(key), {}});
            ++changes;
        }
    for (const uint64_t key : known)
        if (!now.count(key)) {
            folder.myLog.push_back({theTime, Change::Removed, IDOf(key), {}});
            ++changes;
        }
    folder.myKnown = theChildren;
    if (changes != 0)
        myIsWritten = false;
    return changes;
}

// Drops log entries older than theOldest in two passes: first removes and moves, then adds without
// a member. With theOldest 100, a remove at 99 goes, an add at 99 by a named member stays, and
// anything at 100 stays.
size_t lsFolderBook::Prune(uint32_t theOldest)
{
    size_t pruned = 0;
    for (auto& [key, folder] : myFolders) {
        // Who made an add is kept past the history: removes by members depend on it.
        pruned += std::erase_if(folder.myLog, [&](const Entry& theEntry) {
            return theEntry.myTime < theOldest && theEntry.myChange != Change::Added;
        });
        const size_t before = folder.myLog.size();
        std::erase_if(folder.myLog, [&](const Entry& theEntry) {
            return theEntry.myTime < theOldest && theEntry.myMember.empty();
        });
        pruned += before - folder.myLog.size();
        // The horizon rises with the pruning, even when no entry went, so that GetDelta refuses
        // times whose history may be incomplete. It is never lowered.
        if (folder.myHorizon < theOldest) {
            folder.myHorizon = theOldest;
            myIsWritten = false;
        }
    }
    if (pruned != 0)
        myIsWritten = false;
    return pruned;
}

std::vector<zOID> lsFolderBook::GetFolders() const
{
    std::vector<zOID> folders;
    for (const auto& [key, folder] : myFolders)
        folders.push_back(IDOf(key));
    return folders;
}

bool lsFolderBook::IsAddedBy(const zOID& theFolder, const zOID& theChild, const std::string& theMember) const
{
    const Folder* folder = Find(theFolder);
    if (!folder)
        return false;
    // Searched from the newest entry back, so the latest add alone decides: if one member added
    // the child and another added it again later, only the second counts. Removes and moves are
    // passed over.
    for (auto entry = folder->myLog.rbegin(); entry != folder->myLog.rend(); ++entry)
        if (entry->myChild == theChild && entry->myChange == Change::Added)
            return lsMemberTable::IsSameName(entry->myMember, theMember);
    return false;
}

std::optional<lsFolderBook::Delta> lsFolderBook::GetDelta(const zOID& theFolder, uint32_t theSince,
                                                         const std::vector<zOID>& theChildren, bool theBranches) const
{
    const Folder* folder = Find(theFolder);
    // Nothing is returned when the log no longer reaches back to theSince, which differs from an
    // empty delta, meaning no changes. A time equal to the horizon is still answered.
    if (!folder || theSince < folder->myHorizon)
        return std::nullopt;
    // A change in the same second as the time given counts: resending it is harmless, losing it not.
    std::set<uint64_t> added;
    std::set<uint64_t> removed;
    for (const Entry& entry : folder->myLog) {
        if (entry.myTime < theSince || (theBranches && !entry.myIsBranch))
            continue;
        (entry.myChange == Change::Removed ? removed : added).insert(KeyOf(entry.myChild));
    }
    Delta delta;
    std::set<uint64_t> current;
    // theChildren is the present content and decides between the two sets. A child removed and
    // added again is in both but still present, so it is reported as added only. Its number is its
    // place counted from 1: the third child gets 3.
    for (size_t i = 0; i < theChildren.size(); ++i) {
        const uint64_t key = KeyOf(theChildren[i]);
        current.insert(key);
        if (added.count(key))
            delta.myAdded.emplace_back(uint16_t(i + 1), theChildren[i]);
    }
    // A child that was removed but is present again is left out here; one added and removed since
    // theSince is still reported as removed.
    for (const uint64_t key : removed)
        if (!current.count(key))
            delta.myRemoved.push_back(IDOf(key));
    return delta;
}
