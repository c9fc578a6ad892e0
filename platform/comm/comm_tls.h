#pragma once
// Transport encryption of a TCP line with TLS (1.2 at least). The client's side verifies the
// service's certificate against a CA file, else the system's store, and checks that it names the
// host (an address literal is checked as an address); the service's side presents its certificate
// and key. Both run over a non-blocking descriptor: reads and writes answer as the system calls
// do (a count; 0 at the end of the stream; -1 with errno, EAGAIN while TLS waits for the socket).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct ssl_ctx_st;
struct ssl_st;

class cCommTlsContext {
public:
    // Null with theError set when the files cannot be used.
    static std::shared_ptr<cCommTlsContext> ForClient(const std::string& theCaFile, std::string& theError);
    static std::shared_ptr<cCommTlsContext> ForServer(const std::string& theCertificateFile, const std::string& theKeyFile,
                                                      std::string& theError);
    ~cCommTlsContext();
    cCommTlsContext(const cCommTlsContext&) = delete;
    cCommTlsContext& operator=(const cCommTlsContext&) = delete;

private:
    friend class cCommTlsStream;
    explicit cCommTlsContext(ssl_ctx_st* theContext) : myContext(theContext) {}
    ssl_ctx_st* myContext;
};

class cCommTlsStream {
public:
    enum class Step { Done, WantRead, WantWrite, Failed };

    // The client's end on theFd, to verify the peer as theHost.
    static std::unique_ptr<cCommTlsStream> Connect(std::shared_ptr<cCommTlsContext> theContext, int theFd,
                                                   const std::string& theHost);
    // The service's end on theFd.
    static std::unique_ptr<cCommTlsStream> Accept(std::shared_ptr<cCommTlsContext> theContext, int theFd);
    ~cCommTlsStream();
    cCommTlsStream(const cCommTlsStream&) = delete;
    cCommTlsStream& operator=(const cCommTlsStream&) = delete;

    // One step of the handshake; on Failed, GetError tells why.
    Step Handshake();
    // The whole handshake, waiting on the descriptor at most theTimeoutMs; empty on success.
    std::string HandshakeWithin(uint32_t theTimeoutMs);
    bool IsEstablished() const { return myIsEstablished; }

    long Read(uint8_t* theBytes, size_t theCount);
    long Write(const uint8_t* theBytes, size_t theCount);
    // Decrypted bytes held here that the socket will not announce again.
    bool HasBuffered() const;
    // Tells the peer the stream ends, as far as the socket takes it now.
    void Shutdown();
    const std::string& GetError() const { return myError; }

private:
    cCommTlsStream(std::shared_ptr<cCommTlsContext> theContext, ssl_st* theSsl)
        : myContext(std::move(theContext)), mySsl(theSsl) {}
    static std::unique_ptr<cCommTlsStream> Make(std::shared_ptr<cCommTlsContext> theContext, int theFd);
    // Maps a failed call's result to the system call's form, noting the error.
    long Failure(int theResult);

    std::shared_ptr<cCommTlsContext> myContext;
    ssl_st* mySsl;
    bool myIsEstablished = false;
    std::string myError;
};
