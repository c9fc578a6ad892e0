#pragma once
// zMailInboxFolder: the mail top folder. Its fixed children (the drafts, outgoing and sent mail
// boxes, the address book and the member directory) lead its list and are never removed; the
// received mail follows them in date order. Its contents date starts at 1 January 1 so that the
// first new-mail request asks for everything.

#include "items/mail_box_folder.h"

class zMailInboxFolder : public zMailBoxFolder {
    OV_CLASS(zMailInboxFolder, zMailBoxFolder)

    static constexpr uint16_t kClassID = 2170;

    explicit zMailInboxFolder(const zOID& theID);
    explicit zMailInboxFolder(zDecompressor& theSource) : zMailBoxFolder(theSource) {}

    static void RegisterClass();
    static zOID CreateWithzOID(const zOID& theID);

    uint32_t GetSize() const override { return sizeof(zMailInboxFolder); }
    bool IsFixedChild(const zOID& theID) const override;
    uint16_t GetFixedChildCount() const override { return 5; }
    // A fixed child stays.
    bool RemoveChild(const zOID& theChild) override;
    // Always the new-mail list since the contents date, also for this local folder; nothing at
    // depth 1 once the list was refreshed in this session.
    uint16_t RequestChildList(zWaiter* theWaiter, uint16_t theDepth, uint16_t thePriority, int16_t theLevel = 0) override;
    // After a failed request the mail messages that did not arrive whole are taken out; the
    // contents date stays, so the next request asks for them again.
    void OnRequestComplete(const zRequestContext& theContext) override;
    // A new-mail list goes through the sorted insert, so new mail follows the fixed children in
    // date order; any other list answer is the folder's.
    bool ApplyListResponse(zListResponse& theResponse) override;
};
