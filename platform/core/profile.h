#pragma once
// A profile file (orvane.ini) with the semantics of Windows private profiles: [section] lines and
// key=value lines, sections and keys matched without regard to case, the first of duplicates
// winning. Every read sees the file as it is on disk. A write replaces the whole file through a
// new file that is synced and renamed over it, so a failed write leaves the old file; comments,
// blank and unreadable lines are kept as they were.

#include "platform/core/object.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

class cFileSpec;
class cString;

class cProfile : public cObject {
    OV_CLASS(cProfile, cObject)

    explicit cProfile(std::filesystem::path thePath) : myPath(std::move(thePath)) {}
    explicit cProfile(const cFileSpec& theSpec);

    const std::filesystem::path& GetPath() const { return myPath; }
    bool Exists() const;

    // A present key answers true and sets theValue: the value's leading number (blanks and a sign
    // allowed, 0 when there is no digit, held to 32 bits); an absent one answers false and leaves
    // theValue as the caller set it. The form with a default answers the default then.
    bool ProfileReadInt(std::string_view theSection, std::string_view theKey, int32_t* theValue) const;
    int32_t ProfileReadInt(std::string_view theSection, std::string_view theKey, int32_t theDefault) const;

    // A key that is present with an empty value is present, so an empty value can clear a
    // setting. Blanks around the value are not part of it. theText is left as it was when the
    // key is absent.
    bool ProfileReadString(std::string_view theSection, std::string_view theKey, cString& theText) const;

    // "%ld" text. False when the file could not be replaced (the old one stays), or when a
    // section, key or value would break the file's lines (line ends, NUL, "=" in a key, "]" in a
    // section, blanks at either end of a key or section).
    bool ProfileWriteInt(std::string_view theSection, std::string_view theKey, int32_t theValue);
    bool ProfileWriteString(std::string_view theSection, std::string_view theKey, std::string_view theValue);

private:
    std::optional<std::string> Find(std::string_view theSection, std::string_view theKey) const;

    std::filesystem::path myPath;
};
