/*
 * Shows one person entry in a window of its own and steps that window through the list of the
 * navigator it was opened with. Open picks the window class by the entry's kind, or brings up a
 * window already showing the entry. AttachEntry registers the window for an entry and calls the
 * virtual LoadEntry; leaving goes through CanLeave, which for an address book entry may ask the
 * user and then detaches it. There the busy mark decides whether the fields can be edited, and
 * myHasChange, myServiceChanged and myUnsavedWrite record what is still open.
 */
#include "messaging/entry_inspector.h"

#include "browsers/navigator.h"
#include "items/item_locker.h"
#include "items/registrar.h"
#include "messaging/addr_book_entry.h"
#include "messaging/address_book.h"
#include "messaging/mail_msg.h"
#include "messaging/member_dir_entry.h"
#include "messaging/service_info.h"
#include "platform/ui/application.h"
#include "platform/ui/command_status.h"
#include "platform/ui/control.h"
#include "platform/ui/cursor.h"
#include "platform/ui/dialog_box.h"
#include "platform/ui/edit_control.h"
#include "platform/ui/entry_list_box.h"
#include "platform/ui/mdi_frame.h"
#include "platform/ui/view.h"
#include "store/to_be_deleted_list.h"

#include <array>
#include <memory>

namespace {

cView* Desktop()
{
    cApplication* application = cApplication::GetCurrent();
    return application ? application->GetMDIFrame() : nullptr;
}

// The edit fields in the order their values go into the entry; the service follows the address.
constexpr std::array<uint16_t, 8> kEditFields{zAddrBookEntryInsp::kFirstName, zAddrBookEntryInsp::kLastName,
                                              zAddrBookEntryInsp::kNickname, zAddrBookEntryInsp::kAddress,
                                              zAddrBookEntryInsp::kOrganization, zAddrBookEntryInsp::kState,
                                              zAddrBookEntryInsp::kCountry, zAddrBookEntryInsp::kNotes};

uint32_t LimitOf(uint16_t theField)
{
    switch (theField) {
    case zAddrBookEntryInsp::kNickname: return zAddrBookEntry::kMaxNickname;
    case zAddrBookEntryInsp::kNotes: return zAddrBookEntry::kMaxNotes;
    default: return zPersonInfoEntry::kMaxText;
    }
}

// The default case reads the notes, so a field added to kEditFields needs its own case here and in
// SetValue, or it would show and overwrite the notes.
const cDynString& ValueOf(const zAddrBookEntry& theEntry, uint16_t theField)
{
    switch (theField) {
    case zAddrBookEntryInsp::kFirstName: return theEntry.GetFirstName();
    case zAddrBookEntryInsp::kLastName: return theEntry.GetLastName();
    case zAddrBookEntryInsp::kNickname: return theEntry.GetNickname();
    case zAddrBookEntryInsp::kAddress: return theEntry.GetAddress();
    case zAddrBookEntryInsp::kOrganization: return theEntry.GetOrganization();
    case zAddrBookEntryInsp::kState: return theEntry.GetState();
    case zAddrBookEntryInsp::kCountry: return theEntry.GetCountry();
    default: return theEntry.GetNotes();
    }
}

void SetValue(zAddrBookEntry& theEntry, uint16_t theField, std::string_view theText)
{
    switch (theField) {
    case zAddrBookEntryInsp::kFirstName: theEntry.SetFirstName(theText); break;
    case zAddrBookEntryInsp::kLastName: theEntry.SetLastName(theText); break;
    case zAddrBookEntryInsp::kNickname: theEntry.SetNickname(theText); break;
    case zAddrBookEntryInsp::kAddress: theEntry.SetAddress(theText); break;
    case zAddrBookEntryInsp::kOrganization: theEntry.SetOrganization(theText); break;
    case zAddrBookEntryInsp::kState: theEntry.SetState(theText); break;
    case zAddrBookEntryInsp::kCountry: theEntry.SetCountry(theText); break;
    default: theEntry.SetNotes(theText); break;
    }
}

}   // namespace

// -- zPersonInfoEntryInsp

void zPersonInfoEntryInsp::Open(const zOID& theEntry, zNavigator* theNavigator)
{
    bool isAddressBookEntry = false;
    bool isFiled = false;
    {
        // Both facts are read under a short lock that ends before a window is opened or closed.
        zItemLocker locker(theEntry);
        auto* entry = locker.GetPtrAs<zPersonInfoEntry>();
        if (!entry)
            return;
        isAddressBookEntry = dynamic_cast<zAddrBookEntry*>(entry) != nullptr;
        isFiled = entry->HasParents();
    }
    if (cBureaucrat* open = zRegistrar::FindWindow(theEntry)) {
        auto* inspector = dynamic_cast<zPersonInfoEntryInsp*>(open);
        // Only a window of the fitting kind is reused; another document window on this entry is
        // closed and replaced.
        if (inspector && inspector->AcceptsEntry(theEntry)) {
            inspector->BringToFront();
            return;
        }
        if (auto* other = dynamic_cast<cDocWindow*>(open))
            other->CloseLastView();
    }
    // An entry that no folder holds counts as new and gets the template for new entries.
    if (isAddressBookEntry)
        new zAddrBookEntryInsp(theNavigator, theEntry, true, !isFiled);
    else
        new zMemberDirEntryInsp(theNavigator, theEntry);
}

// Does not attach the entry: a virtual call from a base constructor would not reach the derived
// AttachEntry and LoadEntry, so each derived constructor attaches its entry itself.
zPersonInfoEntryInsp::zPersonInfoEntryInsp(zNavigator* theNavigator, uint16_t theTemplate)
    : cDocWindow(cApplication::GetCurrent(), 1, 0), myNavigator(theNavigator)
{
    myView = new cView(Desktop(), theTemplate, this, this);
}

zPersonInfoEntryInsp::~zPersonInfoEntryInsp()
{
    if (myNavigator && myCursor >= 0)
        myNavigator->DeleteCursor(myCursor);
}

void zPersonInfoEntryInsp::AttachEntry(const zOID& theEntry, uint16_t theFlag)
{
    // A null myEntry marks the first entry, and only then is the cursor created. Later entries
    // come from Navigate, which has already moved that cursor and sets the step buttons itself.
    if (myEntry.IsNull() && myNavigator) {
        uint16_t hasNext = 0, hasPrevious = 0;
        myCursor = myNavigator->CreateCursor(1, this, theEntry, &hasNext, &hasPrevious);
        EnableSteps(hasNext, hasPrevious);
    } else if (!myNavigator) {
        EnableSteps(0, 0);
    }
    myEntry = theEntry;
    myRegistration = theFlag;
    zRegistrar::RegisterWindow(myEntry, this, myRegistration);
    LoadEntry();
}

// myEntry stays set after detaching, because AttachEntry would take a null one for the first entry
// and create a second cursor.
void zPersonInfoEntryInsp::DetachEntry()
{
    if (!myEntry.IsNull())
        zRegistrar::Unregister(myEntry, this);
}

void zPersonInfoEntryInsp::LoadEntry()
{
    zItemLocker locker(myEntry);
    auto* entry = locker.GetPtrAs<zPersonInfoEntry>();
    // An empty title leaves the template's caption ("New Entry").
    if (entry && !entry->GetIDString().IsEmpty())
        myView->SetTitle(entry->GetIDString().View());
}

void zPersonInfoEntryInsp::EnableSteps(uint16_t theHasNext, uint16_t theHasPrevious)
{
    // A template without the Previous button is taken to have no step buttons at all.
    if (!myView->FindSubview(kPrevious))
        return;
    myView->EnableCommand(kNext, theHasNext ? 1 : 0);
    myView->EnableCommand(kPrevious, theHasPrevious ? 1 : 0);
}

void zPersonInfoEntryInsp::BringToFront()
{
    myView->BringToTop();
    myView->Activate();
}

void zPersonInfoEntryInsp::CloseWindow()
{
    CloseFirstView();
}

void zPersonInfoEntryInsp::EnableNewMessage(bool theOn)
{
    myView->EnableCommand(kNewMessage, theOn ? 1 : 0);
}

cEditControl* zPersonInfoEntryInsp::Edit(uint16_t theId) const
{
    return dynamic_cast<cEditControl*>(myView->FindSubview(theId));
}

int zPersonInfoEntryInsp::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    switch (theCommand) {
    case kNewMessageCommand:
    case kNewMessage:
        NewMessage();
        return 1;
    case kNext:
    case kPrevious:
        // Navigate uses the navigator unchecked, so a window opened without one must not get
        // there.
        if (!myNavigator)
            return 0;
        Navigate(theCommand == kNext);
        return 1;
    default:
        return cDocWindow::HandleCommand(theCommand, theArgument, theWord);
    }
}

int zPersonInfoEntryInsp::OnKeyDown(uint16_t theKey)
{
    if (theKey != kEscape)
        return cDocWindow::OnKeyDown(theKey);
    CloseWindow();
    return 1;
}

int zPersonInfoEntryInsp::CanClose()
{
    return CanLeave();
}

// An entry that is gone or yields no address gives a draft without recipients. The entry is
// released before the draft's window opens.
void zPersonInfoEntryInsp::NewMessage()
{
    cWaitCursor wait;
    std::vector<zAddress> to;
    {
        zItemLocker locker(myEntry);
        if (auto* entry = locker.GetPtrAs<zPersonInfoEntry>())
            if (std::unique_ptr<zAddress> address = entry->MakeAddress())
                to.push_back(*address);
    }
    zMailMsg::OpenInWindow(zMailMsg::CreateDraft(to));
}

void zPersonInfoEntryInsp::OnEntryDeleted()
{
    if (myNavigator)
        Navigate(true);
    else
        CloseWindow();
}

// Once CanLeave has agreed, the old entry may already be detached, so each path below either
// attaches another entry or closes the window.
void zPersonInfoEntryInsp::Navigate(bool theIsForward)
{
    if (!CanLeave())
        return;
    uint16_t atEnd = 0;
    const zOID next = myNavigator->MoveCursor(myCursor, theIsForward ? 1 : 0, &atEnd);
    // The list can end, or name an item that is no longer in the store; there is nothing to show
    // then.
    if (next.IsNull() || !next.IsInStore(kPrimaryIndex)) {
        CloseWindow();
        return;
    }
    // One window per entry: an entry already shown elsewhere is brought up there, and this window
    // goes.
    if (auto* other = dynamic_cast<zPersonInfoEntryInsp*>(zRegistrar::FindWindow(next)); other && other != this) {
        other->BringToFront();
        CloseWindow();
        return;
    }
    if (AcceptsEntry(next)) {
        AttachEntry(next, myRegistration);
        if (myView->FindSubview(kPrevious)) {
            // The step just taken stays enabled unless the cursor hit the end, and the opposite
            // one is turned on. Going forward onto the last entry leaves Next off and Previous on.
            myView->EnableCommand(theIsForward ? kNext : kPrevious, atEnd ? 0 : 1);
            myView->EnableCommand(theIsForward ? kPrevious : kNext, 1);
        }
        return;
    }
    // Another kind of item opens in its own viewer, stepping through the same list.
    {
        zItemLocker locker(next);
        if (auto* item = locker.GetPtrAs<zItem>())
            item->OpenFromViewer(myNavigator);
    }
    CloseWindow();
}

// -- zAddrBookEntryInsp

zAddrBookEntryInsp::zAddrBookEntryInsp(zNavigator* theNavigator, const zOID& theEntry, bool theIsEditable, bool theIsNew)
    : zPersonInfoEntryInsp(theNavigator, theIsNew ? kNewTemplate : kTemplate), myIsNew(theIsNew),
      myIsEditable(theIsEditable)
{
    GetView()->EnableCommand(kDelete, myIsNew ? 0 : 1);
    // Must come before AttachEntry, whose FillControls matches the entry's service against these
    // names and codes.
    zServiceInfo().GetServiceNamesAndCodes(myServiceCodes, myServiceNames);
    AttachEntry(theEntry, 1);
    {
        zItemLocker locker(theEntry);
        if (auto* entry = locker.GetPtrAs<zAddrBookEntry>())
            myOpeningTitle = entry->GetIDString();
    }
    EnableNewMessage(!IsAddressEmpty());
    GetView()->Show(1);
    GetView()->Activate();
    if (cEditControl* first = Edit(kFirstName))
        first->SetFocus();
}

zAddrBookEntryInsp::~zAddrBookEntryInsp()
{
    // The base destructor knows nothing of the busy mark, so a change still open ends here.
    EndChange();
}

bool zAddrBookEntryInsp::AcceptsEntry(const zOID& theEntry) const
{
    zItemLocker locker(theEntry);
    return locker.GetPtrAs<zAddrBookEntry>() != nullptr;
}

// Takes off the busy mark only if this window set it, and only once: myHasChange is cleared first,
// so the several callers may follow one another.
void zAddrBookEntryInsp::EndChange()
{
    if (!myHasChange)
        return;
    myHasChange = false;
    zItemLocker locker(GetEntryzOID());
    if (auto* entry = locker.GetPtrAs<zAddrBookEntry>())
        entry->ClearBusy();
}

void zAddrBookEntryInsp::AttachEntry(const zOID& theEntry, uint16_t theFlag)
{
    // Runs before the base replaces myEntry; afterwards the mark on the old entry could no longer
    // be found.
    EndChange();
    zPersonInfoEntryInsp::AttachEntry(theEntry, theFlag);
}

void zAddrBookEntryInsp::DetachEntry()
{
    EndChange();
    zPersonInfoEntryInsp::DetachEntry();
}

void zAddrBookEntryInsp::LoadEntry()
{
    zPersonInfoEntryInsp::LoadEntry();
    if (myIsEditable) {
        zItemLocker locker(GetEntryzOID());
        // SetBusy tells whether this call set the mark. It comes before SetEditState, which opens
        // the fields only for a busy entry.
        if (auto* entry = locker.GetPtrAs<zAddrBookEntry>())
            myHasChange = entry->SetBusy();
    }
    SetEditState();
    FillControls();
}

void zAddrBookEntryInsp::SetEditState()
{
    zItemLocker locker(GetEntryzOID());
    auto* entry = locker.GetPtrAs<zAddrBookEntry>();
    const bool isInChange = entry && entry->IsBusy();
    for (uint16_t field : kEditFields)
        if (cEditControl* edit = Edit(field)) {
            edit->SetTextLimit(LimitOf(field));
            edit->SetReadOnly(!isInChange);
        }
    if (!isInChange) {
        GetView()->EnableCommand(kService, 0);
        GetView()->EnableCommand(kSave, 0);
    }
}

void zAddrBookEntryInsp::FillControls()
{
    zItemLocker locker(GetEntryzOID());
    auto* entry = locker.GetPtrAs<zAddrBookEntry>();
    if (!entry)
        return;
    for (uint16_t field : kEditFields)
        if (cEditControl* edit = Edit(field)) {
            edit->SetText(ValueOf(*entry, field).View());
            // The loaded text must not pass for the user's edit, or CanLeave would ask about it.
            edit->SetModified(false);
        }
    auto* services = dynamic_cast<cEntryListBox*>(GetView()->FindSubview(kService));
    if (!services)
        return;
    if (services->GetCount() == 0)
        for (const cDynString& name : myServiceNames)
            services->AddEntry(name.View());
    // The two lists run in parallel: the code at position 2 belongs to the name at position 2. The
    // row is then found by its text, so it need not equal that position.
    for (size_t at = 0; at < myServiceCodes.size() && at < myServiceNames.size(); ++at)
        if (myServiceCodes[at] == entry->GetService()) {
            const int32_t row = services->FindText(myServiceNames[at].View());
            if (row >= 0) {
                services->SelectRow(row);
                mySelectedService = row;
            }
            break;
        }
}

// A template without the address field counts as an empty address, which keeps the new-message
// command off.
bool zAddrBookEntryInsp::IsAddressEmpty() const
{
    cEditControl* address = Edit(kAddress);
    return !address || address->GetTextLength() == 0;
}

int zAddrBookEntryInsp::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    switch (theCommand) {
    case kTextChanged:
        // An entry needs an address to be saved or written to; changes in other fields leave these
        // buttons alone.
        if (theArgument == Edit(kAddress)) {
            GetView()->EnableCommand(kSave, IsAddressEmpty() ? 0 : 1);
            EnableNewMessage(!IsAddressEmpty());
        }
        return 1;
    case kSelectionChanged:
        OnServiceSelected();
        return 1;
    case kSave:
        Save();
        return 1;
    case kDelete:
        DeleteEntry();
        return 1;
    default:
        return zPersonInfoEntryInsp::HandleCommand(theCommand, theArgument, theWord);
    }
}

void zAddrBookEntryInsp::UpdateCommandState(cCommandStatus& theStatus, uint16_t theWord)
{
    zPersonInfoEntryInsp::UpdateCommandState(theStatus, theWord);
    theStatus.Enable(kNewMessageCommand, IsAddressEmpty() ? 0 : 1);
}

void zAddrBookEntryInsp::OnServiceSelected()
{
    auto* services = dynamic_cast<cEntryListBox*>(GetView()->FindSubview(kService));
    if (!services || services->GetSelectedIndex() == mySelectedService)
        return;
    myServiceChanged = true;
    mySelectedService = services->GetSelectedIndex();
}

bool zAddrBookEntryInsp::AnyFieldModified() const
{
    for (uint16_t field : kEditFields)
        if (cEditControl* edit = Edit(field); edit && edit->IsModified())
            return true;
    return myServiceChanged;
}

// Writes only what changed since the last call and clears each modified mark as it goes. If only
// the nickname was edited, SetNickname is the one setter called.
void zAddrBookEntryInsp::SaveToEntry()
{
    zItemLocker locker(GetEntryzOID());
    auto* entry = locker.GetPtrAs<zAddrBookEntry>();
    if (!entry)
        return;
    for (uint16_t field : kEditFields) {
        if (cEditControl* edit = Edit(field); edit && edit->IsModified()) {
            const cDynString text = edit->GetText();
            SetValue(*entry, field, text.View());
            edit->SetModified(false);
        }
        if (field != kAddress || !myServiceChanged)
            continue;
        auto* services = dynamic_cast<cEntryListBox*>(GetView()->FindSubview(kService));
        const cDynString name = services ? services->GetEntryText(mySelectedService) : cDynString();
        for (size_t at = 0; at < myServiceNames.size() && at < myServiceCodes.size(); ++at)
            if (myServiceNames[at].View() == name.View())
                entry->SetService(myServiceCodes[at]);
        myServiceChanged = false;
    }
}

void zAddrBookEntryInsp::Save()
{
    SaveToEntry();
    bool isRetitled = false;
    {
        zItemLocker locker(GetEntryzOID());
        auto* entry = locker.GetPtrAs<zAddrBookEntry>();
        if (!entry)
            return;
        // A new entry goes into the address book, at its place, through its creation context.
        entry->Commit(kSystemTaskManagerzOID);
        isRetitled = !myIsNew && entry->GetIDString().CompareText(myOpeningTitle.View()) != 0;
    }
    if (isRetitled) {
        zItemLocker book(kPersonalAddressBookzOID);
        if (auto* addressBook = book.GetPtrAs<zAddressBook>()) {
            // Someone else may already hold the book's busy mark. Only a mark set here is taken
            // off again, or that other change would lose its own.
            const bool isOwnMark = addressBook->SetBusy();
            addressBook->Resort(GetEntryzOID());
            if (isOwnMark)
                addressBook->ClearBusy();
        }
    }
    // Cleared before closing, so that CanLeave finds nothing to ask about; SaveToEntry has already
    // cleared the fields' modified marks.
    myUnsavedWrite = false;
    myIsNew = false;
    CloseWindow();
}

void zAddrBookEntryInsp::DeleteEntry()
{
    // Takes off this window's busy mark first: CanLeave, reached through OnEntryDeleted, counts
    // edited fields only while the entry is busy.
    EndChange();
    const zOID id = GetEntryzOID();
    if (GetNavigator() && !GetNavigator()->NotifyCursorsOfUpdate(GetCursor())) {
        OnEntryDeleted();
        return;
    }
    {
        zItemLocker book(kPersonalAddressBookzOID);
        if (auto* addressBook = book.GetPtrAs<zAddressBook>()) {
            const bool isOwnMark = addressBook->SetBusy();
            addressBook->RemoveChild(id);
            if (isOwnMark)
                addressBook->ClearBusy();
        }
    }
    // An entry that no folder holds any more would stay in the store for nothing.
    {
        zItemLocker locker(id);
        auto* entry = locker.GetPtrAs<zItem>();
        zItemLocker list(kRemoveListzOID);
        if (auto* deletions = list.GetPtrAs<zToBeDeletedList>(); deletions && entry && !entry->HasParents())
            deletions->Add(id, 0);
    }
    // Stepping on does not ask about the entry that went.
    myUnsavedWrite = false;
    OnEntryDeleted();
}

void zAddrBookEntryInsp::NewMessage()
{
    // The draft must see the address as typed, so the fields are written into the entry without a
    // Commit. That clears their modified marks, and myUnsavedWrite then reminds CanLeave that it
    // still has to ask.
    if (myHasChange && AnyFieldModified()) {
        SaveToEntry();
        myUnsavedWrite = true;
    }
    zPersonInfoEntryInsp::NewMessage();
}

int zAddrBookEntryInsp::AskDiscard()
{
    cDialogBox question(GetView(), myIsNew ? kDiscardNewDialog : kDiscardDialog);
    // Only end code 2 agrees to discard; any other keeps the window on its entry.
    if (question.RunModal() != 2)
        return 0;
    // What was written into the entry goes as well; a new entry is not filed.
    zItemLocker locker(GetEntryzOID());
    if (auto* entry = locker.GetPtrAs<zAddrBookEntry>()) {
        // Cleared before Revert, so that a later EndChange does not call ClearBusy on the reverted
        // entry.
        myHasChange = false;
        entry->Revert(false);
    }
    myServiceChanged = false;
    myUnsavedWrite = false;
    return 1;
}

// Three things make it ask: edits in the fields of a busy entry, values written by NewMessage but
// not committed, and an entry that is still new. If the user declines, the entry stays attached;
// otherwise it is detached, so a caller told 1 must attach another entry or close.
int zAddrBookEntryInsp::CanLeave()
{
    zItemLocker locker(GetEntryzOID());
    const bool isInChange = locker.GetPtrAs<zAddrBookEntry>() && locker.GetPtrAs<zAddrBookEntry>()->IsBusy();
    // The entry must not stay locked while the question waits for the user; AskDiscard locks it
    // again itself.
    locker.Unlock();
    if (((isInChange && AnyFieldModified()) || myUnsavedWrite || myIsNew) && !AskDiscard())
        return 0;
    DetachEntry();
    return 1;
}

int zAddrBookEntryInsp::CanClose()
{
    return CanLeave();
}

// -- zMemberDirEntryInsp

zMemberDirEntryInsp::zMemberDirEntryInsp(zNavigator* theNavigator, const zOID& theEntry)
    : zPersonInfoEntryInsp(theNavigator, kTemplate)
{
    AttachEntry(theEntry, 0);
    GetView()->Show(1);
    GetView()->Activate();
    EnableNewMessage(true);
}

bool zMemberDirEntryInsp::AcceptsEntry(const zOID& theEntry) const
{
    zItemLocker locker(theEntry);
    return locker.GetPtrAs<zMemberDirEntry>() != nullptr;
}

int zMemberDirEntryInsp::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    if (theCommand != kAddToAddressBook)
        return zPersonInfoEntryInsp::HandleCommand(theCommand, theArgument, theWord);
    AddToAddressBook();
    return 1;
}

void zMemberDirEntryInsp::UpdateCommandState(cCommandStatus& theStatus, uint16_t theWord)
{
    zPersonInfoEntryInsp::UpdateCommandState(theStatus, theWord);
    theStatus.Enable(kNewMessageCommand, 1);
}

void zMemberDirEntryInsp::LoadEntry()
{
    zPersonInfoEntryInsp::LoadEntry();
    FillFields();
}

void zMemberDirEntryInsp::FillFields()
{
    // The table below points at the entry's own strings, so this lock must last until the last
    // control is filled.
    zItemLocker locker(GetEntryzOID());
    auto* entry = locker.GetPtrAs<zMemberDirEntry>();
    if (!entry)
        return;
    cDynString service;
    // The entry holds only a service code; the name to show is looked up.
    zServiceInfo().GetServiceName(entry->GetService(), service);
    const std::pair<uint16_t, const cDynString*> values[] = {
        {zAddrBookEntryInsp::kFirstName, &entry->GetFirstName()}, {zAddrBookEntryInsp::kLastName, &entry->GetLastName()},
        {zAddrBookEntryInsp::kService, &service},                 {zAddrBookEntryInsp::kAddress, &entry->GetAddress()},
        {zAddrBookEntryInsp::kOrganization, &entry->GetOrganization()},
        {zAddrBookEntryInsp::kState, &entry->GetState()},         {zAddrBookEntryInsp::kCountry, &entry->GetCountry()},
    };
    for (const auto& [id, text] : values)
        if (auto* control = dynamic_cast<cControl*>(GetView()->FindSubview(id)))
            control->SetText(text->View());
}

void zMemberDirEntryInsp::AddToAddressBook()
{
    cWaitCursor wait;
    // AddCopiesOf takes a list of ids, here just the one this window shows.
    zAddressBook::AddCopiesOf({GetEntryzOID()});
}
