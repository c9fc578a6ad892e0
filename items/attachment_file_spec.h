#pragma once
// zAttachmentFileSpec: a file (or a whole directory) attached to a document or message. The file
// spec carries, in its own fields so that they travel with the item, the file's packed
// DOS date and time, the part number of the pod that holds its content, a 32-bit value and the
// directory it is exported into. Its property queries answer from these fields.
//
// Linear form: the file spec, date-time (32), pod part (16), and in store form only the
// value (32) and the text (string). Read in wire form, the value and the text keep what they were.

#include "platform/core/file_spec.h"
#include "items/pointer_list.h"
#include "store/forward.h"

#include <cstdint>
#include <string_view>

class zAttachmentFileSpec : public cFileSpec {
    OV_CLASS(zAttachmentFileSpec, cFileSpec)

    zAttachmentFileSpec() = default;
    zAttachmentFileSpec(std::string_view thePath, uint32_t theFlags, uint32_t theValue,
                        uint32_t theDateTime, uint16_t thePodPart);
    zAttachmentFileSpec(std::string_view thePath, uint32_t theFlags, uint32_t theValue,
                        uint16_t theDate, uint16_t theTime, uint16_t thePodPart);
    // Copies the spec, then takes the properties from its queries: a zAttachmentFileSpec's
    // stored fields, or what the file system answers for a plain one.
    explicit zAttachmentFileSpec(const cFileSpec& theSource);
    zAttachmentFileSpec(const zAttachmentFileSpec& theSource) : zAttachmentFileSpec(static_cast<const cFileSpec&>(theSource)) {}
    zAttachmentFileSpec& operator=(const zAttachmentFileSpec&) = default;

    virtual void Read(zDecompressor& theSource);
    virtual void Write(zLinearizer& theTarget) const;

    // Sets the spec again from its own path with theFlags; the fields stay.
    void SetFlags(uint32_t theFlags) override;
    // Sets the path and keeps the flag word (the directory and member marks).
    void SetPath(std::string_view thePath);

    uint32_t GetValue() const override { return myValue; }
    void SetValue(uint32_t theValue) override { myValue = theValue; }
    uint32_t GetDateTime() const override { return myDateTime; }
    void SetDateTime(uint32_t theDateTime) override { myDateTime = theDateTime; }
    uint16_t GetDate() const override { return uint16_t(myDateTime >> 16); }
    void SetDate(uint16_t theDate) override { myDateTime = (uint32_t(theDate) << 16) | (myDateTime & 0xFFFF); }
    uint16_t GetTime() const override { return uint16_t(myDateTime & 0xFFFF); }
    void SetTime(uint16_t theTime) override { myDateTime = (myDateTime & 0xFFFF0000u) | theTime; }
    uint16_t GetPodPart() const override { return myPodPart; }
    void SetPodPart(uint16_t thePart) override { myPodPart = thePart; }
    cDynString GetText() const override { return myText; }
    void SetText(std::string_view theText) override { myText = theText; }
    // The directory mark 0x08 of the flag word.
    bool IsDirectory() const override { return (GetFlags() & DirectoryMark) != 0; }

    // The file an export writes: the spec's file name (its last component only) in the
    // directory of the text. The name comes from the service, so one that cannot be a plain entry
    // of that directory ("..", empty, a device name ...) raises xBadFileName.
    cFileSpec GetExportSpec() const;

    // Looks the file up in the file system: ORs its DOS attributes into the flag word and takes its
    // write date and time. False, changing nothing, when there is no such file.
    bool TakeFileProperties();

    // DOS attribute byte <-> the class library's bits: 0x01, 0x02, 0x04, 0x10, 0x20 as they are,
    // 0x08 (volume label) <-> 0x4000. Other bits are dropped.
    static uint32_t FromDosAttributes(uint8_t theAttributes);
    static uint8_t ToDosAttributes(uint32_t theFlags);

private:
    uint32_t myDateTime = 0;   // DOS date in the high 16 bits, DOS time in the low 16 bits
    uint16_t myPodPart = 0;
    uint32_t myValue = 0;
    cDynString myText;
};

class ListOfzAttachmentFileSpec : public zPointerListOf<zAttachmentFileSpec> {
    OV_CLASS(ListOfzAttachmentFileSpec, zPointerList)
    using zPointerListOf::zPointerListOf;

protected:
    std::unique_ptr<cObject> ReadElement(zDecompressor& theSource) override;
    void WriteElement(zLinearizer& theTarget, const cObject& theElement) const override;
};

class IterOfzAttachmentFileSpec : public zPointerListIterator {
    OV_CLASS(IterOfzAttachmentFileSpec, zPointerListIterator)
    using zPointerListIterator::zPointerListIterator;
};
