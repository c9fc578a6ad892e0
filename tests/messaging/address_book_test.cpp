// The personal address book and the person entries in a real store: title order whatever the
// order of adding, the name lookup that keeps only the best-ranked matches, entries made from
// addresses, and the entries' titles, limits and stored forms read back after a restart.

#include "items/attribute_ids.h"
#include "messaging/addr_book_entry.h"
#include "messaging/member_dir_entry.h"
#include "platform/core/object_list.h"
#include "items/cmd_id.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "tests/fixtures/client/linear_bytes.h"
#include "tests/messaging/mail_fixture.h"

#include <string>

namespace {

// Drives the personal address book through entries made in a test store and checks what it does
// with them. Add creates an entry, fills it under a lock of its own and then hands its id to the
// book; Titles and the book's own calls read back the order and the matches that result. Book()
// takes the book through the one locker the fixture holds, so that lock outlasts the call, and a
// test that restarts the store has to release it first.
class AddressBookTest : public MailTest {
protected:
    zAddressBook& Book() { return Get<zAddressBook>(myBookLocker, kPersonalAddressBookzOID); }
    // The locker is a member and would be destroyed only with the fixture, after
    // MailTest::TearDown has run, so it lets go of the book here, before the base class takes its
    // turn.
    void TearDown() override
    {
        myBookLocker.Unlock();
        MailTest::TearDown();
    }
    // An entry with a nickname (or, when empty, the two names) added to the book.
    zOID Add(std::string_view theNickname, std::string_view theFirst = "", std::string_view theLast = "",
             std::string_view theAddress = "")
    {
        const zOID id = zAddrBookEntry::Create();
        {
            // The entry is filled, and its lock ended with this block, before the book sees it:
            // the book places an entry by its title, and a title changed afterwards needs a call
            // to Resort.
            zItemLocker locker;
            auto& entry = Get<zAddrBookEntry>(locker, id);
            entry.SetFirstName(theFirst);
            entry.SetLastName(theLast);
            entry.SetAddress(theAddress);
            entry.SetNickname(theNickname);
        }
        EXPECT_TRUE(Book().AddChild(id, kNullzOID, 1));
        return id;
    }
    std::vector<std::string> Titles()
    {
        std::vector<cDynString> names;
        Book().GetEntryNames(names);
        std::vector<std::string> titles;
        for (const cDynString& name : names)
            titles.push_back(name.Std());
        return titles;
    }

    zItemLocker myBookLocker;
};

TEST_F(AddressBookTest, EntriesStandInTitleOrderWhateverTheOrderTheyCameIn)
{
    const zOID firstKilo = Add("kilo");
    Add("delta");
    Add("tango");
    const zOID secondKilo = Add("kilo");
    Add("alpha");
    Add("zulu");
    EXPECT_EQ(Titles(), (std::vector<std::string>{"alpha", "delta", "kilo", "kilo", "tango", "zulu"}));
    const std::vector<zOID> children = Book().GetChildIDs();
    EXPECT_EQ(children[2], firstKilo) << "an equal title goes after the one there";
    EXPECT_EQ(children[3], secondKilo);

    // A renamed entry moves to its place.
    {
        zItemLocker locker;
        Get<zAddrBookEntry>(locker, secondKilo).SetNickname("aardvark");
    }
    EXPECT_TRUE(Book().Resort(secondKilo));
    EXPECT_EQ(Titles().front(), "aardvark");

    // Only address-book entries go in.
    EXPECT_FALSE(Book().AddChild(zMailMsg::Create(), kNullzOID, 1));
    EXPECT_FALSE(Book().AddChild(ServiceID(0x404), kNullzOID, 1));
    EXPECT_EQ(Book().GetChildCount(), 6u);
}

TEST_F(AddressBookTest, ANameFindsOnlyTheEntriesThatMatchedOnTheBestRankedField)
{
    // "pat" is the address of this entry and the first name of the next, and "kim" is the nickname
    // of the last entry and the first name of the third, so both names also have a lower-ranked
    // match that the answer must leave out.
    const zOID byAddress = Add("", "Ann", "Lee", "pat");
    const zOID byFirst = Add("", "Pat", "Moe", "pmoe");
    const zOID lastOne = Add("", "Kim", "Roe", "kroe");
    const zOID lastTwo = Add("", "Lou", "Roe", "lroe");
    const zOID byNick = Add("kim", "Sam", "Oak", "soak");

    // The answer holds one list for each name, in the order asked, empty where nothing matched.
    // Letter case does not count: "Pat" finds the address "pat", and "roe" the last name "Roe".
    const std::vector<std::vector<zOID>> found = Book().FindEntries({cDynString("Pat"), cDynString("roe"),
                                                                     cDynString("Kim"), cDynString("nobody")});
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found[0], (std::vector<zOID>{byAddress})) << "the address outranks a first name";
    EXPECT_EQ(found[1], (std::vector<zOID>{lastOne, lastTwo})) << "equal ranks in book order";
    EXPECT_EQ(found[2], (std::vector<zOID>{byNick})) << "a nickname outranks a first name";
    EXPECT_TRUE(found[3].empty());
    (void)byFirst;
}

TEST_F(AddressBookTest, AnAddressBecomesAnEntryByItsNames)
{
    cDynString title;
    const zOID two = Book().AddAddressEntry(zAddress(2, "jane@example.org", zDisplayName("Jane", "Roe")), &title);
    EXPECT_EQ(title.Std(), "Roe, Jane");
    // A display name in one part has no first and last name to give, so it becomes the nickname,
    // which holds 30 characters: of the 33 here the final "ere" is lost.
    const zOID one = Book().AddAddressEntry(zAddress(1, "second", zDisplayName("A very long single-part name here")));
    zItemLocker locker;
    auto& byNames = Get<zAddrBookEntry>(locker, two);
    EXPECT_EQ(byNames.GetFirstName().Std(), "Jane");
    EXPECT_EQ(byNames.GetLastName().Std(), "Roe");
    EXPECT_EQ(byNames.GetService(), 2);
    zItemLocker other;
    auto& byNickname = Get<zAddrBookEntry>(other, one);
    EXPECT_EQ(byNickname.GetNickname().Std(), "A very long single-part name h") << "cut to 30";
    EXPECT_TRUE(byNickname.GetFirstName().IsEmpty());
    const std::unique_ptr<zAddress> address = byNickname.MakeAddress();
    EXPECT_EQ(address->GetAddress().Std(), "second");
    EXPECT_EQ(address->GetDisplayName().Std(), byNickname.GetNickname().Std());
}

TEST_F(AddressBookTest, AnEntrysTitleAndFullNameFollowItsNames)
{
    const zOID id = zAddrBookEntry::Create();
    zItemLocker locker;
    auto& entry = Get<zAddrBookEntry>(locker, id);
    EXPECT_EQ(entry.GetService(), 1) << "a member of the network";
    // With no nickname and no names the title falls back to the address. One name alone then
    // replaces it, and two names are joined last name first, while the full name keeps the first
    // name in front.
    entry.SetAddress("kroe");
    EXPECT_EQ(entry.GetTitle().Std(), "kroe");
    entry.SetFirstName("Kim");
    EXPECT_EQ(entry.GetTitle().Std(), "Kim");
    EXPECT_EQ(entry.GetFullName().Std(), "Kim");
    entry.SetLastName("Roe");
    EXPECT_EQ(entry.GetTitle().Std(), "Roe, Kim");
    EXPECT_EQ(entry.GetFullName().Std(), "Kim Roe");
    EXPECT_EQ(entry.MakeAddress()->GetDisplayName().GetSortName().Std(), "Roe, Kim");
    // The flag is cleared first, so that finding it set below proves SetNotes marked the entry as
    // changed, not one of the setters before it. The note is one character over its limit of 1000.
    entry.SetStateFlags(zStorable::kChanged, false);
    entry.SetNotes(std::string(1001, 'n'));
    EXPECT_EQ(entry.GetNotes().GetLength(), 1000u);
    EXPECT_TRUE(entry.HasState(zStorable::kChanged));
    EXPECT_EQ(entry.GetTitle().Std(), "Roe, Kim") << "notes leave the title alone";
    entry.SetOrganization(std::string(257, 'o'));
    EXPECT_EQ(entry.GetOrganization().GetLength(), 256u);
}

TEST_F(AddressBookTest, EntriesReadBackAfterARestartAndAMemberDirectoryEntryFromTheServiceHasNoOrganization)
{
    const zOID id = Add("kim", "Kim", "Roe", "kroe");
    {
        zItemLocker locker;
        auto& entry = Get<zAddrBookEntry>(locker, id);
        entry.SetOrganization("Tide Tables Inc.");
        entry.SetState("ME");
        entry.SetCountry("USA");
        entry.SetNotes("met at the harbour");
    }
    // Add left the book locked through the fixture's locker, which has to let go before the store
    // is closed and opened again.
    myBookLocker.Unlock();
    Reopen();
    {
        zItemLocker locker;
        auto& entry = Get<zAddrBookEntry>(locker, id);
        EXPECT_EQ(entry.GetTitle().Std(), "kim");
        EXPECT_EQ(entry.GetFullName().Std(), "Kim Roe");
        EXPECT_EQ(entry.GetOrganization().Std(), "Tide Tables Inc.");
        EXPECT_EQ(entry.GetCountry().Std(), "USA");
        EXPECT_EQ(entry.GetNotes().Std(), "met at the harbour");
        EXPECT_EQ(Titles(), (std::vector<std::string>{"kim"}));
    }

    // The person form, written by hand after a member entry's item part.
    const zOID member = zMemberDirEntry::Create();
    std::vector<uint8_t> bytes;
    {
        zItemLocker locker;
        auto& entry = Get<zMemberDirEntry>(locker, member);
        zLinearizer writer(512, zLinearizer::WireForm);
        // The qualified call writes the item part alone, without the member entry's own fields, so
        // the person form below can follow it directly.
        entry.zItem::Linearize(writer);
        bytes.assign(writer.GetBuffer(), writer.GetBuffer() + writer.GetLength());
        // As the service sends it: under a service id.
        zLinearizer id(8, zLinearizer::WireForm);
        id.WritezOID(zOID(0x6000, zMemberDirEntry::kCatalog));
        // The id takes the eight bytes after the record's first two, so only those are replaced
        // and the rest of the item part stays as written.
        std::copy(id.GetBuffer(), id.GetBuffer() + 8, bytes.begin() + 2);
    }
    // Each text follows its length as a two-byte number, low byte first: 03 00 stands before the
    // three letters of "Sam". The service is a plain two-byte number with no length.
    const std::vector<uint8_t> person = HexBytes(
        "03 00 53 61 6D"           // "Sam"
        " 02 00 4F 6B"             // "Ok"
        " 04 00 73 6F 61 6B"       // "soak"
        " 01 00"                   // service 1
        " 03 00 41 43 4D"          // "ACM"
        " 02 00 4D 45"             // "ME"
        " 03 00 55 53 41");        // "USA"
    bytes.insert(bytes.end(), person.begin(), person.end());
    member.DeleteFromStore(zOID::Removal::WithItem);
    zDecompressor reader(bytes.data(), uint32_t(bytes.size()), zLinearizer::WireForm);
    std::unique_ptr<zTransferable> made = CreateStorable(reader);
    auto* entry = dynamic_cast<zMemberDirEntry*>(made.get());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetFullName().Std(), "Sam Ok");
    EXPECT_EQ(entry->GetAddress().Std(), "soak");
    EXPECT_EQ(entry->GetState().Std(), "ME");
    // The bytes do carry "ACM" between the service and the state. The reader has to move past it
    // even though the entry does not keep it, or the state would not come out as "ME".
    EXPECT_TRUE(entry->GetOrganization().IsEmpty());
    EXPECT_TRUE(entry->HasState(zStorable::kChanged));
}

TEST_F(AddressBookTest, TheBookOffersNewEntryAndMemberDirectorySearch)
{
    cObjectList commands;
    for (uint16_t id : {8515, 8518})
        commands.Add(new zCmdId(id));
    Book().FilterCommands(commands);
    EXPECT_EQ(commands.GetCount(), 2) << "both stay in the list";
    commands.DeleteAll();
}

} // namespace
