#include "items/registrar.h"

#include "documents/oid_object.h"
#include "platform/ui/bureaucrat.h"
#include "shell/post_do_command.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr zOID kItem{0x900u, 4101};
constexpr zOID kOther{0x901u, 4101};

class cCounter : public cBureaucrat {
public:
    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t) override
    {
        auto* id = dynamic_cast<zOIDObject*>(theArgument);
        myCommands.push_back(theCommand);
        myIDs.push_back(id ? id->GetzOID() : zOID());
        delete theArgument;
        return 1;
    }
    std::vector<uint16_t> myCommands;
    std::vector<zOID> myIDs;
};

int RunPosted()
{
    int count = 0;
    for (; zPostDoCommand* command = zPostDoCommand::GetHead(); ++count) {
        command->Run();
        delete command;
    }
    return count;
}


TEST(zRegistrar, ASecondRegistrationKeepsTheFirstAndUnregisteringForgetsIt)
{
    cBureaucrat window;
    zRegistrar::RegisterWindow(kItem, &window, 8658);
    zRegistrar::RegisterWindow(kItem, &window, 1);
    const zRegistration* registration = zRegistrar::Find(kItem, &window, zRegistrar::Registry::Windows);
    ASSERT_NE(registration, nullptr);
    EXPECT_EQ(registration->GetCommand(), 8658);
    EXPECT_TRUE(zRegistrar::IsTargetRegistered(&window, nullptr));
    EXPECT_TRUE(zRegistrar::IsTargetRegistered(&window, registration));
    zRegistrar::Unregister(kOther, &window, zRegistrar::Registry::Windows);   // not registered there
    EXPECT_TRUE(zRegistrar::IsObjectRegistered(&window));
    zRegistrar::Unregister(kItem, &window, zRegistrar::Registry::Windows);
    EXPECT_FALSE(zRegistrar::IsObjectRegistered(&window));
    EXPECT_FALSE(zRegistrar::IsTargetRegistered(&window, nullptr));
}

TEST(zRegistrar, AWindowTakesTheWatchersInsideItWhenItGoes)
{
    cBureaucrat window;
    cBureaucrat pane(&window);
    cBureaucrat control(&pane);
    cBureaucrat elsewhere;
    zRegistrar::RegisterWindow(kItem, &window, 8658);
    zRegistrar::RegisterWithValue(kOther, &control, 8657, 46);
    zRegistrar::RegisterWithValue(kOther, &elsewhere, 8657, 46);
    zRegistrar::RegisterWithValue(kItem, &window, 8965, 46);   // the window itself is not enclosed
    zRegistrar::UnregisterAll(&window);
    EXPECT_FALSE(zRegistrar::IsObjectRegistered(&control));
    EXPECT_FALSE(zRegistrar::IsObjectRegistered(&window));
    EXPECT_TRUE(zRegistrar::IsObjectRegistered(&elsewhere));
    zRegistrar::UnregisterAll(&elsewhere);
}

TEST(zRegistrar, AChangePostsTheFirstRegisteredCommandOnce)
{
    cCounter window;
    zRegistrar::RegisterWindow(kItem, &window, 8658);
    zRegistrar::RegisterWindow(kItem, &window, 9000);
    EXPECT_EQ(zRegistrar::CountRegistrations(kItem), 1u);
    // Two changes before the loop runs: one command waits, the second adds nothing.
    zRegistrar::NotifyItemChanged(kItem, kPrimaryIndex);
    zRegistrar::NotifyItemChanged(kItem, kSecondaryIndex);
    EXPECT_EQ(RunPosted(), 1);
    EXPECT_EQ(window.myCommands, std::vector<uint16_t>{8658});
    EXPECT_EQ(window.myIDs, std::vector<zOID>{kItem});
    zRegistrar::NotifyItemChanged(kItem, kPrimaryIndex);
    EXPECT_EQ(RunPosted(), 1) << "the next change after the command ran is posted again";
    zRegistrar::UnregisterAll(&window);
    EXPECT_EQ(zRegistrar::CountRegistrations(kItem), 0u);
    EXPECT_FALSE(zRegistrar::IsObjectRegistered(&window));
}

TEST(zRegistrar, ACommandWhoseRegistrationWentIsDropped)
{
    cCounter window;
    zRegistrar::RegisterWindow(kItem, &window, 8658);
    zRegistrar::PostToWindows(kItem);
    zRegistrar::Unregister(kItem, &window);
    EXPECT_EQ(RunPosted(), 1);
    EXPECT_TRUE(window.myCommands.empty());
}

} // namespace
