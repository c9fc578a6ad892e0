// A profile file (orvane.ini) read and rewritten. The input is a section, a key and a value (each a
// u8 length and its bytes), then the file's bytes. The file is read for the key, then the key is
// written: a write that succeeds must read back, and the keys of other sections must keep their
// values.

#include "platform/core/profile.h"
#include "platform/core/dyn_string.h"

#include "tests/fuzz/fuzz_support.h"

#include <cstdlib>
#include <fstream>

namespace {

std::filesystem::path ProfilePath() { return OrvaneFuzzHome() / "orvane.ini"; }

std::string_view Text(cFuzzInput& theInput) { return theInput.Bytes(theInput.Byte() % 24); }

std::string Trimmed(std::string_view theText)
{
    const size_t first = theText.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return std::string(theText.substr(first, theText.find_last_not_of(" \t") - first + 1));
}

bool IsSameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && cString::CompareText(a, b, cString::IgnoreCase) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cFuzzInput input(data, size);
    const std::string section(Text(input));
    const std::string key(Text(input));
    const std::string value(Text(input));
    const std::string_view file = input.Rest();
    std::ofstream(ProfilePath(), std::ios::binary | std::ios::trunc).write(file.data(), std::streamsize(file.size()));

    cProfile profile(ProfilePath());
    cDynString before;
    int32_t number = 0;
    profile.ProfileReadString(section, key, before);
    profile.ProfileReadInt(section, key, &number);
    cDynString other;
    const bool hadOther = profile.ProfileReadString("ObjectStore", "RootDataDirectory", other);
    const std::string otherBefore(other.View());

    if (!profile.ProfileWriteString(section, key, value))
        return 0;
    cDynString after;
    if (!profile.ProfileReadString(section, key, after) || after.View() != Trimmed(value)) {
        std::fprintf(stderr, "[%s] %s=%s was written, and reads back as \"%s\"\n", section.c_str(), key.c_str(),
                     value.c_str(), std::string(after.View()).c_str());
        std::abort();
    }
    if (!IsSameName(section, "ObjectStore") || !IsSameName(key, "RootDataDirectory")) {
        cDynString otherAfter;
        if (profile.ProfileReadString("ObjectStore", "RootDataDirectory", otherAfter) != hadOther ||
            otherAfter.View() != otherBefore) {
            std::fprintf(stderr, "writing [%s] %s changed [ObjectStore] RootDataDirectory\n", section.c_str(), key.c_str());
            std::abort();
        }
    }
    return 0;
}

void OrvaneFuzzSeeds(std::vector<std::string>& seeds)
{
    auto field = [](std::string_view theText) { return char(theText.size()) + std::string(theText); };
    const std::string head = field("ObjectStore") + field("LinearizerMaxSize") + field("8192");
    // A file the program writes, and one written by hand with comments, CR LF and odd lines.
    std::filesystem::remove(ProfilePath());
    cProfile profile(ProfilePath());
    profile.ProfileWriteString("ObjectStore", "RootDataDirectory", "/home/user/store/");
    profile.ProfileWriteInt("ObjectStore", "HashTableSize", 512);
    profile.ProfileWriteString("COMM", "Host", "service.example");
    profile.ProfileWriteInt("Preferences", "UseTheService", 1);
    std::ifstream in(ProfilePath(), std::ios::binary);
    seeds.push_back(head + std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    seeds.push_back(field("Preferences") + field("UseTheService") + field(" 0 ") +
                    "; settings\r\n[Preferences]\r\nUseTheService = 1\r\n\r\n[objectstore\r\nbroken line\r\n"
                    "[ObjectStore]\r\nRootDataDirectory=/tmp/a\r\nrootdatadirectory=/tmp/b\r\n");
    seeds.push_back(head);
}
