#pragma once
// The real ovservice for a benchmark: seeds a root from a content tree the benchmark wrote, serves
// it on a free loopback port, and stops it (by its pid) when it goes. Ids of seeded items are read
// from the root's manifest. Failures go to the benchmark's own fail routine, which does not return.

#include "items/oid.h"
#include "platform/core/process.h"

#include <signal.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

class cBenchServiceRun {
public:
    using FailRoutine = void (*)(const std::string&);

    // Seeds theRoot from theContent and serves it; the port file is kept in theRoot's parent.
    cBenchServiceRun(const std::filesystem::path& theContent, const std::filesystem::path& theRoot, FailRoutine theFail)
        : myRoot(theRoot), myFail(theFail)
    {
        const pid_t seeding =
            cProcess::Spawn(ORVANE_OVSERVICE_PATH, {"seed", "--content", theContent.string(), "--root", theRoot.string()});
        if (seeding <= 0 || cProcess::Wait(seeding) != 0)
            myFail("the seed failed");
        const std::filesystem::path portFile = theRoot.parent_path() / "port";
        myChild = cProcess::Spawn(ORVANE_OVSERVICE_PATH,
                                  {"serve", "--root", theRoot.string(), "--port", "0", "--port-file", portFile.string()});
        if (myChild <= 0)
            myFail("the service did not start");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!std::filesystem::exists(portFile) || std::filesystem::file_size(portFile) == 0) {
            if (std::chrono::steady_clock::now() > deadline)
                myFail("the service gave no port");
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::ifstream(portFile) >> myPort;
    }
    ~cBenchServiceRun()
    {
        ::kill(myChild, SIGTERM);
        cProcess::Wait(myChild);
    }
    cBenchServiceRun(const cBenchServiceRun&) = delete;
    cBenchServiceRun& operator=(const cBenchServiceRun&) = delete;

    uint16_t GetPort() const { return myPort; }

    // The id the seed gave the content at thePath (relative to the content tree).
    zOID ManifestID(const std::string& thePath) const
    {
        std::ifstream manifest(myRoot / "manifest.txt");
        std::string path, hex;
        while (manifest >> path >> hex)
            if (path == thePath)
                return zOID::FromHalves(uint32_t(std::stoul(hex.substr(8), nullptr, 16)),
                                        uint32_t(std::stoul(hex.substr(0, 8), nullptr, 16)));
        myFail(thePath + " is not in the manifest");
        return {};
    }

private:
    std::filesystem::path myRoot;
    FailRoutine myFail;
    pid_t myChild = -1;
    uint16_t myPort = 0;
};
