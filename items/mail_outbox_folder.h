#pragma once
// zMailOutboxFolder: Outgoing Mail, the mail box of messages waiting to be sent. A message taken
// out of it gives up its pending send (a mail message) or upload (a library message), so no task
// sends what is no longer queued.

#include "items/mail_box_folder.h"

class zMailOutboxFolder : public zMailBoxFolder {
    OV_CLASS(zMailOutboxFolder, zMailBoxFolder)

    static constexpr uint16_t kClassID = 2181;

    zMailOutboxFolder(const zOID& theID, uint16_t theItemType) : zMailBoxFolder(theID, theItemType) {}
    explicit zMailOutboxFolder(zDecompressor& theSource) : zMailBoxFolder(theSource) {}

    static void RegisterClass();
    static zOID CreateWithzOID(const zOID& theID, uint16_t theItemType = kClassID);

    uint32_t GetSize() const override { return sizeof(zMailOutboxFolder); }
    bool RemoveChild(const zOID& theChild) override;
};
