#pragma once
// The local user: the one subscriber this client serves, as it knows him from run to run (member
// name, current password, the digest that lets him work off line, the time of his last completed
// update), kept in [Security] of the profile. Built once in start-up and held by the framing
// library (GetAppUser).
//
// The password itself never goes into the profile. When the user has asked for it to be entered
// for him ([Preferences] EnterPassword or [AutoSchedule] AutoConnect), it is kept in the desktop's
// secret service; otherwise, or without a secret service, it lives only in memory for the run.
// HASH holds an Argon2id digest with a random salt in its self-describing text form; anything else
// there counts as no digest. A password kept in [Security] Kestrin by an older profile is taken
// over once and the key blanked.

#include "platform/frame/app_holders.h"
#include "platform/frame/time_stamp.h"

#include <cstdint>
#include <string>
#include <string_view>

class cProfile;

class zUser : public cAppUser {
    OV_CLASS(zUser, cAppUser)

    static constexpr std::string_view kSection = "Security";
    static constexpr std::string_view kLegacyPasswordKey = "Kestrin";

    // Reads [Security] through the application's profile (GetAppProfile).
    zUser();
    ~zUser() override;
    zUser(const zUser&) = delete;
    zUser& operator=(const zUser&) = delete;

    const std::string& GetUserName() const override { return myUserName; }
    // The current password, normalised; empty when it is neither kept nor entered in this run.
    std::string_view GetPassword() const { return myPassword; }
    bool HasDigest() const { return !myDigest.empty(); }

    // 1 when theText, normalised, is the current password, else 0. An empty text never passes;
    // without a digest only a password entered in this run can match.
    int CheckPassword(std::string_view theText) const;
    // Makes theText (normalised) the current password: a fresh digest into HASH, the password
    // into the secret service while the user asked for it to be kept, out of it otherwise.
    // An empty text keeps the digest. Answers 0.
    int SetPassword(std::string_view theText);

    const cTimeStamp& GetUpdateTime() const { return myUpdateTime; }
    void SetUpdateTime(const cTimeStamp& theTime);
    const cTimeStamp& GetReferenceTime() const { return myReferenceTime; }

    // Whether the profile asks for the password to be entered for the user.
    static bool IsKeepingPassword(const cProfile& theProfile);
    // The Argon2id digest text of thePassword; empty when it could not be made.
    static std::string MakeDigest(std::string_view thePassword);

private:
    void LoadUserName();
    void LoadPassword();
    void LoadHash();
    void LoadUpdateTime();
    void MigrateLegacyPassword();
    void KeepPassword();

    std::string myUserName;
    std::string myPassword;
    std::string myDigest;
    cProfile* myProfile;   // not owned
    cTimeStamp myUpdateTime;
    cTimeStamp myReferenceTime;
};

// The reversible form older profiles kept the password in: each character's low four bits
// combined with an entry of a 16-entry table chosen by the character stored before it. Read only
// to take such a password over; ScramblePassword makes such values for that path.
void ScramblePassword(std::string& theText);
void UnscramblePassword(std::string& theText);
