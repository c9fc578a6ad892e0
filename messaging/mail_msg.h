#pragma once
// zMailMsg: a mail message, a document with a sender, a mail state word and, while it waits in
// Outgoing Mail, its pending send task. Its body (zMailMsgSecondary) holds the To: list; the cc:
// list (attribute 101) and the link to the answered item (105) are properties of the body. It is
// made a draft in Drafts, moved to Outgoing Mail by Send, and to Sent Mail (a copy kept) or out
// of every folder once the service has taken it; received messages arrive with the
// received-copy bit.
//
// Stored form after the document's: sender (address form); in the store form only, mail state
// (16) and send task (zOID). Read in the service's form, the state is "received copy" alone.

#include "documents/document.h"
#include "documents/link_attribute.h"
#include "items/item_locker.h"
#include "messaging/address.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

class cBureaucrat;
class zWaiter;
class zMailMsgSecondary;

class zMailMsg : public zDocument {
    OV_CLASS(zMailMsg, zDocument)

    static constexpr uint16_t kClassID = 61;
    // The catalog of new messages, which selects the service's mail circuit.
    static constexpr uint16_t kMailCatalog = 4097;
    static constexpr uint16_t kMailIcon = 11376;
    static constexpr int32_t kMailDesign = 10;
    // The address-list texts (string list 12858).
    static constexpr uint16_t kListTexts = 12858;

    enum State : uint16_t {
        kCopyOnSend = 1,
        kDraft = 2,
        kAddressedToMe = 4,
        kSavedCopy = 8,
        kReceivedCopy = 16,
        kSentToOthers = 32,
        kAttachmentsPrepared = 64,
    };
    // The item flag of a return-receipt request.
    static constexpr uint32_t kReturnReceipt = 0x1000;

    // An empty message without a sender; Create makes a new one as the user's draft.
    zMailMsg() : zDocument(kClassID, kMailCatalog) {}
    explicit zMailMsg(zDecompressor& theSource);

    // Registers the message and body classes (both may come from the service), the address and
    // address-list values, and the message's attributes.
    static void RegisterClass();
    // A new draft with its body in the store, answering theReplyTo when that is not null; its
    // id, the null id when it could not be made.
    static zOID Create(const zOID& theReplyTo = zOID());
    // A new message for the user to write: made for Drafts (the container of its creation
    // context, which its first save or its Send ends) and addressed to theTo. The null id when it
    // could not be made.
    static zOID CreateDraft(const std::vector<zAddress>& theTo = {});
    // Opens theMessage in a window of its own, for writing when it is a draft.
    static void OpenInWindow(const zOID& theMessage);

    uint32_t GetSize() const override { return sizeof(zMailMsg); }
    void Linearize(zLinearizer& theLinearizer) override;
    uint16_t GetIconID() const override { return kMailIcon; }
    void CopyStateTo(zStorable& theOther) const override;
    // A message leaving the store gives up its pending send.
    void BeforeDelete() override;
    // Reply, Reply All and Forward are not the message's own; Send only for an addressed draft.
    void FilterCommands(cObjectList& theCommands) override;
    // A draft opens for editing (mode 2), any other message for reading (mode 1).
    void Inspect(int16_t theX, int16_t theY, int32_t theDesign, uint16_t theFlags) override;

    // Makes the message new: the user's own address as sender, a draft, copy on send as
    // [Preferences] KeepCopies says (absent: on), and a link to theReplyTo when not null.
    void Init(const zOID& theReplyTo);

    const zAddress& GetFromAddress() const { return mySender; }
    void SetFromAddress(const zAddress& theSender);
    const zDisplayName& GetFromDisplay() const { return mySender.GetDisplayName(); }

    // The recipients as text, one display name a line.
    const cDynString& GetToDisplay();
    const cDynString& GetCcDisplay();
    // Parses the text into the list (keeping addresses whose line stayed) and marks the message
    // changed.
    void SetToDisplay(std::string_view theText);
    void SetCcDisplay(std::string_view theText);
    // "To: " and the first recipient, "..." after it when there are more.
    const cDynString& GetShortToDisplay();
    cDynString GetAddressListText(std::string_view theSeparator, uint16_t theAttribute);
    void SetAddressListText(std::string_view theText, std::string_view theSeparator, uint16_t theAttribute);

    // The lists themselves, with the body locked in theBody while the caller uses them: the To:
    // list of the body, the cc: list of its properties (made when theCreate, else null when there
    // is none). Null without a body.
    ListOfzAddress* GetToList(zItemLocker& theBody);
    ListOfzAddress* GetCcList(zItemLocker& theBody, bool theCreate);
    void AddToRecipient(const zAddress& theAddress);
    void AddCcRecipient(const zAddress& theAddress);
    // Moves every address of theAddresses to the end of the list.
    void AddToRecipients(ListOfzAddress& theAddresses);
    void AddCcRecipients(ListOfzAddress& theAddresses);

    uint16_t GetMailState() const { return myMailState; }
    bool GetReturnReceiptReq() const { return HasFlag(kReturnReceipt); }
    void SetReturnReceiptReq(bool theOn);
    bool IsReceivedCopy() const { return (myMailState & kReceivedCopy) != 0; }
    bool IsSavedCopy() const { return (myMailState & kSavedCopy) != 0; }
    bool IsAddressedToMe() const { return (myMailState & kAddressedToMe) != 0; }
    void SetAddressedToMe(bool theOn);
    bool IsSentToOthers() const { return (myMailState & kSentToOthers) != 0; }
    void SetSentToOthers(bool theOn) { SetState(kSentToOthers, theOn); }
    bool GetCopyOnSend() const { return (myMailState & kCopyOnSend) != 0; }
    void SetCopyOnSend(bool theOn) { SetState(kCopyOnSend, theOn); }
    bool IsDraft() const { return (myMailState & kDraft) != 0; }
    // The sender's own copy of a message the service has taken: uploaded, not received, not a
    // draft, no send pending.
    bool IsSentSenderCopy() const;
    enum class Way { Made, Held, NotNeeded };
    // The link to the answered item; none when the message answers nothing.
    std::optional<zLinkAttribute> GetReplyToLink();

    const zOID& GetSendTaskzOID() const { return mySendTaskzOID; }
    // Marks the message changed.
    void SetSendTaskzOID(const zOID& theTask);

    // Sending (messaging/mail_sending.cpp). Mode 0 is the user's Send: the names are resolved, the
    // message moves from Drafts to Outgoing Mail and a send task is queued once. Mode 1 is the
    // task's step: the upload of the message with the send request after it, whose waiter it
    // answers. theStatus is 1 when the preparation failed.
    static constexpr uint16_t kUserSend = 0;
    static constexpr uint16_t kTaskSend = 1;
    zWaiter* Send(uint16_t theMode, uint16_t& theStatus);
    using zDocument::Send;
    bool PrepareToSend(uint16_t theMode);
    bool ResolveRecipients(uint16_t theMode);
    // The service took the message: into Sent Mail with copy on send (a saved copy), else out of
    // Outgoing Mail.
    void OnSent();
    // Gives up a pending send: the task id is cleared and the message leaves Outgoing Mail; with
    // theMode 1 it goes back to Drafts as a draft (the task left alone), otherwise its task is
    // taken out of its list. Nothing when no send is pending.
    void CancelSend(uint16_t theMode);
    // New drafts in Drafts: a reply to the sender (and with theAll to the other recipients but the
    // user, on cc:), or a copy of this message with body and attachments and no recipients.
    zOID Reply() { return CreateReply(false); }
    zOID ReplyAll() { return CreateReply(true); }
    zOID Forward();
    // Adds the one address (the sender and the recipients but the user) to the address book;
    // answers how many candidates there were.
    uint16_t CopyAddressesToAddressBook();
    // Whether the message has an address of someone else than the user to copy.
    bool CanCopyToAddressBook();
    // Whether the attachments have been made ready for an upload or came with the message.
    bool HasAttachmentState() const;
    // Lets the user pick the recipients from the address book in the Address dialog; 1 when the
    // user ended it with OK (the lists written back and the body marked changed), else 0.
    uint16_t EditAddresses(cBureaucrat* theOwner);

private:
    void SetState(uint16_t theBit, bool theOn);
    zOID CreateReply(bool theAll);
    template <class Fill>
    static zOID MakeForDrafts(const zOID& theReplyTo, Fill theFill);
    // The sender and the recipients, each once, but the user.
    void CollectOthers(ListOfzAddress& theOthers);
    void FillReply(zMailMsg& theReply, bool theAll);
    zMailMsgSecondary* GetBody(zItemLocker& theLocker);

    zAddress mySender;
    cDynString myShortToText;
    cDynString myToText;
    cDynString myCcText;
    uint16_t myMailState = 0;
    zOID mySendTaskzOID;
};

// Moves theMessage from theFrom to theTo (or just into theTo when it is in no folder); true when
// it ends there.
bool MoveBetweenFolders(const zOID& theMessage, const zOID& theTo, const zOID& theFrom);
bool AddToFolder(const zOID& theFolder, const zOID& theMessage);
// Mail sent to oneself comes back under the id it was sent with, while the sender's copy may still
// stand under it: one sent without a copy kept (in no folder) goes, and one kept in Sent Mail
// moves to a local copy of its own there first, so that nothing of it is lost and the id is left
// to the received copy, which is then fetched in the service's form (Made). A copy still in use
// or shown cannot go yet (Held); anything else needs no way made (NotNeeded): a received copy,
// a message never uploaded or still being sent, one filed elsewhere or not whole.
zMailMsg::Way MakeWayForReceivedCopy(const zOID& theMessage);
bool RemoveFromFolder(const zOID& theFolder, const zOID& theMessage);
