/*
 * Keeps the address book's entries in title order and searches them by name. New entries are
 * created in the store, filled under a lock, and then passed through AddEntry to AddChild, which
 * finds their place by binary search. That search relies on the children being in order already,
 * so an entry whose title changed has to go through Resort. Name searches visit the children once
 * and keep, for each name, only the matches on the highest-ranked field.
 */
#include "messaging/address_book.h"

#include "items/attribute_ids.h"
#include "items/db_constructors.h"
#include "items/item_locker.h"
#include "items/system_folder_creation_p.h"
#include "messaging/addr_book_entry.h"
#include "platform/core/dyn_string.h"
#include "platform/core/object_list.h"
#include "items/cmd_id.h"

namespace {

// The fields a name may match, lowest rank first.
constexpr uint16_t kMatchRanks[] = {aidPIEFirstName, aidPIELastName, aidPIEFullName, aidPIEAddress, aidABENickName};

// The rank is the index in kMatchRanks, so reordering that table changes which matches win. An
// attribute outside it gets -1 and loses to every listed one.
int RankOf(uint16_t theAttribute)
{
    for (size_t at = 0; at < std::size(kMatchRanks); ++at)
        if (kMatchRanks[at] == theAttribute)
            return int(at);
    return -1;
}

cDynString TitleOf(const zOID& theEntry)
{
    zItemLocker locker(theEntry);
    auto* item = locker.GetPtrAs<zItem>();
    return item ? item->GetTitle() : cDynString();
}

// One kept match of a name search.
struct Match {
    uint16_t myAttribute;
    zOID myEntry;
};

// Keeps theEntry for the name when it ranks at least as high as what is kept: higher replaces
// every kept match, equal joins them, lower is dropped.
void AddFindData(std::vector<Match>& theKept, uint16_t theAttribute, const zOID& theEntry)
{
    // All kept matches have the same rank, so the first one speaks for them. If a first-name match
    // (0) is kept, a nickname match (4) replaces it, and an address match (3) coming later is
    // dropped.
    if (theKept.empty() || RankOf(theAttribute) == RankOf(theKept.front().myAttribute)) {
        theKept.push_back({theAttribute, theEntry});
        return;
    }
    if (RankOf(theAttribute) > RankOf(theKept.front().myAttribute))
        theKept.assign(1, {theAttribute, theEntry});
}

} // namespace

zAddressBook::zAddressBook(const zOID& theID) : zLocalOnlySystemFolder(theID, kClassID)
{
    // Only a newly made book gets its design here; the constructor that reads from the store
    // leaves this to the base class.
    SetDesignID(kAddressBookDesign);
}

void zAddressBook::RegisterClass()
{
    RegisterStorableClass(zReadTransferable<zAddressBook>, kClassID, zDBConstructors::Origin::StoreOnly);
}

zOID zAddressBook::Create(uint16_t, const zOID& theID)
{
    const zOID theMade = AddSystemFolder(std::make_unique<zAddressBook>(theID));
    zItemLocker theLocker(theMade);
    if (auto* theBook = theLocker.GetPtrAs<zItem>()) {
        // SetBusy tells whether this call set the mark. One that was already there belongs to
        // someone else and must not be cleared.
        const bool isBusy = theBook->SetBusy();
        theBook->SetTitle(cDynString::FromResource(kTitleStrings, 0).View());
        if (isBusy)
            theBook->ClearBusy();
    }
    return theMade;
}

bool zAddressBook::AddChild(const zOID& theChild, const zOID&, uint16_t theValue)
{
    // The title is copied out so that the lock on the child ends before the search and the
    // insertion. The child is placed by its GetIDString while its neighbours are compared by
    // GetTitle, so the order holds only as long as the two agree.
    cDynString title;
    {
        zItemLocker locker(theChild);
        auto* entry = locker.GetPtrAs<zAddrBookEntry>();
        if (!entry)
            return false;
        title = entry->GetIDString();
    }
    return zFolder::AddChild(theChild, FindInsertPosition(title), theValue);
}

// Returns the child after which the title belongs, or the null id for the start. With the titles
// A, C, C, E and a new C, the first probe at index 1 is equal and ends the search with low still
// 0. The scan then passes A and both Cs, stops at E, and returns the second C.
zOID zAddressBook::FindInsertPosition(const cDynString& theTitle)
{
    const std::vector<zOID> children = GetChildIDs();
    int32_t low = 0;
    int32_t high = int32_t(children.size()) - 1;
    while (low <= high) {
        const int32_t mid = (low + high) / 2;
        // Each probe locks a child to read its title, so halving the range saves store access as
        // well as comparisons.
        const int order = theTitle.CompareText(TitleOf(children[size_t(mid)]).View());
        if (order == 0)
            break;
        if (order > 0)
            low = mid + 1;
        else
            high = mid - 1;
    }
    // An empty book, or a title before every child: the start.
    if (high < 0)
        return kNullzOID;
    // After every child whose title is not greater, so equal titles keep their arrival order.
    int32_t at = low;
    while (at < int32_t(children.size()) && theTitle.CompareText(TitleOf(children[size_t(at)]).View()) >= 0)
        ++at;
    return at == 0 ? kNullzOID : children[size_t(at - 1)];
}

void zAddressBook::FilterCommands(cObjectList& theCommands)
{
    constexpr uint16_t kNewAddressBookEntry = 8515, kSearchMemberDir = 8518;
    // The third word is set before the base class filters, so its pass sees the two commands
    // already marked.
    for (int32_t at = 0; at < theCommands.GetCount(); ++at)
        if (auto* command = dynamic_cast<zCmdId*>(theCommands.GetAt(at)))
            if (command->GetBase() == kNewAddressBookEntry || command->GetBase() == kSearchMemberDir)
                command->SetThirdWord(1);
    zLocalOnlySystemFolder::FilterCommands(theCommands);
}

zOID zAddressBook::AddEntry(const zOID& theEntry, cDynString* theName)
{
    // An entry the book refuses is deleted from the store, so that it does not stay behind without
    // a parent.
    if (!AddChild(theEntry, kNullzOID, 1)) {
        theEntry.DeleteFromStore(zOID::Removal::WithItem);
        return zOID();
    }
    if (theName)
        *theName = TitleOf(theEntry);
    return theEntry;
}

zOID zAddressBook::AddAddressEntry(const zAddress& theAddress, cDynString* theName)
{
    // The entry is filled inside its own block, so the lock is released before AddEntry locks the
    // same entry again to place it. "Ann Lee" with mark 3 gives the first name "Ann" and the last
    // name "Lee"; the same text without a mark becomes the nickname "Ann Lee".
    const zOID made = zAddrBookEntry::Create();
    {
        zItemLocker locker(made);
        auto* entry = locker.GetPtrAs<zAddrBookEntry>();
        if (!entry)
            return zOID();
        entry->SetService(theAddress.GetType());
        entry->SetAddress(theAddress.GetAddress().View());
        const zDisplayName& name = theAddress.GetDisplayName();
        if (name.HasTwoParts()) {
            entry->SetFirstName(name.GetFirstName().View());
            entry->SetLastName(name.GetLastName().View());
        } else {
            entry->SetNickname(name.View());
        }
    }
    return AddEntry(made, theName);
}

void zAddressBook::AddCopiesOf(const std::vector<zOID>& theEntries)
{
    zItemLocker locker(kPersonalAddressBookzOID);
    auto* book = locker.GetPtrAs<zAddressBook>();
    if (!book)
        return;
    // One busy mark covers the whole batch. Ids that do not lead to a person entry are passed over
    // without stopping the rest.
    const bool isOwnMark = book->SetBusy();
    for (const zOID& id : theEntries) {
        zItemLocker entry(id);
        if (auto* person = entry.GetPtrAs<zPersonInfoEntry>())
            book->AddEntryFromItem(*person);
    }
    if (isOwnMark)
        book->ClearBusy();
}

zOID zAddressBook::AddEntryFromItem(const zPersonInfoEntry& theEntry, cDynString* theName)
{
    const zOID made = zAddrBookEntry::Create();
    {
        zItemLocker locker(made);
        auto* entry = locker.GetPtrAs<zAddrBookEntry>();
        if (!entry)
            return zOID();
        entry->CopyFrom(theEntry);
    }
    return AddEntry(made, theName);
}

// Names are added behind what theNames already holds. Children that cannot be had as person
// entries are skipped, here and in GetEntryAddresses alike.
void zAddressBook::GetEntryNames(std::vector<cDynString>& theNames)
{
    for (const zOID& child : GetChildIDs()) {
        zItemLocker locker(child);
        if (auto* entry = locker.GetPtrAs<zPersonInfoEntry>())
            theNames.push_back(entry->GetIDString());
    }
}

void zAddressBook::GetEntryAddresses(ListOfzAddress& theAddresses)
{
    for (const zOID& child : GetChildIDs()) {
        zItemLocker locker(child);
        if (auto* entry = locker.GetPtrAs<zPersonInfoEntry>())
            theAddresses.Append(entry->MakeAddress());
    }
}

std::vector<std::vector<zOID>> zAddressBook::FindEntries(const std::vector<cDynString>& theNames)
{
    // There is one slot per name, at the same index, and it stays empty when nothing matches. Each
    // child is locked once and tried against all names, and since children are visited in book
    // order, equal-ranked matches stay in that order.
    std::vector<std::vector<Match>> kept(theNames.size());
    for (const zOID& child : GetChildIDs()) {
        zItemLocker locker(child);
        auto* entry = locker.GetPtrAs<zPersonInfoEntry>();
        if (!entry)
            continue;
        for (size_t name = 0; name < theNames.size(); ++name) {
            uint16_t attribute = 0;
            if (entry->FindText(theNames[name].View(), attribute))
                AddFindData(kept[name], attribute, child);
        }
    }
    std::vector<std::vector<zOID>> results(theNames.size());
    for (size_t name = 0; name < theNames.size(); ++name)
        for (const Match& match : kept[name])
            results[name].push_back(match.myEntry);
    return results;
}

std::vector<zOID> zAddressBook::FindEntriesForName(std::string_view theName)
{
    // One name in gives exactly one result, so front() is there even when nothing matched.
    return FindEntries({cDynString(theName)}).front();
}

bool zAddressBook::Resort(const zOID& theEntry)
{
    // The entry must leave the book before it is placed again: at its old position its new title
    // would break the order the binary search relies on. AddChild then reads the current title.
    if (!HasChild(theEntry) || !zFolder::RemoveChild(theEntry))
        return false;
    return AddChild(theEntry, kNullzOID, 1);
}
