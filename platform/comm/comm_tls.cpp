/*
 * Runs TLS over a non-blocking socket with OpenSSL and reports results in the form of the plain
 * system calls. A context holds the protocol settings and certificates; each stream shares
 * ownership of its context and owns one SSL object, whose custom BIO does the socket calls. A
 * stream is set to the client's or the server's side, driven through the handshake until it is
 * done, and then carries data. OpenSSL's error queue belongs to the thread, so it is cleared
 * before handshake steps, reads and writes, or an old entry could be taken for the cause of a new
 * failure.
 */
#include "platform/comm/comm_tls.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdint>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>

namespace {

// Reports the oldest queued error and drops the others. With an empty queue the result is exactly
// theWhat, which Handshake relies on to see that OpenSSL gave no reason.
std::string LastOpenSslError(const char* theWhat)
{
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0)
        return theWhat;
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return std::string(theWhat) + ": " + text;
}

// The caller owns the result and must free it unless a cCommTlsContext takes it over.
SSL_CTX* NewContext(const SSL_METHOD* theMethod)
{
    SSL_CTX* context = SSL_CTX_new(theMethod);
    if (!context)
        return nullptr;
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    // Our frames carry their own ends (BYE), so a peer that closes without TLS's goodbye has only
    // ended the line. Renegotiation is never needed.
    SSL_CTX_set_options(context, SSL_OP_IGNORE_UNEXPECTED_EOF | SSL_OP_NO_RENEGOTIATION);
    // The output buffer may move between a write that waited and its retry; the bytes are the same.
    SSL_CTX_set_mode(context, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    return context;
}

// The socket under TLS, written with MSG_NOSIGNAL: a peer that went away makes a write fail
// instead of raising SIGPIPE, which would end the program.
int SocketOf(BIO* theBio)
{
    // The descriptor's number itself is stored in the data pointer; the pointer is never
    // dereferenced.
    return int(reinterpret_cast<intptr_t>(BIO_get_data(theBio)));
}

int SocketWrite(BIO* theBio, const char* theBytes, int theCount)
{
    // Flags left from the last call would make a real failure look like a wait. When the retry
    // flag is set, SSL_get_error answers that it wants to write, not that the line failed.
    BIO_clear_retry_flags(theBio);
    const ssize_t n = ::send(SocketOf(theBio), theBytes, size_t(theCount), MSG_NOSIGNAL);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        BIO_set_retry_write(theBio);
    return int(n);
}

int SocketRead(BIO* theBio, char* theBytes, int theCount)
{
    BIO_clear_retry_flags(theBio);
    const ssize_t n = ::recv(SocketOf(theBio), theBytes, size_t(theCount), 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        BIO_set_retry_read(theBio);
    return int(n);
}

long SocketControl(BIO*, int theCommand, long, void*)
{
    // OpenSSL flushes the BIO during the handshake and takes a result of 0 as failure. Nothing is
    // buffered here, so a flush has already succeeded.
    return theCommand == BIO_CTRL_FLUSH ? 1 : 0;
}

int SocketCreate(BIO* theBio)
{
    // OpenSSL refuses to read or write through a BIO that is not marked as initialised.
    BIO_set_init(theBio, 1);
    return 1;
}

BIO* NewSocketBio(int theFd)
{
    // The method table is built once, on first use, and shared by all the BIOs. It has no destroy
    // callback, so freeing a BIO leaves the descriptor open and closing it remains the caller's
    // task.
    static BIO_METHOD* const theMethod = [] {
        BIO_METHOD* method = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "orvane socket");
        BIO_meth_set_write(method, SocketWrite);
        BIO_meth_set_read(method, SocketRead);
        BIO_meth_set_ctrl(method, SocketControl);
        BIO_meth_set_create(method, SocketCreate);
        return method;
    }();
    BIO* bio = theMethod ? BIO_new(theMethod) : nullptr;
    if (bio)
        BIO_set_data(bio, reinterpret_cast<void*>(intptr_t(theFd)));
    return bio;
}

bool IsAddressLiteral(const std::string& theHost)
{
    // An in6_addr has 16 bytes, room enough for the 4 of an IPv4 address as well; only the result
    // of parsing matters.
    in6_addr address;
    return inet_pton(AF_INET, theHost.c_str(), &address) == 1 || inet_pton(AF_INET6, theHost.c_str(), &address) == 1;
}

}   // namespace

std::shared_ptr<cCommTlsContext> cCommTlsContext::ForClient(const std::string& theCaFile, std::string& theError)
{
    ERR_clear_error();
    SSL_CTX* context = NewContext(TLS_client_method());
    if (!context) {
        theError = LastOpenSslError("cannot set up TLS");
        return nullptr;
    }
    // With this mode on the client's side, a certificate that does not verify ends the handshake.
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    const bool isLoaded = theCaFile.empty() ? SSL_CTX_set_default_verify_paths(context) == 1
                                            : SSL_CTX_load_verify_locations(context, theCaFile.c_str(), nullptr) == 1;
    if (!isLoaded) {
        theError = LastOpenSslError(theCaFile.empty() ? "cannot read the system's certificate store"
                                                      : ("cannot read the CA file " + theCaFile).c_str());
        SSL_CTX_free(context);
        return nullptr;
    }
    return std::shared_ptr<cCommTlsContext>(new cCommTlsContext(context));
}

std::shared_ptr<cCommTlsContext> cCommTlsContext::ForServer(const std::string& theCertificateFile, const std::string& theKeyFile,
                                                            std::string& theError)
{
    ERR_clear_error();
    SSL_CTX* context = NewContext(TLS_server_method());
    if (!context) {
        theError = LastOpenSslError("cannot set up TLS");
        return nullptr;
    }
    // The first step that fails sets theError and skips the rest. The key is compared last because
    // both halves must be loaded by then.
    if (SSL_CTX_use_certificate_chain_file(context, theCertificateFile.c_str()) != 1)
        theError = LastOpenSslError(("cannot read the certificate " + theCertificateFile).c_str());
    else if (SSL_CTX_use_PrivateKey_file(context, theKeyFile.c_str(), SSL_FILETYPE_PEM) != 1)
        theError = LastOpenSslError(("cannot read the key " + theKeyFile).c_str());
    else if (SSL_CTX_check_private_key(context) != 1)
        theError = LastOpenSslError("the key does not belong to the certificate");
    // Success is judged by theError alone, so the caller must pass it in empty.
    if (!theError.empty()) {
        SSL_CTX_free(context);
        return nullptr;
    }
    return std::shared_ptr<cCommTlsContext>(new cCommTlsContext(context));
}

cCommTlsContext::~cCommTlsContext()
{
    SSL_CTX_free(myContext);
}

std::unique_ptr<cCommTlsStream> cCommTlsStream::Make(std::shared_ptr<cCommTlsContext> theContext, int theFd)
{
    SSL* ssl = SSL_new(theContext->myContext);
    if (!ssl)
        return nullptr;
    // From here the stream owns ssl, so the return below frees it when no BIO can be made.
    std::unique_ptr<cCommTlsStream> stream(new cCommTlsStream(std::move(theContext), ssl));
    BIO* bio = NewSocketBio(theFd);
    if (!bio)
        return nullptr;
    // One BIO serves both directions; the SSL object takes it over and frees it once.
    SSL_set_bio(ssl, bio, bio);
    return stream;
}

std::unique_ptr<cCommTlsStream> cCommTlsStream::Connect(std::shared_ptr<cCommTlsContext> theContext, int theFd,
                                                        const std::string& theHost)
{
    std::unique_ptr<cCommTlsStream> stream = Make(std::move(theContext), theFd);
    if (!stream)
        return nullptr;
    SSL* ssl = stream->mySsl;
    SSL_set_connect_state(ssl);
    // An address is matched against the certificate's address entries. A name is also sent to the
    // service, so that it can choose its certificate, and a wildcard must fill a whole label to
    // match.
    if (IsAddressLiteral(theHost)) {
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), theHost.c_str());
    } else {
        SSL_set_hostflags(ssl, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        SSL_set1_host(ssl, theHost.c_str());
        SSL_set_tlsext_host_name(ssl, theHost.c_str());
    }
    return stream;
}

std::unique_ptr<cCommTlsStream> cCommTlsStream::Accept(std::shared_ptr<cCommTlsContext> theContext, int theFd)
{
    std::unique_ptr<cCommTlsStream> stream = Make(std::move(theContext), theFd);
    // The side must be set before the first handshake step, which otherwise does not know which
    // part to play.
    if (stream)
        SSL_set_accept_state(stream->mySsl);
    return stream;
}

cCommTlsStream::~cCommTlsStream()
{
    // This frees the BIO too. The stream's share of the context is released only after this body
    // has run.
    SSL_free(mySsl);
}

cCommTlsStream::Step cCommTlsStream::Handshake()
{
    if (myIsEstablished)
        return Step::Done;
    ERR_clear_error();
    const int rc = SSL_do_handshake(mySsl);
    if (rc == 1) {
        myIsEstablished = true;
        return Step::Done;
    }
    // These two are not errors: the caller waits for the socket in that direction and calls again.
    switch (SSL_get_error(mySsl, rc)) {
    case SSL_ERROR_WANT_READ: return Step::WantRead;
    case SSL_ERROR_WANT_WRITE: return Step::WantWrite;
    default: break;
    }
    // A refused certificate is looked for first, because its verify result says more than the
    // general handshake error.
    const long verify = SSL_get_verify_result(mySsl);
    if (verify != X509_V_OK) {
        ERR_clear_error();
        myError = std::string("the certificate was not accepted: ") + X509_verify_cert_error_string(verify);
    } else {
        // Saved before building the text can change errno.
        const int saved = errno;
        myError = LastOpenSslError("the secure connection failed");
        if (myError == "the secure connection failed")
            myError += saved ? std::string(": ") + std::strerror(saved) : ": the peer closed the line";
    }
    return Step::Failed;
}

std::string cCommTlsStream::HandshakeWithin(uint32_t theTimeoutMs)
{
    using Clock = std::chrono::steady_clock;
    // One deadline covers all the steps, on a clock that does not jump when the system time is
    // set.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(theTimeoutMs);
    for (;;) {
        const Step step = Handshake();
        if (step == Step::Done)
            return {};
        if (step == Step::Failed)
            return myError;
        // Worked out anew each round: with a timeout of 5000 ms and 1200 used, the next wait is at
        // most 3800.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd p = {SocketOf(SSL_get_rbio(mySsl)), short(step == Step::WantRead ? POLLIN : POLLOUT), 0};
        // A time already used up counts as a timeout without calling poll, which would wait for
        // ever on a negative value.
        int rc;
        do
            rc = left > 0 ? ::poll(&p, 1, int(left)) : 0;
        while (rc < 0 && errno == EINTR);
        if (rc <= 0)
            return myError = "the secure connection was not set up in time";
    }
}

// Must directly follow the failed call, since SSL_get_error also looks at the thread's error
// queue.
long cCommTlsStream::Failure(int theResult)
{
    switch (SSL_get_error(mySsl, theResult)) {
    case SSL_ERROR_WANT_READ:
    case SSL_ERROR_WANT_WRITE:
        errno = EAGAIN;
        return -1;
    // The peer's goodbye is the end of the stream; the context's options make a bare close count
    // as one too.
    case SSL_ERROR_ZERO_RETURN:
        return 0;
    case SSL_ERROR_SYSCALL:
        // Keeps a result of -1 from coming with errno 0, which would tell the caller nothing.
        if (errno == 0)
            errno = EIO;
        myError = std::string("the line failed: ") + std::strerror(errno);
        ERR_clear_error();
        return -1;
    default:
        myError = LastOpenSslError("the secure line failed");
        // Set last, as building the error text could change errno.
        errno = EIO;
        return -1;
    }
}

long cCommTlsStream::Read(uint8_t* theBytes, size_t theCount)
{
    ERR_clear_error();
    // Zeroed so that Failure does not take an older error for this call's.
    errno = 0;
    size_t done = 0;
    const int rc = SSL_read_ex(mySsl, theBytes, theCount, &done);
    return rc == 1 ? long(done) : Failure(rc);
}

long cCommTlsStream::Write(const uint8_t* theBytes, size_t theCount)
{
    ERR_clear_error();
    errno = 0;
    size_t done = 0;
    // May take only part of the bytes: of 40000, one call can report 16384, the most a TLS record
    // holds, and the caller sends the rest. After EAGAIN the caller must offer the same bytes
    // again, though they may have moved.
    const int rc = SSL_write_ex(mySsl, theBytes, theCount, &done);
    return rc == 1 ? long(done) : Failure(rc);
}

bool cCommTlsStream::HasBuffered() const
{
    // Decrypted bytes only: a record that has only partly arrived is announced by the socket
    // when the rest comes.
    return SSL_pending(mySsl) > 0;
}

void cCommTlsStream::Shutdown()
{
    // OpenSSL treats a shutdown during the handshake as an error.
    if (!myIsEstablished)
        return;
    ERR_clear_error();
    // One call sends the goodbye without waiting for the peer's. Its result is ignored, and the
    // queue is then cleared so that no error is left for a later call on this thread.
    SSL_shutdown(mySsl);
    ERR_clear_error();
}
