#pragma once
// The line under a connection: a TCP connection to the service or a serial port with a modem on
// it, one file descriptor either way. The modem talks on it during the dial-up; then the session's
// frames run over it.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <sys/socket.h>

class cCommTlsStream;

class cCommLine {
public:
    enum class Kind { None, Connecting, Tcp, Serial };

    cCommLine();
    ~cCommLine();
    cCommLine(const cCommLine&) = delete;
    cCommLine& operator=(const cCommLine&) = delete;

    // The answer of a step of the line's set-up, which never waits: Done; WantRead or WantWrite
    // when the socket must be ready for that first; Failed with the failure's text set.
    enum class Step { Done, WantRead, WantWrite, Failed };
    // Begins a TCP connection to theHost: an empty answer when the connect can be stepped (the
    // line is Connecting), else what went wrong. StepConnect: Done once the line is connected
    // (Tcp), WantWrite while the connect runs (the descriptor, when there is one, becomes
    // writable when it ends), Failed once no address is left.
    std::string BeginTcp(const std::string& theHost, uint16_t thePort);
    Step StepConnect(std::string& theFailure);
    // Opens theDevice raw, 8N1, at theSpeed bits per second, without making it the controlling
    // terminal. DTR controls that the device refuses (a pseudo-terminal does) are ignored.
    std::string OpenSerial(const std::string& theDevice, uint32_t theSpeed);
    // Begins encrypting the open TCP line: the service is to be verified against theCaFile (the
    // system's store when empty) and named as the host OpenTcp was given. An empty answer when
    // the handshake can be stepped, else why not.
    std::string BeginTls(const std::string& theCaFile);
    // One step of the handshake begun: Done once the line is encrypted.
    Step StepTls(std::string& theFailure);
    void Close();

    bool IsOpen() const { return myFd >= 0 && myKind != Kind::Connecting; }
    Kind GetKind() const { return myKind; }
    int GetFd() const { return myFd; }
    bool IsEncrypted() const { return myTls != nullptr && !myHandshake; }
    // The TCP peer is on this machine (a loopback address).
    bool IsLoopback() const { return myIsLoopback; }

    // One write of what the line takes now (a socket never raises SIGPIPE): the count, or -1 with
    // errno set.
    long WriteSome(const uint8_t* theBytes, size_t theCount);
    // What has arrived, at most theCount bytes, without waiting: the count, 0 at the end of the
    // line, or -1 with errno set (EAGAIN while nothing is there).
    long ReadSome(uint8_t* theBytes, size_t theCount);
    // Bytes the line has taken in and not handed out, which the descriptor will not announce.
    bool HasBuffered() const;
    // Writes every byte, waiting for the line at most theTimeoutMs in all; false when it failed.
    bool WriteAll(std::span<const uint8_t> theBytes, uint32_t theTimeoutMs);
    bool WriteAll(std::string_view theText, uint32_t theTimeoutMs);
    // Appends what has arrived, without waiting, at most theMax bytes. False once the line has
    // ended (end of file or an error); true with nothing added while nothing is there.
    bool ReadAvailable(std::string& theText, size_t theMax);
    // Asks TCP to acknowledge what was read at once instead of after its delay: a service that
    // holds small frames back until they are acknowledged (Nagle's rule) then never waits on us.
    // The kernel clears the request by itself, so it is made after every read.
    void AckAtOnce();
    // Drops DTR for a moment where the device allows it (a hang-up on a real modem).
    void PulseDtr();

    // The texts of the About box: "host:port", the server's address, the local address.
    const std::string& GetServerPortText() const { return myServerPortText; }
    const std::string& GetServerAddressText() const { return myServerAddressText; }
    const std::string& GetClientAddressText() const { return myClientAddressText; }

private:
    struct Address {
        sockaddr_storage myAddress;
        socklen_t myLength;
        int myFamily;
        int mySocketType;
        int myProtocol;
    };
    void Connected();

    int myFd = -1;
    Kind myKind = Kind::None;
    bool myIsLoopback = false;
    std::string myHost;
    std::unique_ptr<cCommTlsStream> myTls;
    std::unique_ptr<cCommTlsStream> myHandshake;   // begun, not yet done
    std::vector<Address> myAddresses;               // of a connect that runs, tried in order
    size_t myNextAddress = 0;
    std::string myConnectFailure;
    std::string myServerPortText;
    std::string myServerAddressText;
    std::string myClientAddressText;
};
