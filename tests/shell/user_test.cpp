// The local user through its profile: the bytes of orvane.ini are read back after every path, so
// a password that leaks into the file in any form fails here.

#include "platform/core/profile.h"
#include "shell/user.h"
#include "tests/fixtures/core/temp_home.h"
#include "tests/fixtures/frame/secret_store_stand_in.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Places a profile object over a file in a temporary home and makes it the one the program uses.
// Building a second zUser over the same file plays the part of the next run of the program.
class UserTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        myProfile = std::make_unique<cProfile>(myHome / "orvane.ini");
        SetAppProfileObject(myProfile.get());
    }
    // The global pointer is cleared here because the profile object is destroyed with the fixture
    // afterwards, and the pointer would otherwise dangle.
    void TearDown() override { SetAppProfileObject(nullptr); }

    void WriteProfile(const std::string& theText) { myHome.WriteFile("orvane.ini", theText); }
    std::string ProfileBytes() const { return myHome.ReadFile("orvane.ini"); }
    // Returns "<absent>" for a key that is not there, which keeps it apart from a key that is
    // present with an empty value.
    std::string Read(std::string_view theSection, std::string_view theKey) const
    {
        cDynString theText;
        return myProfile->ProfileReadString(theSection, theKey, theText) ? std::string(theText.View()) : "<absent>";
    }
    // Neither the password nor its old reversible form is anywhere in the file.
    void ExpectNotInProfile(const std::string& thePassword) const
    {
        // Scrambling works in place, so it is done on a copy and the plain form stays available
        // for the first search.
        std::string theScrambled = thePassword;
        ScramblePassword(theScrambled);
        const std::string theBytes = ProfileBytes();
        EXPECT_EQ(theBytes.find(thePassword), std::string::npos) << theBytes;
        EXPECT_EQ(theBytes.find(theScrambled), std::string::npos) << theBytes;
    }

    std::unique_ptr<cProfile> myProfile;
};

TEST_F(UserTest, SettingAPasswordWritesOnlyASaltedDigest)
{
    // Declared before the users, so it is destroyed after them and is there for as long as they
    // may call on it.
    cSecretStoreStandIn theSecrets;
    WriteProfile("[Security]\nUSER=Pat Member\n");
    zUser theUser;
    theUser.SetPassword("  tiger lily ");
    const std::string theFirst = Read("Security", "HASH");
    EXPECT_TRUE(theFirst.starts_with("$argon2id$")) << theFirst;
    // Searching for the trimmed text also catches the padded form, which contains it.
    ExpectNotInProfile("tiger lily");
    EXPECT_TRUE(theSecrets.GetSecrets().empty()) << "nothing asked for it to be kept";

    // A fresh salt each time: the same password never gives the same digest text.
    theUser.SetPassword("tiger lily");
    EXPECT_NE(Read("Security", "HASH"), theFirst);

    // Starts with nothing but what the file and the secret service hold. It can check a password
    // against the digest but cannot give the password back.
    zUser theNextRun;
    EXPECT_TRUE(theNextRun.HasDigest());
    EXPECT_EQ(theNextRun.GetPassword(), "") << "not kept, so asked for";
    EXPECT_EQ(theNextRun.CheckPassword("tiger lily"), 1);
    EXPECT_EQ(theNextRun.CheckPassword(" tiger lily  "), 1) << "blanks at the ends are not part of it";
    // Case counts, unlike the blanks at the ends.
    EXPECT_EQ(theNextRun.CheckPassword("Tiger lily"), 0);
    EXPECT_EQ(theNextRun.CheckPassword(""), 0);
    // Blanks alone are trimmed to nothing, so this is the empty password again and is refused like
    // it.
    EXPECT_EQ(theNextRun.CheckPassword("   "), 0);
}

TEST_F(UserTest, AKeptPasswordGoesToTheSecretServiceOnly)
{
    struct Case {
        const char* name;
        const char* preferences;
        cSecretStoreStandIn::Service service;
        bool isKept;
    };
    const Case kCases[] = {
        {"enter password, secret service", "[Preferences]\nEnterPassword=1\n", cSecretStoreStandIn::Service::Available, true},
        {"auto connect, secret service", "[AutoSchedule]\nAutoConnect=1\n", cSecretStoreStandIn::Service::Available, true},
        {"enter password, no secret service", "[Preferences]\nEnterPassword=1\n", cSecretStoreStandIn::Service::Absent, false},
        {"neither asked for", "[Preferences]\nEnterPassword=0\n", cSecretStoreStandIn::Service::Available, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        cSecretStoreStandIn theSecrets(c.service);
        WriteProfile(std::string("[Security]\nUSER=pat\n") + c.preferences);
        {
            // The user is gone at the end of this block, so what the next one knows can come only
            // from storage.
            zUser theUser;
            theUser.SetPassword("swordfish");
        }
        ExpectNotInProfile("swordfish");
        zUser theNextRun;
        EXPECT_EQ(theNextRun.GetPassword(), c.isKept ? "swordfish" : "");
        // The check must succeed in every case, kept or not, as it rests on the digest and not on
        // the kept password.
        EXPECT_EQ(theNextRun.CheckPassword("swordfish"), 1);
    }
}

TEST_F(UserTest, SwitchingKeepingOffTakesThePasswordOutOfTheSecretService)
{
    cSecretStoreStandIn theSecrets;
    WriteProfile("[Security]\nUSER=pat\n[Preferences]\nEnterPassword=1\n");
    zUser theUser;
    theUser.SetPassword("swordfish");
    // Makes sure that the password was filed under the user name first. Without this, an empty
    // store at the end would prove nothing.
    ASSERT_EQ(theSecrets.GetSecrets().count("pat"), 1u);
    myProfile->ProfileWriteInt("Preferences", "EnterPassword", 0);
    // The password is set again after the preference has changed, and the store is examined after
    // that. The text is copied into a string of its own so that the argument cannot refer to the
    // user's stored password while it is being replaced.
    theUser.SetPassword(std::string(theUser.GetPassword()));
    EXPECT_TRUE(theSecrets.GetSecrets().empty());
    EXPECT_EQ(theUser.CheckPassword("swordfish"), 1);
}

TEST_F(UserTest, WithoutADigestNothingButThisRunsPasswordMatches)
{
    cSecretStoreStandIn theSecrets;
    struct Case {
        const char* name;
        // The complete line for the profile, with its newline, or an empty text for no line at
        // all.
        const char* hash;
    };
    // No key, an empty value, a number from an old profile, a digest of another kind: all absent.
    const Case kCases[] = {{"no key", ""}, {"empty", "HASH=\n"}, {"number", "HASH=0\n"}, {"other kind", "HASH=$2y$10$abc\n"},
                          // A digest of a cost the program never writes would take gigabytes at every check.
                          {"planted cost", "HASH=$argon2id$v=19$m=4194304,t=4000,p=1$c2FsdHNhbHRzYWx0c2FsdA$"
                                           "aGFzaGhhc2hoYXNoaGFzaGhhc2hoYXNoaGFzaGhhc2g\n"}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        WriteProfile(std::string("[Security]\nUSER=pat\n") + c.hash);
        zUser theUser;
        EXPECT_FALSE(theUser.HasDigest());
        EXPECT_EQ(theUser.CheckPassword(""), 0) << "an empty password never passes";
        // A digest value of "0" must not be compared as text: with HASH=0 in the file, the
        // password "0" would then pass.
        EXPECT_EQ(theUser.CheckPassword("0"), 0);
        EXPECT_EQ(theUser.CheckPassword("anything"), 0);
    }
}

TEST_F(UserTest, AnOldFormPasswordIsTakenOverOnceAndTheKeyBlanked)
{
    for (bool isKeeping : {true, false}) {
        SCOPED_TRACE(isKeeping ? "kept" : "not kept");
        cSecretStoreStandIn theSecrets;
        // The two blanks inside belong to the password and must survive the takeover, unlike
        // blanks at the ends.
        std::string theOld = "old  secret";
        ScramblePassword(theOld);
        // HASH holds a number here, which is no digest, so the scrambled password is the one thing
        // to check against until a new digest has been made.
        WriteProfile("[Security]\nUSER=pat\nKestrin=" + theOld + "\nHASH=-12345\n[Preferences]\nEnterPassword="
                     + (isKeeping ? "1" : "0") + "\n");
        {
            zUser theUser;
            // Holds even when nothing is kept: the run that takes the old password over still
            // knows it, and later runs do not.
            EXPECT_EQ(theUser.GetPassword(), "old  secret");
            EXPECT_EQ(theUser.CheckPassword("old  secret"), 1);
        }
        // Read would give "<absent>" for a removed key, so the empty text shows that the key stays
        // and loses its value.
        EXPECT_EQ(Read("Security", "Kestrin"), "");
        EXPECT_TRUE(Read("Security", "HASH").starts_with("$argon2id$"));
        ExpectNotInProfile("old  secret");
        EXPECT_EQ(theSecrets.GetSecrets().count("pat"), isKeeping ? 1u : 0u);

        // Taken before the next user is built. A second takeover would make a digest with a new
        // salt and so change these bytes.
        const std::string theAfter = ProfileBytes();
        zUser theNextRun;
        EXPECT_EQ(ProfileBytes(), theAfter) << "nothing is left to migrate";
        EXPECT_EQ(theNextRun.CheckPassword("old  secret"), 1);
    }
}

TEST_F(UserTest, OldFormRoundTripsAtFullLengthWithoutNul)
{
    std::string theText = "abcdefghijklmnopqrstuvwxyz01234";   // 31 characters, the field's limit
    ASSERT_EQ(theText.size(), 31u);
    std::string theScrambled = theText;
    ScramblePassword(theScrambled);
    EXPECT_EQ(theScrambled.size(), 31u);
    EXPECT_NE(theScrambled, theText);
    // A NUL in the scrambled text would end it early wherever it is handled as a C string, and the
    // rest of the password would be lost.
    EXPECT_EQ(theScrambled.find('\0'), std::string::npos);
    UnscramblePassword(theScrambled);
    EXPECT_EQ(theScrambled, theText);
}

TEST_F(UserTest, UpdateTimeRoundTripsAboveTheSignedRange)
{
    WriteProfile("[Security]\nUSER=pat\n");
    {
        zUser theUser;
        // Without the key in the profile the time is zero rather than an error.
        EXPECT_TRUE(theUser.GetUpdateTime().IsZero());
        theUser.SetUpdateTime(cTimeStamp(0xF0000000u));
    }
    // The file holds the signed reading of the same 32 bits: 0xF0000000 is 4026531840 unsigned and
    // is written as -268435456. Reading it back as unsigned restores the value.
    EXPECT_EQ(Read("Security", "UPDATETIME"), std::to_string(static_cast<int32_t>(0xF0000000u)));
    zUser theNextRun;
    EXPECT_EQ(theNextRun.GetUpdateTime().GetValue(), 0xF0000000u);
    EXPECT_TRUE(theNextRun.GetReferenceTime().IsZero());
}

}   // namespace
