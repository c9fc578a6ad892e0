// Addresses as the user types them and as they are stored: every typed form, malformed ones
// included, parsed into service code, address text and display name; address-list texts split
// and merged back over a stored list; display names in their two parts; the table of gateway
// services; the stored form pinned by bytes written by hand.

#include "messaging/address.h"
#include "messaging/service_info.h"
#include "resources/program_resources.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "tests/fixtures/client/linear_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Exercises the address classes on their own, with no store behind them. Typed text is split into
// lines, and each line is parsed, or matched with an address already in the list, to give a
// zAddress of service code, address text and zDisplayName; lists of these are then written to
// bytes and read back. The program resources are installed once, before the first test runs. Code
// -2 stands for plain text that names no service, and 0 for text whose prefix is not known.
class AddressTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InstallProgramResources(); }
};

// One typed form with the code and address text it must give. The display name has no field
// because it must equal myTyped in each row.
struct ParseCase {
    const char* myTyped;
    int16_t myCode;
    const char* myAddress;
};

TEST_F(AddressTest, EveryTypedFormParsesIntoItsServiceAndAddressText)
{
    const ParseCase cases[] = {
        {"INTERNET:reader@example.org", 2, "reader@example.org"},
        {"IN:reader@example.org", 2, "reader@example.org"},
        {"in:reader@example.org", 2, "reader@example.org"},   // prefixes ignore letter case
        {"reader@example.org", 2, "reader@example.org"},
        {"CIS:71234,567", 5, "71234,567"},
        {"COMPUSERVE:71234,567", 5, "71234,567"},
        {"MCI:555-0100", 4, "555-0100"},
        {"PRODIGY:ABCD12A", 6, "ABCD12A"},
        {"AOL:Reader", 7, "Reader"},
        {"FAX:555-0199", 8, "555-0199"},
        {"second", -2, "second"},
        {"Jane Roe", -2, "Jane Roe"},
        // Malformed: a prefix no table knows stays whole, with no service.
        {"X400:c=us;a=mail", 0, "X400:c=us;a=mail"},
        {":reader@example.org", 0, ":reader@example.org"},
        {"ORVANE:second", 0, "ORVANE:second"},   // a service name is no prefix
        {"INTERNET:", 2, ""},
        {"@", 2, "@"},
        {"", -2, ""},
        {"IN:a:b@example.org", 2, "a:b@example.org"},   // the first ":" ends the prefix
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.myTyped);
        const auto address = ParseAddressText(c.myTyped);
        ASSERT_NE(address, nullptr);
        EXPECT_EQ(address->GetType(), c.myCode);
        EXPECT_EQ(address->GetAddress().Std(), c.myAddress);
        EXPECT_EQ(address->GetDisplayName().Std(), c.myTyped) << "the display name keeps what was typed";
        EXPECT_FALSE(address->GetDisplayName().HasTwoParts());
    }
}

TEST_F(AddressTest, AListTextGivesItsTrimmedNonEmptyLinesInOrder)
{
    // Five lines go in. The second is empty and the fourth a single blank, so both drop out, and
    // the other three lose the blanks and the tab around them.
    const std::vector<cDynString> tokens = SplitAddressText("  second \r\n\r\n\tIN:a@example.org\r\n \r\nthird  ", "\r\n");
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[0].Std(), "second");
    EXPECT_EQ(tokens[1].Std(), "IN:a@example.org");
    EXPECT_EQ(tokens[2].Std(), "third");
    EXPECT_TRUE(SplitAddressText("\r\n \r\n", "\r\n").empty());
}

TEST_F(AddressTest, MergingAnEditedListKeepsTheAddressesWhoseLinesStayed)
{
    ListOfzAddress list;
    // A name an earlier resolution turned into a member address, with a two-part name.
    list.Append(std::make_unique<zAddress>(1, "jroe", zDisplayName("Jane", "Roe")));
    list.Append(std::make_unique<zAddress>(2, "a@example.org", zDisplayName("IN:a@example.org")));
    list.Append(std::make_unique<zAddress>(1, "gone"));
    // The list owns the object; this pointer serves only to show that the merge kept the very same
    // one and did not build an equal copy.
    const zAddress* kept = list.Get(0);

    MergeAddressTokens(list, SplitAddressText("Jane Roe\r\nIN:a@example.org\r\nnewcomer", "\r\n"));
    ASSERT_EQ(list.GetCount(), 3u);
    EXPECT_EQ(list.Get(0), kept) << "the same object, with what the resolution set";
    EXPECT_EQ(list.Get(0)->GetType(), 1);
    EXPECT_EQ(list.Get(0)->GetAddress().Std(), "jroe");
    EXPECT_TRUE(list.Get(0)->GetDisplayName().HasTwoParts());
    EXPECT_EQ(list.Get(1)->GetType(), 2);
    EXPECT_EQ(list.Get(2)->GetType(), -2);
    EXPECT_EQ(list.Get(2)->GetAddress().Std(), "newcomer");

    // Two equal lines take one stored address each while there are, then a new one.
    list.DeleteAll();
    list.Append(std::make_unique<zAddress>(1, "pat", zDisplayName("Pat")));
    MergeAddressTokens(list, SplitAddressText("Pat\r\nPat", "\r\n"));
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list.Get(0)->GetType(), 1);
    EXPECT_EQ(list.Get(1)->GetType(), -2);
}

TEST_F(AddressTest, DisplayNamesKeepTheirTwoPartsAndSortLastNameFirst)
{
    zDisplayName both("Jane", "Roe");
    EXPECT_EQ(both.Std(), "Jane Roe");
    EXPECT_EQ(both.GetFirstName().Std(), "Jane");
    EXPECT_EQ(both.GetLastName().Std(), "Roe");
    EXPECT_EQ(both.GetSortName().Std(), "Roe, Jane");
    both.SetLastName("Doe");
    EXPECT_EQ(both.Std(), "Jane Doe");
    both.SetFirstName("Janet");
    EXPECT_EQ(both.Std(), "Janet Doe");
    // The split between the parts is held as the length of the first name, so a new first name has
    // to move it: from 4 for "Jane" to 5 for "Janet".
    EXPECT_EQ(both.GetFirstNameLength(), 5);
    both.SetLastName("");
    EXPECT_EQ(both.Std(), "Janet");
    EXPECT_FALSE(both.HasTwoParts());

    const zDisplayName single("IN:a@example.org");
    EXPECT_TRUE(single.GetFirstName().IsEmpty());
    EXPECT_TRUE(single.GetLastName().IsEmpty());
    EXPECT_EQ(single.GetSortName().Std(), "IN:a@example.org");
    EXPECT_EQ(zDisplayName("", "Roe").Std(), "Roe");
    EXPECT_FALSE(zDisplayName("", "Roe").HasTwoParts());
    EXPECT_TRUE(zDisplayName("", "").IsEmpty());
}

TEST_F(AddressTest, AddressesCompareByCodeThenTextThenDisplayName)
{
    const zAddress a(1, "second", zDisplayName("Sam"));
    EXPECT_TRUE(a.IsEqual(zAddress(1, "second", zDisplayName("Sam"))));
    EXPECT_FALSE(a.IsEqual(zAddress(1, "other", zDisplayName("Sam")))) << "the same name, another address";
    EXPECT_LT(a.Compare(zAddress(2, "second", zDisplayName("Sam"))), 0);
    // The text equals the address text of a, yet a string is an object of another class, and that
    // alone decides the answer.
    EXPECT_EQ(a.Compare(cDynString("second")), -1) << "anything but an address";
    EXPECT_FALSE(zAddress(1, "x", zDisplayName("Jo", "Ny")) == zAddress(1, "x", zDisplayName("Jo Ny")))
        << "the same text, but one part against two";
}

TEST_F(AddressTest, TheStoredFormIsCodeTextDisplayNameAndFirstNameLength)
{
    ListOfzAddress list;
    list.Append(std::make_unique<zAddress>(-2, "ab", zDisplayName("C", "D")));
    list.Append(std::make_unique<zAddress>(2, "x@y", zDisplayName("")));
    zLinearizer writer;
    list.Write(writer);
    // Numbers take two bytes, low byte first, and negative codes are in two's complement, so -2 is
    // FE FF. The first-name length splits "C D" after one letter; 0 means a name in one part.
    const std::vector<uint8_t> expected = {
        0x02, 0x00,                                // count
        0xFE, 0xFF, 0x02, 0x00, 'a', 'b',          // code -2, "ab"
        0x03, 0x00, 'C', ' ', 'D', 0x01, 0x00,     // "C D", first name 1
        0x02, 0x00, 0x03, 0x00, 'x', '@', 'y',     // code 2, "x@y"
        0x00, 0x00, 0x00, 0x00,                    // empty display name
    };
    EXPECT_EQ(HexOf(writer), ToHex(expected));

    // The reader gets the bytes written by hand, not the writer's output, so a mistake shared by
    // writer and reader could not pass unseen.
    zDecompressor reader(expected.data(), uint32_t(expected.size()), zLinearizer::StoreForm);
    ListOfzAddress read;
    read.Read(reader);
    ASSERT_EQ(read.GetCount(), 2u);
    EXPECT_TRUE(*read.Get(0) == *list.Get(0));
    EXPECT_EQ(read.Get(1)->GetDisplayName().Std(), "x@y") << "an empty display name shows the address text";
}

TEST_F(AddressTest, AShortListRecordIsRefusedAndTheListKeepsWhatItHeld)
{
    // The count promises two addresses, but the first already fails: after code 1 its text claims
    // five bytes and only two are left. The list may take nothing over before the whole record has
    // been read, or "kept" would be lost.
    const std::vector<uint8_t> bytes = {0x02, 0x00, 0x01, 0x00, 0x05, 0x00, 'a', 'b'};
    ListOfzAddress list;
    list.Append(std::make_unique<zAddress>(1, "kept"));
    zDecompressor reader(bytes.data(), uint32_t(bytes.size()), zLinearizer::StoreForm);
    EXPECT_ANY_THROW(list.Read(reader));
    ASSERT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(list.Get(0)->GetAddress().Std(), "kept");
}

TEST_F(AddressTest, TheServiceTableGivesNamesPrefixesAndGatewayChoices)
{
    zServiceInfo services;
    zServiceInfo::Texts names;
    zServiceInfo::Codes codes;
    services.GetServiceNamesAndCodes(codes, names);
    // Code 3 is no service, so position and code differ from the third entry on; a name is found
    // by its index in the parallel list, not by its code.
    EXPECT_EQ(codes, (zServiceInfo::Codes{1, 2, 4, 5, 6, 7, 8}));
    ASSERT_EQ(names.size(), 7u);
    EXPECT_EQ(names[0].Std(), "Orvane");

    zServiceInfo::Texts prefixes, gateways;
    services.GetGatewayChoices(prefixes, gateways);
    std::vector<std::string> pairs;
    for (size_t at = 0; at < prefixes.size(); ++at)
        pairs.push_back(prefixes[at].Std() + "=" + gateways[at].Std());
    EXPECT_EQ(pairs, (std::vector<std::string>{"INTERNET=Internet", "MCI=MCI", "COMPUSERVE=CompuServe",
                                               "PRODIGY=Prodigy", "AOL=America Online", "FAX=Fax"}));

    // The text is filled beforehand to show that an unknown code leaves the caller's string as it
    // was and does not empty it.
    cDynString text("untouched");
    services.GetServiceName(3, text);
    services.GetServiceName(-2, text);
    EXPECT_EQ(text.Std(), "untouched");
    services.GetCodeText(5, text);
    EXPECT_EQ(text.Std(), "COMPUSERVE");
    EXPECT_EQ(services.LookupServiceByName("america online"), 7);
    EXPECT_EQ(services.LookupServiceByName("Nowhere"), 0);
    EXPECT_FALSE(zServiceInfo::IsKnownService(3));
    EXPECT_TRUE(zServiceInfo::IsKnownService(8));
}

} // namespace
