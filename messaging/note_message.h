#pragma once
// zNoteMessage: a note of a discussion, a document with an author and an addressee (an empty
// addressee's display name means every reader). A note the user writes is an item under creation
// tied to its discussion or branch; committing it commits a discussion or branch that is still
// new first and queues the post-note task that uploads it. Its body (zNoteMessageSecondary) is a
// plain document body.
//
// Stored form after the document's, the same in both forms: author (address form), addressee
// (address form).

#include "documents/document.h"
#include "documents/document_secondary.h"
#include "messaging/address.h"

#include <cstdint>
#include <string_view>

class zNoteMessage : public zDocument {
    OV_CLASS(zNoteMessage, zDocument)

    static constexpr uint16_t kClassID = 59;
    // New notes carry type word 1, which every service circuit below 4096 serves.
    static constexpr uint16_t kNoteCatalog = 1;
    static constexpr uint16_t kNoteIcon = 11380;
    // Designs of a note being written and of a committed note that lies in a discussion.
    static constexpr int32_t kNewNoteDesign = 12;
    static constexpr int32_t kPostedNoteDesign = 13;
    // The item flag of a note its addressee has read.
    static constexpr uint32_t kReadByAddressee = 0x1000;
    // "Posted or Unposted color": under creation, posted.
    static constexpr uint16_t kUnpostedColor = 1, kPostedColor = 8;

    zNoteMessage() : zDocument(kClassID, kNoteCatalog) {}
    explicit zNoteMessage(zDecompressor& theSource);

    // Registers the note and body classes (both may come from the service) and the attributes.
    static void RegisterClass();
    // A new note with its body in the store, from the user, for all; its id, the null id when
    // none was made.
    static zOID Create();
    // The display text of a note without addressee.
    static const cDynString& GetAllText();

    uint32_t GetSize() const override { return sizeof(zNoteMessage); }
    void Linearize(zLinearizer& theLinearizer) override;
    uint16_t GetIconID() const override { return kNoteIcon; }
    // Reply and Reply All are not a note's; Reply via Mail is.
    void FilterCommands(cObjectList& theCommands) override;
    // A note that is not posted yet opens for editing (mode 2).
    void Inspect(int16_t theX, int16_t theY, int32_t theDesign, uint16_t theFlags) override;
    // A note that lies in its discussion already takes the design of posted notes; a discussion
    // or branch still under creation is committed first (by the item's commit), and the post-note
    // task is queued through QueueUpload.
    uint16_t Commit(const zOID& theTaskList) override;
    using zDocument::Commit;
    // The post-note task, in the list that folders use for their add and remove tasks: the system
    // task list while connected unless [ObjectStore] UserTaskListOnly, else the Task List.
    void QueueUpload(const zOID& theFolder, const zOID& thePosition, const zOID& theTaskList) override;
    // Unread: a note from someone else that is posted and not read here yet.
    bool IsUnread() override;

    const zAddress& GetFromAddress() const { return myFrom; }
    const zDisplayName& GetFromDisplay() const { return myFrom.GetDisplayName(); }
    const zAddress& GetToAddress() const { return myTo; }
    // The addressee's display name, "All" when it is empty.
    const cDynString& GetToDisplay() const;
    const zDisplayName& GetRawToDisplay() const { return myTo.GetDisplayName(); }
    void SetFromAddress(const zAddress& theAddress);
    void SetToAddress(const zAddress& theAddress);
    // "All" empties the display name; any other text becomes it. Marks the note changed.
    void SetToDisplay(std::string_view theText);
    bool IsReadByAddressee() const { return HasFlag(kReadByAddressee); }
    // Whether the addressee's address text is the user's own.
    bool IsAddressedToMe() const;
    // Content present and current, and addressed to the user.
    bool IsNewForMe();
    uint16_t GetColor() const;
    // The discussion that will hold the branch this note is being written for; null otherwise.
    zOID GetSourceDiscussion() const;

    // A new mail draft in Drafts addressed to the note's author, answering theReplyTo; its id,
    // the null id when none was made.
    zOID ReplyByMail(const zOID& theReplyTo);

private:
    zAddress myFrom;
    zAddress myTo;
};

// zNoteMessageSecondary: a note's body; all of its behaviour is the document body's.
class zNoteMessageSecondary : public zDocumentSecondary {
    OV_CLASS(zNoteMessageSecondary, zDocumentSecondary)

    static constexpr uint16_t kClassID = 60;

    explicit zNoteMessageSecondary(const zOID& theNote) : zDocumentSecondary(theNote) {}
    explicit zNoteMessageSecondary(zDecompressor& theSource) : zDocumentSecondary(theSource) {}

    // A new body for theNote in the store; its id.
    static zOID CreateNew(const zOID& theNote);

    uint32_t GetSize() const override { return sizeof(zNoteMessageSecondary); }
    uint16_t GetClassID() const override { return kClassID; }
};
