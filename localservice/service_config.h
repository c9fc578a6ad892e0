#pragma once
// The service's settings from service.ini in its root: [Service] for the sessions, [Catalogs] for
// the application ids answered to 2052. Read once at start; an absent file gives the defaults.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

class lsServiceConfig {
public:
    static constexpr uint16_t kDefaultPort = 41010;

    uint16_t myListenPort = kDefaultPort;
    uint16_t myMinClientVersion = 0;      // below: WELCOME 5, upgrade required
    uint16_t myCurrentClientVersion = 0;  // below: WELCOME 6, upgrade offered
    uint32_t myIdleTimeoutSeconds = 30 * 60;   // 0: sessions never time out
    uint32_t myMaxSessions = 8;
    std::string myMotd;
    uint32_t myListHistoryDays = 120;     // folder log entries older than this go; deltas before fall back
    uint64_t myMaxGroupBytes = 16ull << 20;   // [Limits] MaxGroupBytes: an upload group beyond it gets 41
    uint64_t myMaxLogBytes = 16ull << 20;     // [Limits] MaxLogBytes: service.log beyond it moves to service.log.1
    // The name WELCOME carries.
    static constexpr const char* kServiceName = "Orvane";
    // [Catalogs] catalog=application id, over the built-in table.
    std::map<uint16_t, uint16_t> myCatalogOverrides;
    // [Mail] EchoAddress and EchoDelay: Internet mail to this address is answered after the delay.
    std::string myEchoAddress = "echo@example.org";
    uint32_t myEchoDelaySeconds = 5;

    static lsServiceConfig Read(const std::filesystem::path& theRoot);
};
