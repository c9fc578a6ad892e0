#pragma once
// zLibraryMsgSecondary: a library message's body, a document body with the names of the package's
// run file and read-me file, the download name (the subdirectory a download of several files
// makes) and the package's compressed and uncompressed sizes. It works out the download-time
// estimate on first use; the estimate is never stored.
//
// Stored form after the body's: run file name, read file name, download name (strings),
// compressed size (32), uncompressed size (32).

#include "documents/document_secondary.h"

#include <cstdint>
#include <string_view>

class zLibraryMsgSecondary : public zDocumentSecondary {
    OV_CLASS(zLibraryMsgSecondary, zDocumentSecondary)

    static constexpr uint16_t kClassID = 66;

    explicit zLibraryMsgSecondary(const zOID& theMessage) : zDocumentSecondary(theMessage) {}
    explicit zLibraryMsgSecondary(zDecompressor& theSource);

    static zOID CreateNew(const zOID& theMessage);

    uint32_t GetSize() const override { return sizeof(zLibraryMsgSecondary); }
    uint16_t GetClassID() const override { return kClassID; }
    void Linearize(zLinearizer& theLinearizer) override;

    const cDynString& GetRunFileName() const { return myRunFileName; }
    const cDynString& GetReadFileName() const { return myReadFileName; }
    const cDynString& GetDownloadName() const { return myDownloadName; }
    // Each marks the body changed.
    void SetRunFileName(std::string_view theName);
    void SetReadFileName(std::string_view theName);
    void SetDownloadName(std::string_view theName);
    uint32_t GetCompressedSize() const { return myCompressedSize; }
    uint32_t GetUncompressedSize() const { return myUncompressedSize; }
    void SetCompressedSize(uint32_t theSize);
    void SetUncompressedSize(uint32_t theSize);

    // "About N minutes" at the modem speed of the connection settings, "No estimate" without one.
    const cDynString& GetDownloadTime();
    // The estimate for theCompressedSize bytes at theSpeed (bits per second, text as the settings
    // keep it).
    static cDynString EstimateDownloadTime(uint32_t theCompressedSize, std::string_view theSpeed);

private:
    void MarkChanged();

    cDynString myRunFileName;
    cDynString myReadFileName;
    cDynString myDownloadName;
    uint32_t myCompressedSize = 0;
    uint32_t myUncompressedSize = 0;
    cDynString myDownloadTimeText;
    bool myHasEstimate = false;
};
