/*
 * Holds a path as text and works on it in two forms: the bytes as given, which the setters and the
 * piece methods cut and join, and a form with single '/' separators, made afresh for the file
 * system, for comparing and for hashing. ToPath is the way to the disk: it normalizes, converts to
 * UTF-8 and lets cFileSystem find the entry. Exists, IsDirectory and GetDateTime go through it on
 * each call, so their answers follow the disk and the current directory.
 */
#include "platform/core/file_spec.h"

#include "platform/core/codepage.h"
#include "platform/core/dos_date_time.h"
#include "platform/core/file_system.h"

#include <sys/stat.h>

#include <algorithm>

namespace {

bool IsSeparator(char theChar) { return theChar == '/' || theChar == '\\'; }

// The path as the file system takes it: '\' and '/' both separate; runs of separators count as one.
std::string NormalizeSeparators(std::string_view theText)
{
    std::string text;
    text.reserve(theText.size());
    for (char c : theText) {
        if (c == '\\')
            c = '/';
        // Looks at the last character already put out, after the translation, so mixed runs shrink
        // too: "a\/b" becomes "a/b". A leading run also shrinks to one.
        if (c == '/' && !text.empty() && text.back() == '/')
            continue;
        text.push_back(c);
    }
    return text;
}

// Folded as CompareText folds, so that equal specs hash alike.
std::string Folded(std::string_view theText)
{
    std::string folded(theText);
    for (auto& c : folded)
        c = static_cast<char>(Cp1252ToUpper(static_cast<uint8_t>(c)));
    return folded;
}

} // namespace

cFileSpec::cFileSpec(std::string_view thePath, uint32_t theFlags)
{
    SetFromStringWithFlags(thePath, theFlags);
}

cFileSpec cFileSpec::FromPath(const std::filesystem::path& thePath, uint32_t theFlags)
{
    return cFileSpec(Utf8ToCp1252(thePath.string()), theFlags);
}

cFileSpec cFileSpec::Combine(std::string_view theDirectory, std::string_view theName)
{
    std::string text(theDirectory);
    // An empty directory gets no separator, which would turn a relative name into one at the root.
    if (!text.empty() && !IsSeparator(text.back()))
        text.push_back('/');
    text.append(theName);
    return cFileSpec(text);
}

void cFileSpec::SetFromString(std::string_view thePath)
{
    SetFromStringWithFlags(thePath, 0);
}

void cFileSpec::SetFromStringWithFlags(std::string_view thePath, uint32_t theFlags)
{
    // The text keeps its bytes as written (stored and sent as they are); separators are
    // translated only where the path reaches the file system.
    myPath = thePath;
    myFlags = theFlags;
    myIsOwnFile = false;
}

int32_t cFileSpec::NameStart() const
{
    // The later of the two separators wins: in "a\b/c" they stand at 1 and 3, so the name starts
    // at 4.
    return std::max(myPath.FindLastChar('/'), myPath.FindLastChar('\\')) + 1;
}

cDynString cFileSpec::GetDirectory() const
{
    return cDynString(myPath.Mid(0, static_cast<uint32_t>(NameStart())));
}

cDynString cFileSpec::GetNameString() const
{
    return cDynString(myPath.Mid(static_cast<uint32_t>(NameStart())));
}

cDynString cFileSpec::GetExtension() const
{
    cDynString name = GetNameString();
    int32_t dot = name.FindLastChar('.');
    // Only the name is searched, so the dot in "/a.b/c" yields no extension.
    return dot < 0 ? cDynString() : cDynString(name.Mid(static_cast<uint32_t>(dot)));
}

void cFileSpec::SetName(std::string_view theName)
{
    cDynString text = GetDirectory();
    text.Append(theName);
    myPath = text;
    // The mark was given for the old name and does not carry over; the flag word stays.
    myIsOwnFile = false;
}

void cFileSpec::SetDirectory(std::string_view theDirectory)
{
    std::string text(theDirectory);
    if (!text.empty() && !IsSeparator(text.back()))
        text.push_back('/');
    text.append(GetNameString().View());
    // The new text is complete before myPath changes, so theDirectory may be a view into this
    // spec's own path.
    myPath = text;
    myIsOwnFile = false;
}

std::filesystem::path cFileSpec::ToPath() const
{
    // An empty text must stay empty here; resolved as a relative path it would name the current
    // directory.
    if (myPath.IsEmpty())
        return {};
    const std::filesystem::path path(cDynString(NormalizeSeparators(myPath.View())).ToUtf8());
    return myIsOwnFile ? cFileSystem::ResolveOwnPath(path) : cFileSystem::ResolvePath(path);
}

bool cFileSpec::Exists() const
{
    std::error_code ec;
    return !myPath.IsEmpty() && std::filesystem::exists(ToPath(), ec);
}

bool cFileSpec::IsDirectory() const
{
    std::error_code ec;
    return !myPath.IsEmpty() && std::filesystem::is_directory(ToPath(), ec);
}

uint32_t cFileSpec::GetDateTime() const
{
    struct stat info {};
    if (myPath.IsEmpty() || ::stat(ToPath().c_str(), &info) != 0)
        return 0;
    return cDosDateTime::FromTime(info.st_mtime).GetPacked();
}

bool cFileSpec::IsEqual(const cObject& theOther) const
{
    auto other = dynamic_cast<const cFileSpec*>(&theOther);
    return other && Compare(*other) == 0;
}

int cFileSpec::Compare(const cObject& theOther) const
{
    auto other = dynamic_cast<const cFileSpec*>(&theOther);
    if (!other)
        return cObject::Compare(theOther);
    // By the file system's path: the two separators and runs of them are alike.
    return cString::CompareText(NormalizeSeparators(myPath.View()), NormalizeSeparators(other->myPath.View()),
                                cString::IgnoreCase);
}

uint32_t cFileSpec::Hash() const
{
    // Must normalize and fold just as Compare does: "DATA\a.pod" and "data//A.POD" are equal and
    // need one hash. The flags count in neither.
    return cString::HashBytes(Folded(NormalizeSeparators(myPath.View())));
}
