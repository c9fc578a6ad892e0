/*
 * Checks how the program's home directory is chosen, made and handed out. Locate and
 * FindHomeOption work on the values passed to them, so their rules are tested without touching the
 * environment. The fixture tests set the real variable and go through Get, calling Reset first so
 * that the home is worked out afresh.
 */
#include "platform/core/program_home.h"

#include "tests/fixtures/core/temp_home.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

TEST(ProgramHome, LocatesByTheFirstValueThatIsSet)
{
    // Null means not set, and an empty string is treated the same way. The XDG and user values are
    // bases to which orvane is added, and a relative XDG value is passed over.
    struct {
        const char* myOrvane;
        const char* myOption;
        const char* myXdg;
        const char* myUser;
        std::optional<fs::path> myHome;
    } cases[] = {
        {"/o", "/opt", "/xdg", "/u", fs::path("/o")},
        {"", "/opt", "/xdg", "/u", fs::path("/opt")},
        {nullptr, nullptr, "/xdg", "/u", fs::path("/xdg/orvane")},
        {nullptr, nullptr, "relative/xdg", "/u", fs::path("/u/.local/share/orvane")},
        {nullptr, nullptr, "", "/u/", fs::path("/u/.local/share/orvane")},
        {nullptr, nullptr, nullptr, nullptr, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.myHome ? c.myHome->string() : "none");
        EXPECT_EQ(cProgramHome::Locate(c.myOrvane, c.myOption, c.myXdg, c.myUser), c.myHome);
    }
    // A relative home is not passed over but completed from the current directory.
    EXPECT_EQ(cProgramHome::Locate("rel/home", nullptr, nullptr, nullptr), fs::current_path() / "rel/home");
}

TEST(ProgramHome, FindsTheHomeOptionInBothForms)
{
    const char* spaced[] = {"orvane", "B", "--home", "/h"};
    const char* joined[] = {"orvane", "--home=/j", "B"};
    // --homely only begins like the option, and the last --home has no value after it, so neither
    // counts.
    const char* none[] = {"orvane", "--homely", "--home"};
    EXPECT_EQ(cProgramHome::FindHomeOption(4, spaced), "/h");
    EXPECT_EQ(cProgramHome::FindHomeOption(3, joined), "/j");
    EXPECT_EQ(cProgramHome::FindHomeOption(3, none), std::nullopt);
}

TEST_F(TempHomeTest, HomeIsMadeWhenMissing)
{
    auto inner = myHome / "Not Yet" / "Home";
    ::setenv("ORVANE_HOME", inner.c_str(), 1);
    cProgramHome::Reset();
    EXPECT_EQ(cProgramHome::Get(), inner);
    EXPECT_TRUE(fs::is_directory(inner));   // made as named: the user chose its case
    EXPECT_EQ(cProgramHome::GetSpec().GetDirectory(), cProgramHome::GetSpec().GetFullPath());
    EXPECT_EQ(GetModuleFileSpec().GetDirectory(), cProgramHome::GetSpec().GetFullPath());
    EXPECT_FALSE(GetModuleFileSpec().GetNameString().IsEmpty());
}

TEST_F(TempHomeTest, OptionCountsOnlyWithoutOrvaneHome)
{
    ::unsetenv("ORVANE_HOME");
    cProgramHome::Reset();
    // With the variable gone the option is used; if both were set, the variable would win.
    cProgramHome::SetHomeOption((myHome / "from-option").string());
    EXPECT_EQ(cProgramHome::Get(), myHome / "from-option");
}

} // namespace
