/*
 * Keeps the properties of an attached file beside its file spec and moves them to and from
 * streams, the disk and DOS attribute bytes. Write and Read handle the same fields in the same
 * order and both stop early in wire form. Changes of path or flags set the base spec again and
 * leave the other fields alone. The list class at the end reads and writes its elements through
 * the same two methods.
 */
#include "items/attachment_file_spec.h"

#include "platform/core/confined_name.h"
#include "platform/core/directory_search.h"
#include "store/decompressor.h"
#include "store/linearizer.h"

zAttachmentFileSpec::zAttachmentFileSpec(std::string_view thePath, uint32_t theFlags, uint32_t theValue,
                                         uint32_t theDateTime, uint16_t thePodPart)
    : cFileSpec(thePath, theFlags), myDateTime(theDateTime), myPodPart(thePodPart), myValue(theValue) {}

zAttachmentFileSpec::zAttachmentFileSpec(std::string_view thePath, uint32_t theFlags, uint32_t theValue,
                                         uint16_t theDate, uint16_t theTime, uint16_t thePodPart)
    : zAttachmentFileSpec(thePath, theFlags, theValue, uint32_t(0), thePodPart)
{
    // Each setter replaces one half of the zeroed word: date 0x5A21 and time 0x6000 give
    // 0x5A216000.
    SetDate(theDate);
    SetTime(theTime);
}

zAttachmentFileSpec::zAttachmentFileSpec(const cFileSpec& theSource)
    : cFileSpec(theSource), myDateTime(theSource.GetDateTime()), myPodPart(theSource.GetPodPart()),
      myValue(theSource.GetValue()), myText(theSource.GetText()) {}

void zAttachmentFileSpec::Read(zDecompressor& theSource)
{
    theSource.ReadFileSpec(*this);
    myDateTime = theSource.ReadULong();
    myPodPart = theSource.ReadUShort();
    // Must match the test in Write: the wire form ends here, and reading on would consume bytes of
    // whatever follows.
    if (theSource.IsWireForm())
        return;
    myValue = theSource.ReadULong();
    theSource.ReadString(myText);
}

void zAttachmentFileSpec::Write(zLinearizer& theTarget) const
{
    theTarget.WriteFileSpec(*this);
    theTarget.WriteULong(myDateTime);
    theTarget.WriteUShort(myPodPart);
    if (theTarget.IsWireForm())
        return;
    theTarget.WriteULong(myValue);
    theTarget.WriteString(myText.View());
}

void zAttachmentFileSpec::SetFlags(uint32_t theFlags)
{
    const cDynString path = GetFullPath();
    SetFromStringWithFlags(path.View(), theFlags);
}

void zAttachmentFileSpec::SetPath(std::string_view thePath)
{
    // The flags are saved first because SetFromString sets the spec anew; SetFlags then puts them
    // back on the new path.
    const uint32_t flags = GetFlags();
    SetFromString(thePath);
    SetFlags(flags);
}

cFileSpec zAttachmentFileSpec::GetExportSpec() const
{
    return ConfineName(cFileSpec(myText.View()), GetNameString().View());
}

bool zAttachmentFileSpec::TakeFileProperties()
{
    cDirectorySearch search;
    const uint8_t every = cDirectorySearch::Hidden | cDirectorySearch::System | cDirectorySearch::Directory;
    const cDynString name = GetNameString();
    if (name.IsEmpty() || !search.FindFirst(GetFullPath().View(), every))
        return false;
    // The name is the search's pattern: only the entry of exactly that name counts.
    while (name.CompareText(search.GetName().View(), cString::IgnoreCase) != 0)
        if (!search.FindNext())
            return false;
    SetFlags(GetFlags() | FromDosAttributes(search.GetAttribute()));
    SetDate(search.GetDate());
    SetTime(search.GetTime());
    return true;
}

uint32_t zAttachmentFileSpec::FromDosAttributes(uint8_t theAttributes)
{
    // The volume label bit cannot pass straight through, since 0x08 in the flag word is the
    // directory mark. Attributes 0x28 become 0x4020.
    uint32_t flags = theAttributes & (ReadOnly | Hidden | System | Directory | Archive);
    if (theAttributes & cDirectorySearch::VolumeLabel)
        flags |= VolumeLabel;
    return flags;
}

uint8_t zAttachmentFileSpec::ToDosAttributes(uint32_t theFlags)
{
    // The reverse mapping: 0x4020 gives 0x28, while a directory mark of 0x08 is dropped and does
    // not turn into a volume label.
    uint8_t attributes = uint8_t(theFlags & (ReadOnly | Hidden | System | Directory | Archive));
    if (theFlags & VolumeLabel)
        attributes |= cDirectorySearch::VolumeLabel;
    return attributes;
}

std::unique_ptr<cObject> ListOfzAttachmentFileSpec::ReadElement(zDecompressor& theSource)
{
    auto spec = std::make_unique<zAttachmentFileSpec>();
    spec->Read(theSource);
    return spec;
}

void ListOfzAttachmentFileSpec::WriteElement(zLinearizer& theTarget, const cObject& theElement) const
{
    // The cast is unchecked, so the list must hold only zAttachmentFileSpec objects, as
    // ReadElement makes them.
    static_cast<const zAttachmentFileSpec&>(theElement).Write(theTarget);
}
