#pragma once
// A loopback HTTP responder for the web-page test: it listens on 127.0.0.1 at a port of its own,
// keeps each request it reads (up to the blank line that ends its head, at most 64 KB) and sends
// every request the same answer, then closes the connection, or with KeepOpen leaves it open so
// that the reader must stop on its own. It serves at most kMaxConnections and stops when it goes.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class cHttpResponder {
public:
    enum class Ending { Close, KeepOpen };
    static constexpr size_t kMaxConnections = 16;

    explicit cHttpResponder(std::string theAnswer, Ending theEnding = Ending::Close);
    ~cHttpResponder();
    cHttpResponder(const cHttpResponder&) = delete;
    cHttpResponder& operator=(const cHttpResponder&) = delete;

    // 0 when it could not listen.
    uint16_t GetPort() const { return myPort; }
    // "127.0.0.1:port", as a proxy setting names it.
    std::string GetAddress() const { return "127.0.0.1:" + std::to_string(myPort); }
    std::vector<std::string> GetRequests() const;

private:
    void Serve();
    void Answer(int theConnection);

    std::string myAnswer;
    Ending myEnding;
    int myListener = -1;
    int myWake[2] = {-1, -1};
    uint16_t myPort = 0;
    std::vector<int> myHeldOpen;
    mutable std::mutex myMutex;
    std::vector<std::string> myRequests;
    std::thread myThread;
};
