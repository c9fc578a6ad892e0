#include "items/registrar.h"

#include "platform/ui/bureaucrat.h"

#include <gtest/gtest.h>

namespace {

constexpr zOID kItem{0x900u, 4101};
constexpr zOID kOther{0x901u, 4101};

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

} // namespace
