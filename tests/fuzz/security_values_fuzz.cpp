// The [Security] values the local user reads from the profile: the HASH digest and the old
// scrambled password. The input's first byte picks the key (even: HASH, odd: the old key), the rest
// is its value. The user is made over that profile and asked about a password; the old key is
// always blank afterwards, and no value makes an empty password pass.

#include "platform/core/profile.h"
#include "platform/frame/app_holders.h"
#include "shell/user.h"
#include "tests/fixtures/frame/secret_store_stand_in.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

std::filesystem::path ProfilePath() { return OrvaneFuzzHome() / "orvane.ini"; }

std::string Line(std::string_view theKey, std::string_view theValue)
{
    return "[Security]\nUSER=Pat Member\n" + std::string(theKey) + "=" + std::string(theValue) + "\n";
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cFuzzInput input(data, size);
    const bool isOldKey = (input.Byte() & 1) != 0;
    std::string value(input.Rest());
    // A value is one line of the file.
    for (char& c : value)
        if (c == '\n' || c == '\r')
            c = ' ';
    std::ofstream(ProfilePath(), std::ios::binary | std::ios::trunc)
        << Line(isOldKey ? zUser::kLegacyPasswordKey : std::string_view("HASH"), value);
    return OrvaneFuzzRun([&] {
        cSecretStoreStandIn secrets;
        cProfile profile(ProfilePath());
        SetAppProfileObject(&profile);
        struct Reset {
            ~Reset() { SetAppProfileObject(nullptr); }
        } reset;
        zUser user;
        if (user.CheckPassword("") != 0) {
            std::fprintf(stderr, "an empty password passed\n");
            std::abort();
        }
        user.CheckPassword("tiger");
        cDynString old;
        if (isOldKey && profile.ProfileReadString(zUser::kSection, zUser::kLegacyPasswordKey, old) && old.GetLength() != 0) {
            std::fprintf(stderr, "the old password key was not blanked\n");
            std::abort();
        }
    });
}

void OrvaneFuzzSeeds(std::vector<std::string>& seeds)
{
    seeds.push_back(std::string(1, '\0') + zUser::MakeDigest("tiger"));
    seeds.push_back(std::string(1, '\0') + "$argon2id$v=19$m=4194304,t=4000,p=1$c2FsdHNhbHRzYWx0c2FsdA$aGFzaGhhc2hoYXNoaGFzaGhhc2hoYXNoaGFzaGhhc2g");
    seeds.push_back(std::string(1, '\0') + "$argon2id$v=19$m=65536,t=2,p=1$");
    std::string scrambled = "tiger";
    ScramblePassword(scrambled);
    seeds.push_back(std::string(1, '\1') + scrambled);
    seeds.push_back(std::string(1, '\1'));
}
