#pragma once
// The [COMM] settings of the communications layer: how the line to the service is made and what
// the modem and the networks are sent and answer. Read from the application's profile with their
// defaults; numbers are clamped to what the line can use. No secret is kept here: the member's
// password travels only in the session's opening frame.

#include <cstdint>
#include <string>

class cProfile;

class cCommConfig {
public:
    enum class Transport { Tcp, Modem };
    // Encryption of a TCP line: Auto encrypts every line but one to this machine.
    enum class Tls { Auto, On, Off };

    static constexpr const char* kSection = "COMM";
    static constexpr uint16_t kDefaultPort = 41010;
    static constexpr uint32_t kDefaultResponseTimeoutMs = 45000;
    static constexpr uint32_t kMinResponseTimeoutMs = 100;
    static constexpr uint32_t kMaxResponseTimeoutMs = 600000;

    // From theProfile, or the defaults when there is none.
    static cCommConfig Read(const cProfile* theProfile);
    // From the application's profile.
    static cCommConfig Read();

    Transport myTransport = Transport::Tcp;   // Transport: "tcp" or "modem"; anything else is tcp
    std::string myServiceHost = "127.0.0.1";  // ServiceHost
    uint16_t myServicePort = kDefaultPort;    // ServicePort, 1-65535
    std::string myDevice = "/dev/ttyS0";      // Device
    std::string myInitString = "ATZ";         // InitString
    std::string myPadTerminal = "D1";         // PadTerminal
    std::string myGatewayAddress = "ORVANE";  // GatewayAddress
    std::string myGatewayLogin = "ORVANE";    // GatewayLogin
    std::string myServerLogin = "ORVANE";     // ServerLogin
    uint32_t myResponseTimeoutMs = kDefaultResponseTimeoutMs;   // ResponseTimeout, milliseconds
    // The login carries the member's password, so it goes only over a line that is encrypted with
    // a verified service, or that stays on this machine, unless plain is allowed explicitly.
    Tls myTls = Tls::Auto;                    // Tls: "auto", "on" or "off"; anything else is auto
    std::string myTlsCaFile;                  // TlsCaFile: PEM certificates to trust; empty: the system's
    bool myIsPlainAllowed = false;            // AllowPlain: 1 sends the login unencrypted to another host

    // The expected responses of the dial-up states.
    std::string myInitResponse = "OK";                 // InitResponse
    std::string myPadResponse1 = "AL=";                // PadResponse1
    std::string myPadResponse2 = "@";                  // PadResponse2
    std::string myGatewayResponse = "SSWORD";          // GatewayResponse
    std::string myGatewayPasswordResponse = "name>";   // GatewayPasswordResponse
    std::string myServerLoginResponse = "cal>";        // ServerLoginResponse
};
