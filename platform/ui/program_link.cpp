/*
 * Carries window messages between programs over a Unix sequenced-packet socket named after the
 * window class. Listen binds the socket and gives it to a peer, whose Qt notifier accepts each
 * connection, checks the sender's user id, reads one packet and posts it to the window by handle.
 * Post is the sending side: it encodes the message, connects, sends and closes without waiting for
 * an answer. Encode and Decode share one byte layout, so a change to either must be matched in the
 * other.
 */
#include "platform/ui/program_link.h"

#include "platform/core/error.h"
#include "platform/ui/application.h"
#include "platform/ui/view.h"

#include <QObject>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr uint8_t kVersion = 1;
// This comes to 14 bytes; with the longest name a packet is 46 bytes, within kMaxPacket.
constexpr size_t kHeaderSize = 4 + 1 + 1 + 2 + 2 + 4;   // magic, version, name length, message, wParam, lParam
constexpr size_t kMaxNameLength = 32;
constexpr size_t kMaxPacket = 64;

// Writes the low byte first whatever the machine's own order: 9197 (0x23ED) becomes ED 23.
void PutU16(uint8_t* theAt, uint16_t theValue)
{
    theAt[0] = static_cast<uint8_t>(theValue);
    theAt[1] = static_cast<uint8_t>(theValue >> 8);
}

uint16_t GetU16(const uint8_t* theAt)
{
    return static_cast<uint16_t>(theAt[0] | (theAt[1] << 8));
}

// The user's own directory for the sockets: made 0700 when missing, refused when it belongs to
// someone else or others may enter it.
std::filesystem::path SocketDirectory()
{
    const char* theRuntime = std::getenv("XDG_RUNTIME_DIR");
    std::filesystem::path theDirectory = theRuntime && *theRuntime
                                             ? std::filesystem::path(theRuntime) / "orvane"
                                             : std::filesystem::path("/tmp") / ("orvane-" + std::to_string(getuid()));
    // EEXIST is accepted because the directory usually remains from an earlier run; the checks
    // below decide whether it may be used.
    if (mkdir(theDirectory.c_str(), 0700) != 0 && errno != EEXIST)
        throw cError("cannot make the directory for messages between programs: " + theDirectory.string() + ": " + std::strerror(errno));
    struct stat theStat = {};
    // lstat does not follow a symbolic link, so a link standing in for the directory fails
    // S_ISDIR. The mask 0077 catches any group or other permission: 0700 passes, 0750 is refused.
    if (lstat(theDirectory.c_str(), &theStat) != 0 || !S_ISDIR(theStat.st_mode) || theStat.st_uid != getuid()
        || (theStat.st_mode & 0077) != 0)
        throw cError("the directory for messages between programs is not the user's own: " + theDirectory.string());
    return theDirectory;
}

// False when the path and its closing zero do not fit sun_path, which is 108 bytes on Linux: 107
// characters pass, 108 do not.
bool MakeAddress(const std::filesystem::path& thePath, sockaddr_un& theAddress)
{
    std::memset(&theAddress, 0, sizeof theAddress);
    theAddress.sun_family = AF_UNIX;
    const std::string& theText = thePath.native();
    if (theText.size() >= sizeof theAddress.sun_path)
        return false;
    std::memcpy(theAddress.sun_path, theText.c_str(), theText.size() + 1);
    return true;
}

// A connected socket to the listener at thePath, or -1.
int Connect(const std::filesystem::path& thePath)
{
    sockaddr_un theAddress;
    if (!MakeAddress(thePath, theAddress))
        return -1;
    // SOCK_SEQPACKET keeps packet boundaries, so one send arrives as one recv and the format needs
    // no framing.
    int theSocket = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (theSocket < 0)
        return -1;
    if (connect(theSocket, reinterpret_cast<sockaddr*>(&theAddress), sizeof theAddress) != 0) {
        close(theSocket);
        return -1;
    }
    return theSocket;
}

}   // namespace

// Accepts connections, checks each sender, reads one packet from it and posts the message.
class cProgramLinkPeer : public QObject {
public:
    // Takes over theSocket, which must already be listening, and closes it in the destructor.
    cProgramLinkPeer(int theSocket, uint16_t theWindowHandle) : mySocket(theSocket), myWindowHandle(theWindowHandle)
    {
        myNotifier = new QSocketNotifier(theSocket, QSocketNotifier::Read, this);
        QObject::connect(myNotifier, &QSocketNotifier::activated, this, [this] {
            cApplication::Guarded([this] { Accept(); });
        });
    }
    ~cProgramLinkPeer() override
    {
        // The notifier must go before the descriptor is closed, or it would watch a closed number.
        // Left to QObject's child cleanup it would be deleted only after this body has run.
        delete myNotifier;
        close(mySocket);
    }

    uint32_t myRejectedCount = 0;

private:
    void Accept()
    {
        // The listening socket is nonblocking, so if the waiting connection has already gone this
        // returns -1 at once instead of stalling the event loop.
        int theConnection = accept4(mySocket, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (theConnection < 0)
            return;
        // The kernel supplies these from the connecting process; the packet itself carries no
        // identity.
        ucred theCredentials = {};
        socklen_t theLength = sizeof theCredentials;
        bool isSameUser = getsockopt(theConnection, SOL_SOCKET, SO_PEERCRED, &theCredentials, &theLength) == 0
                          && theCredentials.uid == getuid();
        if (!isSameUser) {
            ++myRejectedCount;
            close(theConnection);
            return;
        }
        // The sender writes its one packet right after connecting; wait briefly for it.
        uint8_t thePacket[kMaxPacket + 1];
        pollfd thePoll = {theConnection, POLLIN, 0};
        ssize_t theRead = -1;
        // The wait holds up the event loop for at most 200 ms. The buffer is one byte over the
        // limit so that an oversized packet, cut by recv to 65 bytes, is still refused by Decode;
        // cut to 64 it could pass for a whole one.
        if (poll(&thePoll, 1, 200) > 0)
            theRead = recv(theConnection, thePacket, sizeof thePacket, 0);
        close(theConnection);
        // A timeout counts as well, and so does a connection closed without a packet, such as the
        // one Exists makes.
        if (!Deliver(thePacket, theRead))
            ++myRejectedCount;
    }

    bool Deliver(const uint8_t* thePacket, ssize_t theSize)
    {
        if (theSize < 0)
            return false;
        std::optional<cProgramLink::Packet> thePacketRead = cProgramLink::Decode(thePacket, static_cast<size_t>(theSize));
        if (!thePacketRead)
            return false;
        uint16_t theMessage = thePacketRead->myMessage;
        if (theMessage >= WM_REGISTERED_FIRST) {
            // A registered message is known here by its name only.
            theMessage = cApplication::RegisterWindowMessage(thePacketRead->myName);
            if (theMessage == 0)
                return false;
        }
        cApplication* theApplication = cApplication::GetCurrent();
        return theApplication && theApplication->PostMessage(myWindowHandle, theMessage, thePacketRead->myWParam,
                                                             thePacketRead->myLParam);
    }

    int mySocket;
    uint16_t myWindowHandle;
    QSocketNotifier* myNotifier = nullptr;
};

// Creates the directory when it is missing, so this can throw cError, and with it Exists, Post and
// Listen. Different class names can share a path: "A.B" and "A_B" both give A_B.sock.
std::filesystem::path cProgramLink::GetSocketPath(std::string_view theClassName)
{
    std::string theName;
    for (char c : theClassName) {
        bool isKept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        theName += isKept ? c : '_';
    }
    if (theName.empty())
        theName = "_";
    return SocketDirectory() / (theName + ".sock");
}

std::unique_ptr<cProgramLink> cProgramLink::Listen(std::string_view theClassName, cView& theWindow)
{
    std::filesystem::path thePath = GetSocketPath(theClassName);
    // Only a successful connection proves that the name is taken; the file alone may have outlived
    // its program.
    if (int theOther = Connect(thePath); theOther >= 0) {
        close(theOther);
        return nullptr;   // a live program has the name
    }
    sockaddr_un theAddress;
    // Connect also answers -1 for a path that is too long, so the length is tested again here,
    // before anything is removed or opened.
    if (!MakeAddress(thePath, theAddress))
        throw cError("the path for messages between programs is too long: " + thePath.string());
    // bind fails on an existing file even when nobody listens on it.
    unlink(thePath.c_str());   // left behind by a program that ended
    int theSocket = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (theSocket < 0)
        throw cError(std::string("cannot make a socket for messages between programs: ") + std::strerror(errno));
    // The mode is set before listen, so no connection can succeed until the file is limited to its
    // owner.
    if (bind(theSocket, reinterpret_cast<sockaddr*>(&theAddress), sizeof theAddress) != 0 || chmod(thePath.c_str(), 0600) != 0
        || listen(theSocket, 8) != 0) {
        // Saved first because close may change errno.
        int theError = errno;
        close(theSocket);
        throw cError("cannot listen for messages between programs at " + thePath.string() + ": " + std::strerror(theError));
    }
    // The constructor is private, which std::make_unique cannot reach.
    std::unique_ptr<cProgramLink> theLink(new cProgramLink());
    // Set before the peer is made, so if that throws, the link's destructor still removes the
    // file.
    theLink->myPath = thePath;
    theLink->myPeer = std::make_unique<cProgramLinkPeer>(theSocket, theWindow.GetHandle());
    return theLink;
}

cProgramLink::~cProgramLink()
{
    myPeer.reset();
    if (!myPath.empty())
        unlink(myPath.c_str());
}

bool cProgramLink::Exists(std::string_view theClassName)
{
    int theSocket = Connect(GetSocketPath(theClassName));
    if (theSocket < 0)
        return false;
    close(theSocket);
    return true;
}

// True means that the whole packet was handed to the socket; the receiver may still drop it.
bool cProgramLink::Post(std::string_view theClassName, uint16_t theMessage, uint16_t theWParam, int32_t theLParam)
{
    Packet thePacket{theMessage, theWParam, theLParam, {}};
    // A registered number has meaning only inside its own program, so the name travels with it. An
    // overlong name is refused here because Encode would cut it into a different one.
    if (theMessage >= WM_REGISTERED_FIRST) {
        thePacket.myName = cApplication::GetRegisteredMessageName(theMessage);
        if (thePacket.myName.empty() || thePacket.myName.size() > kMaxNameLength)
            return false;
    }
    std::vector<uint8_t> theBytes = Encode(thePacket);
    int theSocket = Connect(GetSocketPath(theClassName));
    if (theSocket < 0)
        return false;
    // Without MSG_NOSIGNAL a receiver that closed early would raise SIGPIPE and end this program;
    // with it send fails and the answer is false.
    bool isSent = send(theSocket, theBytes.data(), theBytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(theBytes.size());
    close(theSocket);
    return isSent;
}

std::vector<uint8_t> cProgramLink::Encode(const Packet& thePacket)
{
    // A name of 5 bytes gives a 19-byte packet, and the length byte below is 19 - 14 = 5.
    std::vector<uint8_t> theBytes(kHeaderSize + std::min(thePacket.myName.size(), kMaxNameLength));
    std::memcpy(theBytes.data(), "OVWM", 4);
    theBytes[4] = kVersion;
    theBytes[5] = static_cast<uint8_t>(theBytes.size() - kHeaderSize);
    PutU16(&theBytes[6], thePacket.myMessage);
    PutU16(&theBytes[8], thePacket.myWParam);
    // Two halves, low one first, make a little-endian i32: -2 travels as FE FF FF FF.
    PutU16(&theBytes[10], static_cast<uint16_t>(static_cast<uint32_t>(thePacket.myLParam) & 0xFFFF));
    PutU16(&theBytes[12], static_cast<uint16_t>(static_cast<uint32_t>(thePacket.myLParam) >> 16));
    std::memcpy(theBytes.data() + kHeaderSize, thePacket.myName.data(), theBytes.size() - kHeaderSize);
    return theBytes;
}

std::optional<cProgramLink::Packet> cProgramLink::Decode(const uint8_t* theBytes, size_t theSize)
{
    // Must come first: the reads below reach up to byte 13.
    if (theSize < kHeaderSize || theSize > kMaxPacket)
        return std::nullopt;
    if (std::memcmp(theBytes, "OVWM", 4) != 0 || theBytes[4] != kVersion)
        return std::nullopt;
    size_t theNameLength = theBytes[5];
    // The length must match exactly, so both a cut name and trailing bytes are refused.
    if (theNameLength > kMaxNameLength || kHeaderSize + theNameLength != theSize)
        return std::nullopt;
    Packet thePacket;
    thePacket.myMessage = GetU16(theBytes + 6);
    thePacket.myWParam = GetU16(theBytes + 8);
    // The high half is widened to unsigned before the shift, as a promoted int could overflow into
    // its sign bit.
    thePacket.myLParam = static_cast<int32_t>(GetU16(theBytes + 10) | (static_cast<uint32_t>(GetU16(theBytes + 12)) << 16));
    thePacket.myName.assign(reinterpret_cast<const char*>(theBytes + kHeaderSize), theNameLength);
    // A registered message is known by its name only; any other carries none.
    if ((thePacket.myMessage >= WM_REGISTERED_FIRST) != (theNameLength != 0))
        return std::nullopt;
    return thePacket;
}

uint32_t cProgramLink::GetRejectedCount() const
{
    return myPeer ? myPeer->myRejectedCount : 0;
}
