/*
 * Runs password comparisons on one worker thread and hands the outcomes back through an eventfd.
 * Submit queues a check, Work takes the oldest, computes without the lock and queues a result, and
 * TakeResults empties that queue. One mutex guards both queues and the stop flag.
 */
#include "localservice/password_checks.h"

#include "localservice/member_table.h"

#include <csignal>
#include <pthread.h>
#include <sodium.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <unistd.h>
#include <utility>

namespace {

void Wipe(std::string& theText)
{
    // sodium_memzero is not optimised away as a plain memset may be; clear alone would leave the
    // bytes in the buffer.
    sodium_memzero(theText.data(), theText.size());
    theText.clear();
}

} // namespace

lsPasswordChecks::lsPasswordChecks()
{
    myEventFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (myEventFd < 0)
        throw std::runtime_error("eventfd failed");
    // The worker takes no signal: the loop's signalfd is the one place they arrive, and the new
    // thread inherits the mask in force while it is made.
    sigset_t all, old;
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &old);
    myWorker = std::thread([this] { Work(); });
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

lsPasswordChecks::~lsPasswordChecks()
{
    {
        std::lock_guard lock(myMutex);
        // Set under the lock, or the worker could miss the wake-up between testing the flag and
        // sleeping.
        myIsStopping = true;
    }
    myWake.notify_all();
    myWorker.join();
    // Checks still queued are dropped without a result; after the join no lock is needed.
    for (Check& check : myChecks) {
        Wipe(check.myPassword);
        if (check.myNewPassword)
            Wipe(*check.myNewPassword);
    }
    ::close(myEventFd);
}

void lsPasswordChecks::Submit(Check theCheck)
{
    {
        std::lock_guard lock(myMutex);
        myChecks.push_back(std::move(theCheck));
    }
    myWake.notify_one();
}

std::vector<lsPasswordChecks::Result> lsPasswordChecks::TakeResults()
{
    // The read resets the counter and comes first: a result added after it makes the descriptor
    // readable again, whereas the reverse order could clear the signal of a result not taken.
    uint64_t count = 0;
    (void)!::read(myEventFd, &count, sizeof count);
    std::lock_guard lock(myMutex);
    return std::exchange(myResults, {});
}

void lsPasswordChecks::Work()
{
    for (;;) {
        Check check;
        {
            std::unique_lock lock(myMutex);
            myWake.wait(lock, [this] { return myIsStopping || !myChecks.empty(); });
            // Stopping goes before waiting checks.
            if (myIsStopping)
                return;
            check = std::move(myChecks.front());
            myChecks.pop_front();
        }
        Result result{check.mySession, false, check.myNewPassword.has_value(), std::nullopt, check.myChannel,
                      check.myNumber, check.myPriority};
        result.myIsGood = lsMemberTable::IsMatch(check.myDigest, check.myPassword);
        if (result.myIsGood && check.myNewPassword) {
            result.myNewDigest = lsMemberTable::MakeDigest(*check.myNewPassword);
            result.myIsGood = result.myNewDigest.has_value();
        }
        Wipe(check.myPassword);
        if (check.myNewPassword)
            Wipe(*check.myNewPassword);
        {
            std::lock_guard lock(myMutex);
            // Queued before the write below, so that a loop woken by it finds the result.
            myResults.push_back(std::move(result));
        }
        ++myDone;
        const uint64_t one = 1;
        (void)!::write(myEventFd, &one, sizeof one);
    }
}
