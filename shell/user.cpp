/*
 * Keeps the local user's name, password digest, kept password and update time in step between
 * memory, the profile and the secret store. Passwords go through Normalized before they are
 * compared, digested or kept, so the forms match. SetPassword and the takeover of an old password
 * both finish in KeepPassword, which makes the secret store follow the profile's settings.
 */
#include "shell/user.h"

#include "platform/core/dyn_string.h"
#include "platform/core/profile.h"
#include "platform/frame/secret_store.h"

#include <sodium.h>

#include <array>

namespace {

constexpr std::string_view kUserKey = "USER";
constexpr std::string_view kHashKey = "HASH";
constexpr std::string_view kUpdateTimeKey = "UPDATETIME";
constexpr std::string_view kDigestPrefix = "$argon2id$";

constexpr std::array<uint8_t, 16> kScrambleTable = {0x7, 0xC, 0x3, 0x9, 0xE, 0x1, 0xA, 0x5,
                                                    0xB, 0x2, 0xD, 0x6, 0x4, 0xF, 0x8, 0x3};
constexpr uint8_t kScrambleStart = 0x9;

// The working copy is wiped here, but the result is plain text that the caller must wipe or keep.
std::string Normalized(std::string_view theText)
{
    cDynString theCopy(theText);
    theCopy.Normalize();
    std::string theResult(theCopy.View());
    WipeSecret(theCopy);
    return theResult;
}

bool InitSodium()
{
    // sodium_init answers 1 when the library is already set up, so only a negative result is a
    // failure. The static holds the first answer, so a failure is not retried.
    static const bool isReady = sodium_init() >= 0;
    return isReady;
}

}   // namespace

void ScramblePassword(std::string& theText)
{
    uint8_t thePrevious = kScrambleStart;
    for (char& c : theText) {
        // The low four bits of the character just written pick the next entry: after a stored
        // 0x43, entry 3 is used.
        c = static_cast<char>(static_cast<uint8_t>(c) ^ kScrambleTable[thePrevious & 0xF]);
        thePrevious = static_cast<uint8_t>(c);
    }
}

void UnscramblePassword(std::string& theText)
{
    uint8_t thePrevious = kScrambleStart;
    for (char& c : theText) {
        // The stored byte is saved before c is overwritten, because it, not the decoded character,
        // picks the next entry.
        const uint8_t theStored = static_cast<uint8_t>(c);
        c = static_cast<char>(theStored ^ kScrambleTable[thePrevious & 0xF]);
        thePrevious = theStored;
    }
}

zUser::zUser() : myProfile(GetAppProfile())
{
    // The order matters: LoadPassword looks the password up by user name, and
    // MigrateLegacyPassword fills in only what the earlier steps left empty.
    LoadUserName();
    LoadHash();
    LoadPassword();
    LoadUpdateTime();
    MigrateLegacyPassword();
}

zUser::~zUser()
{
    WipeSecret(myPassword);
}

bool zUser::IsKeepingPassword(const cProfile& theProfile)
{
    return theProfile.ProfileReadInt("Preferences", "EnterPassword", 0) != 0
           || theProfile.ProfileReadInt("AutoSchedule", "AutoConnect", 0) != 0;
}

// Each call salts afresh, so two digests of one password differ as text and can only be checked
// with crypto_pwhash_str_verify.
std::string zUser::MakeDigest(std::string_view thePassword)
{
    if (!InitSodium())
        return {};
    std::array<char, crypto_pwhash_STRBYTES> theText{};
    if (crypto_pwhash_str(theText.data(), thePassword.data(), thePassword.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return std::string(theText.data());
}

void zUser::LoadUserName()
{
    cDynString theText;
    if (myProfile && myProfile->ProfileReadString(kSection, kUserKey, theText))
        myUserName = std::string(theText.View());
}

void zUser::LoadHash()
{
    cDynString theText;
    if (!myProfile || !myProfile->ProfileReadString(kSection, kHashKey, theText) || !theText.View().starts_with(kDigestPrefix))
        return;
    // Only a digest of the cost MakeDigest gives is checked: a damaged or planted one could ask
    // for gigabytes and hours at every check. Any other counts as none, and the next session
    // stores a fresh one.
    const std::string theDigest(theText.View());
    // The answer is 1 for another cost and -1 for text that cannot be parsed, so only 0 lets the
    // digest in.
    if (InitSodium() && crypto_pwhash_str_needs_rehash(theDigest.c_str(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                                       crypto_pwhash_MEMLIMIT_INTERACTIVE) == 0)
        myDigest = theDigest;
}

void zUser::LoadPassword()
{
    if (!myProfile || myUserName.empty() || !IsKeepingPassword(*myProfile))
        return;
    if (std::optional<std::string> theKept = cSecretStore::Get().Lookup(myUserName)) {
        myPassword = Normalized(*theKept);
        WipeSecret(*theKept);
    }
}

void zUser::LoadUpdateTime()
{
    int32_t theValue = 0;
    if (myProfile && myProfile->ProfileReadInt(kSection, kUpdateTimeKey, &theValue))
        myUpdateTime.SetValue(static_cast<uint32_t>(theValue));
}

// The old form sits in the plain profile where anyone who reads the file can undo it: it moves
// to the secret service (when keeping is asked for), a digest is made from it when HASH holds
// none of ours, and the key is blanked whatever else happens.
void zUser::MigrateLegacyPassword()
{
    cDynString theStored;
    if (!myProfile || !myProfile->ProfileReadString(kSection, kLegacyPasswordKey, theStored) || theStored.GetLength() == 0)
        return;
    std::string theText(theStored.View());
    WipeSecret(theStored);
    UnscramblePassword(theText);
    std::string thePassword = Normalized(theText);
    WipeSecret(theText);
    // Blanked before the test for empty, so a value that normalises to nothing is cleared too.
    myProfile->ProfileWriteString(kSection, kLegacyPasswordKey, "");
    if (thePassword.empty())
        return;
    if (myPassword.empty())
        myPassword = thePassword;
    if (myDigest.empty()) {
        myDigest = MakeDigest(thePassword);
        if (!myDigest.empty())
            myProfile->ProfileWriteString(kSection, kHashKey, myDigest);
    }
    WipeSecret(thePassword);
    KeepPassword();
}

// A digest, when there is one, decides alone. Without it the sizes are compared first, because
// sodium_memcmp reads the same number of bytes from both sides.
int zUser::CheckPassword(std::string_view theText) const
{
    std::string theCopy = Normalized(theText);
    int theResult = 0;
    if (theCopy.empty())
        theResult = 0;
    else if (!myDigest.empty())
        theResult = crypto_pwhash_str_verify(myDigest.c_str(), theCopy.data(), theCopy.size()) == 0 ? 1 : 0;
    else if (myPassword.size() == theCopy.size())
        theResult = sodium_memcmp(myPassword.data(), theCopy.data(), theCopy.size()) == 0 ? 1 : 0;
    WipeSecret(theCopy);
    return theResult;
}

int zUser::SetPassword(std::string_view theText)
{
    // The new value is made before myPassword is wiped, as theText may be the view that
    // GetPassword returns.
    std::string theNew = Normalized(theText);
    WipeSecret(myPassword);
    myPassword = std::move(theNew);
    if (!myPassword.empty()) {
        std::string theDigest = MakeDigest(myPassword);
        if (!theDigest.empty()) {
            myDigest = std::move(theDigest);
            if (myProfile)
                myProfile->ProfileWriteString(kSection, kHashKey, myDigest);
        }
    }
    KeepPassword();
    return 0;
}

void zUser::KeepPassword()
{
    if (myUserName.empty())
        return;
    cSecretStore& theStore = cSecretStore::Get();
    // A failed Store counts as not kept, so Clear then removes an older password left under this
    // name.
    const bool isKept = myProfile && !myPassword.empty() && IsKeepingPassword(*myProfile)
                        && theStore.Store(myUserName, myPassword);
    if (!isKept)
        theStore.Clear(myUserName);
}

void zUser::SetUpdateTime(const cTimeStamp& theTime)
{
    myUpdateTime = theTime;
    // A value above 2147483647 is stored as a negative number, 3000000000 as -1294967296, and the
    // cast in LoadUpdateTime turns it back.
    if (myProfile)
        myProfile->ProfileWriteInt(kSection, kUpdateTimeKey, static_cast<int32_t>(myUpdateTime.GetValue()));
}
