/*
 * Checks how cCommConfig::Read turns the COMM section of a profile into settings. The first test
 * pins the defaults, the second writes a profile for each case and reads it back. Every case gets
 * a temporary home of its own, so no key is carried over from the case before.
 */
#include "platform/comm/comm_config.h"

#include "platform/core/profile.h"
#include "tests/fixtures/core/temp_home.h"

#include <gtest/gtest.h>

#include <fstream>

TEST(CommConfig, DefaultsWithoutProfileOrKeys)
{
    // Defaults must be the same for a null profile and for a profile whose file this test never
    // writes.
    for (bool withProfile : {false, true}) {
        SCOPED_TRACE(withProfile);
        cTempHome home;
        cProfile profile(home / "orvane.ini");
        const cCommConfig c = cCommConfig::Read(withProfile ? &profile : nullptr);
        EXPECT_EQ(c.myTransport, cCommConfig::Transport::Tcp);
        EXPECT_EQ(c.myServiceHost, "127.0.0.1");
        EXPECT_EQ(c.myServicePort, 41010);
        EXPECT_EQ(c.myDevice, "/dev/ttyS0");
        EXPECT_EQ(c.myInitString, "ATZ");
        EXPECT_EQ(c.myPadTerminal, "D1");
        EXPECT_EQ(c.myGatewayAddress, "ORVANE");
        EXPECT_EQ(c.myGatewayLogin, "ORVANE");
        EXPECT_EQ(c.myServerLogin, "ORVANE");
        EXPECT_EQ(c.myInitResponse, "OK");
        EXPECT_EQ(c.myPadResponse1, "AL=");
        EXPECT_EQ(c.myPadResponse2, "@");
        EXPECT_EQ(c.myGatewayResponse, "SSWORD");
        EXPECT_EQ(c.myGatewayPasswordResponse, "name>");
        EXPECT_EQ(c.myServerLoginResponse, "cal>");
        EXPECT_EQ(c.myResponseTimeoutMs, 45000u);
        EXPECT_EQ(c.myTls, cCommConfig::Tls::Auto);
        EXPECT_EQ(c.myTlsCaFile, "");
        EXPECT_FALSE(c.myIsPlainAllowed);
    }
}

TEST(CommConfig, ReadsKeysAndClampsNumbers)
{
    // Numbers out of range are treated in two ways. A port of 0 or 70000 falls back to the default
    // 41010, while a timeout is clamped to 100 to 600000: 5 and -4 become 100, 99999999 becomes
    // 600000. Unknown words give the default, and AllowPlain=2 does not count as 1. Rows that
    // leave out the last two fields expect Auto and false.
    struct Case {
        const char* lines;
        uint16_t port;
        uint32_t timeout;
        cCommConfig::Transport transport;
        cCommConfig::Tls tls = cCommConfig::Tls::Auto;
        bool isPlainAllowed = false;
    } cases[] = {
        {"Transport=MODEM\nServicePort=5000\nResponseTimeout=300\nTls=ON\n", 5000, 300, cCommConfig::Transport::Modem,
         cCommConfig::Tls::On},
        {"Transport=carrier pigeon\nServicePort=0\nResponseTimeout=5\nTls=maybe\nAllowPlain=2\n", 41010, 100,
         cCommConfig::Transport::Tcp},
        {"ServicePort=70000\nResponseTimeout=-4\nTls=off\nAllowPlain=1\n", 41010, 100, cCommConfig::Transport::Tcp,
         cCommConfig::Tls::Off, true},
        {"ServicePort=65535\nResponseTimeout=99999999\n", 65535, 600000, cCommConfig::Transport::Tcp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        cTempHome home;
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before cProfile opens it. The fixed keys can follow directly because the
        // lines of each case end with a newline.
        std::ofstream(home / "orvane.ini") << "[COMM]\n" << c.lines << "ServiceHost=localhost\nGatewayResponse=WORD:\n"
                                           << "TlsCaFile=/etc/orvane/ca.pem\n";
        cProfile profile(home / "orvane.ini");
        const cCommConfig config = cCommConfig::Read(&profile);
        EXPECT_EQ(config.myServicePort, c.port);
        EXPECT_EQ(config.myResponseTimeoutMs, c.timeout);
        EXPECT_EQ(config.myTransport, c.transport);
        EXPECT_EQ(config.myServiceHost, "localhost");
        EXPECT_EQ(config.myGatewayResponse, "WORD:");
        EXPECT_EQ(config.myTls, c.tls);
        EXPECT_EQ(config.myIsPlainAllowed, c.isPlainAllowed);
        EXPECT_EQ(config.myTlsCaFile, "/etc/orvane/ca.pem");
    }
}
