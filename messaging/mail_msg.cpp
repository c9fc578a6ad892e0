/*
 * Keeps a mail message as two stored records: the message, with its sender, state bits and pending
 * send task, and its body, with the To: list and the cc: list as a property. The attribute rows
 * open both to generic get and set calls. Recipient calls on the message lock the body, work on
 * its list and mark the body changed; the display texts are joined from the lists again at each
 * request. In the wire form the message adds only its sender, so the state bits are set on
 * arrival, two of them by the body once it has read its recipients.
 */
#include "messaging/mail_msg.h"

#include "documents/link_attribute.h"
#include "items/attribute_ids.h"
#include "items/attribute_list.h"
#include "items/db_constructors.h"
#include "items/item_locker.h"
#include "messaging/mail_msg_secondary.h"
#include "messaging/pending_task_p.h"
#include "platform/core/object_list.h"
#include "platform/core/profile.h"
#include "platform/frame/app_holders.h"
#include "items/cmd_id.h"
#include "store/decompressor.h"
#include "store/linearizer.h"

namespace {

using Type = zAttributeDescriptor::ValueType;

// The cast is unchecked: it holds only because the rows using it are marked OnItem, so that the
// accessor is handed a message and not a body.
zMailMsg& MessageOf(zStorable& theObject) { return static_cast<zMailMsg&>(theObject); }

zAttributeValue GetFromDisplay(zStorable& theObject, uint16_t)
{
    return const_cast<zDisplayName*>(&MessageOf(theObject).GetFromDisplay());
}
zAttributeValue GetToDisplay(zStorable& theObject, uint16_t)
{
    // The pointer leads to the message's own text member, which the next request for the same text
    // overwrites.
    return const_cast<cDynString*>(&MessageOf(theObject).GetToDisplay());
}
void SetToDisplay(zStorable& theObject, uint16_t, zAttributeValue theValue)
{
    // A value without a text is ignored and leaves the recipients as they were; an empty text is
    // still passed on and parsed.
    if (auto* text = theValue.GetPointer<cString>())
        MessageOf(theObject).SetToDisplay(text->View());
}
zAttributeValue GetCcDisplay(zStorable& theObject, uint16_t)
{
    return const_cast<cDynString*>(&MessageOf(theObject).GetCcDisplay());
}
void SetCcDisplay(zStorable& theObject, uint16_t, zAttributeValue theValue)
{
    if (auto* text = theValue.GetPointer<cString>())
        MessageOf(theObject).SetCcDisplay(text->View());
}
zAttributeValue GetFromAddress(zStorable& theObject, uint16_t)
{
    return const_cast<zAddress*>(&MessageOf(theObject).GetFromAddress());
}
zAttributeValue GetShortTo(zStorable& theObject, uint16_t)
{
    return const_cast<cDynString*>(&MessageOf(theObject).GetShortToDisplay());
}
// The To: list lives in the body: its accessors take the body record.
zAttributeValue GetToList(zStorable& theObject, uint16_t)
{
    // Valid only for rows marked OnSecondary; moving such a row to OnItem would make this cast
    // treat a message as a body.
    auto& body = static_cast<zMailMsgSecondary&>(theObject);
    return new IterOfzAddress(body.GetToList(), body.GetzOID(), kSecondaryIndex);
}
void SetToList(zStorable& theObject, uint16_t, zAttributeValue theValue)
{
    // The value is read as a count, not as a list: the old addresses go and room is reserved for
    // that many new ones, which have to be added afterwards.
    auto& body = static_cast<zMailMsgSecondary&>(theObject);
    body.GetToList().DeleteAll();
    body.GetToList().Reserve(theValue.GetUShort());
    body.MarkListsChanged();
}
zAttributeValue GetReturnReceipt(zStorable& theObject, uint16_t) { return MessageOf(theObject).GetReturnReceiptReq(); }
void SetReturnReceipt(zStorable& theObject, uint16_t, zAttributeValue theValue)
{
    MessageOf(theObject).SetReturnReceiptReq(theValue.IsTrue());
}
zAttributeValue GetCopyOnSend(zStorable& theObject, uint16_t) { return MessageOf(theObject).GetCopyOnSend(); }
void SetCopyOnSend(zStorable& theObject, uint16_t, zAttributeValue theValue)
{
    MessageOf(theObject).SetCopyOnSend(theValue.IsTrue());
}
zAttributeValue GetDraft(zStorable& theObject, uint16_t) { return MessageOf(theObject).IsDraft(); }
zAttributeValue GetAddressedToMe(zStorable& theObject, uint16_t) { return MessageOf(theObject).IsAddressedToMe(); }
void SetAddressedToMe(zStorable& theObject, uint16_t, zAttributeValue theValue)
{
    MessageOf(theObject).SetAddressedToMe(theValue.IsTrue());
}
zAttributeValue GetSavedCopy(zStorable& theObject, uint16_t) { return MessageOf(theObject).IsSavedCopy(); }
zAttributeValue GetReceivedCopy(zStorable& theObject, uint16_t) { return MessageOf(theObject).IsReceivedCopy(); }
zAttributeValue GetSendTask(zStorable& theObject, uint16_t)
{
    return const_cast<zOID*>(&MessageOf(theObject).GetSendTaskzOID());
}

// The place given in a row must match the record its accessors cast to. Rows with ErrorSetAccessor
// have no setter here because their values come from the sender, the To: list or the message's own
// state changes. The cc: list and the reply link use the generic property accessors, as they are
// kept as properties of the body.
const zAttributeList::Row kRows[] = {
    {aidMailFromDisplay, "", Type::kText, zAttributeList::OnItem, GetFromDisplay, &zItem::ErrorSetAccessor},
    {aidMailToDisplay, "", Type::kText, zAttributeList::OnItem, GetToDisplay, SetToDisplay},
    {aidMailCCDisplay, "", Type::kText, zAttributeList::OnItem, GetCcDisplay, SetCcDisplay},
    {aidMailFromAddress, "", Type::kAddress, zAttributeList::OnItem, GetFromAddress, &zItem::ErrorSetAccessor},
    {aidMailToAddress, "", Type::kAddressList, zAttributeList::OnSecondary, GetToList, SetToList},
    {aidMailCCAddress, "", Type::kAddressList, zAttributeList::OnSecondary, &zItemSecondary::PropertyGetter,
     &zItemSecondary::PropertySetter},
    {aidMailShortToDisplay, "", Type::kText, zAttributeList::OnItem, GetShortTo, &zItem::ErrorSetAccessor},
    {aidMailReturnReceiptReq, "", Type::kBoolean, zAttributeList::OnItem, GetReturnReceipt, SetReturnReceipt},
    {aidMailReplyToLink, "", Type::kLink, zAttributeList::OnSecondary, &zItemSecondary::PropertyGetter,
     &zItemSecondary::PropertySetter},
    {aidMailCopyOnSend, "", Type::kBoolean, zAttributeList::OnItem, GetCopyOnSend, SetCopyOnSend},
    {aidMailDraft, "", Type::kBoolean, zAttributeList::OnItem, GetDraft, &zItem::ErrorSetAccessor},
    {aidMailAddressedToMe, "", Type::kBoolean, zAttributeList::OnItem, GetAddressedToMe, SetAddressedToMe},
    {aidMailSavedCopy, "", Type::kBoolean, zAttributeList::OnItem, GetSavedCopy, &zItem::ErrorSetAccessor},
    {aidMailReceivedCopy, "", Type::kBoolean, zAttributeList::OnItem, GetReceivedCopy, &zItem::ErrorSetAccessor},
    {aidMailSendTaskzOID, "", Type::kzOID, zAttributeList::OnItem, GetSendTask, &zItem::ErrorSetAccessor},
};

cDynString ListSeparator() { return cDynString::FromResource(zMailMsg::kListTexts, 1); }

// Whether [Preferences] KeepCopies asks for a copy of sent mail: absent counts as yes.
bool KeepsCopies()
{
    // The default stands when there is no profile. Only exactly 1 means yes, so a stored 0 or 2
    // both turn copies off.
    int32_t value = 1;
    if (cProfile* profile = GetAppProfile())
        profile->ProfileReadInt("Preferences", "KeepCopies", &value);
    return value == 1;
}

} // namespace

// Reads the fields in the order Linearize writes them. The wire form ends after the sender, so
// reading on would take bytes that are not this message's; the send task then stays null.
zMailMsg::zMailMsg(zDecompressor& theSource) : zDocument(theSource)
{
    mySender.Read(theSource);
    if (theSource.IsWireForm()) {
        myMailState = kReceivedCopy;
        return;
    }
    myMailState = theSource.ReadUShort();
    theSource.ReadzOID(mySendTaskzOID);
}

void zMailMsg::RegisterClass()
{
    RegisterAddressValueClasses();
    RegisterStorableClass(zReadTransferable<zMailMsg>, kClassID, zDBConstructors::Origin::FromService);
    RegisterStorableClass(zReadTransferable<zMailMsgSecondary>, zMailMsgSecondary::kClassID,
                          zDBConstructors::Origin::FromService);
    zAttributeList::RegisterRows(kRows, &IsAccessorClass<zMailMsg>, &IsAccessorClass<zMailMsgSecondary>);
}

// The message is entered in the store together with its body before Init runs, because Init
// reaches the body through the message's id to store the reply link. If the new message cannot be
// locked, the null id is returned and Init is not run.
zOID zMailMsg::Create(const zOID& theReplyTo)
{
    const zOID made = Enter(std::make_unique<zMailMsg>(), &zMailMsgSecondary::CreateNew);
    zItemLocker locker(made);
    auto* message = locker.GetPtrAs<zMailMsg>();
    if (!message)
        return zOID();
    message->Init(theReplyTo);
    return made;
}

void zMailMsg::Init(const zOID& theReplyTo)
{
    mySender = GetMyAddress();
    myMailState = 0;
    mySendTaskzOID = zOID();
    zItemLocker locker;
    // Without a body the link is left out and the rest of the setup still goes on.
    if (!theReplyTo.IsNull())
        if (zMailMsgSecondary* body = GetBody(locker)) {
            const zLinkAttribute link(theReplyTo);
            body->SetProperty(zAttributeValue(const_cast<zLinkAttribute*>(&link)), aidMailReplyToLink);
            body->MarkListsChanged();
        }
    SetDesignID(kMailDesign);
    // Starting from 0, the state becomes 2 (draft); kContent800Held adds 64 and keeping copies
    // adds 1, so a plain new draft with copies on has state 3.
    myMailState = uint16_t((myMailState | kDraft) & ~kAddressedToMe);
    if (HasFlag(kContent800Held))
        myMailState |= kAttachmentsPrepared;
    if (KeepsCopies())
        myMailState |= kCopyOnSend;
    SetStateFlags(kChanged, true);
}

void zMailMsg::Linearize(zLinearizer& theLinearizer)
{
    zDocument::Linearize(theLinearizer);
    mySender.Linearize(theLinearizer);
    // State and send task have a meaning only in the local store. The constructor stops at the
    // same point, so both must be changed together.
    if (theLinearizer.IsWireForm())
        return;
    theLinearizer.WriteUShort(myMailState);
    theLinearizer.WritezOID(mySendTaskzOID);
}

// Bits are added to the other message and none are cleared: a source with state 1 and a target
// with state 2 give 3. The send task is not handed over here, so this class leaves the target's
// own task id alone.
void zMailMsg::CopyStateTo(zStorable& theOther) const
{
    zDocument::CopyStateTo(theOther);
    if (auto* other = dynamic_cast<zMailMsg*>(&theOther))
        other->myMailState |= myMailState;
}

void zMailMsg::BeforeDelete()
{
    if (mySendTaskzOID.IsNull())
        return;
    // The id is copied and the member cleared before the task is taken out of its list, so a call
    // coming back to this message during the removal finds no pending send.
    const zOID task = mySendTaskzOID;
    mySendTaskzOID = zOID();
    RemoveFromItsTaskList(task);
}

// Drops or adjusts the mail commands first and then lets the document filter what is left. An
// entry that is not a zCmdId is passed over.
void zMailMsg::FilterCommands(cObjectList& theCommands)
{
    constexpr uint16_t kReply = 8474, kReplyAll = 8475, kForward = 8476, kSend = 8477;
    // Runs from the end so that removing an entry does not shift those still to be visited.
    // RemoveAt hands the entry back, and it is deleted here.
    for (int32_t at = theCommands.GetCount() - 1; at >= 0; --at) {
        auto* command = dynamic_cast<zCmdId*>(theCommands.GetAt(at));
        if (!command)
            continue;
        const uint16_t id = command->GetBase();
        if (id == kReply || id == kReplyAll || id == kForward) {
            delete theCommands.RemoveAt(at);
        } else if (id == kSend) {
            // The test looks at the To: text alone, so a draft with only cc: recipients does not
            // keep Send.
            if (IsDraft() && !GetToDisplay().IsEmpty())
                command->SetThirdWord(1);
            else
                delete theCommands.RemoveAt(at);
        }
    }
    zDocument::FilterCommands(theCommands);
}

void zMailMsg::Inspect(int16_t theX, int16_t theY, int32_t theDesign, uint16_t theFlags)
{
    const uint16_t mode = IsDraft() ? 2 : 1;
    // The low two bits of the flags are replaced by the mode and the others kept: flags 7 become 6
    // for a draft and 5 for any other message.
    zDocument::Inspect(theX, theY, theDesign, uint16_t((theFlags & ~0x0003u) | mode));
}

bool zMailMsg::HasAttachmentState() const
{
    return (myMailState & kAttachmentsPrepared) != 0 || HasFlag(kContent800Held);
}

void zMailMsg::SetFromAddress(const zAddress& theSender)
{
    mySender = theSender;
    SetStateFlags(kChanged, true);
}

// The returned pointer is good only while theLocker holds the body, so the locker must outlive
// every use of it or of a list taken from it. Null when the body cannot be locked.
zMailMsgSecondary* zMailMsg::GetBody(zItemLocker& theLocker)
{
    theLocker.Lock(GetzOID(), kSecondaryIndex);
    return theLocker.GetPtrAs<zMailMsgSecondary>();
}

ListOfzAddress* zMailMsg::GetToList(zItemLocker& theBody)
{
    zMailMsgSecondary* body = GetBody(theBody);
    return body ? &body->GetToList() : nullptr;
}

ListOfzAddress* zMailMsg::GetCcList(zItemLocker& theBody, bool theCreate)
{
    zMailMsgSecondary* body = GetBody(theBody);
    return body ? body->GetCcList(theCreate) : nullptr;
}

cDynString zMailMsg::GetAddressListText(std::string_view theSeparator, uint16_t theAttribute)
{
    zItemLocker body;
    return JoinAddressDisplayNames(theAttribute == aidMailToAddress ? GetToList(body) : GetCcList(body, false),
                                   theSeparator);
}

// Any attribute other than aidMailToAddress means the cc: list, which is made here if missing,
// even for an empty text. The new tokens are merged into the existing list instead of replacing
// it, so that known addresses are not lost when only the text is edited.
void zMailMsg::SetAddressListText(std::string_view theText, std::string_view theSeparator, uint16_t theAttribute)
{
    zItemLocker locker;
    ListOfzAddress* list = theAttribute == aidMailToAddress ? GetToList(locker) : GetCcList(locker, true);
    if (!list)
        return;
    MergeAddressTokens(*list, SplitAddressText(theText, theSeparator));
    // The locker holds a body here, since a list could only have come from one. Body and message
    // are separate records, so each gets its own changed mark.
    locker.GetPtrAs<zMailMsgSecondary>()->MarkListsChanged();
    SetStateFlags(kChanged, true);
}

// The text is built anew at every call, so it follows changes made directly to the list. The
// returned reference stays the same member, whose content changes with the next call.
const cDynString& zMailMsg::GetToDisplay()
{
    myToText = GetAddressListText(ListSeparator().View(), aidMailToAddress);
    return myToText;
}

const cDynString& zMailMsg::GetCcDisplay()
{
    myCcText = GetAddressListText(ListSeparator().View(), aidMailCCAddress);
    return myCcText;
}

// The text kept here lasts only until GetToDisplay is next called, which replaces it with the
// names in the merged list.
void zMailMsg::SetToDisplay(std::string_view theText)
{
    myToText = theText;
    SetAddressListText(theText, ListSeparator().View(), aidMailToAddress);
}

void zMailMsg::SetCcDisplay(std::string_view theText)
{
    myCcText = theText;
    SetAddressListText(theText, ListSeparator().View(), aidMailCCAddress);
}

// Builds the short form from the full To: text by cutting at the first separator. With a line
// break as separator, "Ann", break, "Bob" is cut at 3, giving the prefix, "Ann" and the text for
// more recipients; "Ann" alone has no cut and is added whole.
const cDynString& zMailMsg::GetShortToDisplay()
{
    const cDynString separator = ListSeparator();
    const cDynString& to = GetToDisplay();
    myShortToText = cDynString::FromResource(kListTexts, 4);
    // An empty separator would be found at position 0 and cut away every name, so it counts as not
    // found.
    const int32_t cut = separator.IsEmpty() ? -1 : to.Find(separator.View());
    if (cut < 0) {
        myShortToText.Append(to.View());
    } else {
        myShortToText.Append(to.View().substr(0, size_t(cut)));
        myShortToText.Append(cDynString::FromResource(kListTexts, 3).View());
    }
    return myShortToText;
}

void zMailMsg::AddToRecipient(const zAddress& theAddress)
{
    ListOfzAddress one;
    one.Append(std::make_unique<zAddress>(theAddress));
    AddToRecipients(one);
}

void zMailMsg::AddCcRecipient(const zAddress& theAddress)
{
    ListOfzAddress one;
    one.Append(std::make_unique<zAddress>(theAddress));
    AddCcRecipients(one);
}

// Takes each address from the front and puts it at the end of the body's list, which keeps their
// order and leaves theAddresses empty. Without a body nothing is taken and the caller still has
// them all. theAddresses must not be the body's own list, or the loop would never empty it.
void zMailMsg::AddToRecipients(ListOfzAddress& theAddresses)
{
    zItemLocker locker;
    zMailMsgSecondary* body = GetBody(locker);
    if (!body)
        return;
    while (theAddresses.GetCount() != 0)
        body->GetToList().InsertAt(body->GetToList().GetCount(), theAddresses.RemoveAt(0));
    body->MarkListsChanged();
}

void zMailMsg::AddCcRecipients(ListOfzAddress& theAddresses)
{
    zItemLocker locker;
    zMailMsgSecondary* body = GetBody(locker);
    // The cc: list is made if missing, even when there turns out to be nothing to move into it.
    ListOfzAddress* list = body ? body->GetCcList(true) : nullptr;
    if (!list)
        return;
    while (theAddresses.GetCount() != 0)
        list->InsertAt(list->GetCount(), theAddresses.RemoveAt(0));
    body->MarkListsChanged();
}

// The request is kept in the item flags, not in the mail state word. Setting the value it already
// has does not mark the message changed.
void zMailMsg::SetReturnReceiptReq(bool theOn)
{
    if (GetReturnReceiptReq() == theOn)
        return;
    ChangeFlags(kReturnReceipt, theOn);
    SetStateFlags(kChanged, true);
}

// Marks the message changed even if the bit already had that value. For example, state 3 with
// kDraft (2) cleared becomes 1.
void zMailMsg::SetState(uint16_t theBit, bool theOn)
{
    myMailState = theOn ? uint16_t(myMailState | theBit) : uint16_t(myMailState & ~theBit);
    SetStateFlags(kChanged, true);
}

void zMailMsg::SetAddressedToMe(bool theOn)
{
    // SetState would mark the message changed regardless, so an unchanged bit is caught here.
    if (IsAddressedToMe() == theOn)
        return;
    SetState(kAddressedToMe, theOn);
}

// Gives back a copy of the link, because the property belongs to the body and the lock on it ends
// with this call.
std::optional<zLinkAttribute> zMailMsg::GetReplyToLink()
{
    zItemLocker locker;
    zMailMsgSecondary* body = GetBody(locker);
    zProperty* property = body ? body->FindProperty(aidMailReplyToLink) : nullptr;
    auto* link = property ? dynamic_cast<const zLinkAttribute*>(property->GetObject()) : nullptr;
    return link ? std::optional<zLinkAttribute>(*link) : std::nullopt;
}

void zMailMsg::SetSendTaskzOID(const zOID& theTask)
{
    mySendTaskzOID = theTask;
    SetStateFlags(kChanged, true);
}

void zMailMsg::CancelSend(uint16_t theMode)
{
    if (mySendTaskzOID.IsNull())
        return;
    // The id has to be copied first, since the next step clears the member. Clearing it before
    // GiveUpSend also makes a repeated cancel return at once.
    const zOID task = mySendTaskzOID;
    SetSendTaskzOID(zOID());
    if (theMode == 1)
        SetState(kDraft, true);
    GiveUpSend(GetzOID(), task, theMode == 1);
}

// On arrival from the service the body completes the message's state, since only here are the
// recipients known. The base must have been read first, as the id used to lock the message and the
// cc: list come from it. If the message cannot be locked, its two recipient bits stay as they
// were; a body read from the local store leaves them alone, for the message stores them itself.
zMailMsgSecondary::zMailMsgSecondary(zDecompressor& theSource) : zDocumentSecondary(theSource)
{
    myToList.Read(theSource);
    if (!theSource.IsWireForm())
        return;
    zItemLocker owner(GetzOID(), kPrimaryIndex);
    auto* message = owner.GetPtrAs<zMailMsg>();
    if (!message)
        return;
    message->SetAddressedToMe(IsAddressedToMe());
    message->SetSentToOthers(IsSentToOthers(message->GetFromAddress()));
}

zOID zMailMsgSecondary::CreateNew(const zOID& theMessage)
{
    return EnterNew(std::make_unique<zMailMsgSecondary>(theMessage));
}

// Only the To: list is written here, after the base's part; the constructor reads it in the same
// place.
void zMailMsgSecondary::Linearize(zLinearizer& theLinearizer)
{
    zDocumentSecondary::Linearize(theLinearizer);
    myToList.Write(theLinearizer);
}

// When the property is missing and theCreate is set, it is set with a count of 0 and then looked
// up again to reach the new list. The result is null if the property is absent or holds something
// other than an address list. Callers that edit the list must call MarkListsChanged.
ListOfzAddress* zMailMsgSecondary::GetCcList(bool theCreate)
{
    zProperty* property = FindProperty(aidMailCCAddress);
    if (!property && theCreate) {
        SetProperty(zAttributeValue(0), aidMailCCAddress);
        property = FindProperty(aidMailCCAddress);
    }
    return property ? dynamic_cast<ListOfzAddress*>(property->GetObject()) : nullptr;
}

// Looks at the To: list only, so a user named just on cc: gives false. Addresses must match
// exactly, including upper and lower case.
bool zMailMsgSecondary::IsAddressedToMe() const
{
    const zAddress& me = GetMyAddress();
    for (uint16_t at = 0; at < myToList.GetCount(); ++at)
        if (myToList.Get(at)->GetAddress().View() == me.GetAddress().View())
            return true;
    return false;
}

// True as soon as one party is not the user, and the sender counts too: any mail from someone else
// gives true. Mail from the user to the user alone gives false, and one other address on cc: turns
// it to true.
bool zMailMsgSecondary::IsSentToOthers(const zAddress& theSender)
{
    const std::string_view me = GetMyAddress().GetAddress().View();
    if (theSender.GetAddress().View() != me)
        return true;
    for (uint16_t at = 0; at < myToList.GetCount(); ++at)
        if (myToList.Get(at)->GetAddress().View() != me)
            return true;
    const ListOfzAddress* cc = GetCcList(false);
    for (uint16_t at = 0; cc && at < cc->GetCount(); ++at)
        if (cc->Get(at)->GetAddress().View() != me)
            return true;
    return false;
}

// The lists are handed out as plain pointers, so code that edits one calls this afterwards, while
// the body is still locked.
void zMailMsgSecondary::MarkListsChanged()
{
    SetStateFlags(kMarkChanged, true);
}
