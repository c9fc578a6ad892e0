#pragma once
// The local service: one process, one thread, one poll loop over the listening socket on the
// loopback address, the sessions, the control socket and the termination signals. It keeps what
// the sessions share: settings, catalog table, members, id counters, trace and the standing
// faults.

#include "localservice/catalog_table.h"
#include "localservice/fault_state.h"
#include "localservice/id_counters.h"
#include "localservice/issued_ids.h"
#include "localservice/login_guard.h"
#include "localservice/member_table.h"
#include "localservice/request_handler.h"
#include "localservice/service_config.h"
#include "localservice/trace.h"
#include "items/oid.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class cCommTlsContext;
class lsPasswordChecks;
class lsServiceStore;
class lsSession;
class lsUploadGroups;

class lsService {
public:
    // Lines that have not logged in yet, apart from the sessions: strangers cannot take the
    // members' slots, and a member's login is not refused while they hold theirs.
    static constexpr size_t kMaxLoginLines = 16;
    struct Options {
        std::filesystem::path myRoot;
        std::optional<uint16_t> myPort;          // else service.ini's ListenPort; 0 picks a free one
        std::filesystem::path myPortFile;        // where the port goes once listening
        std::filesystem::path myControlSocket;   // empty: no control socket
        std::vector<std::string> myFaults;       // fault commands applied before the first session
        // Both given: every connection is encrypted with TLS, presenting this certificate (PEM,
        // with its chain) and its key.
        std::filesystem::path myTlsCertificate;
        std::filesystem::path myTlsKey;
    };

    // Reads the root and starts listening; throws std::runtime_error with the reason when it cannot.
    static std::unique_ptr<lsService> Start(const Options& theOptions);
    ~lsService();
    lsService(const lsService&) = delete;
    lsService& operator=(const lsService&) = delete;

    // Runs until SIGTERM or SIGINT; answers the exit status.
    int Run();
    uint16_t GetPort() const { return myPort; }

    // What the sessions share.
    lsTrace& GetTrace() { return myTrace; }
    const lsServiceConfig& GetConfig() const { return myConfig; }
    const lsCatalogTable& GetCatalogs() const { return myCatalogs; }
    lsMemberTable& GetMembers() { return myMembers; }
    lsIdCounters& GetIdCounters() { return myIdCounters; }
    lsFaultState& GetFaults() { return myFaults; }
    lsRequestHandler& GetRequests() { return myRequests; }
    lsLoginGuard& GetLoginGuard() { return myLoginGuard; }
    lsPasswordChecks& GetPasswordChecks() { return *myPasswordChecks; }
    // The upload groups of the sessions; null when the root holds no store.
    lsUploadGroups* GetUploads() { return myUploads.get(); }
    void SetUploads(std::unique_ptr<lsUploadGroups> theUploads);
    // Work the content installs that runs on every turn of the loop, at least once a second
    // (the mail that becomes due).
    void SetTimedWork(std::function<void(uint64_t theNowMs)> theWork) { myTimedWork = std::move(theWork); }
    // Seconds since 1970 as the service tells them, the clock fault's offset included.
    uint32_t GetServiceTime() const;
    uint32_t GetIdleSeconds() const;
    // A new id handed to theMember for an object of theClassID, kept on disk; uploads check against
    // it. False when it could not be kept: the id must not go out.
    bool RecordIssued(const zOID& theID, const std::string& theMember, uint16_t theClassID);
    bool IsIssuedTo(const zOID& theID, const std::string& theMember) const;
    // The class an id was issued for; nothing for an id the service did not issue.
    std::optional<uint16_t> GetIssuedClass(const zOID& theID) const;

    // A login of theSession succeeded: a session of the same member goes (BYE 4). False when the
    // service is full.
    bool AdmitLogin(lsSession& theSession, uint64_t theNowMs);
    // Runs one fault or query command; the reply's last line is "ok" or "error: ...".
    std::vector<std::string> RunCommand(std::string_view theLine, uint64_t theNowMs);

    // The loop's clock in milliseconds: steady, and ahead by what the advance fault added, so that
    // a test can pass a deadline without waiting for it.
    static uint64_t NowMs();
    static void AdvanceClock(uint64_t theMs);
    // Before a request that can change a pod: every answer still reading one takes the rest of it
    // now, so that what goes out is the pod as it was when asked for.
    void SettleAnswers();

private:
    explicit lsService(const Options& theOptions);
    void Listen(const Options& theOptions);
    void OpenControl(const std::filesystem::path& theSocket);
    void Accept(uint64_t theNowMs);
    // Whether a line that logs in can have a slot: when they are all taken, the oldest that waits
    // for its HELLO or for its check to begin goes.
    bool MakeLoginSlot();
    void OnPasswordChecks(uint64_t theNowMs);
    lsSession* FindSession(uint64_t theId);
    void AcceptControl();
    void ServeControl(size_t theIndex);
    void ShutDown();
    void ForEachSession(const std::function<void(lsSession&)>& theWork);
    std::vector<std::string> DescribeState() const;

    struct ControlClient {
        int myFd;
        std::string myIn;
        std::string myOut;
    };
    void SendControlReply(ControlClient& theClient);

    std::filesystem::path myRoot;
    lsServiceConfig myConfig;
    lsCatalogTable myCatalogs;
    lsMemberTable myMembers;
    lsIdCounters myIdCounters;
    lsIssuedIds myIssued;
    lsTrace myTrace;
    lsFaultState myFaults;
    lsRequestHandler myRequests;
    lsLoginGuard myLoginGuard;
    std::unique_ptr<lsPasswordChecks> myPasswordChecks;
    std::unique_ptr<lsServiceStore> myStore;   // the content, when the root is seeded
    std::unique_ptr<lsUploadGroups> myUploads;
    std::function<void(uint64_t)> myTimedWork;
    std::shared_ptr<cCommTlsContext> myTls;   // null: the connections run in the clear
    int myListenFd = -1;
    int myControlFd = -1;
    int mySignalFd = -1;
    uint16_t myPort = 0;
    std::filesystem::path myControlPath;
    uint64_t myNextSessionId = 1;
    std::vector<std::unique_ptr<lsSession>> mySessions;
    std::vector<ControlClient> myControlClients;
};
