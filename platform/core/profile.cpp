#include "platform/core/profile.h"

#include "platform/core/file_spec.h"
#include "platform/core/string.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr std::string_view kBlanks = " \t";

std::string_view TrimBlanks(std::string_view theText)
{
    size_t first = theText.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    size_t last = theText.find_last_not_of(kBlanks);
    return theText.substr(first, last - first + 1);
}

bool IsSameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && cString::CompareText(a, b, cString::IgnoreCase) == 0;
}

// One line of the file as it was read, with what it means. Lines that are neither a section nor
// a key (comments, blanks, damaged lines) are kept as text and mean nothing.
struct tLine {
    // A section line without its "]" still ends the section before it, so the keys under it are
    // not taken for keys of that section; no name matches it.
    enum class Kind : uint8_t { Other, Section, BrokenSection, Key };

    std::string myText;
    std::string myEnd;     // the line's own end as read ("\r\n", "\n", or none on a last line)
    Kind myKind = Kind::Other;
    std::string myName;    // the section or the key, trimmed
    std::string myValue;   // a key's value, trimmed

    bool IsSectionStart() const { return myKind == Kind::Section || myKind == Kind::BrokenSection; }
};

tLine ParseLine(std::string theText)
{
    tLine line;
    line.myText = std::move(theText);
    std::string_view text = TrimBlanks(line.myText);
    if (text.empty() || text.front() == ';')
        return line;
    if (text.front() == '[') {
        size_t close = text.find(']');
        if (close == std::string_view::npos) {
            line.myKind = tLine::Kind::BrokenSection;
            return line;
        }
        line.myKind = tLine::Kind::Section;
        line.myName = TrimBlanks(text.substr(1, close - 1));
        return line;
    }
    size_t equals = text.find('=');
    if (equals == std::string_view::npos || TrimBlanks(text.substr(0, equals)).empty())
        return line;   // damaged: skipped
    line.myKind = tLine::Kind::Key;
    line.myName = TrimBlanks(text.substr(0, equals));
    line.myValue = TrimBlanks(text.substr(equals + 1));
    return line;
}

// The file's lines, each with its own end, and the end new lines take ("\r\n" when the first line
// ends so). Lines the program does not write keep their bytes.
class cProfileText {
public:
    // Nothing when the file is there but cannot be read; an empty text when there is no file.
    static std::optional<cProfileText> Read(const std::filesystem::path& thePath)
    {
        cProfileText profile;
        int fd = ::open(thePath.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return errno == ENOENT ? std::optional(profile) : std::nullopt;
        std::string bytes;
        char buffer[8192];
        for (;;) {
            ssize_t count = ::read(fd, buffer, sizeof buffer);
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0) {
                ::close(fd);
                return std::nullopt;
            }
            if (count == 0)
                break;
            bytes.append(buffer, static_cast<size_t>(count));
        }
        ::close(fd);
        profile.Split(bytes);
        return profile;
    }

    std::optional<std::string_view> Find(std::string_view theSection, std::string_view theKey) const
    {
        bool isInSection = false;
        for (const tLine& line : myLines) {
            if (line.IsSectionStart())
                isInSection = line.myKind == tLine::Kind::Section && IsSameName(line.myName, theSection);
            else if (isInSection && line.myKind == tLine::Kind::Key && IsSameName(line.myName, theKey))
                return line.myValue;
        }
        return std::nullopt;
    }

    // Replaces the first such key's line, or adds the key at the end of the first such section,
    // or adds the section at the end of the file. The key keeps the spelling it had.
    void Set(std::string_view theSection, std::string_view theKey, std::string_view theValue)
    {
        std::optional<size_t> sectionLine;
        std::optional<size_t> insertAt;
        for (size_t i = 0; i < myLines.size(); ++i) {
            const tLine& line = myLines[i];
            if (line.IsSectionStart()) {
                if (sectionLine)
                    break;
                if (line.myKind == tLine::Kind::Section && IsSameName(line.myName, theSection))
                    sectionLine = insertAt = i + 1;
            } else if (sectionLine && line.myKind == tLine::Kind::Key) {
                if (IsSameName(line.myName, theKey)) {
                    std::string end = line.myEnd;
                    myLines[i] = ParseLine(line.myName + "=" + std::string(theValue));
                    myLines[i].myEnd = end.empty() ? myLineEnd : end;
                    return;
                }
                insertAt = i + 1;
            }
        }
        std::string keyLine = std::string(theKey) + "=" + std::string(theValue);
        if (insertAt) {
            EndLineBefore(*insertAt);
            myLines.insert(myLines.begin() + static_cast<std::ptrdiff_t>(*insertAt), NewLine(keyLine));
            return;
        }
        if (!myLines.empty() && !TrimBlanks(myLines.back().myText).empty()) {
            EndLineBefore(myLines.size());
            myLines.push_back(NewLine({}));
        }
        EndLineBefore(myLines.size());
        myLines.push_back(NewLine("[" + std::string(theSection) + "]"));
        myLines.push_back(NewLine(keyLine));
    }

    std::string Join() const
    {
        std::string text;
        for (const tLine& line : myLines) {
            text += line.myText;
            text += line.myEnd;
        }
        return text;
    }

private:
    void Split(const std::string& theBytes)
    {
        size_t start = 0;
        while (start < theBytes.size()) {
            size_t end = theBytes.find('\n', start);
            if (end == std::string::npos)
                end = theBytes.size();
            std::string text = theBytes.substr(start, end - start);
            std::string lineEnd = end < theBytes.size() ? "\n" : "";
            if (!lineEnd.empty() && !text.empty() && text.back() == '\r') {
                text.pop_back();
                lineEnd = "\r\n";
                if (myLines.empty())
                    myLineEnd = "\r\n";
            }
            myLines.push_back(ParseLine(std::move(text)));
            myLines.back().myEnd = std::move(lineEnd);
            start = end + 1;
        }
    }
    tLine NewLine(std::string theText) const
    {
        tLine line = ParseLine(std::move(theText));
        line.myEnd = myLineEnd;
        return line;
    }
    // A line put behind the last line of a file that ended without a line end gives it one.
    void EndLineBefore(size_t theIndex)
    {
        if (theIndex > 0 && myLines[theIndex - 1].myEnd.empty())
            myLines[theIndex - 1].myEnd = myLineEnd;
    }

    std::vector<tLine> myLines;
    std::string myLineEnd = "\n";
};

bool HasLineBreakingByte(std::string_view theText)
{
    return theText.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Only names that read back as written: no line ends, nothing a reader would take for the end of
// the name or for another kind of line, and no blanks at either end (a reader trims them).
bool IsWritableSection(std::string_view theName)
{
    return !theName.empty() && !HasLineBreakingByte(theName) && theName.find(']') == std::string_view::npos
        && TrimBlanks(theName) == theName;
}

bool IsWritableKey(std::string_view theName)
{
    return !theName.empty() && !HasLineBreakingByte(theName) && theName.find('=') == std::string_view::npos
        && theName.front() != '[' && theName.front() != ';' && TrimBlanks(theName) == theName;
}

bool WriteAll(int theFd, std::string_view theBytes)
{
    while (!theBytes.empty()) {
        ssize_t written = ::write(theFd, theBytes.data(), theBytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        theBytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

void SyncDirectory(const std::filesystem::path& theDirectory)
{
    int fd = ::open(theDirectory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// The new content goes to a file beside the old one, is synced, and is then renamed over it: a
// failure at any step leaves the old file as it was and no new file behind.
bool ReplaceFile(const std::filesystem::path& thePath, std::string_view theBytes)
{
    std::string temporary = thePath.string() + ".XXXXXX";
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    // The file is the user's alone (the temporary file's 600), whatever mode the old one had: a
    // profile holds the password's digest.
    struct stat old {};
    if (::stat(thePath.c_str(), &old) == 0)
        ::fchmod(fd, old.st_mode & 07700);
    bool isWritten = WriteAll(fd, theBytes) && ::fsync(fd) == 0;
    isWritten = ::close(fd) == 0 && isWritten;
    if (!isWritten || ::rename(temporary.c_str(), thePath.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    std::filesystem::path directory = thePath.parent_path();
    SyncDirectory(directory.empty() ? std::filesystem::path(".") : directory);
    return true;
}

}

cProfile::cProfile(const cFileSpec& theSpec) : myPath(theSpec.ToPath())
{
}

bool cProfile::Exists() const
{
    std::error_code error;
    return std::filesystem::is_regular_file(myPath, error);
}

std::optional<std::string> cProfile::Find(std::string_view theSection, std::string_view theKey) const
{
    std::optional<cProfileText> text = cProfileText::Read(myPath);
    if (!text)
        return std::nullopt;
    std::optional<std::string_view> value = text->Find(theSection, theKey);
    if (!value)
        return std::nullopt;
    return std::string(*value);
}

bool cProfile::ProfileReadInt(std::string_view theSection, std::string_view theKey, int32_t* theValue) const
{
    std::optional<std::string> value = Find(theSection, theKey);
    if (!value)
        return false;
    *theValue = cString::ToLong(*value);
    return true;
}

int32_t cProfile::ProfileReadInt(std::string_view theSection, std::string_view theKey, int32_t theDefault) const
{
    int32_t value = theDefault;
    ProfileReadInt(theSection, theKey, &value);
    return value;
}

bool cProfile::ProfileReadString(std::string_view theSection, std::string_view theKey, cString& theText) const
{
    std::optional<std::string> value = Find(theSection, theKey);
    if (!value)
        return false;
    theText.Assign(*value);
    return true;
}

bool cProfile::ProfileWriteInt(std::string_view theSection, std::string_view theKey, int32_t theValue)
{
    return ProfileWriteString(theSection, theKey, std::to_string(theValue));
}

bool cProfile::ProfileWriteString(std::string_view theSection, std::string_view theKey, std::string_view theValue)
{
    if (!IsWritableSection(theSection) || !IsWritableKey(theKey) || HasLineBreakingByte(theValue))
        return false;
    // A file that is there but cannot be read is never replaced: its other settings would go.
    std::optional<cProfileText> text = cProfileText::Read(myPath);
    if (!text)
        return false;
    text->Set(theSection, theKey, theValue);
    return ReplaceFile(myPath, text->Join());
}
