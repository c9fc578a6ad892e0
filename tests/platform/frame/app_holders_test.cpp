/*
 * Tests the process-wide holders for the user, profile, connection and program directory, together
 * with starting diagnostics and subsystems without an application. The holders outlive each test,
 * so the tests put back what they set.
 */
#include "platform/frame/app_holders.h"

#include "platform/core/dyn_string.h"
#include "platform/core/profile.h"
#include "platform/frame/diagnostics.h"
#include "platform/frame/subsystem_init.h"

#include <gtest/gtest.h>

namespace {

// Counts living instances in the test's own variable, which makes destruction by the holder
// visible.
class CountedUser : public cAppUser {
public:
    explicit CountedUser(int& theAlive) : myAlive(theAlive) { ++myAlive; }
    ~CountedUser() override { --myAlive; }
    int& myAlive;
};

TEST(AppHolders, TheHolderOwnsOneUser)
{
    int alive = 0;
    SetAppUser(std::make_unique<CountedUser>(alive));
    cAppUser* first = GetAppUser();
    ASSERT_NE(first, nullptr);
    SetAppUser(std::make_unique<CountedUser>(alive));
    EXPECT_EQ(alive, 1);
    // The second user was built while the first still lived, so their addresses must differ.
    EXPECT_NE(GetAppUser(), first);
    SetAppUser(nullptr);
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(GetAppUser(), nullptr);
}

TEST(AppHolders, ProfileAndConnectionAreHeldNotOwned)
{
    EXPECT_EQ(GetAppProfile(), nullptr);
    cProfile profile(std::filesystem::path("/nonexistent/orvane.ini"));
    SetAppProfileObject(&profile);
    EXPECT_EQ(GetAppProfile(), &profile);
    // The holder keeps only a pointer to a local object, so it is emptied before the profile goes
    // out of scope.
    SetAppProfileObject(nullptr);
    EXPECT_EQ(GetAppConnection(), nullptr);
}

TEST(AppHolders, ProgramDirectoryVersionAndDiagnostics)
{
    cDynString& directory = GetProgramDirectory();
    directory.Append("/home/u/.local/share/orvane/");
    EXPECT_EQ(GetProgramDirectory(), "/home/u/.local/share/orvane/");
    // The reference is to the held string itself; clearing it leaves no path behind for later
    // tests.
    directory.Clear();
    EXPECT_EQ(GetProgramVersion(), 0x0100);   // 1.0
    EXPECT_EQ(GetApplication(), nullptr);     // no application in a program without windows
    EXPECT_TRUE(StartDiagnostics());
    StopDiagnostics();
}

TEST(AppHolders, AStartUpObjectBuildsNoControlOfItsOwn)
{
    cSubsystemInit init;
    init.Start();
    init.Stop();
    EXPECT_EQ(init.GetApplication(), nullptr);
}

} // namespace
