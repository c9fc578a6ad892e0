#pragma once
// The password checks of the logins and password changes, off the service's loop: each digest
// comparison (and a new digest) costs tens of milliseconds of Argon2id, which on the one loop
// would hold every other session up for as long. One worker thread takes the checks in turn;
// the loop polls GetFd and takes the results. The passwords are wiped as soon as a check is done.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class lsPasswordChecks {
public:
    struct Check {
        uint64_t mySession = 0;
        std::string myDigest;        // what the password is compared against
        std::string myPassword;
        // A change: the digest of this password is made when the check passes.
        std::optional<std::string> myNewPassword;
        // For the session: what the check belongs to.
        uint16_t myChannel = 0;
        uint16_t myNumber = 0;
        uint16_t myPriority = 0;
    };
    struct Result {
        uint64_t mySession = 0;
        bool myIsGood = false;
        bool myIsChange = false;
        std::optional<std::string> myNewDigest;   // a change that passed
        uint16_t myChannel = 0;
        uint16_t myNumber = 0;
        uint16_t myPriority = 0;
    };

    lsPasswordChecks();
    ~lsPasswordChecks();
    lsPasswordChecks(const lsPasswordChecks&) = delete;
    lsPasswordChecks& operator=(const lsPasswordChecks&) = delete;

    void Submit(Check theCheck);
    // Readable while results wait.
    int GetFd() const { return myEventFd; }
    std::vector<Result> TakeResults();
    // The checks done so far, for the service's state.
    uint64_t GetDoneCount() const { return myDone; }

private:
    void Work();

    int myEventFd = -1;
    std::mutex myMutex;
    std::condition_variable myWake;
    std::deque<Check> myChecks;
    std::vector<Result> myResults;
    bool myIsStopping = false;
    std::atomic<uint64_t> myDone{0};
    std::thread myWorker;
};
