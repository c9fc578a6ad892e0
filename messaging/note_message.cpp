/*
 * Implements a discussion note, a document that stores a sender and one addressee after its own
 * data and keeps its body in a separate secondary. Much of its behaviour turns on whether a
 * creation context exists for its id: while one does, the note is never unread, shows the unposted
 * color and opens with different flags. Commit settles the design before the document's own
 * commit, and QueueUpload wraps the note in a post task. The attribute table offers the same
 * getters and setters to code that knows only attribute ids.
 */
#include "messaging/note_message.h"

#include "items/attribute_ids.h"
#include "items/attribute_list.h"
#include "items/cmd_id.h"
#include "items/db_constructors.h"
#include "items/item_creation_context.h"
#include "items/item_locker.h"
#include "items/transferable.h"
#include "messaging/discussion_folder.h"
#include "messaging/mail_msg.h"
#include "platform/core/object_list.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "store/object_store_settings.h"
#include "tasks/post_note_task.h"
#include "tasks/task_manager.h"

namespace {

using Type = zAttributeDescriptor::ValueType;

// The cast is unchecked, so every accessor below must be handed a zNoteMessage and no other
// storable.
zNoteMessage& NoteOf(zStorable& theObject) { return static_cast<zNoteMessage&>(theObject); }

zAttributeValue GetFromDisplay(zStorable& theObject, uint16_t)
{
    return const_cast<zDisplayName*>(&NoteOf(theObject).GetFromDisplay());
}
zAttributeValue GetFromAddress(zStorable& theObject, uint16_t)
{
    return const_cast<zAddress*>(&NoteOf(theObject).GetFromAddress());
}
zAttributeValue GetToDisplay(zStorable& theObject, uint16_t)
{
    // Points either into the note or at the static "All" text that all notes share, so nobody may
    // write through it.
    return const_cast<cDynString*>(&NoteOf(theObject).GetToDisplay());
}
void SetToDisplay(zStorable& theObject, uint16_t, zAttributeValue theValue)
{
    // A value that holds no text is ignored and the addressee's name stays as it was.
    if (auto* text = theValue.GetPointer<cString>())
        NoteOf(theObject).SetToDisplay(text->View());
}
zAttributeValue GetToAddress(zStorable& theObject, uint16_t)
{
    return const_cast<zAddress*>(&NoteOf(theObject).GetToAddress());
}
void SetToAddress(zStorable& theObject, uint16_t, zAttributeValue theValue)
{
    if (auto* address = theValue.GetPointer<zAddress>())
        NoteOf(theObject).SetToAddress(*address);
}
zAttributeValue GetRawToDisplay(zStorable& theObject, uint16_t)
{
    return const_cast<zDisplayName*>(&NoteOf(theObject).GetRawToDisplay());
}
zAttributeValue GetReadByAddressee(zStorable& theObject, uint16_t) { return NoteOf(theObject).IsReadByAddressee(); }
zAttributeValue GetColor(zStorable& theObject, uint16_t) { return NoteOf(theObject).GetColor(); }
zAttributeValue GetSourceDiscussion(zStorable& theObject, uint16_t)
{
    // The value names an id the caller copies at once, as every zOID attribute does.
    static zOID theAnswer;
    theAnswer = NoteOf(theObject).GetSourceDiscussion();
    return &theAnswer;
}

// Only the To display name and To address have working setters; the other rows take the error
// setter, and the initials row has the error getter too.
const zAttributeList::Row kRows[] = {
    {aidNoteMsgFromDisplay, "From display name", Type::kText, zAttributeList::OnItem, GetFromDisplay,
     &zItem::ErrorSetAccessor},
    {aidNoteMsgFromAddress, "From address", Type::kAddress, zAttributeList::OnItem, GetFromAddress,
     &zItem::ErrorSetAccessor},
    {aidNoteMsgFromInitials, "From initials", Type::kAddress, zAttributeList::OnItem, &zItem::ErrorGetAccessor,
     &zItem::ErrorSetAccessor},
    {aidNoteMsgToDisplay, "To display name", Type::kText, zAttributeList::OnItem, GetToDisplay, SetToDisplay},
    {aidNoteMsgToAddress, "To address", Type::kAddress, zAttributeList::OnItem, GetToAddress, SetToAddress},
    {aidNoteMsgRawToDisplay, "Raw to display name", Type::kText, zAttributeList::OnItem, GetRawToDisplay,
     &zItem::ErrorSetAccessor},
    {aidNoteMsgReadByAddressee, "Read by addressee", Type::kBoolean, zAttributeList::OnItem, GetReadByAddressee,
     &zItem::ErrorSetAccessor},
    {aidNoteMsgColor, "Posted or Unposted color", Type::kCode, zAttributeList::OnItem, GetColor,
     &zItem::ErrorSetAccessor},
    {aidNoteMsgSourceDiscussion, "zOID of parent of this discussion", Type::kzOID, zAttributeList::OnItem,
     GetSourceDiscussion, &zItem::ErrorSetAccessor},
};

// Case-insensitive, as the utility library compares texts.
bool IsSameText(std::string_view theLeft, std::string_view theRight)
{
    if (theLeft.size() != theRight.size())
        return false;
    // Compares byte by byte. The cast to unsigned char matters because tolower is undefined for
    // negative values other than EOF, which plain char can give for bytes above 127.
    for (size_t i = 0; i < theLeft.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(theLeft[i])) != std::tolower(static_cast<unsigned char>(theRight[i])))
            return false;
    return true;
}

} // namespace

zNoteMessage::zNoteMessage(zDecompressor& theSource) : zDocument(theSource)
{
    // Sender before addressee, after the document's part: the same order in which Linearize writes
    // them. Change both together or stored notes are misread.
    myFrom.Read(theSource);
    myTo.Read(theSource);
}

void zNoteMessage::RegisterClass()
{
    RegisterAddressValueClasses();
    RegisterStorableClass(zReadTransferable<zNoteMessage>, kClassID, zDBConstructors::Origin::FromService);
    RegisterStorableClass(zReadTransferable<zNoteMessageSecondary>, zNoteMessageSecondary::kClassID,
                          zDBConstructors::Origin::FromService);
    zAttributeList::RegisterRows(kRows, &IsAccessorClass<zNoteMessage>, &IsAccessorClass<zNoteMessageSecondary>);
}

// A function static, because GetToDisplay returns a reference to it that must outlive the call.
const cDynString& zNoteMessage::GetAllText()
{
    static const cDynString theAll("All");
    return theAll;
}

zOID zNoteMessage::Create()
{
    // Enter receives the note together with the function that makes its body.
    const zOID made = Enter(std::make_unique<zNoteMessage>(), &zNoteMessageSecondary::CreateNew);
    zItemLocker locker(made);
    auto* note = locker.GetPtrAs<zNoteMessage>();
    if (!note)
        return zOID();
    note->myFrom = GetMyAddress();
    note->myTo = zAddress();
    note->SetDesignID(kNewNoteDesign);
    note->SetStateFlags(kMarkChanged, true);
    return made;
}

void zNoteMessage::Linearize(zLinearizer& theLinearizer)
{
    zDocument::Linearize(theLinearizer);
    myFrom.Linearize(theLinearizer);
    myTo.Linearize(theLinearizer);
}

void zNoteMessage::FilterCommands(cObjectList& theCommands)
{
    constexpr uint16_t kReply = 8474, kReplyAll = 8475, kReplyViaMail = 8492;
    // Runs from the end because RemoveAt shifts later entries down: with replies at 3 and 4,
    // removing 4 first leaves 3 where it was. Entries that are not zCmdId are left alone.
    for (int32_t at = theCommands.GetCount() - 1; at >= 0; --at) {
        auto* command = dynamic_cast<zCmdId*>(theCommands.GetAt(at));
        if (!command)
            continue;
        if (command->GetBase() == kReply || command->GetBase() == kReplyAll)
            delete theCommands.RemoveAt(at);
        else if (command->GetBase() == kReplyViaMail)
            command->SetThirdWord(1);
    }
    zDocument::FilterCommands(theCommands);
}

void zNoteMessage::Inspect(int16_t theX, int16_t theY, int32_t theDesign, uint16_t theFlags)
{
    // Replaces the two lowest flag bits with 2 and keeps the rest, so 0x0005 becomes 0x0006.
    if (zItemCreationContextCollection::IsBeingCreated(GetzOID()))
        theFlags = uint16_t((theFlags & ~0x0003u) | 2);
    zDocument::Inspect(theX, theY, theDesign, theFlags);
}

uint16_t zNoteMessage::Commit(const zOID& theTaskList)
{
    // A note that lies in its discussion already (kept there while it was written) is posted
    // with the design of posted notes; the item's commit does the rest either way.
    if (!theTaskList.IsNull() && HasParents() && zItemCreationContextCollection::IsBeingCreated(GetzOID()))
        SetDesignID(kPostedNoteDesign);
    return zDocument::Commit(theTaskList);
}

void zNoteMessage::QueueUpload(const zOID& theFolder, const zOID& thePosition, const zOID&)
{
    // Both conditions must hold for the system list; offline, or with the setting non-zero, the
    // task goes to the ordinary Task List.
    const zOID list = IsConnected() && zObjectStoreSettings::Get().myUserTaskListOnly == 0 ? kSystemTaskManagerzOID
                                                                                             : kTaskManagerzOID;
    zSMTaskManager::QueueTask(list, zSMPostNoteTask::Create(GetzOID(), theFolder, thePosition));
}

bool zNoteMessage::IsUnread()
{
    if (HasFlag(kRead) || zItemCreationContextCollection::IsBeingCreated(GetzOID()))
        return false;
    // The user's own notes were read as they were written.
    return myFrom.GetAddress().View() != GetMyAddress().GetAddress().View();
}

// Falls back on the display name alone, so an addressee with an address but no name also reads
// "All".
const cDynString& zNoteMessage::GetToDisplay() const
{
    return myTo.GetDisplayName().IsEmpty() ? GetAllText() : myTo.GetDisplayName();
}

void zNoteMessage::SetFromAddress(const zAddress& theAddress)
{
    myFrom = theAddress;
    SetStateFlags(kMarkChanged, true);
}

// Replaces the whole addressee, display name included, so a name given earlier through
// SetToDisplay is lost. Set the address first, then the name.
void zNoteMessage::SetToAddress(const zAddress& theAddress)
{
    myTo = theAddress;
    SetStateFlags(kMarkChanged, true);
}

void zNoteMessage::SetToDisplay(std::string_view theText)
{
    // "All" in any case, such as "ALL", is stored as an empty name, which GetToDisplay turns back
    // into "All".
    myTo.SetDisplayName(IsSameText(theText, GetAllText().View()) ? zDisplayName() : zDisplayName(theText));
    SetStateFlags(kMarkChanged, true);
}

// Matches the address text exactly, case included, and does not look at the address type.
bool zNoteMessage::IsAddressedToMe() const
{
    return myTo.GetAddress().View() == GetMyAddress().GetAddress().View();
}

bool zNoteMessage::IsNewForMe()
{
    // A note that still lacks some of the content asked for here is not yet new, even when it is
    // addressed to the user.
    return GetMissingContent(0x2C0) == 0 && IsAddressedToMe();
}

// Worked out on each call rather than stored, so the color changes by itself once the creation
// context is gone.
uint16_t zNoteMessage::GetColor() const
{
    return zItemCreationContextCollection::IsBeingCreated(GetzOID()) ? kUnpostedColor : kPostedColor;
}

// Climbs two creation contexts: the note's own names the folder it is going into, and that
// folder's own context names the discussion. If either context is missing, or the last item is not
// a discussion folder, the answer is a null id.
zOID zNoteMessage::GetSourceDiscussion() const
{
    const zItemCreationContext& own = zItemCreationContextCollection::Find(GetzOID());
    if (own.IsNullEntry())
        return zOID();
    const zItemCreationContext& container = zItemCreationContextCollection::Find(own.GetFolder());
    if (container.IsNullEntry())
        return zOID();
    zItemLocker locker(container.GetFolder());
    auto* discussion = locker.GetPtrAs<zDiscussionFolder>();
    return discussion ? discussion->GetzOID() : zOID();
}

zOID zNoteMessage::ReplyByMail(const zOID& theReplyTo)
{
    const zOID made = zMailMsg::Create(theReplyTo);
    if (made.IsNull())
        return made;
    {
        // The lock covers only this block, so the message is released before its creation context
        // begins. An early return here leaves no context behind.
        zItemLocker locker(made);
        auto* message = locker.GetPtrAs<zMailMsg>();
        if (!message)
            return zOID();
        // The mail goes to the note's sender, whoever the note was addressed to.
        message->AddToRecipient(myFrom);
    }
    zItemCreationContext::Begin(made, kMailDraftsFolderzOID, zOID());
    return made;
}

// zNoteMessage::Create hands this to Enter as a callback. The body is built with the note's id, so
// that id must exist first.
zOID zNoteMessageSecondary::CreateNew(const zOID& theNote)
{
    return EnterNew(std::make_unique<zNoteMessageSecondary>(theNote));
}
