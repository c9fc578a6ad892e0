#pragma once
// zDocument: the item class of every document-like item (plain documents, articles, highlights,
// notes, mail and library messages). It adds a surcharge, the document attributes, the attached
// files, and the management of its body (zDocumentSecondary): opening and closing it for the
// viewers, writing its elements back on a commit and reloading them on a revert while the body is
// in use (item flag 0x400000).
//
// Stored form after the item's: surcharge (16, signed).

#include "items/item.h"
#include "documents/forward.h"

#include <cstdint>
#include <functional>
#include <memory>

class cObject;

class zDocument : public zItem {
    OV_CLASS(zDocument, zItem)

    static constexpr uint16_t kItemType = 4;
    static constexpr uint16_t kDynamicIcon = 11369;
    static constexpr uint16_t kDocumentIcon = 11370;
    // The item flags a document reads.
    static constexpr uint32_t kDynamicFlag = 0x00000002;
    static constexpr uint32_t kAttachmentFlag = 0x00000200;
    static constexpr uint32_t kBodyInUse = 0x00400000;
    // Flags of attachment entries: a directory, and a file added by a directory walk.
    static constexpr uint32_t kDirectoryEntry = 0x08;
    static constexpr uint32_t kWalkedEntry = 0x40;

    // A new local document of theItemType in catalog theCatalog, surcharge 0, no body yet.
    zDocument(uint16_t theItemType, uint16_t theCatalog);
    explicit zDocument(zDecompressor& theSource);
    ~zDocument() override;

    // Makes a document (with a new body when theMakeBody), enters it into the store and finishes
    // its creation; answers its id, the null id when none was made.
    static zOID CreateNew(bool theMakeBody, uint16_t theItemType, uint16_t theCatalog);
    // Registers the document's attributes (18, 73, 81, 37, 74, 82).
    static void RegisterAttributes();

    uint32_t GetSize() const override { return 90; }
    void Linearize(zLinearizer& theLinearizer) override;
    const cDynString& GetKindName() const override;
    uint16_t GetIconID() const override { return IsDynamic() ? kDynamicIcon : kDocumentIcon; }
    bool IsDynamic() const override { return HasFlag(kDynamicFlag); }
    void SetDynamic(bool theOn) override;
    bool IsFreeDownload() const override { return false; }
    int32_t GetSurchargeFlags() const override;
    int16_t GetSurcharge(uint16_t theLevel) const override { return theLevel < 2 ? 0 : mySurcharge; }

    virtual void SetDocSurcharge(int16_t theSurcharge);
    virtual int16_t GetDocSurcharge() const { return mySurcharge; }
    virtual bool HasAttachment();
    void SetBodyOpen(bool theOn);
    virtual bool IsValid() const { return true; }

    // The body, opened for one more user and locked; null when it is not in the store.
    zDocumentSecondary* OpenSecondary();
    // Closes the body for one user; answers 2.
    int CloseSecondary();
    bool IsBodyOpen();
    // Whether the body record is here (the held-secondary flag).
    bool SecondaryIsAvailable() const { return HasFlag(kSecondaryHeld) && HasSecondary(); }

    // While the body is in use its elements are written first (0 when that failed); then the item's
    // commit, with the body's write let through although the body is in use.
    uint16_t Commit(const zOID& theTaskList) override;
    // Commit without a task list: 1 when written, 0 when the body's elements could not be.
    int Commit();
    // While the body is in use the body's users let go of the old body object, the item reverts
    // (the document and its body are new objects afterwards) and the new body is opened as often
    // as the old one was, its elements loaded; otherwise the item's revert.
    uint16_t Revert(bool theRemoveFromContainer) override;
    // The revert of the document theID names while its body is in use; 0 when it is not.
    static int Revert(const zOID& theID);

    // The attach and detach dialogs belong to the application shell, which installs them.
    using AttachDialog = std::function<bool(zDocument& theDocument, cObject* theParent)>;
    static void SetAttachDialog(AttachDialog theDialog);
    static void SetDetachDialog(AttachDialog theDialog);
    int AttachFiles(cObject* theParent);
    int DetachFiles(cObject* theParent);
    // The total size of the attached files, directories walked; 0 without a list.
    uint32_t GetAttachmentsSize();
    // Rewrites the attached-file list into the form that is uploaded.
    void PrepareAttachmentsForUpload();

protected:
    // Enters theDocument into the store with a body made by theMakeBody (none when null) and
    // finishes its creation; answers its id.
    static zOID Enter(std::unique_ptr<zDocument> theDocument, zOID (*theMakeBody)(const zOID&));

private:
    int16_t mySurcharge = 0;
};
