/*
 * Drives lsMemberTable through adding, checking and changing passwords, with a second Load from
 * the same directory to show what reached members.txt. Each test has a temporary directory of its
 * own, made in SetUp and removed in TearDown, so no member carries over from one test to another.
 */
#include "localservice/member_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

class MemberTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "members-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        myRoot = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(myRoot); }
    std::string FileText() const
    {
        std::ifstream in(myRoot / "members.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path myRoot;
};

TEST_F(MemberTableTest, KeepsOnlyAnArgon2idDigestThatChecksThePasswordAfterAReload)
{
    lsMemberTable table = lsMemberTable::Load(myRoot);
    ASSERT_TRUE(table.Add("Demo", "orvane"));
    const std::string text = FileText();
    // The raw file is searched, so the clear password would be found in whatever field it stood.
    EXPECT_EQ(text.find("orvane"), std::string::npos);
    EXPECT_NE(text.find("$argon2id$"), std::string::npos);
    EXPECT_EQ(std::filesystem::status(myRoot / "members.txt").permissions() & std::filesystem::perms::others_read,
              std::filesystem::perms::none);

    const lsMemberTable reloaded = lsMemberTable::Load(myRoot);
    EXPECT_EQ(reloaded.Verify("demo", "orvane"), lsMemberTable::Check::Good);
    EXPECT_EQ(reloaded.Verify("DEMO", "orvane"), lsMemberTable::Check::Good);
    // Passwords keep their case although names do not. An unknown name, as on the next line, gets
    // the same answer as a wrong password.
    EXPECT_EQ(reloaded.Verify("demo", "Orvane"), lsMemberTable::Check::WrongNameOrPassword);
    EXPECT_EQ(reloaded.Verify("demo2", "orvane"), lsMemberTable::Check::WrongNameOrPassword);
    // The lookup ignores case, but the name comes back as it was spelled in Add.
    EXPECT_EQ(reloaded.Find("dEmO")->myName, "Demo");
}

TEST_F(MemberTableTest, ASuspendedMemberIsToldApartOnlyWithTheRightPassword)
{
    lsMemberTable table = lsMemberTable::Load(myRoot);
    ASSERT_TRUE(table.Add("gone", "pw", false, true));
    EXPECT_EQ(table.Verify("gone", "pw"), lsMemberTable::Check::Suspended);
    // With a wrong password the answer does not reveal that the member exists and is suspended.
    EXPECT_EQ(table.Verify("gone", "other"), lsMemberTable::Check::WrongNameOrPassword);
}

TEST_F(MemberTableTest, PasswordChangeChecksTheCurrentOneAndTheNewOnesLength)
{
    lsMemberTable table = lsMemberTable::Load(myRoot);
    ASSERT_TRUE(table.Add("demo", "orvane"));
    struct Case {
        const char* name;
        const char* current;
        std::string next;
        bool isChanged;
    };
    // The cases share one file and run in order. The only one that changes the password stands
    // last, because those before it need "orvane" to be current still.
    const Case kCases[] = {
        {"wrong current", "nope", "fresh", false},
        {"empty new", "orvane", "", false},
        {"32 characters", "orvane", std::string(32, 'x'), false},
        {"31 characters", "orvane", std::string(31, 'x'), true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        lsMemberTable current = lsMemberTable::Load(myRoot);
        EXPECT_EQ(current.ChangePassword("DEMO", c.current, c.next), c.isChanged);
        const lsMemberTable reloaded = lsMemberTable::Load(myRoot);
        // A refused change must leave the old password working, and the fresh Load shows that this
        // holds in the file too.
        EXPECT_EQ(reloaded.Verify("demo", c.isChanged ? c.next : "orvane"), lsMemberTable::Check::Good);
    }
}

TEST_F(MemberTableTest, ADamagedLineCostsOnlyThatMember)
{
    lsMemberTable table = lsMemberTable::Load(myRoot);
    ASSERT_TRUE(table.Add("demo", "orvane"));
    // One line has no tab at all and the other has nothing before its tab. Both are skipped
    // without an error, so the count stays at 1.
    std::ofstream(myRoot / "members.txt", std::ios::app) << "broken line without fields\n\tno name\n";
    const lsMemberTable reloaded = lsMemberTable::Load(myRoot);
    EXPECT_EQ(reloaded.GetMembers().size(), 1u);
    EXPECT_EQ(reloaded.Verify("demo", "orvane"), lsMemberTable::Check::Good);
}

} // namespace
