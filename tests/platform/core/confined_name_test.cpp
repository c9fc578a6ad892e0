/*
 * Checks which names count as a single plain entry of a directory, and how ConfineName joins such
 * a name to its directory or throws xBadFileName with the reason.
 */
#include "platform/core/confined_name.h"

#include "platform/core/file_errors.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct NameCase {
    std::string myName;
    bool myConfined;
};

// Device names are matched without regard to case, on the part before the dot and without trailing
// spaces: "Nul.txt" and "aux .c" are refused, "console.txt" is not. The limit of 255 counts UTF-8
// bytes, so 128 letters of two bytes each are one too many.
const NameCase kNameCases[] = {
    {"report.txt", true},
    {"READ ME.1ST", true},
    {"caf\xE9.doc", true},
    {"...", true},                       // an odd name, but one entry of the directory
    {"console.txt", true},               // only the exact device stems are refused
    {"com10", true},
    {"", false},
    {".", false},
    {"..", false},
    {"a/b", false},
    {"../up", false},
    {"/etc/x", false},
    {"C:\\x", false},
    {"C:x", false},
    {"a\\b", false},
    {"con", false},
    {"CON", false},
    {"Nul.txt", false},
    {"lpt1", false},
    {"com9.log", false},
    {"aux .c", false},
    {std::string("a\0b", 3), false},
    {"line\nbreak", false},
    {std::string(255, 'n'), true},
    {std::string(256, 'n'), false},
    {std::string(128, '\xE9'), false},   // 256 bytes once written in UTF-8
};

TEST(ConfinedName, AcceptsPlainEntriesOnly)
{
    for (const auto& c : kNameCases) {
        SCOPED_TRACE(c.myName);
        // WhyNotConfinedName gives null for an accepted name; the fallback text keeps a null
        // pointer out of the message.
        EXPECT_EQ(IsConfinedName(c.myName), c.myConfined) << (WhyNotConfinedName(c.myName) ?: "accepted");
    }
}

TEST(ConfinedName, AnswersTheEntryInsideTheDirectory)
{
    cFileSpec directory("/home/u/downloads/");
    EXPECT_EQ(ConfineName(directory, "file.zip").GetFullPath(), "/home/u/downloads/file.zip");
    // The directory may come with or without its final slash; the result has exactly one.
    EXPECT_EQ(ConfineName(cFileSpec("/home/u/downloads"), "file.zip").GetFullPath(), "/home/u/downloads/file.zip");
}

TEST(ConfinedName, RefusesWithTheReason)
{
    try {
        ConfineName(cFileSpec("/home/u/downloads/"), "../../.bashrc");
        FAIL() << "accepted";
    } catch (const xBadFileName& e) {
        std::string message = e.what();
        EXPECT_NE(message.find("\"../../.bashrc\""), std::string::npos) << message;
        EXPECT_NE(message.find("separator"), std::string::npos) << message;
    }
}

} // namespace
