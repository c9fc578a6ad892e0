#pragma once
// zMailMsgSecondary: a mail message's body, a document body with the To: list. Arriving from the
// service it works out whether the message is addressed to the user and whether it went to others
// too, and tells its message.
//
// Stored form after the body's: the To: list (16-bit count, addresses).

#include "documents/document_secondary.h"
#include "messaging/address.h"

class zMailMsgSecondary : public zDocumentSecondary {
    OV_CLASS(zMailMsgSecondary, zDocumentSecondary)

    static constexpr uint16_t kClassID = 62;

    explicit zMailMsgSecondary(const zOID& theMessage) : zDocumentSecondary(theMessage) {}
    explicit zMailMsgSecondary(zDecompressor& theSource);

    // A new body for theMessage in the store; its id.
    static zOID CreateNew(const zOID& theMessage);

    uint32_t GetSize() const override { return sizeof(zMailMsgSecondary); }
    uint16_t GetClassID() const override { return kClassID; }
    void Linearize(zLinearizer& theLinearizer) override;

    ListOfzAddress& GetToList() { return myToList; }
    // The cc: list property; made when theCreate, else null when there is none.
    ListOfzAddress* GetCcList(bool theCreate);
    // Whether some To: address is the user's own.
    bool IsAddressedToMe() const;
    // Whether theSender or some recipient is another than the user.
    bool IsSentToOthers(const zAddress& theSender);
    // Marks the body changed (0x0C).
    void MarkListsChanged();

private:
    ListOfzAddress myToList;
};
