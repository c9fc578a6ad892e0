/*
 * Copies, empties, measures and swaps directories with plain file operations. ListFiles gives a
 * snapshot of names, sizes and dates, and CopyDirectory compares two of them to decide what to
 * delete, keep or copy. ReplaceDirectoryWithCopy builds on that through the siblings ".new" and
 * ".old", and FindBackupCopy interprets the same names after an interrupted swap, so the suffixes
 * and the order of the renames must stay in step between the two. Paths are joined by appending,
 * so directory arguments need their last separator.
 */
#include "store/store_directory.h"

#include "platform/core/file.h"
#include "platform/core/file_system.h"
#include "store/data_directory.h"
#include "store/file_iterator.h"
#include "store/store_errors.h"
#include "store/store_file_spec.h"

#include <algorithm>
#include <exception>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kBlockSize = 4096;

struct tEntry {
    std::string myName;
    uint32_t mySize;
    uint16_t myDate;
    uint16_t myTime;
};

// Collects everything before returning, so callers can delete files without disturbing the search.
// The lock file is left out, so functions working from this list neither copy, delete nor count
// it.
std::vector<tEntry> ListFiles(const cDynString& theDirectory)
{
    std::vector<tEntry> entries;
    zFileIterator files(zFileSpec::AnyFile, theDirectory);
    const cDynString lock = GetLockFileName();
    while (files.Next())
        if (!cFileSystem::IsSameNameIgnoringCase(files.GetName().View(), lock.View()))
            entries.push_back({std::string(files.GetName().View()), files.GetSize(), files.GetDate(), files.GetTime()});
    return entries;
}

// Without the last separator: the directory as a file of its parent.
cDynString WithoutSeparator(const cDynString& theDirectory)
{
    std::string_view text = theDirectory.View();
    while (!text.empty() && (text.back() == '/' || text.back() == '\\'))
        text.remove_suffix(1);
    return cDynString(text);
}

// Copies the size noted in theEntry: 10000 bytes go as 4096, 4096 and 1808, and an empty file is
// just created. A source that has shrunk since the listing raises the short-read error.
void CopyFile(const cDynString& theFrom, const cDynString& theTo, const tEntry& theEntry)
{
    cFile source{cFileSpec(theFrom.View())};
    cFile target{cFileSpec(theTo.View())};
    source.Open(cFile::ReadOnly);
    target.Open(cFile::CreateReadWrite);
    std::vector<uint8_t> block(kBlockSize);
    uint32_t copied = 0;
    while (copied < theEntry.mySize) {
        uint32_t count = std::min(kBlockSize, theEntry.mySize - copied);
        const uint32_t asked = count;
        // count comes back as the number of bytes actually moved, hence the comparison with asked.
        if (!source.Read(block.data(), count) || count != asked)
            RaiseStoreFileError("short read in " + std::string(theFrom.View()));
        target.Write(block.data(), count);
        if (count != asked)
            RaiseStoreFileError("short write in " + std::string(theTo.View()));
        copied += count;
    }
    target.Close();
    source.Close();
    // Done after Close, since a later write would give the file a new date, and the next
    // CopyDirectory would copy it again.
    if (cFileSystem::SetFileDateTime(target.GetSpec(), theEntry.myDate, theEntry.myTime) != cFileSystem::Success)
        RaiseStoreFileError("cannot date " + std::string(theTo.View()));
}

} // namespace

bool CopyDirectory(const cDynString& theSource, const cDynString& theTarget)
{
    try {
        if (cFileSystem::MakeDirectories(cFileSpec(theTarget.View())) != cFileSystem::Success)
            RaiseStoreFileError("cannot make " + std::string(theTarget.View()));
        const std::vector<tEntry> sources = ListFiles(theSource);
        std::set<std::string> names;
        for (const tEntry& entry : sources)
            names.insert(cFileSystem::ToLowerName(entry.myName));
        // Listed before the deletions; the entries deleted here match no source name, so they
        // cannot count as kept below.
        std::vector<tEntry> targets = ListFiles(theTarget);
        for (const tEntry& entry : targets)
            if (!names.count(cFileSystem::ToLowerName(entry.myName)) &&
                cFileSystem::DeleteFile(cFileSpec((theTarget + entry.myName).View())) != cFileSystem::Success)
                RaiseStoreFileError("cannot delete " + entry.myName + " in " + std::string(theTarget.View()));
        for (const tEntry& entry : sources) {
            bool same = false;
            // Contents are not compared: a file changed without a new size, date or time is kept
            // as it is.
            for (const tEntry& have : targets)
                same = same || (cFileSystem::IsSameNameIgnoringCase(have.myName, entry.myName) &&
                                have.mySize == entry.mySize && have.myDate == entry.myDate && have.myTime == entry.myTime);
            if (!same)
                CopyFile(theSource + entry.myName, theTarget + entry.myName, entry);
        }
        return true;
    } catch (const std::exception&) {
        // A half-made mirror must not pass for a copy. A failure to empty it is swallowed, so
        // false does not prove that the target is empty.
        try {
            EmptyDirectory(theTarget);
        } catch (const std::exception&) {
        }
        return false;
    }
}

void EmptyDirectory(const cDynString& theDirectory)
{
    for (const tEntry& entry : ListFiles(theDirectory)) {
        const cDynString path = theDirectory + entry.myName;
        const auto status = cFileSystem::DeleteFile(cFileSpec(path.View()));
        // A file that is already gone counts as deleted.
        if (status != cFileSystem::Success && status != cFileSystem::FileNotFound)
            RaiseStoreFileError("cannot delete " + std::string(path.View()));
    }
}

uint32_t DirectorySize(const cDynString& theDirectory)
{
    // Summed in 64 bits, so that a large total is capped instead of wrapping.
    uint64_t total = 0;
    for (const tEntry& entry : ListFiles(theDirectory))
        total += entry.mySize;
    return total > UINT32_MAX ? UINT32_MAX : uint32_t(total);
}

bool HasFiles(const cDynString& theDirectory, std::string_view theExtension)
{
    // The store's lock file is no content of the directory.
    if (theExtension.empty())
        return !ListFiles(theDirectory).empty();
    cDirectorySearch search;
    const cDynString pattern = theDirectory + (theExtension.empty() ? std::string("*.*") : "*" + std::string(theExtension));
    return search.FindFirst(pattern.View(), cDirectorySearch::Normal);
}

void DeleteDataFiles(std::string_view theExtension)
{
    const cDynString& data = GetDataDirectory();
    cDirectorySearch search;
    // Names are gathered first, so that deletions do not change the directory under the running
    // search. Unlike in EmptyDirectory, a file that vanished in between raises.
    std::vector<std::string> names;
    for (bool found = search.FindFirst((data + ("*" + std::string(theExtension))).View(), cDirectorySearch::Normal); found;
         found = search.FindNext())
        names.emplace_back(search.GetName().View());
    for (const std::string& name : names)
        if (cFileSystem::DeleteFile(cFileSpec((data + name).View())) != cFileSystem::Success)
            RaiseStoreFileError("cannot delete " + name + " in " + std::string(data.View()));
}

cDynString MoveDirectoryAside(const cDynString& theDirectory)
{
    const cDynString from = WithoutSeparator(theDirectory);
    // Takes the first free number: with "data.aside1" present, "data/" becomes "data.aside2/". A
    // failed rename ends the search and raises instead of trying further numbers.
    for (int n = 1; n < 10000; ++n) {
        cDynString aside = from + (".aside" + std::to_string(n));
        if (cFileSpec(aside.View()).Exists())
            continue;
        if (cFileSystem::Rename(cFileSpec(from.View()), cFileSpec(aside.View())) != cFileSystem::Success)
            break;
        aside.Append('/');
        return aside;
    }
    RaiseStoreFileError("cannot move " + std::string(theDirectory.View()) + " aside");
}

bool ReplaceDirectoryWithCopy(const cDynString& theSource, const cDynString& theTarget)
{
    const cDynString target = WithoutSeparator(theTarget);
    const cDynString fresh = target + ".new";
    const cDynString old = target + ".old";
    try {
        // Leftovers of a copy or swap cut short. An old copy without a target is the last good
        // copy (the swap was cut between its two renames): it goes back in place.
        if (cFileSpec(old.View()).Exists() && !cFileSpec(target.View()).Exists() &&
            cFileSystem::Rename(cFileSpec(old.View()), cFileSpec(target.View())) != cFileSystem::Success)
            throw std::runtime_error("cannot put the old copy back");
        // Any ".old" still here has a target beside it, so both siblings can go. The renames below
        // need these names free.
        for (const cDynString& leftover : {fresh, old}) {
            if (cFileSpec(leftover.View()).Exists()) {
                EmptyDirectory(leftover + "/");
                cFileSystem::RemoveDirectory(cFileSpec(leftover.View()));
            }
        }
        // The existing target is not touched while this long step runs; a failure here costs only
        // the fresh copy.
        if (!CopyDirectory(theSource, fresh + "/"))
            throw std::runtime_error("copy failed");
        const bool hadTarget = cFileSpec(target.View()).Exists();
        // Between this rename and the next there is no target; FindBackupCopy covers a cut at this
        // point.
        if (hadTarget && cFileSystem::Rename(cFileSpec(target.View()), cFileSpec(old.View())) != cFileSystem::Success)
            throw std::runtime_error("cannot move the old copy");
        if (cFileSystem::Rename(cFileSpec(fresh.View()), cFileSpec(target.View())) != cFileSystem::Success) {
            // Puts the previous copy back. If this fails too, ".old" stays, where the next call or
            // FindBackupCopy finds it.
            if (hadTarget)
                cFileSystem::Rename(cFileSpec(old.View()), cFileSpec(target.View()));
            throw std::runtime_error("cannot swap the new copy in");
        }
        if (hadTarget) {
            EmptyDirectory(old + "/");
            cFileSystem::RemoveDirectory(cFileSpec(old.View()));
        }
        return true;
    } catch (const std::exception&) {
        try {
            if (cFileSpec(fresh.View()).Exists()) {
                EmptyDirectory(fresh + "/");
                cFileSystem::RemoveDirectory(cFileSpec(fresh.View()));
            }
        } catch (const std::exception&) {
        }
        return false;
    }
}

cDynString FindBackupCopy(const cDynString& theBackup)
{
    const cDynString target = WithoutSeparator(theBackup);
    if (cFileSpec(target.View()).Exists())
        return theBackup;
    const cDynString fresh = target + ".new";
    const cDynString old = target + ".old";
    // ".new" is renamed only after ".old" is made, and ".old" only once the new copy is complete;
    // ".new" alone is a copy cut short.
    if (!cFileSpec(old.View()).Exists())
        return theBackup;
    return (cFileSpec(fresh.View()).Exists() ? fresh : old) + "/";
}

// Successive calls alternate: one makes the file and answers true, the next finds it, deletes it
// and answers false. The state lives on disk, so it outlasts the program run.
bool TakeRecoveryMarker()
{
    const cFileSpec marker(GetRecoveryMarkerPath().View());
    if (marker.Exists()) {
        DeleteRecoveryMarker();
        return false;
    }
    try {
        cFile file(marker);
        file.Open(cFile::CreateReadWrite);
        file.Close();
    } catch (const std::exception& error) {
        RaiseStoreFileError(std::string("cannot make the recovery marker: ") + error.what());
    }
    return true;
}

void DeleteRecoveryMarker()
{
    const auto status = cFileSystem::DeleteFile(cFileSpec(GetRecoveryMarkerPath().View()));
    // A missing marker is no error, so callers need not check for it first.
    if (status != cFileSystem::Success && status != cFileSystem::FileNotFound)
        RaiseStoreFileError("cannot delete the recovery marker");
}
