#pragma once
// The service's members: name, Argon2id digest of the password (libsodium's crypto_pwhash_str,
// which holds its own salt and cost), editor and suspended flags. Names match without regard to
// ASCII case. The table lives in members.txt in the root, one member a line, written whole and
// durably on every change; a password is never written anywhere, only its digest.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class lsMemberTable {
public:
    enum class Check { Good, WrongNameOrPassword, Suspended };
    static constexpr size_t kMaxPassword = 31;
    static constexpr size_t kMaxName = 64;

    struct Member {
        std::string myName;
        std::string myDigest;
        bool myIsEditor = false;
        bool myIsSuspended = false;
    };

    // Reads theRoot/members.txt; an absent file is an empty table. Lines that do not read are
    // skipped: a member whose line is damaged cannot log in, and nobody else is affected.
    static lsMemberTable Load(const std::filesystem::path& theRoot);

    // Adds or replaces a member with the digest of thePassword; false when the name or password is
    // not acceptable or the file could not be written.
    bool Add(std::string_view theName, std::string_view thePassword, bool theIsEditor = false, bool theIsSuspended = false);
    // The same with a digest made elsewhere; false also when it is no Argon2id digest.
    bool AddWithDigest(std::string_view theName, std::string_view theDigest, bool theIsEditor = false,
                       bool theIsSuspended = false);
    // An unknown name is checked against a fixed digest of no password, so that it takes as long
    // as a wrong password and the answer does not tell the two apart.
    Check Verify(std::string_view theName, std::string_view thePassword) const;
    // What a login of theName compares its password with: the member's digest, or the fixed one.
    std::string GetDigestToCheck(std::string_view theName) const;
    static bool IsMatch(const std::string& theDigest, std::string_view thePassword);
    // Replaces theName's digest by one made elsewhere (a checked change), written back first.
    bool ReplaceDigest(std::string_view theName, std::string theDigest);
    // Checks theCurrent and replaces the digest by theNew's, written back before it answers true.
    bool ChangePassword(std::string_view theName, std::string_view theCurrent, std::string_view theNew);

    const Member* Find(std::string_view theName) const;
    const std::vector<Member>& GetMembers() const { return myMembers; }

    static bool IsAcceptablePassword(std::string_view thePassword);
    static std::optional<std::string> MakeDigest(std::string_view thePassword);
    static bool IsSameName(std::string_view theLeft, std::string_view theRight);

private:
    bool Save() const;
    bool Put(Member theMember);
    Member* FindMutable(std::string_view theName);

    std::filesystem::path myFile;
    std::vector<Member> myMembers;
};
