#pragma once
// zVWLibrary: the whole-item viewer of library messages (type 403), a document viewer with the
// file commands (Download, Run, Read Me, List Files) and Send, which uploads a contribution once
// it has a title and a description.

#include "itemviewers/document_viewer.h"

#include <cstdint>

class zVWLibrary : public zVWDocument {
    OV_CLASS(zVWLibrary, zVWDocument)

    static constexpr uint16_t kViewerType = 403;
    static constexpr uint16_t kCmdSend = 8477, kCmdDownload = 8493, kCmdRun = 8623, kCmdReadMe = 8624,
                              kCmdSeeFiles = 8625;
    // The viewer texts (string list 12086) and the one-button box.
    static constexpr uint16_t kTexts = 12086, kOneButtonBox = 13650, kTwoButtonBox = 13645;

    zVWLibrary(zVWCollection* theEnclosure, cBureaucrat* theSupervisor, const zBDElem* theElement, uint16_t* theIndex,
               uint16_t theViewerType, const zInspectParameters& theRecord);

    static void RegisterClass();

    int QueryCommand(uint16_t theCommand) override;
    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
    // Closing a changed contribution asks whether to discard it: 0 stay open, 2 discard, 3 close.
    uint16_t ConfirmUploadChanges() override;

    bool HasTitle();
    // The body's root element (a new upload's "body" flow while it has none) is a text with some
    // content.
    bool HasDescription();

private:
    void Send();
    // Once the package files are saved, the message's attached files name the saved copies.
    void RelocateSavedFiles();
    // Run and Read Me run once the command that chose them has returned.
    int RunPosted(uint16_t theCommand, cObject* theArgument);
};
