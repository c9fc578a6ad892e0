#pragma once
// The fixture of the tests that run the real service: a process of its own per test, and the
// wire client's common steps.

#include "tests/support/local_service_process.h"
#include "tests/support/wire_client.h"

#include "localservice/service_store.h"
#include "items/oid.h"
#include "protocol/status_response.h"
#include "tests/fixtures/core/temp_home.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The design build's output in the build tree that holds this test program.
inline std::filesystem::path BuiltInDesignsDirectory()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "bookdesigns";
}

class LocalServiceTest : public ::testing::Test {
protected:
    static constexpr uint16_t kHome = 4101;

    void StartService(const std::vector<std::string>& theFaults = {})
    {
        ASSERT_TRUE(myService.Start(theFaults)) << myService.ReadLog();
    }
    // Connects, logs in and opens the home channel.
    void LogIn(lsWireClient& theClient, const char* theName = "demo", const char* thePassword = "orvane",
               uint16_t theFlags = 0)
    {
        ASSERT_TRUE(theClient.Connect(myService.GetPort()));
        std::optional<cCommFrame> answer = theClient.Login(theName, thePassword, lsWireClient::kProgramVersion, theFlags);
        ASSERT_TRUE(answer);
        ASSERT_EQ(answer->myType, cCommFrame::Welcome);
        ASSERT_EQ(theClient.Open(kHome), uint16_t(0));
    }
    // The next message, which must be an object of class T.
    template <class T>
    std::unique_ptr<T> Expect(lsWireClient& theClient, uint16_t theChannel = kHome)
    {
        std::optional<lsWireClient::Arrival> arrival = theClient.ReadMessage();
        if (!arrival) {
            ADD_FAILURE() << "no message arrived";
            return nullptr;
        }
        EXPECT_EQ(arrival->myChannel, theChannel);
        T* typed = dynamic_cast<T*>(arrival->myObject.get());
        if (!typed) {
            ADD_FAILURE() << "another message arrived: " << arrival->myBytes.size() << " bytes";
            return nullptr;
        }
        arrival->myObject.release();
        return std::unique_ptr<T>(typed);
    }
    std::unique_ptr<zStatusResponseSM> ExpectStatus(lsWireClient& theClient, uint16_t theNumber, uint16_t theCode,
                                                    uint16_t theChannel = kHome)
    {
        std::unique_ptr<zStatusResponseSM> status = Expect<zStatusResponseSM>(theClient, theChannel);
        if (status) {
            EXPECT_EQ(status->GetMessageNumber(), theNumber);
            EXPECT_EQ(status->GetStatus(), theCode);
        }
        return status;
    }

    // Seeds the service's root from theTree (path under the content tree -> text), with the
    // designs of theDesigns, and answers the ids of its manifest by path.
    std::map<std::string, zOID> Seed(const std::map<std::string, std::string>& theTree,
                                     const std::filesystem::path& theDesigns = {})
    {
        for (const auto& [path, text] : theTree)
            myContent.WriteFile("content/" + path, text);
        std::map<std::string, zOID> ids;
        const std::vector<std::string> errors = SeedServiceStore({myContent / "content", myService.GetRoot(), false, 0, theDesigns, {}});
        EXPECT_EQ(errors, std::vector<std::string>{});
        lsServiceStore::RegisterClasses();
        std::ifstream manifest(myService.GetRoot() / "manifest.txt");
        std::string path, hex;
        while (manifest >> path >> hex)
            ids[path] = zOID::FromHalves(uint32_t(std::stoul(hex.substr(8), nullptr, 16)),
                                         uint32_t(std::stoul(hex.substr(0, 8), nullptr, 16)));
        return ids;
    }

    lsLocalServiceProcess myService;
    cTempHome myContent;
};
