/*
 * Exercises messages between programs: a view listens under a class name on a Unix socket, and
 * posted messages or raw packets sent to that socket must reach its HandleMessage. The fixture
 * points XDG_RUNTIME_DIR at a temporary directory before the UI starts, so the sockets of a test
 * stay apart from those of real programs. Arrival depends on the event loop: a test posts first,
 * then runs the driver until the view's log has filled. A class name stays taken for as long as
 * the link object returned by Listen lives.
 */
#include "platform/ui/program_link.h"

#include "platform/ui/view.h"
#include "tests/fixtures/ui/ui_test.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

// A window that writes down the messages from other programs.
class cListeningView : public cView {
public:
    cListeningView() : cView(nullptr, cRect(0, 0, 10, 10)) {}
    intptr_t HandleMessage(uint16_t theMessage, uint16_t theWParam, intptr_t theLParam, uint16_t theWord) override
    {
        // Messages below WM_USER go unlogged, so ordinary window traffic cannot disturb a test
        // that waits for an exact log size.
        if (theMessage >= WM_USER)
            myLog.push_back(std::to_string(theMessage) + " " + std::to_string(theWParam) + " " + std::to_string(theLParam));
        return cView::HandleMessage(theMessage, theWParam, theLParam, theWord);
    }
    std::vector<std::string> myLog;
};

class ProgramLinkTest : public cUiTest {
protected:
    void SetUp() override
    {
        myRuntime = ::testing::TempDir() + "ui-runtime-" + std::to_string(getpid());
        mkdir(myRuntime.c_str(), 0700);
        const char* thePrevious = std::getenv("XDG_RUNTIME_DIR");
        // An unset variable and an empty one are both kept as the empty string, and TearDown
        // unsets the variable for either.
        myPrevious = thePrevious ? thePrevious : "";
        setenv("XDG_RUNTIME_DIR", myRuntime.c_str(), 1);
        cUiTest::SetUp();
    }
    void TearDown() override
    {
        // The base goes down first, while the variable still names the temporary directory; the
        // directory itself is removed last.
        cUiTest::TearDown();
        if (myPrevious.empty())
            unsetenv("XDG_RUNTIME_DIR");
        else
            setenv("XDG_RUNTIME_DIR", myPrevious.c_str(), 1);
        std::filesystem::remove_all(myRuntime);
    }
    // Sends raw bytes to the listener, as another program might.
    static void SendRaw(const std::filesystem::path& thePath, const std::vector<uint8_t>& theBytes)
    {
        // SOCK_SEQPACKET keeps packet boundaries, so the one send below arrives as one packet and
        // its length can be judged against its header.
        int theSocket = socket(AF_UNIX, SOCK_SEQPACKET, 0);
        sockaddr_un theAddress = {};
        theAddress.sun_family = AF_UNIX;
        // The address was zeroed and one byte is held back, so the path stays terminated even if
        // it has to be cut.
        std::strncpy(theAddress.sun_path, thePath.c_str(), sizeof theAddress.sun_path - 1);
        // A fatal assertion needs a void function, and it leaves just this helper: the calling
        // test goes on after a failed connect.
        ASSERT_EQ(connect(theSocket, reinterpret_cast<sockaddr*>(&theAddress), sizeof theAddress), 0);
        send(theSocket, theBytes.data(), theBytes.size(), 0);
        close(theSocket);
    }
    std::string myRuntime;
    std::string myPrevious;
};

TEST_F(ProgramLinkTest, MessagesArriveAtTheWindowOfTheClassInOrderWithTheirParameters)
{
    cListeningView theView;
    std::unique_ptr<cProgramLink> theLink = cProgramLink::Listen("KestrinDaemonClass", theView);
    ASSERT_NE(theLink, nullptr);
    uint16_t theDaemonMessage = cApplication::RegisterWindowMessage("KestrinDaemonMsg");
    EXPECT_TRUE(cProgramLink::Post("KestrinDaemonClass", theDaemonMessage, 101, 0x1234));
    // The negative lParam checks that the sign survives the trip; the other message carries
    // 0x1234, which the log shows as 4660.
    EXPECT_TRUE(cProgramLink::Post("KestrinDaemonClass", 9197, 0, -5));
    ASSERT_TRUE(Driver().RunUntil([&] { return theView.myLog.size() == 2; }));
    EXPECT_EQ(theView.myLog, (std::vector<std::string>{std::to_string(theDaemonMessage) + " 101 4660", "9197 0 -5"}));
}

TEST_F(ProgramLinkTest, WindowOfAClassExistsWhileItListens)
{
    EXPECT_FALSE(cProgramLink::Exists("OVUPG"));
    EXPECT_FALSE(cProgramLink::Post("OVUPG", WM_CLOSE, 0, 0));
    cListeningView theView;
    std::unique_ptr<cProgramLink> theLink = cProgramLink::Listen("OVUPG", theView);
    ASSERT_NE(theLink, nullptr);
    EXPECT_TRUE(cProgramLink::Exists("OVUPG"));
    EXPECT_EQ(cProgramLink::Listen("OVUPG", theView), nullptr) << "a live program has the name";
    // Destroying the link is what gives the name up; the view itself lives on.
    theLink.reset();
    EXPECT_FALSE(cProgramLink::Exists("OVUPG"));
}

TEST_F(ProgramLinkTest, SocketLeftBehindByAProgramThatEndedIsReplaced)
{
    std::filesystem::path thePath = cProgramLink::GetSocketPath("KestrinDaemonClass");
    int theDead = socket(AF_UNIX, SOCK_SEQPACKET, 0);
    sockaddr_un theAddress = {};
    theAddress.sun_family = AF_UNIX;
    std::strncpy(theAddress.sun_path, thePath.c_str(), sizeof theAddress.sun_path - 1);
    // Binding creates the socket file, but without a call to listen a connect to it is refused,
    // just as after a program that died. Closing the descriptor does not unlink the file.
    ASSERT_EQ(bind(theDead, reinterpret_cast<sockaddr*>(&theAddress), sizeof theAddress), 0);
    close(theDead);   // the file stays, nobody listens
    EXPECT_FALSE(cProgramLink::Exists("KestrinDaemonClass"));
    cListeningView theView;
    EXPECT_NE(cProgramLink::Listen("KestrinDaemonClass", theView), nullptr);
}

TEST_F(ProgramLinkTest, SocketsAreTheUsersOwnAndNamesCannotLeaveTheirDirectory)
{
    cListeningView theView;
    std::unique_ptr<cProgramLink> theLink = cProgramLink::Listen("../../etc/Evil Name", theView);
    ASSERT_NE(theLink, nullptr);
    EXPECT_EQ(theLink->GetPath().parent_path(), std::filesystem::path(myRuntime) / "orvane");
    // Dots, slashes and the blank each become an underscore: the six characters of "../../" give
    // the six leading ones, so no separator is left to climb out of the directory with.
    EXPECT_EQ(theLink->GetPath().filename(), "______etc_Evil_Name.sock");
    struct stat theStat = {};
    ASSERT_EQ(stat(theLink->GetPath().parent_path().c_str(), &theStat), 0);
    // The mask drops the file type bits that st_mode also carries, leaving the permissions to
    // compare.
    EXPECT_EQ(theStat.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(theLink->GetPath().c_str(), &theStat), 0);
    EXPECT_EQ(theStat.st_mode & 0777, 0600u);
}

TEST_F(ProgramLinkTest, MalformedPacketsAreDroppedAndCounted)
{
    cListeningView theView;
    std::unique_ptr<cProgramLink> theLink = cProgramLink::Listen("Orvane", theView);
    ASSERT_NE(theLink, nullptr);
    // Builds a 14-byte header followed by the name: four magic letters, a 1, the name length, the
    // message number with its low byte first, then six zero bytes. For 9197, which is 0x23ED, the
    // number is written as ED 23. theExtra appends zeros that the header does not account for.
    auto thePacket = [](uint16_t theMessage, std::string theName, size_t theExtra = 0) {
        std::vector<uint8_t> theBytes = {'O', 'V', 'W', 'M', 1, static_cast<uint8_t>(theName.size()),
                                         static_cast<uint8_t>(theMessage), static_cast<uint8_t>(theMessage >> 8), 0, 0, 0, 0, 0, 0};
        theBytes.insert(theBytes.end(), theName.begin(), theName.end());
        theBytes.resize(theBytes.size() + theExtra, 0);
        return theBytes;
    };
    std::vector<std::vector<uint8_t>> theBad = {
        {'O', 'V'},                                   // short
        thePacket(9197, "", 3),                        // longer than it says
        thePacket(9197, "name"),                       // a name on a plain message
        thePacket(0xC001, ""),                         // a registered message without its name
        thePacket(0xC001, std::string(33, 'x')),       // a name too long
    };
    theBad.push_back(thePacket(9197, ""));
    theBad.back()[0] = 'X';                           // wrong magic
    for (const std::vector<uint8_t>& theBytes : theBad)
        SendRaw(theLink->GetPath(), theBytes);
    // The well-formed packet goes last, so its arrival shows that the listener still works after
    // the bad ones.
    SendRaw(theLink->GetPath(), thePacket(9197, ""));
    ASSERT_TRUE(Driver().RunUntil([&] { return !theView.myLog.empty(); }));
    // Lets whatever is still waiting be handled before the log and the count are compared.
    EXPECT_TRUE(Driver().RunUntilIdle());
    EXPECT_EQ(theView.myLog, std::vector<std::string>{"9197 0 0"});
    // Six packets are bad: the five listed and the one with its magic spoiled.
    EXPECT_EQ(theLink->GetRejectedCount(), theBad.size());
}

}   // namespace
