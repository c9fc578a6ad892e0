// A child process stores, changes (so that records move), and removes objects in a loop and is
// killed with SIGKILL at a random moment; after each kill the store must open, and every object
// whose store call had returned must read back as it was written. The child reports each call on
// a pipe: "B" before it starts one, then "P id version length" or "R id" once it has returned.

#include "tests/store/object_store_fixture.h"

#include "store/persistent_store.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kWantedKills = 60;
constexpr auto kTimeLimit = std::chrono::seconds(30);
constexpr uint32_t kIds = 150;

std::string TitleFor(uint32_t theID, uint32_t theVersion, uint32_t theLength)
{
    std::string title = std::to_string(theID) + ":" + std::to_string(theVersion) + ":";
    title.append(theLength, char('a' + theVersion % 26));
    return title;
}

struct tExpected {
    std::map<uint32_t, std::string> myTitles;   // ids that are stored, with their titles
};

class StoreCrashTest : public ObjectStoreTest {
protected:
    void SetUp() override
    {
        ObjectStoreTest::SetUp();
        // Every round would copy the whole store into the backup otherwise.
        zObjectStoreSettings::Get().myBackupFrequency = 0;
    }

    [[noreturn]] void RunChild(int theOut, uint32_t theSeed)
    {
        auto report = [&](const std::string& theLine) {
            const std::string line = theLine + "\n";
            if (write(theOut, line.data(), line.size()) != ssize_t(line.size()))
                _exit(3);
        };
        try {
            Open();
            std::mt19937 random(theSeed);
            for (uint32_t op = 0;; ++op) {
                const uint32_t id = 1 + random() % kIds;
                const uint32_t version = theSeed * 100000 + op;
                const uint32_t length = 10 + random() % 400;
                const bool remove = random() % 4 == 0;
                report("B " + std::to_string(id));
                if (remove) {
                    zHashTable::GetTable()->DeletePart(ServiceID(id), kPrimaryIndex);
                    report("R " + std::to_string(id));
                    continue;
                }
                if (ServiceID(id).IsInStore(kPrimaryIndex))
                    Change(ServiceID(id), TitleFor(id, version, length));
                else
                    Put(ServiceID(id), TitleFor(id, version, length));
                report("P " + std::to_string(id) + " " + std::to_string(version) + " " + std::to_string(length));
            }
        } catch (const std::exception& error) {
            report(std::string("X ") + error.what());
        }
        _exit(2);
    }

    // Applies the child's reports; thePending becomes the id of a call that had begun and not
    // returned (0 for none). Answers the number of calls that returned; fails on a report of an
    // error.
    uint32_t Apply(const std::string& theReports, tExpected& theExpected, uint32_t& thePending)
    {
        size_t at = 0;
        uint32_t calls = 0;
        thePending = 0;
        while (at < theReports.size()) {
            const size_t end = theReports.find('\n', at);
            if (end == std::string::npos)
                break;   // a line cut by the kill: its call had not returned
            const std::string line = theReports.substr(at, end - at);
            at = end + 1;
            uint32_t id = 0, version = 0, length = 0;
            if (std::sscanf(line.c_str(), "B %u", &id) == 1) {
                thePending = id;
            } else if (std::sscanf(line.c_str(), "P %u %u %u", &id, &version, &length) == 3) {
                theExpected.myTitles[id] = TitleFor(id, version, length);
                thePending = 0;
                ++calls;
            } else if (std::sscanf(line.c_str(), "R %u", &id) == 1) {
                theExpected.myTitles.erase(id);
                thePending = 0;
                ++calls;
            } else {
                ADD_FAILURE() << "the child failed: " << line;
            }
        }
        return calls;
    }
};

TEST_F(StoreCrashTest, AKilledStoreOpensWithEveryReturnedCallInPlace)
{
    tExpected expected;
    std::mt19937 random(20261221);
    const auto start = std::chrono::steady_clock::now();
    int kills = 0;
    uint32_t checked = 0;
    uint32_t calls = 0;
    while (kills < kWantedKills && std::chrono::steady_clock::now() - start < kTimeLimit) {
        const uint32_t seed = uint32_t(kills + 1);
        SCOPED_TRACE("round " + std::to_string(seed));
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeEnds[0]);
            RunChild(pipeEnds[1], seed);
        }
        close(pipeEnds[1]);
        usleep(useconds_t(2000 + random() % 40000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        std::string reports;
        char buffer[4096];
        for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
            reports.append(buffer, size_t(got));
        close(pipeEnds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended before it was killed: " << reports.substr(reports.rfind('\n', reports.size() - 2) + 1);
        ++kills;

        // The call under way when the kill came may or may not have reached the disk.
        uint32_t pending = 0;
        calls += Apply(reports, expected, pending);
        ASSERT_NO_THROW(Open());
        std::map<uint32_t, std::string> found;
        for (uint32_t id = 1; id <= kIds; ++id)
            if (auto title = TitleOf(ServiceID(id)))
                found[id] = *title;
        for (uint32_t id = 1; id <= kIds; ++id) {
            const auto want = expected.myTitles.find(id);
            const auto got = found.find(id);
            const bool same = (want == expected.myTitles.end()) == (got == found.end()) &&
                              (want == expected.myTitles.end() || want->second == got->second);
            // Only the part of the call under way may differ; the store's state is then the truth.
            EXPECT_TRUE(same || id == pending) << "object " << id << " after kill " << kills << ": "
                                               << (got == found.end() ? "missing" : got->second.substr(0, 20));
        }
        expected.myTitles = found;
        checked += uint32_t(found.size());
        Close();
    }
    std::printf("crash test: %d kills, %u store calls returned, %u objects checked, %zu stored at the end\n", kills,
                calls, checked, expected.myTitles.size());
    EXPECT_GE(kills, 50);
}

} // namespace
