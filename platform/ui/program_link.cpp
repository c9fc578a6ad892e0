#include "platform/ui/program_link.h"

#include "platform/core/error.h"
#include "platform/ui/application.h"
#include "platform/ui/view.h"

#include <QObject>
#include <QSocketNotifier>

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
constexpr size_t kHeaderSize = 4 + 1 + 1 + 2 + 2 + 4;   // magic, version, name length, message, wParam, lParam
constexpr size_t kMaxNameLength = 32;
constexpr size_t kMaxPacket = 64;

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
    if (mkdir(theDirectory.c_str(), 0700) != 0 && errno != EEXIST)
        throw cError("cannot make the directory for messages between programs: " + theDirectory.string() + ": " + std::strerror(errno));
    struct stat theStat = {};
    if (lstat(theDirectory.c_str(), &theStat) != 0 || !S_ISDIR(theStat.st_mode) || theStat.st_uid != getuid()
        || (theStat.st_mode & 0077) != 0)
        throw cError("the directory for messages between programs is not the user's own: " + theDirectory.string());
    return theDirectory;
}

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
    cProgramLinkPeer(int theSocket, uint16_t theWindowHandle) : mySocket(theSocket), myWindowHandle(theWindowHandle)
    {
        myNotifier = new QSocketNotifier(theSocket, QSocketNotifier::Read, this);
        QObject::connect(myNotifier, &QSocketNotifier::activated, this, [this] {
            cApplication::Guarded([this] { Accept(); });
        });
    }
    ~cProgramLinkPeer() override
    {
        delete myNotifier;
        close(mySocket);
    }

    uint32_t myRejectedCount = 0;

private:
    void Accept()
    {
        int theConnection = accept4(mySocket, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (theConnection < 0)
            return;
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
        if (poll(&thePoll, 1, 200) > 0)
            theRead = recv(theConnection, thePacket, sizeof thePacket, 0);
        close(theConnection);
        if (!Deliver(thePacket, theRead))
            ++myRejectedCount;
    }

    bool Deliver(const uint8_t* thePacket, ssize_t theSize)
    {
        if (theSize < static_cast<ssize_t>(kHeaderSize) || theSize > static_cast<ssize_t>(kMaxPacket))
            return false;
        if (std::memcmp(thePacket, "OVWM", 4) != 0 || thePacket[4] != kVersion)
            return false;
        size_t theNameLength = thePacket[5];
        if (theNameLength > kMaxNameLength || kHeaderSize + theNameLength != static_cast<size_t>(theSize))
            return false;
        uint16_t theMessage = GetU16(thePacket + 6);
        uint16_t theWParam = GetU16(thePacket + 8);
        int32_t theLParam = static_cast<int32_t>(GetU16(thePacket + 10) | (static_cast<uint32_t>(GetU16(thePacket + 12)) << 16));
        if (theMessage >= WM_REGISTERED_FIRST) {
            // A registered message is known here by its name only.
            if (theNameLength == 0)
                return false;
            std::string_view theName(reinterpret_cast<const char*>(thePacket + kHeaderSize), theNameLength);
            theMessage = cApplication::RegisterWindowMessage(theName);
            if (theMessage == 0)
                return false;
        } else if (theNameLength != 0) {
            return false;
        }
        cApplication* theApplication = cApplication::GetCurrent();
        return theApplication && theApplication->PostMessage(myWindowHandle, theMessage, theWParam, theLParam);
    }

    int mySocket;
    uint16_t myWindowHandle;
    QSocketNotifier* myNotifier = nullptr;
};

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
    if (int theOther = Connect(thePath); theOther >= 0) {
        close(theOther);
        return nullptr;   // a live program has the name
    }
    sockaddr_un theAddress;
    if (!MakeAddress(thePath, theAddress))
        throw cError("the path for messages between programs is too long: " + thePath.string());
    unlink(thePath.c_str());   // left behind by a program that ended
    int theSocket = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (theSocket < 0)
        throw cError(std::string("cannot make a socket for messages between programs: ") + std::strerror(errno));
    if (bind(theSocket, reinterpret_cast<sockaddr*>(&theAddress), sizeof theAddress) != 0 || chmod(thePath.c_str(), 0600) != 0
        || listen(theSocket, 8) != 0) {
        int theError = errno;
        close(theSocket);
        throw cError("cannot listen for messages between programs at " + thePath.string() + ": " + std::strerror(theError));
    }
    std::unique_ptr<cProgramLink> theLink(new cProgramLink());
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

bool cProgramLink::Post(std::string_view theClassName, uint16_t theMessage, uint16_t theWParam, int32_t theLParam)
{
    std::string_view theName;
    if (theMessage >= WM_REGISTERED_FIRST) {
        theName = cApplication::GetRegisteredMessageName(theMessage);
        if (theName.empty() || theName.size() > kMaxNameLength)
            return false;
    }
    uint8_t thePacket[kMaxPacket] = {};
    std::memcpy(thePacket, "OVWM", 4);
    thePacket[4] = kVersion;
    thePacket[5] = static_cast<uint8_t>(theName.size());
    PutU16(thePacket + 6, theMessage);
    PutU16(thePacket + 8, theWParam);
    PutU16(thePacket + 10, static_cast<uint16_t>(static_cast<uint32_t>(theLParam) & 0xFFFF));
    PutU16(thePacket + 12, static_cast<uint16_t>(static_cast<uint32_t>(theLParam) >> 16));
    if (!theName.empty())
        std::memcpy(thePacket + kHeaderSize, theName.data(), theName.size());
    int theSocket = Connect(GetSocketPath(theClassName));
    if (theSocket < 0)
        return false;
    size_t theSize = kHeaderSize + theName.size();
    bool isSent = send(theSocket, thePacket, theSize, MSG_NOSIGNAL) == static_cast<ssize_t>(theSize);
    close(theSocket);
    return isSent;
}

uint32_t cProgramLink::GetRejectedCount() const
{
    return myPeer ? myPeer->myRejectedCount : 0;
}
