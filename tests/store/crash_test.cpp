// A child process stores, grows, shrinks and removes objects of 10 to 60,000 bytes in a loop,
// with the store's chores (write-through and compaction) stepping between the calls, until it is
// killed: in some rounds by the file layer's fault seam at a chosen byte of its writes, in the
// others by the parent after a chosen number of calls. After each kill the store must open, every
// object whose store call had returned must read back as it was written, every record file must
// be a whole chain and every key must name a live record of its own part; every few rounds the
// index files of a copy are rebuilt and must give the same objects. The child reports each call
// on a pipe: "B id" before it starts one, then "P id version length" or "R id" once it returned.

#include "tests/store/object_store_fixture.h"
#include "tests/store/store_check.h"

#include "platform/frame/chore_scheduler.h"
#include "store/persistent_store.h"
#include "store/store_chores.h"

#include <csignal>
#include <cstdio>
#include <map>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kWantedKills = 110;
constexpr uint32_t kIds = 120;
constexpr int kRebuildEvery = 5;

// The ids whose titles differ, each with the start of both titles.
std::string Differences(const std::map<uint32_t, std::string>& theGot, const std::map<uint32_t, std::string>& theWanted)
{
    std::string text;
    auto start = [](const std::map<uint32_t, std::string>& theMap, uint32_t theID) {
        const auto at = theMap.find(theID);
        return at == theMap.end() ? std::string("missing") : at->second.substr(0, 20);
    };
    for (uint32_t id = 1; id <= kIds; ++id)
        if (start(theGot, id) != start(theWanted, id) || (theGot.count(id) && theGot.at(id) != theWanted.at(id)))
            text += " " + std::to_string(id) + ": " + start(theGot, id) + " for " + start(theWanted, id) + ";";
    return text;
}

std::string TitleFor(uint32_t theID, uint32_t theVersion, uint32_t theLength)
{
    std::string title = std::to_string(theID) + ":" + std::to_string(theVersion) + ":";
    title.append(theLength, char('a' + theVersion % 26));
    return title;
}

// Mostly small records, some of several pages, a few near the largest a record can be.
uint32_t LengthFor(std::mt19937& theRandom)
{
    const uint32_t kind = theRandom() % 10;
    if (kind < 6)
        return 10 + theRandom() % 400;
    if (kind < 9)
        return 400 + theRandom() % 8000;
    return 8000 + theRandom() % 52000;
}

class StoreCrashTest : public ObjectStoreTest {
protected:
    void SetUp() override
    {
        ObjectStoreTest::SetUp();
        Configure();
    }
    static void Configure()
    {
        zObjectStoreSettings& settings = zObjectStoreSettings::Get();
        // Every round would copy the whole store into the backup otherwise.
        settings.myBackupFrequency = 0;
        settings.myLinearizerMaxSize = 65535;
        // Compaction soon, and more than one file in a series.
        settings.myEmptySpaceThreshold = 16;
        settings.myEmptySpaceThresholdPercent = 20;
        settings.myMaxFileSize = 1500;
        settings.myMaxFileSizeBytes = 1500000;
    }

    // Steps the store's chores on a clock that jumps a minute at each look, so delayed chores
    // are due at once.
    static void RunChores(int theSteps)
    {
        for (int i = 0; i < theSteps; ++i)
            GetChoreScheduler().RunStep();
    }

    static bool IsChanged(const zOID& theID)
    {
        zItemLocker locker(theID, kPrimaryIndex);
        return locker.GetPtr() && locker.GetPtr()->HasState(zStorable::kChanged);
    }

    [[noreturn]] void RunChild(int theOut, uint32_t theSeed, uint64_t theBudget)
    {
        auto report = [&](const std::string& theLine) {
            const std::string line = theLine + "\n";
            if (write(theOut, line.data(), line.size()) != ssize_t(line.size()))
                _exit(3);
        };
        try {
            InstallStoreChores();
            Open();
            static uint64_t theNow = 0;
            GetChoreScheduler().SetClock([] { return theNow += 60000; });
            if (theBudget)
                cFileFaults::Arm(cFileFaults::Fault::CutAndKill, theBudget);
            std::mt19937 random(theSeed);
            for (uint32_t op = 0;; ++op) {
                const uint32_t id = 1 + random() % kIds;
                const uint32_t version = theSeed * 100000 + op;
                const uint32_t length = LengthFor(random);
                const uint32_t kind = random() % 20;
                report("B " + std::to_string(id));
                if (kind < 3) {
                    zHashTable::GetTable()->DeletePart(ServiceID(id), kPrimaryIndex);
                    report("R " + std::to_string(id));
                } else {
                    const std::string title = TitleFor(id, version, length);
                    if (!ServiceID(id).IsInStore(kPrimaryIndex)) {
                        Put(ServiceID(id), title);
                    } else if (kind < 6) {
                        // Left to the write-through chore; written at once only if it did not.
                        {
                            zItemLocker locker(ServiceID(id), kPrimaryIndex);
                            auto* object = locker.GetPtrAs<TestStorable>();
                            object->myTitle = title;
                            object->SetStateFlags(zStorable::kMarkChanged, true);
                        }
                        for (int i = 0; i < 40 && IsChanged(ServiceID(id)); ++i)
                            RunChores(1);
                        if (IsChanged(ServiceID(id)))
                            zHashTable::GetTable()->WriteBack(ServiceID(id), kPrimaryIndex);
                    } else {
                        Change(ServiceID(id), title);
                    }
                    report("P " + std::to_string(id) + " " + std::to_string(version) + " " + std::to_string(length));
                }
                RunChores(int(random() % 4));
            }
        } catch (const std::exception& error) {
            report(std::string("X ") + error.what());
        }
        _exit(2);
    }

    // Applies one report line; thePending becomes the id of a call that had begun and not
    // returned (0 for none). Answers whether it was the end of a call.
    bool Apply(const std::string& theLine, std::map<uint32_t, std::string>& theExpected, uint32_t& thePending)
    {
        uint32_t id = 0, version = 0, length = 0;
        if (std::sscanf(theLine.c_str(), "B %u", &id) == 1) {
            thePending = id;
            return false;
        }
        if (std::sscanf(theLine.c_str(), "P %u %u %u", &id, &version, &length) == 3) {
            theExpected[id] = TitleFor(id, version, length);
            thePending = 0;
            return true;
        }
        if (std::sscanf(theLine.c_str(), "R %u", &id) == 1) {
            theExpected.erase(id);
            thePending = 0;
            return true;
        }
        ADD_FAILURE() << "the child failed: " << theLine;
        return false;
    }

    static std::map<uint32_t, std::string> Found()
    {
        std::map<uint32_t, std::string> found;
        for (uint32_t id = 1; id <= kIds; ++id)
            if (auto title = TitleOf(ServiceID(id)))
                found[id] = *title;
        return found;
    }

    // The objects of a copy of the data directory whose index files are rebuilt at its open.
    std::map<uint32_t, std::string> FoundAfterRebuild()
    {
        const fs::path copy = myHome / "copy";
        CopyWithoutIndexes(myHome / "data", copy / "data");
        zObjectStoreSettings::Get().myRootDirectory = cDynString(copy.string() + "/");
        Open();
        std::map<uint32_t, std::string> found = Found();
        const std::string fault = CheckRecordsAndKeys();
        EXPECT_EQ(fault, "") << "in the rebuilt copy";
        Close();
        zObjectStoreSettings::Get().myRootDirectory = cDynString(myHome.GetPath().string() + "/");
        fs::remove_all(copy);
        return found;
    }
};

TEST_F(StoreCrashTest, AKilledStoreOpensWithEveryReturnedCallInPlace)
{
    std::map<uint32_t, std::string> expected;
    std::mt19937 random(20261226);
    int kills = 0;
    uint32_t calls = 0;
    uint32_t rebuilds = 0;
    // A fixed number of rounds: a loaded machine takes longer, never fewer kills.
    while (kills < kWantedKills) {
        const uint32_t seed = uint32_t(kills + 1);
        // Odd rounds: the fault seam cuts a write at a byte; even rounds: the parent kills the
        // child after a number of calls, wherever it then is.
        const bool bySeam = seed % 2 == 1;
        const uint64_t budget = bySeam ? 1 + random() % 600000 : 0;
        const uint32_t callsBeforeKill = bySeam ? 0 : 1 + random() % 40;
        SCOPED_TRACE("round " + std::to_string(seed) + (bySeam ? ", cut after byte " + std::to_string(budget) : ""));
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeEnds[0]);
            RunChild(pipeEnds[1], seed, budget);
        }
        close(pipeEnds[1]);

        // The child's reports, applied as they come; the kill follows the chosen report.
        uint32_t pending = 0;
        uint32_t begun = 0;
        bool killed = false;
        std::string partial;
        char buffer[4096];
        for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
            partial.append(buffer, size_t(got));
            for (size_t end; (end = partial.find('\n')) != std::string::npos;) {
                const std::string line = partial.substr(0, end);
                partial.erase(0, end + 1);
                calls += Apply(line, expected, pending) ? 1 : 0;
                begun += line[0] == 'B' ? 1 : 0;
                // A fault that never comes (a budget past what the child writes in its calls)
                // ends by the parent's kill too.
                if (!killed && ((!bySeam && begun >= callsBeforeKill) || begun > 4000)) {
                    kill(child, SIGKILL);
                    killed = true;
                }
            }
        }
        close(pipeEnds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended before it was killed";
        ++kills;

        ASSERT_NO_THROW(Open());
        const std::map<uint32_t, std::string> found = Found();
        for (uint32_t id = 1; id <= kIds; ++id) {
            const auto want = expected.find(id);
            const auto got = found.find(id);
            const bool same = (want == expected.end()) == (got == found.end()) &&
                              (want == expected.end() || want->second == got->second);
            // Only the part of the call under way may differ; the store's state is then the truth.
            EXPECT_TRUE(same || id == pending) << "object " << id << " after kill " << kills << ": "
                                               << (got == found.end() ? "missing" : got->second.substr(0, 20));
        }
        EXPECT_EQ(CheckRecordsAndKeys(), "") << "after kill " << kills;
        expected = found;
        Close();
        if (kills % kRebuildEvery == 0) {
            ++rebuilds;
            EXPECT_EQ(Differences(FoundAfterRebuild(), found), "") << "the rebuilt index after kill " << kills;
        }
        if (HasFailure())
            break;
    }
    std::printf("crash test: %d kills, %u store calls returned, %u rebuilds compared, %zu stored at the end\n", kills,
                calls, rebuilds, expected.size());
    EXPECT_GE(kills, 100);
}

} // namespace
