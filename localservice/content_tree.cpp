/*
 * Turns a directory of text files into an indexed tree of entries and collects what is wrong in
 * them as errors with file and line, going on after an error so that one run reports many. The
 * walk comes first: it reads headers and bodies, checks the keys and sets the children of folders.
 * Ids and the path index follow, and links are checked last, because a link may point to an entry
 * that the walk reaches later. Entries refer to one another by path or by index, and the walk and
 * the later passes add to the same error list.
 */
#include "localservice/content_tree.h"

#include "localservice/content_types.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The payload files that items name; not content of their own.
constexpr const char* kPayloadDirectory = "files";

// Works byte by byte. The cast matters: tolower is undefined for a negative char, which a byte
// above 0x7F is where char is signed.
std::string Lower(std::string_view theText)
{
    std::string lower(theText);
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// Strips spaces and tabs at both ends, but a carriage return at the end alone. Text of nothing but
// blanks gives an empty string, since begin then meets end.
std::string Trim(std::string_view theText)
{
    size_t begin = 0;
    size_t end = theText.size();
    while (begin < end && (theText[begin] == ' ' || theText[begin] == '\t'))
        ++begin;
    while (end > begin && (theText[end - 1] == ' ' || theText[end - 1] == '\t' || theText[end - 1] == '\r'))
        --end;
    return std::string(theText.substr(begin, end - begin));
}

// The code points above 0x7F that Windows-1252 holds.
bool IsWindows1252(uint32_t theCodePoint)
{
    if (theCodePoint < 0x80 || (theCodePoint >= 0xA0 && theCodePoint <= 0xFF))
        return true;
    // Windows-1252 puts these characters at bytes between 0x80 and 0x9F. The code points 0x80 to
    // 0x9F themselves are control codes in Unicode, so they fall through to this lookup and are
    // refused.
    static const std::set<uint32_t> theSpecials{0x20AC, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030,
                                                0x0160, 0x2039, 0x0152, 0x017D, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                                0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x017E, 0x0178};
    return theSpecials.count(theCodePoint) != 0;
}

// The first column (1-based) of a line that is not UTF-8 or holds a character outside
// Windows-1252; 0 when the line is good.
size_t FindBadCharacter(std::string_view theLine)
{
    // The column counts bytes, not characters: a bad character right after one two-byte character
    // is reported in column 3.
    size_t i = 0;
    while (i < theLine.size()) {
        const auto lead = static_cast<unsigned char>(theLine[i]);
        // The high bits of the lead byte give the length of the sequence. A stray continuation
        // byte such as 0xA9 matches no pattern and gives 0, which is refused below, as is a
        // sequence cut off by the end of the line.
        size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > theLine.size())
            return i + 1;
        // Keeps the payload bits of the lead byte; the loop then adds six bits per continuation
        // byte. For C3 A9 that is 3, then (3 << 6) | 0x29 = 0xE9, which Windows-1252 holds.
        uint32_t code = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(theLine[i + k]);
            if ((next & 0xC0) != 0x80)
                return i + 1;
            code = (code << 6) | (next & 0x3F);
        }
        if (!IsWindows1252(code))
            return i + 1;
        i += length;
    }
    return 0;
}

// The state of one walk. Entries are passed on as indexes, not references, because myEntries grows
// during the recursion and may move its elements. myErrors is the caller's own list.
struct Reader {
    fs::path myRoot;
    std::vector<lsContentError>& myErrors;
    std::vector<lsContentEntry> myEntries;

    void Error(const std::string& theFile, int theLine, std::string theText)
    {
        myErrors.push_back({theFile, theLine, std::move(theText)});
    }

    // Purely textual, with forward slashes on any platform, so a path and the id hashed from it do
    // not depend on the system. The root itself comes out as ".".
    static std::string Relative(const fs::path& theRoot, const fs::path& thePath)
    {
        return thePath.lexically_relative(theRoot).generic_string();
    }

    // Header and body of one file into theEntry; false when the file cannot be read.
    bool ReadFile(const fs::path& theFile, lsContentEntry& theEntry)
    {
        // Binary mode leaves line ends as they are in the file; the carriage return is taken off
        // by hand below, so both kinds of line end give the same text.
        std::ifstream in(theFile, std::ios::binary);
        if (!in) {
            Error(theEntry.myFile, 0, "cannot be read");
            return false;
        }
        std::string line;
        int number = 0;
        bool inHeader = true;
        std::string body;
        while (std::getline(in, line)) {
            ++number;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            // A bad line is reported and left out of the entry, but reading goes on and the file
            // still counts as read.
            if (const size_t column = FindBadCharacter(line)) {
                Error(theEntry.myFile, number, "column " + std::to_string(column)
                                                   + ": not UTF-8, or a character outside Windows-1252");
                continue;
            }
            if (inHeader) {
                // The first blank line, or one of blanks alone, ends the header and is dropped.
                // Later blank lines belong to the body.
                if (Trim(line).empty()) {
                    inHeader = false;
                    continue;
                }
                // The first colon splits the line, so a value may hold colons itself: "Id: 5:120"
                // gives the key "id" and the value "5:120".
                const size_t colon = line.find(':');
                if (colon == std::string::npos || colon == 0) {
                    Error(theEntry.myFile, number, "a header line is \"Key: value\"");
                    continue;
                }
                const std::string key = Lower(Trim(std::string_view(line).substr(0, colon)));
                // A repeated key adds a further value instead of replacing the first, and the
                // values stay in file order. Keys are stored in lower case, so lookups must use
                // lower case too.
                theEntry.myKeys[key].push_back({Trim(std::string_view(line).substr(colon + 1)), number});
                continue;
            }
            // Each line is closed with a newline, even the last one when the file has none there.
            body += line;
            body += '\n';
        }
        theEntry.myBody = std::move(body);
        return true;
    }

    // Reports but rejects nothing: an entry with unknown keys stays in the tree. A key that is
    // repeated is reported once, at its first line.
    void CheckKeys(const lsContentEntry& theEntry)
    {
        for (const auto& [theKey, values] : theEntry.myKeys) {
            const std::string& key = theKey;   // a lambda cannot capture a structured binding
            const auto& known = theEntry.myType->myKeys;
            // A key is known if the type lists it, if it is "order" on a directory type, or if it
            // is common to items and the type is one.
            const bool isKnown = std::any_of(known.begin(), known.end(), [&](const char* k) { return Lower(k) == key; })
                                 || (key == "order" && IsDirectoryContentType(*theEntry.myType))
                                 || (theEntry.myType->myIsItem && IsCommonContentKey(key));
            if (!isKnown)
                Error(theEntry.myFile, values.front().myLine, "unknown key \"" + key + "\"");
            else if (key == "date" && !ParseContentDate(values.front().myText))
                Error(theEntry.myFile, values.front().myLine, "Date is YYYY-MM-DD or YYYY-MM-DD HH:MM");
        }
    }

    // Reads one file of a known kind; its index in myEntries, or nothing.
    std::optional<size_t> ReadEntry(const fs::path& theFile, const std::string& thePath, const lsContentType& theType)
    {
        lsContentEntry entry;
        entry.myPath = thePath;
        entry.myFile = Relative(myRoot, theFile);
        entry.myType = &theType;
        // An unreadable file leaves no entry behind, so its caller has no child to list.
        if (!ReadFile(theFile, entry))
            return std::nullopt;
        CheckKeys(entry);
        myEntries.push_back(std::move(entry));
        // The index stays good for the rest of the walk, since entries are appended and not
        // removed.
        return myEntries.size() - 1;
    }

    // A directory: a folder when it holds folder.txt, else a plain directory whose files are read
    // for what they are (members, service objects). Answers the folder's index, if it is one.
    std::optional<size_t> Walk(const fs::path& theDirectory)
    {
        std::vector<fs::path> names;
        for (const fs::directory_entry& each : fs::directory_iterator(theDirectory))
            names.push_back(each.path());
        // The order of a directory iterator is unspecified. Sorting makes the order of entries,
        // errors and unlisted children the same from run to run.
        std::sort(names.begin(), names.end());
        // A directory is a folder (folder.txt) or a discussion or branch (discussion.txt).
        const lsContentType* directoryType = nullptr;
        // The folder type is tried first, so it wins when a directory holds the files of both
        // types.
        for (const lsContentType* type : {&FolderContentType(), &DiscussionContentType()})
            if (!directoryType && fs::is_regular_file(theDirectory / type->myFileName))
                directoryType = type;
        std::optional<size_t> folder;
        // The entry takes the path of the directory, not of the file that describes it:
        // "news/folder.txt" becomes the entry "news". If that file cannot be read, the directory
        // is handled as a plain one.
        if (directoryType)
            folder = ReadEntry(theDirectory / directoryType->myFileName, Relative(myRoot, theDirectory), *directoryType);
        std::vector<std::pair<std::string, size_t>> children;   // by file name
        for (const fs::path& path : names) {
            const std::string name = path.filename().string();
            if (fs::is_directory(path)) {
                // Skipped directly under the root alone; a directory of this name further down is
                // walked like others.
                if (name == kPayloadDirectory && theDirectory == myRoot)
                    continue;
                // A plain directory answers nothing, so what lies in it does not become a child of
                // the directory around it, though its files are in the tree.
                if (const std::optional<size_t> child = Walk(path))
                    children.emplace_back(name, *child);
                continue;
            }
            if (directoryType && name == directoryType->myFileName)
                continue;
            const lsContentType* type = FindContentType(name);
            if (!type) {
                Error(Relative(myRoot, path), 0, "no kind of content is named like this");
                continue;
            }
            const std::optional<size_t> read = ReadEntry(path, Relative(myRoot, path), *type);
            // Entries that are not items stay in the tree without being listed as children.
            if (read && type->myIsItem)
                children.emplace_back(name, *read);
        }
        // Items and folders found here have no parent to list them, which is accepted just for
        // those with a well-known id. This holds for the root as well when it is no folder itself.
        if (!folder) {
            for (const auto& [name, index] : children)
                if (!ParseWellKnown(myEntries[index]))
                    Error(myEntries[index].myFile, 0, "lies in no folder (a directory without folder.txt)");
            return std::nullopt;
        }
        Order(*folder, children);
        return folder;
    }

    // Objects with a well-known id are roots of their own; they need no folder.
    bool ParseWellKnown(const lsContentEntry& theEntry) const
    {
        // ParseID also takes catalog:number, so the colon test leaves the names of its table as
        // the remaining way to succeed.
        const lsContentValue* id = theEntry.Find("id");
        return id && id->myText.find(':') == std::string::npos && lsContentTree::ParseID(id->myText);
    }

    // Sets the children of a folder as paths. Without an "order" key they follow the sorted file
    // names; with one, they follow the listed names, and a child that is not listed is reported
    // and left out.
    void Order(size_t theFolder, const std::vector<std::pair<std::string, size_t>>& theChildren)
    {
        std::vector<std::string> paths;
        const auto orderValues = myEntries[theFolder].myKeys.find("order");
        if (orderValues == myEntries[theFolder].myKeys.end()) {
            for (const auto& [name, index] : theChildren)
                paths.push_back(myEntries[index].myPath);
        } else {
            std::set<std::string> listed;
            for (const lsContentValue& value : orderValues->second) {
                std::stringstream names(value.myText);
                std::string name;
                while (std::getline(names, name, ',')) {
                    // Names are compared with the file or directory name, case included. With
                    // "b.txt, a.txt" the blank after the comma is trimmed and b.txt comes first.
                    name = Trim(name);
                    const auto child = std::find_if(theChildren.begin(), theChildren.end(),
                                                    [&](const auto& c) { return c.first == name; });
                    // An unknown name is an error, while a name listed twice keeps its first place
                    // and the repeat is passed over silently.
                    if (child == theChildren.end())
                        Error(myEntries[theFolder].myFile, value.myLine, "Order names \"" + name + "\", which is not here");
                    else if (listed.insert(name).second)
                        paths.push_back(myEntries[child->second].myPath);
                }
            }
            for (const auto& [name, index] : theChildren)
                if (!listed.count(name))
                    Error(myEntries[theFolder].myFile, orderValues->second.front().myLine,
                          "Order does not list \"" + name + "\"");
        }
        myEntries[theFolder].myChildren = std::move(paths);
    }
};

} // namespace

// Gives the first value of a key, or null. The pointer leads into this entry, so it must not
// outlive the entry or a change of its values.
const lsContentValue* lsContentEntry::Find(const std::string& theKey) const
{
    const auto found = myKeys.find(theKey);
    return found == myKeys.end() || found->second.empty() ? nullptr : &found->second.front();
}

// The default stands in for a missing key alone; a key that is present with no text gives an empty
// string.
std::string lsContentEntry::Get(const std::string& theKey, const std::string& theDefault) const
{
    const lsContentValue* value = Find(theKey);
    return value ? value->myText : theDefault;
}

// Gives "news/folder.txt:3: text", or "news/folder.txt: text" when there is no line.
std::string lsContentError::Format() const
{
    return myFile + (myLine > 0 ? ":" + std::to_string(myLine) : std::string()) + ": " + myText;
}

// An FNV-1a hash folded into the range from kFirstHashedNumber to kLastHashedNumber, both
// included. It depends on nothing but the path, so an entry keeps its number between runs, and
// moving or renaming it gives another one.
uint32_t lsContentTree::HashNumber(const std::string& thePath)
{
    uint32_t hash = 2166136261u;
    for (const char c : thePath) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return kFirstHashedNumber + hash % (kLastHashedNumber - kFirstHashedNumber + 1);
}

std::optional<zOID> lsContentTree::ParseID(const std::string& theText)
{
    static const std::map<std::string, zOID> theWellKnown{
        {"SUPERFOLDER", kSuperFolderzOID},
        {"CHANNELCHANGERZOID", kChannelChangerzOID},
        {"QUERYMANAGERFOLDER", zOID(12u, kHomeCatalog)},
        {"SERFFOLDER", zOID(19u, kHomeCatalog)},
        {"PRODUCTIONAREAFOLDER", zOID(23u, kHomeCatalog)},
        {"MEMBERDIRECTORYSERFZOID", zOID(26u, kHomeCatalog)},
        {"DEFAULTQUERYMANAGER", zOID(0u, uint16_t(4107))},
    };
    // Well-known names must match in exact case and are tried before the numeric form.
    if (const auto known = theWellKnown.find(theText); known != theWellKnown.end())
        return known->second;
    const size_t colon = theText.find(':');
    if (colon == std::string::npos)
        return std::nullopt;
    // The text gives the catalog first, while zOID takes the number first: "5:120" becomes
    // zOID(120, 5). Comparing used with the length refuses trailing characters, as in "5x:120".
    // Catalog 0 is refused, number 0 is not.
    try {
        size_t used = 0;
        const unsigned long catalog = std::stoul(theText.substr(0, colon), &used, 10);
        if (used != colon || catalog == 0 || catalog > 0xFFFF)
            return std::nullopt;
        const std::string numberText = theText.substr(colon + 1);
        const unsigned long number = std::stoul(numberText, &used, 10);
        if (used != numberText.size() || number > 0xFFFFFFFFul)
            return std::nullopt;
        return zOID(uint32_t(number), uint16_t(catalog));
    } catch (const std::exception&) {
        // stoul throws when there are no digits, as in ":120", and when the value is too large;
        // both count as no id.
        return std::nullopt;
    }
}

// Null for an unknown path. The pointer leads into myEntries and holds as long as that vector is
// not changed.
const lsContentEntry* lsContentTree::Find(const std::string& thePath) const
{
    const auto found = myIndex.find(thePath);
    return found == myIndex.end() ? nullptr : &myEntries[found->second];
}

lsContentTree lsContentTree::Read(const fs::path& theRoot, std::vector<lsContentError>& theErrors)
{
    lsContentTree tree;
    tree.myRoot = theRoot;
    if (!fs::is_directory(theRoot)) {
        theErrors.push_back({theRoot.string(), 0, "is not a directory"});
        return tree;
    }
    Reader reader{theRoot, theErrors, {}};
    reader.Walk(theRoot);
    tree.myEntries = std::move(reader.myEntries);
    std::map<uint64_t, std::string> ids;
    for (size_t i = 0; i < tree.myEntries.size(); ++i) {
        lsContentEntry& entry = tree.myEntries[i];
        // Indexed before the test for ids, so entries that carry no id can still be the target of
        // a link.
        tree.myIndex[entry.myPath] = i;
        if (!entry.myType->myIsItem && !IsDirectoryContentType(*entry.myType))
            continue;
        if (const lsContentValue* given = entry.Find("id")) {
            const std::optional<zOID> id = ParseID(given->myText);
            if (!id) {
                theErrors.push_back({entry.myFile, given->myLine, "Id is a well-known name or catalog:number"});
                // The entry stays in the tree without the given id and takes no part in the search
                // for duplicates.
                continue;
            }
            entry.myID = *id;
        } else {
            entry.myID = zOID(HashNumber(entry.myPath), entry.myType->myCatalog);
        }
        // Packs both halves of the id into one key. emplace keeps the first holder, so later
        // entries with the same id are reported against that file. Two hashed paths can meet here
        // as well, which an explicit Id resolves.
        const uint64_t key = (uint64_t(entry.myID.GetFirstHalf()) << 32) | entry.myID.GetSecondHalf();
        const auto [other, isNew] = ids.emplace(key, entry.myFile);
        if (!isNew)
            theErrors.push_back({entry.myFile, entry.Find("id") ? entry.Find("id")->myLine : 0,
                                 "has the id of " + other->second + "; give one of them an explicit Id"});
    }
    // Links: [[path|text]] to another entry of the tree.
    for (const lsContentEntry& entry : tree.myEntries) {
        const int bodyLine = [&] {
            int last = 0;
            for (const auto& [key, values] : entry.myKeys)
                for (const lsContentValue& value : values)
                    last = std::max(last, value.myLine);
            return last + 2;
        }();
        std::stringstream lines(entry.myBody);
        std::string line;
        int sectionLine = 0;   // the line of the open section's [[section:N]]
        int number = bodyLine;
        for (; std::getline(lines, line); ++number) {
            if (const std::string marker = Trim(line); marker.rfind("[[section:", 0) == 0) {
                // 10 is the length of "[[section:" and 12 adds the closing "]]": "[[section:300]]"
                // has 15 characters, so 3 are taken, "300". The size test keeps the subtraction
                // from wrapping on a marker that is cut short.
                const std::string argument = Trim(marker.substr(10, marker.size() >= 12 ? marker.size() - 12 : 0));
                // The first "]]" must be the last two characters, so text or a second marker
                // behind it is refused. A refused marker leaves the open section as it was.
                if (!marker.ends_with("]]") || marker.find("]]") != marker.size() - 2
                    || (argument != "end" && !ParseNamedStyleNumber(argument)))
                    theErrors.push_back({entry.myFile, number, "a section is [[section:N]] alone on its line, N from 300 to 544"});
                else if (argument == "end" && sectionLine == 0)
                    theErrors.push_back({entry.myFile, number, "[[section:end]] ends no section"});
                else if (argument != "end" && sectionLine != 0)
                    theErrors.push_back({entry.myFile, number, "a section lies in the section of line " + std::to_string(sectionLine)
                                                                   + "; end that one first with [[section:end]]"});
                else
                    sectionLine = argument == "end" ? 0 : number;
                continue;
            }
            // The search resumes just behind the opening brackets, not behind the closing ones, so
            // brackets inside a link are looked at too.
            for (size_t at = line.find("[["); at != std::string::npos; at = line.find("[[", at + 2)) {
                const size_t end = line.find("]]", at);
                if (end == std::string::npos) {
                    theErrors.push_back({entry.myFile, number, "a link is [[path|text]]"});
                    // With no "]]" from here on, later openings on this line could not be closed
                    // either, so one error is enough.
                    break;
                }
                const std::string inner = line.substr(at + 2, end - at - 2);
                if (inner.rfind("style:", 0) == 0) {
                    const size_t bar = inner.find('|');
                    // Refuses a missing bar, an empty text and a link nested in the style. The bar
                    // cannot lie before position 6, the length of "style:", so the subtraction
                    // holds.
                    if (bar == std::string::npos || bar + 1 == inner.size() || inner.find("[[") != std::string::npos
                        || !ParseNamedStyleNumber(Trim(inner.substr(6, bar - 6))))
                        theErrors.push_back({entry.myFile, number, "a named style is [[style:N|text]], N from 300 to 544"});
                    continue;
                }
                // [[picture:path]] shows the picture of a .picture entry where it stands.
                const bool isPicture = inner.rfind("picture:", 0) == 0 && inner.find('|') == std::string::npos;
                // Without a bar the whole inner text is the path. Paths count from the root of the
                // tree, not from the file that holds the link.
                const std::string path = Trim(isPicture ? inner.substr(8) : inner.substr(0, inner.find('|')));
                if (!tree.Find(path))
                    theErrors.push_back({entry.myFile, number, "links to \"" + path + "\", which is not in the tree"});
            }
        }
        // Reported at the line that opened the section, since the end of the file would not show
        // which one is meant.
        if (sectionLine != 0)
            theErrors.push_back({entry.myFile, sectionLine, "the section has no [[section:end]]"});
    }
    return tree;
}
