/*
 * Keeps the members in a vector that mirrors a tab-separated text file, and checks and changes
 * their passwords through libsodium. Load sets the file path and fills the vector, so a table has
 * to come from it before anything can be saved. Both ways of adding a member end in Put, which
 * replaces or appends and then has Save rewrite the whole file. A login takes a digest from
 * GetDigestToCheck and hands it to IsMatch; Verify does both at once and adds the suspended flag.
 */
#include "localservice/member_table.h"

#include "localservice/durable_file.h"

#include <sodium.h>
#include <sstream>
#include <utility>

namespace {

// Tabs and line ends would break the file's lines.
bool IsAcceptableName(std::string_view theName)
{
    if (theName.empty() || theName.size() > lsMemberTable::kMaxName)
        return false;
    // The bytes are taken as unsigned so that those from 0x80 up, as in UTF-8 names, pass; as
    // negative chars they would fall below 0x20.
    for (unsigned char c : theName)
        if (c < 0x20 || c == 0x7F)
            return false;
    return true;
}

bool EnsureSodium()
{
    // sodium_init answers 1 when the library was already set up, which counts as ready. The static
    // runs it once, even with several threads calling, and a failure is kept as well.
    static const bool isReady = sodium_init() >= 0;
    return isReady;
}

} // namespace

lsMemberTable lsMemberTable::Load(const std::filesystem::path& theRoot)
{
    lsMemberTable table;
    // The path is set before the read, so that an empty table from an absent file can still be
    // saved.
    table.myFile = theRoot / "members.txt";
    const std::optional<std::string> text = lsDurableFile::Read(table.myFile);
    if (!text)
        return table;
    std::istringstream lines(*text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        Member member;
        std::string flags;
        if (!std::getline(fields, member.myName, '\t') || !std::getline(fields, member.myDigest, '\t'))
            continue;
        // The flags may be missing: a line of just a name and a digest is a plain member.
        std::getline(fields, flags);
        // Of two lines whose names differ only in case, the first one counts.
        if (!IsAcceptableName(member.myName) || member.myDigest.empty() || table.Find(member.myName))
            continue;
        member.myIsEditor = flags.find("editor") != std::string::npos;
        member.myIsSuspended = flags.find("suspended") != std::string::npos;
        table.myMembers.push_back(std::move(member));
    }
    return table;
}

bool lsMemberTable::IsSameName(std::string_view theLeft, std::string_view theRight)
{
    if (theLeft.size() != theRight.size())
        return false;
    for (size_t i = 0; i < theLeft.size(); ++i) {
        // Only A to Z are folded; bytes outside ASCII must be equal as they stand.
        unsigned char a = theLeft[i], b = theRight[i];
        if (a >= 'A' && a <= 'Z')
            a = a - 'A' + 'a';
        if (b >= 'A' && b <= 'Z')
            b = b - 'A' + 'a';
        if (a != b)
            return false;
    }
    return true;
}

bool lsMemberTable::IsAcceptablePassword(std::string_view thePassword)
{
    return !thePassword.empty() && thePassword.size() <= kMaxPassword;
}

std::optional<std::string> lsMemberTable::MakeDigest(std::string_view thePassword)
{
    if (!EnsureSodium())
        return std::nullopt;
    char digest[crypto_pwhash_STRBYTES];
    // Each call draws a new salt, so two digests of one password differ and can only be compared
    // through IsMatch. The usual cause of a failure is too little memory.
    if (crypto_pwhash_str(digest, thePassword.data(), thePassword.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return std::nullopt;
    return std::string(digest);
}

// The pointer goes into myMembers and holds only until a member is appended.
const lsMemberTable::Member* lsMemberTable::Find(std::string_view theName) const
{
    for (const Member& member : myMembers)
        if (IsSameName(member.myName, theName))
            return &member;
    return nullptr;
}

lsMemberTable::Member* lsMemberTable::FindMutable(std::string_view theName)
{
    return const_cast<Member*>(Find(theName));
}

bool lsMemberTable::Add(std::string_view theName, std::string_view thePassword, bool theIsEditor, bool theIsSuspended)
{
    if (!IsAcceptableName(theName) || !IsAcceptablePassword(thePassword))
        return false;
    std::optional<std::string> digest = MakeDigest(thePassword);
    if (!digest)
        return false;
    return Put({std::string(theName), *digest, theIsEditor, theIsSuspended});
}

bool lsMemberTable::AddWithDigest(std::string_view theName, std::string_view theDigest, bool theIsEditor,
                                  bool theIsSuspended)
{
    // A digest that libsodium cannot read as Argon2id would let nobody in, or break the file.
    const std::string digest(theDigest);
    // crypto_pwhash_STRBYTES counts the closing zero, hence >=. The rehash call answers -1 for a
    // digest it cannot read and 1 for one of another cost, so digests of other costs are taken.
    if (!IsAcceptableName(theName) || !EnsureSodium() || digest.size() >= crypto_pwhash_STRBYTES
        || !digest.starts_with(crypto_pwhash_argon2id_STRPREFIX) || digest.find_first_of("\t\r\n") != std::string::npos
        || crypto_pwhash_str_needs_rehash(digest.c_str(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE) < 0)
        return false;
    return Put({std::string(theName), digest, theIsEditor, theIsSuspended});
}

bool lsMemberTable::Put(Member theMember)
{
    // The whole record is replaced, spelling and flags included: putting "ANN" over "Ann" leaves
    // one member, "ANN", in the same place.
    if (Member* old = FindMutable(theMember.myName))
        *old = std::move(theMember);
    else
        myMembers.push_back(std::move(theMember));
    return Save();
}

std::string lsMemberTable::GetDigestToCheck(std::string_view theName) const
{
    // Made once, of a password longer than any that is taken: nothing matches it.
    static const std::string theDummy = MakeDigest(std::string(kMaxPassword + 1, '-')).value_or(std::string());
    const Member* member = Find(theName);
    return member ? member->myDigest : theDummy;
}

bool lsMemberTable::IsMatch(const std::string& theDigest, std::string_view thePassword)
{
    // Salt and cost are read from the digest itself. No table is touched, so the worker of
    // lsPasswordChecks can call this from its own thread.
    return EnsureSodium() && !theDigest.empty()
           && crypto_pwhash_str_verify(theDigest.c_str(), thePassword.data(), thePassword.size()) == 0;
}

lsMemberTable::Check lsMemberTable::Verify(std::string_view theName, std::string_view thePassword) const
{
    // The digest work comes before the member is looked at, so an unknown name costs it too.
    // Suspension is told only to someone who gave the right password.
    const bool isMatch = IsMatch(GetDigestToCheck(theName), thePassword);
    const Member* member = Find(theName);
    if (!member || !isMatch)
        return Check::WrongNameOrPassword;
    return member->myIsSuspended ? Check::Suspended : Check::Good;
}

bool lsMemberTable::ReplaceDigest(std::string_view theName, std::string theDigest)
{
    Member* member = FindMutable(theName);
    if (!member)
        return false;
    // The old digest is held until the file is written; if Save fails it goes back, so that memory
    // and file agree.
    std::string old = std::exchange(member->myDigest, std::move(theDigest));
    if (Save())
        return true;
    member->myDigest = std::move(old);
    return false;
}

bool lsMemberTable::ChangePassword(std::string_view theName, std::string_view theCurrent, std::string_view theNew)
{
    // The cheap tests stand before the costly Verify. Only a wrong password refuses here, so a
    // suspended member can still change theirs.
    if (!Find(theName) || !IsAcceptablePassword(theNew) || Verify(theName, theCurrent) == Check::WrongNameOrPassword)
        return false;
    std::optional<std::string> digest = MakeDigest(theNew);
    return digest && ReplaceDigest(theName, std::move(*digest));
}

bool lsMemberTable::Save() const
{
    std::string text;
    for (const Member& member : myMembers) {
        // The second tab is written even without flags. A suspended editor's line ends in
        // "editor,suspended", which Load finds word by word.
        text += member.myName + '\t' + member.myDigest + '\t';
        text += member.myIsEditor ? "editor" : "";
        text += member.myIsSuspended ? (member.myIsEditor ? ",suspended" : "suspended") : "";
        text += '\n';
    }
    return lsDurableFile::Replace(myFile, text, true);
}
