#include "localservice/folder_book.h"

#include "localservice/durable_file.h"
#include "localservice/member_table.h"

#include <algorithm>
#include <set>
#include <sstream>

namespace {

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

} // namespace

std::optional<lsFolderBook::Access> lsFolderBook::ParseAccess(const std::string& theText)
{
    if (theText == "read" || theText == "members")
        return Access::Read;
    if (theText == "contribute")
        return Access::Contribute;
    if (theText == "editors")
        return Access::Editors;
    return std::nullopt;
}

lsFolderBook lsFolderBook::Load(const std::filesystem::path& theRoot)
{
    lsFolderBook book;
    book.myFile = theRoot / "folders.txt";
    const std::optional<std::string> text = lsDurableFile::Read(book.myFile, 64 << 20);
    if (!text)
        return book;
    std::stringstream lines(*text);
    std::string line;
    while (std::getline(lines, line)) {
        std::stringstream fields(line);
        std::string kind, access, change, member;
        uint64_t folder = 0, child = 0;
        uint32_t time = 0;
        fields >> kind >> std::hex >> folder >> std::dec;
        if (kind == "F" && fields >> access >> time) {
            if (const std::optional<Access> parsed = ParseAccess(access))
                book.myFolders[folder] = Folder{*parsed, time, {}, {}};
        } else if ((kind == "E" || kind == "B") && fields >> time >> change >> std::hex >> child >> std::dec) {
            fields >> member;
            const auto found = book.myFolders.find(folder);
            const std::optional<Change> parsed = change == "added"     ? std::optional(Change::Added)
                                                 : change == "removed" ? std::optional(Change::Removed)
                                                 : change == "moved"   ? std::optional(Change::Moved)
                                                                       : std::nullopt;
            if (found != book.myFolders.end() && parsed)
                found->second.myLog.push_back({time, *parsed, IDOf(child), member, kind == "B"});
        } else if (kind == "K" && fields >> std::hex >> child >> std::dec) {
            if (const auto found = book.myFolders.find(folder); found != book.myFolders.end())
                found->second.myKnown.push_back(IDOf(child));
        }
    }
    return book;
}

bool lsFolderBook::Save() const
{
    std::ostringstream out;
    for (const auto& [key, folder] : myFolders) {
        out << "F " << std::hex << key << std::dec << ' ' << NameOf(folder.myAccess) << ' ' << folder.myHorizon << '\n';
        for (const Entry& entry : folder.myLog)
            out << (entry.myIsBranch ? "B " : "E ") << std::hex << key << std::dec << ' ' << entry.myTime << ' ' << NameOf(entry.myChange) << ' '
                << std::hex << KeyOf(entry.myChild) << std::dec << (entry.myMember.empty() ? "" : " ")
                << entry.myMember << '\n';
        for (const zOID& child : folder.myKnown)
            out << "K " << std::hex << key << ' ' << KeyOf(child) << std::dec << '\n';
    }
    return lsDurableFile::Replace(myFile, out.str());
}

void lsFolderBook::AddFolder(const zOID& theFolder, Access theAccess, uint32_t theHorizon)
{
    myFolders[KeyOf(theFolder)] = Folder{theAccess, theHorizon, {}, {}};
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
    Folder& folder = found->second;
    folder.myLog.push_back({theTime, theChange, theChild, theMember, theIsBranch});
    std::erase(folder.myKnown, theChild);
    if (theChange != Change::Removed)
        folder.myKnown.push_back(theChild);
    return Save();
}

void lsFolderBook::SetKnownChildren(const zOID& theFolder, const std::vector<zOID>& theChildren)
{
    if (const auto found = myFolders.find(KeyOf(theFolder)); found != myFolders.end())
        found->second.myKnown = theChildren;
}

size_t lsFolderBook::Reconcile(const zOID& theFolder, const std::vector<zOID>& theChildren, uint32_t theTime)
{
    const auto found = myFolders.find(KeyOf(theFolder));
    if (found == myFolders.end())
        return 0;
    Folder& folder = found->second;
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
    return changes;
}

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
        folder.myHorizon = std::max(folder.myHorizon, theOldest);
    }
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
    for (auto entry = folder->myLog.rbegin(); entry != folder->myLog.rend(); ++entry)
        if (entry->myChild == theChild && entry->myChange == Change::Added)
            return lsMemberTable::IsSameName(entry->myMember, theMember);
    return false;
}

std::optional<lsFolderBook::Delta> lsFolderBook::GetDelta(const zOID& theFolder, uint32_t theSince,
                                                         const std::vector<zOID>& theChildren, bool theBranches) const
{
    const Folder* folder = Find(theFolder);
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
    for (size_t i = 0; i < theChildren.size(); ++i) {
        const uint64_t key = KeyOf(theChildren[i]);
        current.insert(key);
        if (added.count(key))
            delta.myAdded.emplace_back(uint16_t(i + 1), theChildren[i]);
    }
    for (const uint64_t key : removed)
        if (!current.count(key))
            delta.myRemoved.push_back(IDOf(key));
    return delta;
}
