#pragma once
// zMailMsg: a mail message, a document with a pending send task while it waits in Outgoing Mail.
// The mail boxes ask whether an item is one and give up its send when it leaves Outgoing Mail;
// addresses, sending and its stored fields come with the rest of the messaging classes.

#include "documents/document.h"

class zMailMsg : public zDocument {
    OV_CLASS(zMailMsg, zDocument)

    static constexpr uint16_t kClassID = 61;
    // The catalog of new messages, which selects the service's mail circuit.
    static constexpr uint16_t kMailCatalog = 4097;

    zMailMsg() : zDocument(kClassID, kMailCatalog) {}
    explicit zMailMsg(zDecompressor& theSource) : zDocument(theSource) {}

    uint32_t GetSize() const override { return sizeof(zMailMsg); }
    const zOID& GetSendTaskzOID() const { return mySendTaskzOID; }
    // Marks the message changed.
    void SetSendTaskzOID(const zOID& theTask);
    // Gives up a pending send: the task id is cleared and the task taken out of its list, then the
    // message leaves Outgoing Mail; nothing when no send is pending. With theMode 1 the task is
    // left alone and the message goes back to Drafts.
    void CancelSend(uint16_t theMode);

private:
    zOID mySendTaskzOID;
};
