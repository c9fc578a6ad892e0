#pragma once
// zVWMessage: the viewer of a mail message (type 401), for reading a received message and for
// writing a new one. It is a document viewer with the mail commands: a message being written
// sends, takes addresses and attachments and saves as a draft; a received one is answered,
// forwarded and gives its addresses to the address book. Closing a changed message being
// written asks whether to discard it.

#include "itemviewers/document_viewer.h"

#include <cstdint>

class zMailMsg;

class zVWMessage : public zVWDocument {
    OV_CLASS(zVWMessage, zVWDocument)

    static constexpr uint16_t kViewerType = 401;
    enum Command : uint16_t {
        kCmdReply = 8474,
        kCmdReplyAll = 8475,
        kCmdForward = 8476,
        kCmdSend = 8477,
        kCmdCancel = 8629,
        kCmdAddressing = 8898,
        kCmdCopyToAddressBook = 8899,
    };
    // The texts of the mail questions (the item viewer's list) and their boxes.
    enum Text : uint16_t {
        kSendTitle = 14,
        kNotAddressedText = 15,
        kDiscardTitle = 16,
        kDiscardText = 17,
        kDiscardChangesTitle = 18,
        kDiscardChangesText = 19,
        kDiscardButton = 24,
    };
    static constexpr uint16_t kOneButtonBox = 13650, kTwoButtonBox = 13645;

    zVWMessage(zVWCollection* theEnclosure, cBureaucrat* theSupervisor, const zBDElem* theElement, uint16_t* theIndex,
               uint16_t theViewerType, const zInspectParameters& theRecord);

    static void RegisterClass();

    int QueryCommand(uint16_t theCommand) override;
    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
    // 0 stays open, 2 discards, 3 closes; only a changed message being written asks.
    uint16_t ConfirmUploadChanges() override;

private:
    int Send();
    // Reply, reply to all or forward: the new message opens in a window of its own.
    int Answer(uint16_t theCommand);
    // The addressing and address-book commands work on the saved values and show them anew.
    int AddressCommand(uint16_t theCommand);
};
