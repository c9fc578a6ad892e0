/*
 * Builds the settings by starting from the member defaults and laying the profile's values over
 * them. Nothing is reported as an error: a value that cannot be used falls back to a default or is
 * brought into range. The result is returned by value and keeps no tie to the profile.
 */
#include "platform/comm/comm_config.h"

#include "platform/core/dyn_string.h"
#include "platform/core/profile.h"
#include "platform/frame/app_holders.h"

#include <algorithm>
#include <cctype>

namespace {

void ReadText(const cProfile& theProfile, const char* theKey, std::string& theValue)
{
    // When the key cannot be read theValue is left alone, which is how the member defaults
    // survive.
    cDynString text;
    if (theProfile.ProfileReadString(cCommConfig::kSection, theKey, text))
        theValue = std::string(text.View());
}

bool IsEqualNoCase(std::string_view a, std::string_view b)
{
    // The sizes are compared first because std::equal reads as many characters of b as a has. The
    // casts keep negative char values out of tolower, where they are undefined.
    return a.size() == b.size()
           && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(uint8_t(x)) == std::tolower(uint8_t(y)); });
}

}   // namespace

cCommConfig cCommConfig::Read()
{
    return Read(GetAppProfile());
}

cCommConfig cCommConfig::Read(const cProfile* theProfile)
{
    cCommConfig c;
    if (!theProfile)
        return c;
    std::string transport;
    ReadText(*theProfile, "Transport", transport);
    c.myTransport = IsEqualNoCase(transport, "modem") ? Transport::Modem : Transport::Tcp;
    ReadText(*theProfile, "ServiceHost", c.myServiceHost);
    if (c.myServiceHost.empty())
        c.myServiceHost = "127.0.0.1";
    const int32_t port = theProfile->ProfileReadInt(kSection, "ServicePort", int32_t(kDefaultPort));
    // Out of range means the default port, not a cut-off number: 70000 gives 41010, where a bare
    // conversion would give 4464.
    c.myServicePort = port >= 1 && port <= 65535 ? uint16_t(port) : kDefaultPort;
    ReadText(*theProfile, "Device", c.myDevice);
    ReadText(*theProfile, "InitString", c.myInitString);
    ReadText(*theProfile, "PadTerminal", c.myPadTerminal);
    ReadText(*theProfile, "GatewayAddress", c.myGatewayAddress);
    ReadText(*theProfile, "GatewayLogin", c.myGatewayLogin);
    ReadText(*theProfile, "ServerLogin", c.myServerLogin);
    ReadText(*theProfile, "InitResponse", c.myInitResponse);
    ReadText(*theProfile, "PadResponse1", c.myPadResponse1);
    ReadText(*theProfile, "PadResponse2", c.myPadResponse2);
    ReadText(*theProfile, "GatewayResponse", c.myGatewayResponse);
    ReadText(*theProfile, "GatewayPasswordResponse", c.myGatewayPasswordResponse);
    ReadText(*theProfile, "ServerLoginResponse", c.myServerLoginResponse);
    const int32_t timeout = theProfile->ProfileReadInt(kSection, "ResponseTimeout", int32_t(kDefaultResponseTimeoutMs));
    std::string tls;
    ReadText(*theProfile, "Tls", tls);
    c.myTls = IsEqualNoCase(tls, "on") ? Tls::On : IsEqualNoCase(tls, "off") ? Tls::Off : Tls::Auto;
    ReadText(*theProfile, "TlsCaFile", c.myTlsCaFile);
    c.myIsPlainAllowed = theProfile->ProfileReadInt(kSection, "AllowPlain", 0) == 1;
    // A negative time-out becomes 0 and then the minimum of 100 ms; converted directly, -1 would
    // turn into 4294967295 and end at the maximum of 600000.
    c.myResponseTimeoutMs = std::clamp<uint32_t>(timeout < 0 ? 0 : uint32_t(timeout), kMinResponseTimeoutMs, kMaxResponseTimeoutMs);
    return c;
}
