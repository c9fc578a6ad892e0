#pragma once
// The inspector windows of person entries. zPersonInfoEntryInsp holds the shown entry, keeps the
// window registered for it, steps to the previous or next entry of the list the entry was opened
// from (through a cursor of that list's navigator) and writes a new mail message to the entry.
// zAddrBookEntryInsp edits an address-book entry (its fields, its service, Save, Delete); it keeps
// the entry in change while it shows it and asks before closing over changes. zMemberDirEntryInsp
// shows a member-directory entry read-only and copies it into the address book.

#include "items/oid.h"
#include "platform/core/dyn_string.h"
#include "platform/ui/doc_window.h"

#include <cstdint>
#include <vector>

class cEditControl;
class cEntryListBox;
class cView;
class zNavigator;

class zPersonInfoEntryInsp : public cDocWindow {
    OV_CLASS(zPersonInfoEntryInsp, cDocWindow)

    enum Control : uint16_t { kNewMessage = 8812, kNext = 8813, kPrevious = 8814 };
    static constexpr uint16_t kNewMessageCommand = 8472;
    static constexpr uint16_t kEscape = 27;

    // The entry's inspector, or the one already open for it brought forward. theNavigator is the
    // list the entry was chosen in, or null.
    static void Open(const zOID& theEntry, zNavigator* theNavigator);

    ~zPersonInfoEntryInsp() override;

    const zOID& GetEntryzOID() const { return myEntry; }
    zNavigator* GetNavigator() const { return myNavigator; }
    int32_t GetCursor() const { return myCursor; }
    cView* GetView() const { return myView; }
    void BringToFront();
    void CloseWindow();
    void EnableNewMessage(bool theOn);

    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
    int OnKeyDown(uint16_t theKey) override;
    // Asked before the window closes.
    int CanClose() override;
    // The question of a step to another entry; 0 keeps the window on its entry.
    virtual int CanLeave() { DetachEntry(); return 1; }

protected:
    zPersonInfoEntryInsp(zNavigator* theNavigator, uint16_t theTemplate);

    // Shows theEntry here, registered for it with theFlag.
    virtual void AttachEntry(const zOID& theEntry, uint16_t theFlag);
    virtual void DetachEntry();
    virtual void LoadEntry();
    virtual bool AcceptsEntry(const zOID& theEntry) const = 0;
    virtual void NewMessage();
    // After the entry left the list: on to the next one, or the window closes.
    void OnEntryDeleted();
    void Navigate(bool theIsForward);
    cEditControl* Edit(uint16_t theId) const;

    uint16_t myRegistration = 0;

private:
    void EnableSteps(uint16_t theHasNext, uint16_t theHasPrevious);

    cView* myView = nullptr;
    zNavigator* myNavigator = nullptr;
    int32_t myCursor = -1;
    zOID myEntry;
};

class zAddrBookEntryInsp : public zPersonInfoEntryInsp {
    OV_CLASS(zAddrBookEntryInsp, zPersonInfoEntryInsp)

    static constexpr uint16_t kTemplate = 12804, kNewTemplate = 12806;
    static constexpr uint16_t kDiscardDialog = 12812, kDiscardNewDialog = 12813;
    enum Field : uint16_t {
        kFirstName = 9736, kLastName = 9737, kService = 9738, kAddress = 9739, kOrganization = 9740, kState = 9741,
        kCountry = 9742, kNickname = 9743, kNotes = 9744, kSave = 259, kDelete = 8821,
    };
    enum Notice : uint16_t { kTextChanged = 12, kSelectionChanged = 17 };

    zAddrBookEntryInsp(zNavigator* theNavigator, const zOID& theEntry, bool theIsEditable, bool theIsNew);
    ~zAddrBookEntryInsp() override;

    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
    int CanClose() override;
    int CanLeave() override;
    void UpdateCommandState(cCommandStatus& theStatus, uint16_t theWord) override;

    // The field values into the entry (what the user changed), then committed; the window closes.
    void Save();
    // Out of the address book, with no question; on to the next entry.
    void DeleteEntry();

protected:
    void AttachEntry(const zOID& theEntry, uint16_t theFlag) override;
    void DetachEntry() override;
    void LoadEntry() override;
    bool AcceptsEntry(const zOID& theEntry) const override;
    // The message is addressed with the values on the screen.
    void NewMessage() override;

private:
    void SetEditState();
    void FillControls();
    void SaveToEntry();
    bool AnyFieldModified() const;
    // 1 goes on (the changes discarded), 0 stays.
    int AskDiscard();
    void OnServiceSelected();
    bool IsAddressEmpty() const;
    void EndChange();

    bool myIsNew = false;
    bool myIsEditable = false;
    bool myServiceChanged = false;
    bool myUnsavedWrite = false;
    bool myHasChange = false;   // this window put the entry into change
    int32_t mySelectedService = -1;
    std::vector<cDynString> myServiceNames;
    std::vector<int16_t> myServiceCodes;
    cDynString myOpeningTitle;
};

class zMemberDirEntryInsp : public zPersonInfoEntryInsp {
    OV_CLASS(zMemberDirEntryInsp, zPersonInfoEntryInsp)

    static constexpr uint16_t kTemplate = 12805;
    static constexpr uint16_t kAddToAddressBook = 8818;

    zMemberDirEntryInsp(zNavigator* theNavigator, const zOID& theEntry);

    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
    void UpdateCommandState(cCommandStatus& theStatus, uint16_t theWord) override;
    // A copy of the entry into the address book; twice makes two.
    void AddToAddressBook();

protected:
    void LoadEntry() override;
    bool AcceptsEntry(const zOID& theEntry) const override;

private:
    void FillFields();
};
