/*
 * Turns service.ini under the root into an lsServiceConfig, replacing the member defaults with
 * what the file gives. Numbers and strings go through cProfile by section and key, while
 * [Catalogs], whose keys are not known beforehand, is scanned by a second pass over the same file.
 * Values out of range are not reported: the 16-bit settings fall back to their default, the others
 * are clamped to the nearest bound.
 */
#include "localservice/service_config.h"

#include "platform/core/dyn_string.h"
#include "platform/core/profile.h"

#include <algorithm>
#include <fstream>
#include <string_view>

namespace {

// Falls back instead of clamping: a ListenPort of 70000 gives 41010, not 65535.
uint16_t Clamp16(int32_t theValue, uint16_t theDefault)
{
    return theValue < 0 || theValue > 0xFFFF ? theDefault : uint16_t(theValue);
}

// The keys of [Catalogs] as written; the profile reader answers only keys it is asked for.
std::map<uint16_t, uint16_t> ReadCatalogs(const std::filesystem::path& theFile)
{
    std::map<uint16_t, uint16_t> pairs;
    std::ifstream in(theFile);
    std::string line;
    bool isInSection = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line.front() == '[') {
            // For "[Catalogs]" the bracket is at 9, so 8 characters are taken; without a closing
            // bracket the rest of the line is the name.
            std::string name = line.substr(1, line.find(']') == std::string::npos ? std::string::npos : line.find(']') - 1);
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
            isInSection = name == "catalogs";
            continue;
        }
        const size_t equals = line.find('=');
        if (!isInSection || equals == std::string::npos)
            continue;
        try {
            const unsigned long catalog = std::stoul(line.substr(0, equals));
            const unsigned long application = std::stoul(line.substr(equals + 1));
            // The ranges are checked before the casts, or 65537 would wrap to catalog 1.
            // Application 0 is accepted, catalog 0 is not, and the first valid line for a catalog
            // wins.
            if (catalog > 0 && catalog <= 0xFFFF && application <= 0xFFFF && !pairs.count(uint16_t(catalog)))
                pairs[uint16_t(catalog)] = uint16_t(application);
        } catch (const std::exception&) {
            // A line that is not two numbers is not a pair.
        }
    }
    return pairs;
}

} // namespace

lsServiceConfig lsServiceConfig::Read(const std::filesystem::path& theRoot)
{
    lsServiceConfig config;
    const std::filesystem::path file = theRoot / "service.ini";
    cProfile profile(file);
    if (!profile.Exists())
        return config;
    config.myListenPort = Clamp16(profile.ProfileReadInt("Service", "ListenPort", kDefaultPort), kDefaultPort);
    config.myMinClientVersion = Clamp16(profile.ProfileReadInt("Service", "MinClientVersion", 0), 0);
    config.myCurrentClientVersion = Clamp16(profile.ProfileReadInt("Service", "CurrentClientVersion", 0), 0);
    const int32_t idleMinutes = profile.ProfileReadInt("Service", "IdleTimeout", 30);
    // Clamped in minutes before the multiplication, so the result is at most 86400 seconds; a
    // negative value becomes 0, which turns the timeout off.
    config.myIdleTimeoutSeconds = uint32_t(std::clamp(idleMinutes, 0, 24 * 60)) * 60;
    config.myMaxSessions = uint32_t(std::clamp(profile.ProfileReadInt("Service", "MaxSessions", 8), 1, 256));
    config.myListHistoryDays = uint32_t(std::clamp(profile.ProfileReadInt("Service", "ListHistoryDays", 120), 1, 36500));
    const int32_t groupBytes = profile.ProfileReadInt("Limits", "MaxGroupBytes", int32_t(16 << 20));
    config.myMaxGroupBytes = uint64_t(std::clamp(groupBytes, 4096, INT32_MAX));
    const int32_t logBytes = profile.ProfileReadInt("Limits", "MaxLogBytes", int32_t(16 << 20));
    config.myMaxLogBytes = uint64_t(std::clamp(logBytes, 4096, INT32_MAX));
    cDynString text;
    // The default stays unless the read succeeds.
    if (profile.ProfileReadString("Service", "Motd", text))
        config.myMotd = std::string(text.View());
    if (profile.ProfileReadString("Mail", "EchoAddress", text))
        config.myEchoAddress = std::string(text.View());
    config.myEchoDelaySeconds = uint32_t(std::clamp(profile.ProfileReadInt("Mail", "EchoDelay", 5), 0, 86400));
    config.myCatalogOverrides = ReadCatalogs(file);
    return config;
}
