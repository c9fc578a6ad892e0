/*
 * Answers a DOS style search from a snapshot: FindFirst reads the whole directory, keeps the
 * entries that pass the name and attribute tests, and sorts them. Take then hands them out one at
 * a time, for FindFirst and FindNext alike, by copying an entry into the answer fields. Changes in
 * the directory after FindFirst therefore do not show until the next FindFirst.
 */
#include "platform/core/directory_search.h"

#include "platform/core/codepage.h"
#include "platform/core/dos_date_time.h"
#include "platform/core/file_spec.h"
#include "platform/core/file_system.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// The casts keep bytes from 0x80 up from turning negative where char is signed.
bool SameLetter(char a, char b)
{
    return Cp1252ToUpper(static_cast<uint8_t>(a)) == Cp1252ToUpper(static_cast<uint8_t>(b));
}

// The entry's DOS attribute byte, or nothing for what DOS had no word for (sockets, devices).
std::optional<uint8_t> AttributeOf(const struct stat& theInfo, std::string_view theName)
{
    uint8_t attribute = 0;
    if (S_ISDIR(theInfo.st_mode))
        attribute = cDirectorySearch::Directory;
    else if (S_ISREG(theInfo.st_mode))
        attribute = cDirectorySearch::Archive;
    else
        return std::nullopt;
    if (!theName.empty() && theName.front() == '.')
        attribute |= cDirectorySearch::Hidden;
    if (!(theInfo.st_mode & S_IWUSR))
        attribute |= cDirectorySearch::ReadOnly;
    return attribute;
}

// Attribute 0 finds normal files; the mask adds directories, hidden and system entries.
bool IsWanted(uint8_t theAttribute, uint8_t theMask)
{
    // Each special bit of the entry must also be in the mask: a directory named ".x" has 0x12, so
    // mask 0x10 alone rejects it. ReadOnly and Archive never exclude an entry.
    for (uint8_t special : {cDirectorySearch::Directory, cDirectorySearch::Hidden, cDirectorySearch::System})
        if ((theAttribute & special) && !(theMask & special))
            return false;
    return true;
}

} // namespace

bool cDirectorySearch::Matches(std::string_view thePattern, std::string_view theName)
{
    // Matched literally, "*.*" would demand a dot and miss a name such as "README".
    if (thePattern == "*.*" || thePattern == "*")
        return true;
    size_t p = 0, n = 0;
    size_t starAt = std::string_view::npos, resumeAt = 0;
    while (n < theName.size()) {
        if (p < thePattern.size() && (thePattern[p] == '?' || SameLetter(thePattern[p], theName[n]))) {
            ++p;
            ++n;
        } else if (p < thePattern.size() && thePattern[p] == '*') {
            // The star first stands for nothing; starAt and resumeAt remember where to come back
            // to if the rest fails.
            starAt = p++;
            resumeAt = n;
        } else if (starAt != std::string_view::npos) {
            // On a mismatch the latest star swallows one more character and the rest is tried
            // again. For "*.txt" on "a.b.txt" the first dot fails at 'b', and the star grows to
            // "a.b" before the rest fits.
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    // Stars left over at the end of the pattern match an empty run.
    while (p < thePattern.size() && thePattern[p] == '*')
        ++p;
    return p == thePattern.size();
}

bool cDirectorySearch::FindFirst(std::string_view thePattern, uint8_t theAttributes)
{
    myEntries.clear();
    myNext = 0;
    size_t cut = thePattern.find_last_of("/\\");
    std::string_view directoryText = cut == std::string_view::npos ? std::string_view() : thePattern.substr(0, cut + 1);
    std::string_view namePattern = cut == std::string_view::npos ? thePattern : thePattern.substr(cut + 1);
    fs::path directory =
        directoryText.empty() ? cFileSystem::GetCurrentDirectory() : cFileSpec(directoryText).ToPath();

    // With the error code a missing directory does not throw: the loop is skipped and Take answers
    // false.
    std::error_code ec;
    fs::directory_iterator it(directory, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::string utf8 = it->path().filename().string();
        std::string name = Utf8ToCp1252(utf8);
        if (Cp1252ToUtf8(name) != utf8)   // a name the system's text cannot hold cannot be opened by it
            continue;
        if (!Matches(namePattern, name))
            continue;
        struct stat info {};
        // stat follows symbolic links, so a link counts as its target, and a broken link is left
        // out.
        if (::stat(it->path().c_str(), &info) != 0)
            continue;
        auto attribute = AttributeOf(info, name);
        if (!attribute || !IsWanted(*attribute, theAttributes))
            continue;
        uint32_t size = S_ISREG(info.st_mode) ? static_cast<uint32_t>(std::min<off_t>(info.st_size, 0xFFFFFFFF)) : 0;
        auto stamp = cDosDateTime::FromTime(info.st_mtime);
        myEntries.push_back({cDynString(name), *attribute, size, stamp.GetDate(), stamp.GetTime()});
    }
    // The file system gives entries in no fixed order.
    std::sort(myEntries.begin(), myEntries.end(),
              [](const Entry& a, const Entry& b) { return a.myName.Std() < b.myName.Std(); });
    return Take();
}

bool cDirectorySearch::FindNext()
{
    return Take();
}

bool cDirectorySearch::Take()
{
    // The answer fields keep the last entry here; only the return value tells the end.
    if (myNext >= myEntries.size()) {
        myEntries.clear();
        myNext = 0;
        return false;
    }
    const Entry& entry = myEntries[myNext++];
    myName = entry.myName;
    myAttribute = entry.myAttribute;
    mySize = entry.mySize;
    myDate = entry.myDate;
    myTime = entry.myTime;
    return true;
}
