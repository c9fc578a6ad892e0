/*
 * Keeps the content of one object part either in a memory stream, saved inside its store record,
 * or in a file of the data directory, whose bare name the record holds instead. A size threshold
 * picks the form at creation, and MoveToFile turns the first into the second. Readers and writers
 * register as handles; whenever the stream behind the content changes, the handles are detached,
 * the stream is swapped, and they are attached again. Import and export each hang a hooked stream
 * and one transfer object on the part, so they exclude each other. Part numbers come from the
 * owner item, which also hears of failed exports.
 */
#include "store/pod.h"

#include "platform/core/confined_name.h"
#include "platform/core/file.h"
#include "platform/core/file_errors.h"
#include "platform/core/file_stream.h"
#include "platform/core/file_system.h"
#include "platform/core/memory_stream.h"
#include "platform/frame/error_message.h"
#include "platform/frame/kes_general.h"
#include "items/attachment_file_spec.h"
#include "items/db_constructors.h"
#include "items/item.h"
#include "items/item_locker.h"
#include "store/data_directory.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "store/linearizer_settings.h"
#include "store/pod_transfer.h"
#include "store/object_cache.h"
#include "store/object_store_settings.h"
#include "store/pod_chores.h"
#include "store/pod_file_stream.h"
#include "store/pod_reader.h"
#include "store/pod_streams.h"
#include "store/pod_writer.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// Names are tried value by value from the first; past this many taken names the store is not sane.
constexpr uint32_t kMaxNameRetries = 0x10000;
// Pod files are copied in pieces of this size.
constexpr uint32_t kCopyChunk = 4096;

[[noreturn]] void RaiseFileError(const std::string& theWhat)
{
    throw xKesGeneral(zPod::kFileError, xKesGeneral::KeepRunning, theWhat);
}

std::string PathOf(const cFileSpec& theSpec)
{
    return std::string(theSpec.GetFullPath().View());
}

// Whether a path has a ".." part; the directory an export goes to is the user's choice, but the
// name joined to it comes from the sender.
bool HasParentPart(std::string_view thePath)
{
    size_t start = 0;
    // The text is cut at both kinds of slash and whole parts are compared, so "a/../b" matches
    // while "a..b" does not. After the last part end is the length, and start moves past it, which
    // ends the loop.
    while (start <= thePath.size()) {
        size_t end = thePath.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = thePath.size();
        if (thePath.substr(start, end - start) == "..")
            return true;
        start = end + 1;
    }
    return false;
}

// theName in the data directory, which ends with its separator.
cFileSpec InDataDirectory(std::string_view theName)
{
    std::string path(GetDataDirectory().View());
    // The separator is added only where it is missing; with an empty data directory the bare name
    // comes back.
    if (!path.empty() && path.back() != '/' && path.back() != '\\')
        path.push_back('/');
    path.append(theName);
    return cFileSpec(path);
}

} // namespace

// ---- settings and names ----

uint32_t zPod::GetThreshold(const zOID& theID)
{
    const zObjectStoreSettings& settings = zObjectStoreSettings::Get();
    // A setting of zero or less answers 0, which PrepareNewContent takes as "straight to a file".
    // A positive one is capped by what a record can hold beside its overhead: were the limit 60000
    // and the overhead 1000, a setting of 70000 would give 59000.
    const int32_t setting = theID.GetKind() == zOID::kLocalKind ? settings.myMinUPodFileSize : settings.myMinSPodFileSize;
    // In-memory content travels in the pod's record, which one linearizer must hold.
    const uint32_t limit = std::min(zLinearizerSettings::Get().GetMaxSize(), zLinearizerSettings::kHardMaxSize);
    // The comparison keeps a limit smaller than the overhead from wrapping around to a huge cap;
    // it becomes 0, and every new pod then starts as a file.
    const uint32_t cap = limit > kRecordOverhead ? limit - kRecordOverhead : 0;
    return setting <= 0 ? 0 : std::min(uint32_t(setting), cap);
}

// Folds the first eight id bytes, taken as 16-bit words with the low byte first, into one number.
// With words 1, 2, 4, 8, part 3 and no retry: (2 ^ 8) << 16 is 0xA0000, 1 ^ 4 is 5, 3 * 128 is
// 0x180, together 0xA0185. The part's share is cut to 16 bits, so parts 512 apart give the same
// value. Values are not unique; CreatePodFile settles clashes through theRetry.
uint32_t zPod::FileNameValue(const zOID& theID, uint16_t thePart, uint32_t theRetry)
{
    auto word = [&](int theIndex) { return uint32_t(theID.GetByte(theIndex) | (theID.GetByte(theIndex + 1) << 8)); };
    const uint32_t w0 = word(0), w1 = word(2), w2 = word(4), w3 = word(6);
    return ((w1 ^ w3) << 16) + (w0 ^ w2) + uint16_t(thePart * 128u) + theRetry;
}

cDynString zPod::FormatFileName(uint32_t theValue, bool theIsLocal)
{
    char text[16];
    std::snprintf(text, sizeof text, "%x", unsigned(theValue));
    // The letter replaces the first hex digit, it is not put before it: 0xA0185 becomes
    // "S0185.POD" or "U0185.POD", and a one-digit value leaves the letter alone. The stem thus has
    // at most eight characters, the bound IsPodFileName checks.
    text[0] = theIsLocal ? 'U' : 'S';
    cDynString name(text);
    name.Append(".POD");
    return name;
}

cDynString zPod::MakeFileName(const zOID& theID, uint16_t thePart, uint32_t theRetry)
{
    return FormatFileName(FileNameValue(theID, thePart, theRetry), theID.GetKind() == zOID::kLocalKind);
}

// Accepts what FormatFileName can make, in either case: a letter, up to seven hex digits, the
// extension. No separator or further dot gets through, so a name read from a record cannot lead
// out of the data directory when joined to it.
bool zPod::IsPodFileName(std::string_view theName)
{
    constexpr std::string_view kExtension = ".pod";
    if (theName.size() < 1 + kExtension.size() || theName.size() > 8 + kExtension.size())
        return false;
    const char first = theName[0];
    if (first != 'U' && first != 'u' && first != 'S' && first != 's')
        return false;
    const size_t stem = theName.size() - kExtension.size();
    for (size_t i = 1; i < stem; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(theName[i])))
            return false;
    for (size_t i = 0; i < kExtension.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(theName[stem + i])) != kExtension[i])
            return false;
    return true;
}

// ---- creation ----

zPod::zPod(const zOID& theOwner, uint16_t thePart, uint16_t theFileForm) : zStorable(theOwner)
{
    myInfo.myPartNumber = thePart;
    myInfo.myFileForm = theFileForm;
}

void zPod::PrepareNewContent()
{
    const uint32_t threshold = GetThreshold(GetzOID());
    if (threshold > 0) {
        myMemoryStream = std::make_unique<cMemoryStream>(threshold);
        SetStateFlags(kContentInMemory, true);
    } else {
        SetStateFlags(kContentInMemory, false);
        CreatePodFile();
    }
}

void zPod::PrepareFromFile(const cFileSpec& thePath, uint16_t theFileForm, uint32_t theSize)
{
    myInfo.myExpectedSize = theSize;
    // A size equal to the threshold already goes to a file. Below it thePath stays where it is and
    // its bytes are not read here; only an empty memory stream is set up.
    if (theSize < GetThreshold(GetzOID())) {
        PrepareNewContent();
        return;
    }
    SetStateFlags(kContentInMemory, false);
    // Claims a free name by creating an empty file under it; AdoptFile then deletes that file and
    // moves thePath into its place.
    CreatePodFile();
    AdoptFile(thePath, theFileForm);
}

// The part number is taken first, because it is part of the pod's key and goes into the file name.
// The pod comes back still locked; CreatePod shows the Unlock that belongs to it.
zPod* zPod::Create(const zOID& theOwner, uint16_t theFileForm)
{
    const uint16_t part = TakeNextPartNumber(theOwner);
    std::unique_ptr<zPod> pod(new zPod(theOwner, part, theFileForm));
    pod->PrepareNewContent();
    pod->ChangeFlags(kDefaultKind);
    return static_cast<zPod*>(AddToStore(std::move(pod)));
}

zPod* zPod::CreateFromFile(const zOID& theOwner, const cFileSpec& thePath, uint16_t theFileForm, uint16_t theFlags,
                           uint32_t theSize)
{
    const uint16_t part = TakeNextPartNumber(theOwner);
    std::unique_ptr<zPod> pod(new zPod(theOwner, part, theFileForm));
    pod->ChangeFlags(kDefaultKind);
    pod->PrepareFromFile(thePath, theFileForm, theSize);
    pod->SetFlags(theFlags);
    return static_cast<zPod*>(AddToStore(std::move(pod)));
}

// Unlike Create, this uses the part number it is given, leaves the owner's counter alone and does
// not add the pod to the store: the caller owns the result. Given a path, the content becomes a
// file even when it is below the threshold.
std::unique_ptr<zPod> zPod::CreateReceived(const zOID& theOwner, uint16_t thePart, uint16_t theFileForm,
                                           uint16_t theFlags, const cFileSpec* thePath, uint32_t theExpectedSize)
{
    std::unique_ptr<zPod> pod(new zPod(theOwner, thePart, theFileForm));
    pod->myInfo.myExpectedSize = theExpectedSize;
    if (!thePath && theExpectedSize < GetThreshold(theOwner)) {
        pod->myMemoryStream = std::make_unique<cMemoryStream>(GetThreshold(theOwner));
        pod->SetStateFlags(kContentInMemory, true);
    } else {
        pod->SetStateFlags(kContentInMemory, false);
        pod->CreatePodFile();
        if (thePath)
            pod->AdoptFile(*thePath, theFileForm);
    }
    pod->myInfo.myFileForm = theFileForm;
    pod->SetFlags(theFlags);
    // Must follow AdoptFile, which marks the pod changed; cleared earlier, the flag could be set
    // again by it.
    pod->SetStateFlags(kChangedLocally, false);
    pod->SetStateFlags(kFromService, true);
    return pod;
}

// Reads in the order Linearize writes: the base part, the pod info, then either the content bytes
// or the file name.
zPod::zPod(zDecompressor& theSource) : zStorable(theSource)
{
    theSource.ReadPodInfo(myInfo);
    if (theSource.IsWireForm()) {
        // The wire form carries no content; pods arrive as their transfer objects instead.
        myMemoryStream = std::make_unique<cMemoryStream>();
        SetStateFlags(kContentInMemory, true);
        // The size that was read describes the sender's content; here it has to agree with the
        // empty stream.
        myInfo.myContentSize = 0;
        return;
    }
    if (IsInMemory()) {
        // Checked before anything is allocated or read, so a damaged size cannot ask for a huge
        // buffer: 65535 passes, 65536 raises.
        if (myInfo.myContentSize > 0xFFFF)
            zDecompressor::RaiseMalformed("an in-memory pod of " + std::to_string(myInfo.myContentSize) + " bytes");
        const uint32_t size = myInfo.myContentSize;
        // The larger of the two is taken because the threshold may have been lowered since the
        // record was written, and the old content must still fit.
        myMemoryStream = std::make_unique<cMemoryStream>(std::max(size, GetThreshold(GetzOID())));
        if (size > 0)
            theSource.ReadIntoStream(*myMemoryStream, size);
        myMemoryStream->Seek(0);
        return;
    }
    cDynString name;
    theSource.ReadString(name);
    if (!IsPodFileName(name.View()))
        zDecompressor::RaiseMalformed("the pod file name \"" + std::string(name.View()) + "\" is not one a pod has");
    myFileSpec = InDataDirectory(name.View());
}

zPod::~zPod()
{
    // The handles belong to their callers: they lose their streams here and cannot reach the pod.
    for (zPodReader* handle : myHandles) {
        handle->myStream = nullptr;
        handle->myOwnStream.reset();
        handle->myIsSharing = false;
    }
    myHandles.clear();
    try {
        DestroyTransfer();
    } catch (...) {
        // Nothing to tell from a destructor; the transfer object is gone either way.
    }
    myHookedStream.reset();
}

void zPod::RegisterClass()
{
    RegisterStorableClass(&zReadTransferable<zPod>, kClassID, zDBConstructors::Origin::StoreOnly);
}

zPod* CreatePod(const zOID& theOwner, uint16_t theFileForm, zPodInfo& theInfo)
{
    // Emptied first, so that a caller sees no stale info when the creation raises. The copy below
    // is made while the pod is still locked.
    theInfo = zPodInfo{};
    zPod* pod = zPod::Create(theOwner, theFileForm);
    pod->RefreshSize();
    theInfo = pod->GetInfo();
    pod->Unlock();
    return pod;
}

zPod* CreatePodFromFile(const zOID& theOwner, const cFileSpec& thePath, uint16_t theFileForm, uint16_t theFlags,
                        uint32_t theSize, zPodInfo& theInfo)
{
    theInfo = zPodInfo{};
    zPod* pod = zPod::CreateFromFile(theOwner, thePath, theFileForm, theFlags, theSize);
    pod->RefreshSize();
    theInfo = pod->GetInfo();
    pod->Unlock();
    return pod;
}

uint16_t zPod::TakeNextPartNumber(const zOID& theOwner)
{
    zItemLocker owner(theOwner, kPrimaryIndex);
    auto* item = owner.GetPtrAs<zItem>();
    if (!item)
        RaiseFileError("the owner " + std::string(theOwner.FormatHex().View()) + " of a new pod is no item in the store");
    // One more would wrap to 0 in 16 bits and hand out a number already in use, so the item is
    // refused.
    if (item->GetLastPart() == 0xFFFF)
        RaiseFileError("the item " + std::string(theOwner.FormatHex().View()) + " has no part number left");
    // The owner has to be written back with its new last part; otherwise a later load would give
    // the same number again. A number is spent even when creating the pod fails afterwards.
    item->SetStateFlags(kChanged, true);
    // Numbers below kFirstPodIndex are skipped: an item without pods gives kFirstPodIndex itself,
    // and one whose last part N is at or above that gives N + 1.
    const uint16_t part = uint16_t(std::max<uint16_t>(item->GetLastPart(), kFirstPodIndex - 1) + 1);
    item->SetLastPart(part);
    return part;
}

// ---- storable ----

void zPod::Send(zWaiter* theWaiter, uint16_t theAnswerExpected)
{
    // The pod itself is not sent. A temporary object carrying just the owner's id and the part
    // number goes out, of a class chosen by the kind flag.
    if (GetFlags() & kFileKind)
        zFilePod(GetzOID(), GetPartNumber()).Send(theWaiter, theAnswerExpected);
    else
        zContentPod(GetzOID(), GetPartNumber()).Send(theWaiter, theAnswerExpected);
}

void zPod::Linearize(zLinearizer& theLinearizer)
{
    // The info is written ahead of the content, so its size has to be measured before; the
    // constructor reads exactly that many bytes back.
    RefreshSize();
    zStorable::Linearize(theLinearizer);
    theLinearizer.WritePodInfo(myInfo);
    if (theLinearizer.IsWireForm())
        return;
    if (IsInMemory()) {
        // A move to a file keeps content past the threshold out of the record, so this never cuts.
        if (myInfo.myContentSize > 0)
            theLinearizer.WriteBytes(myMemoryStream->GetData(), myInfo.myContentSize);
        return;
    }
    // Only the name goes into the record, without its directory. Loading joins it to the current
    // data directory, so records stay valid when that directory moves.
    theLinearizer.WriteString(myFileSpec.GetNameString().View());
}

// A pod follows its owner: it waits as long as the resident owner does. Without a cache table, or
// with the owner not resident, nothing is deferred.
bool zPod::DefersWriteBack() const
{
    // Only a resident owner is asked: loading one here would change the cache under the caller.
    zHashTable* table = zHashTable::GetTable();
    zCacheEntry* entry = table ? table->FindCached(GetzOID(), kPrimaryIndex) : nullptr;
    return entry && entry->IsResident() && entry->GetObject()->DefersWriteBack();
}

void zPod::CloneAs(const zOID& theNewID, const cObjectList* thePairs)
{
    RefreshSize();
    zStorable::CloneAs(theNewID, thePairs);
    zItemLocker copyLock(theNewID, GetPartNumber());
    auto* copy = copyLock.GetPtrAs<zPod>();
    if (!copy)
        RaiseFileError("the copy of a pod did not reach the store");
    // A file pod's copy needs a file of its own; two pods naming one file would write into and
    // delete each other's content.
    if (!IsInMemory())
        CopyFileTo(*copy);
    copy->SetStateFlags(kMarkChanged, true);
}

void zPod::CopyFileTo(zPod& theCopy)
{
    // The copy reads the file itself: what a receive has gathered goes there first.
    WriteGathered();
    // Cleared first, so that if no new file can be made the copy names none, rather than this
    // pod's.
    theCopy.myFileSpec = cFileSpec();
    theCopy.CreatePodFile();
    auto source = cFileStream::OpenOn(myFileSpec, cFileStream::Access::ReadOnly);
    auto target = cFileStream::OpenOn(theCopy.myFileSpec, cFileStream::Access::ReadWrite);
    const uint32_t length = source->GetLength();
    uint8_t chunk[kCopyChunk];
    for (uint32_t copied = 0; copied < length;) {
        uint32_t count = std::min(kCopyChunk, length - copied);
        const uint32_t asked = count;
        // Read changes count to what it got. The length was fixed before the loop, so a short read
        // means the file shrank, and it raises instead of leaving a cut copy. A file of 10000
        // bytes goes over as 4096, 4096 and 1808.
        if (!source->Read(chunk, count) || count != asked)
            RaiseFileError("pod file " + PathOf(myFileSpec) + " ended at " + std::to_string(copied + count) +
                           " of " + std::to_string(length) + " bytes while it was copied");
        target->Write(chunk, count);
        copied += count;
    }
    theCopy.RefreshSize();
}

// ---- flags and size ----

void zPod::MarkComplete()
{
    // Takes back the flag ImportFile sets; until then ExportToFileSpec refuses the pod.
    myInfo.myFlags &= uint16_t(~kIncomplete);
    SetStateFlags(kMarkChanged, true);
}

void zPod::SetFlags(uint16_t theFlags)
{
    // Only the three bits 0x0700 are replaced; others can be added but not cleared. Flags of
    // 0x0301 with theFlags 0x0402 become 0x0403. The pod is not marked changed here, unlike in
    // ChangeFlags.
    myInfo.myFlags = uint16_t(theFlags | (myInfo.myFlags & 0xF8FF));
}

void zPod::ChangeFlags(uint16_t theFlags)
{
    // The kinds exclude one another, so naming a kind drops the old one. Flags without a kind bit
    // leave the kind as it is.
    if (theFlags & kKindBits)
        myInfo.myFlags &= uint16_t(~kKindBits);
    myInfo.myFlags |= theFlags;
    SetStateFlags(kMarkChanged, true);
}

void zPod::ClearFlags(uint16_t theFlags)
{
    myInfo.myFlags &= uint16_t(~theFlags);
    SetStateFlags(kMarkChanged, true);
}

void zPod::SetExpectedSize(uint32_t theSize)
{
    if (myInfo.myExpectedSize == theSize)
        return;
    myInfo.myExpectedSize = theSize;
    SetStateFlags(kChanged, true);
}

uint32_t zPod::MeasureContent()
{
    // An open stream is asked before the file. While a shared hooked stream is in place its length
    // counts, so the size is the one readers see.
    if (cStream* shared = GetSharedStream())
        return shared->GetLength();
    if (IsInMemory())
        return myMemoryStream ? myMemoryStream->GetLength() : 0;
    if (myFileSpec.IsEmpty())
        return 0;
    // One lookup of the file's name: a missing file has no content.
    try {
        cFile file(myFileSpec);
        return file.GetLength();
    } catch (const xFileNotFoundError&) {
        return 0;
    }
}

uint32_t zPod::RefreshSize()
{
    const uint32_t size = MeasureContent();
    // The expected size never stays below the real one: expected 100 with 150 bytes present
    // becomes 150, while 80 bytes present leave it at 100.
    if (myInfo.myExpectedSize < size)
        myInfo.myExpectedSize = size;
    // Marked only on a real difference, so that merely asking for the size does not cause a
    // write-back.
    if (size != myInfo.myContentSize) {
        myInfo.myContentSize = size;
        SetStateFlags(kChanged, true);
    }
    return size;
}

// Follows a write without measuring the content again. It only grows the sizes: a rewrite ending
// at 300 in a pod of 500 bytes changes nothing.
void zPod::NoteWritten(uint32_t theEnd)
{
    if (myInfo.myExpectedSize < theEnd)
        myInfo.myExpectedSize = theEnd;
    if (theEnd > myInfo.myContentSize) {
        myInfo.myContentSize = theEnd;
        SetStateFlags(kChanged, true);
    }
}

// ---- transfer object ----

zPodReader* zPod::GetTransferReader()
{
    // Whatever transfer object is there is handed out, a writer included, since a writer is a
    // reader too.
    if (myTransfer)
        return myTransfer.get();
    auto reader = std::make_unique<zPodReader>(GetzOID(), GetPartNumber());
    if (!reader->IsOpen())
        return nullptr;
    myTransfer = std::move(reader);
    return myTransfer.get();
}

zPodWriter* zPod::GetTransferWriter()
{
    // A pod has one transfer object. A writer is used again, but a reader cannot become one, and
    // replacing it would break the transfer that runs on it.
    if (myTransfer) {
        if (myTransfer->IsWriter())
            return static_cast<zPodWriter*>(myTransfer.get());
        RaiseFileError("pod " + std::to_string(GetPartNumber()) + " is being read for a transfer");
    }
    auto writer = std::make_unique<zPodWriter>(GetzOID(), GetPartNumber());
    if (!writer->Open())
        RaiseFileError("pod " + std::to_string(GetPartNumber()) + " of " + std::string(GetzOID().FormatHex().View()) +
                       " cannot be opened for writing");
    myTransfer = std::move(writer);
    return static_cast<zPodWriter*>(myTransfer.get());
}

void zPod::SetTransfer(std::unique_ptr<zPodReader> theReader)
{
    DestroyTransfer();
    myTransfer = std::move(theReader);
}

void zPod::GatherWrites(bool theOn)
{
    // Only a file pod with an open writer stream gathers; for in-memory content this call does
    // nothing.
    if (myWriterStream)
        myWriterStream->SetGathering(theOn, theOn ? myInfo.myExpectedSize : 0);
}

void zPod::WriteGathered()
{
    if (myWriterStream)
        myWriterStream->WriteGathered();
}

void zPod::CloseTransfer()
{
    if (!myTransfer)
        return;
    // Taken out first, so that a close that re-enters the pod finds no transfer object.
    std::unique_ptr<zPodReader> transfer = std::move(myTransfer);
    // Should Close raise, the local pointer still destroys the object and the pod is left without
    // a transfer.
    transfer->Close();
}

void zPod::DestroyTransfer()
{
    CloseTransfer();
}

// ---- reader registry ----

cStream* zPod::GetSharedStream() const
{
    // Readers are led to the hooked stream while it is shared, as in an import; an export's is not
    // shared, and MoveToFile suspends it for a moment.
    if (myHookedStream && myHookIsShared && !myHookSuspended)
        return myHookedStream.get();
    return GetContentStream();
}

// Null means a file pod that nobody writes; AttachReader then opens a read-only stream for each
// reader. The memory stream comes first, so MoveToFile must take it away before the file's stream
// can be seen.
cStream* zPod::GetContentStream() const
{
    if (myMemoryStream)
        return myMemoryStream.get();
    return myWriterStream.get();
}

bool zPod::IsAttached(const zPodReader& theHandle) const
{
    return std::find(myHandles.begin(), myHandles.end(), &theHandle) != myHandles.end();
}

void zPod::AddHandle(zPodReader& theHandle)
{
    if (!IsAttached(theHandle))
        myHandles.push_back(&theHandle);
}

void zPod::RemoveHandle(zPodReader& theHandle)
{
    auto at = std::find(myHandles.rbegin(), myHandles.rend(), &theHandle);
    // Going through next and base turns the reverse iterator into a forward one on the same
    // element, which erase needs.
    if (at != myHandles.rend())
        myHandles.erase(std::next(at).base());
}

bool zPod::HasOtherWriter(const zPodReader* theExcept) const
{
    return std::any_of(myHandles.begin(), myHandles.end(),
                       [&](const zPodReader* h) { return h != theExcept && h->IsWriter(); });
}

void zPod::OpenWriterStream()
{
    myWriterStream = zPodFileStream::OpenOn(myFileSpec);
}

void zPod::AttachReader(zPodReader& theReader)
{
    // Adding is skipped for a known handle, so attaching again neither doubles an entry nor moves
    // the list while ReattachAll walks it.
    AddHandle(theReader);
    theReader.myOwnStream.reset();
    theReader.myIsSharing = false;
    theReader.myStream = nullptr;
    // Writers always get the content itself: a compression's writer keeps writing through any
    // re-attach, whatever readers see meanwhile.
    if (cStream* shared = theReader.IsWriter() ? GetContentStream() : GetSharedStream()) {
        theReader.myStream = shared;
        theReader.myIsSharing = true;
        return;
    }
    try {
        if (IsInMemory())
            RaiseFileError("in-memory pod " + std::to_string(GetPartNumber()) + " has no content stream");
        theReader.myOwnStream = cFileStream::OpenOn(myFileSpec, cFileStream::Access::ReadOnly);
        theReader.myStream = theReader.myOwnStream.get();
    } catch (...) {
        // A handle that got no stream must not stay registered, or later rounds would try it
        // again.
        RemoveHandle(theReader);
        throw;
    }
}

// In-memory content takes several writers, which share the memory stream. A file takes one, and
// none while a shared hooked stream is in place; false is answered before anything has been
// changed.
bool zPod::AttachWriter(zPodWriter& theWriter)
{
    if (IsInMemory()) {
        AttachReader(theWriter);
        return true;
    }
    if (HasOtherWriter(&theWriter) || (myHookedStream && myHookIsShared))
        return false;
    // Readers let go of their own read-only streams before the file is opened for writing, and
    // share the writer's stream afterwards.
    DetachAll();
    // The writer is left out until the stream is open. Were it still listed when the open fails,
    // ReattachAll in the handler would find a writer and try the same open again.
    RemoveHandle(theWriter);
    try {
        OpenWriterStream();
    } catch (...) {
        ReattachAll();
        throw;
    }
    AddHandle(theWriter);
    ReattachAll();
    return true;
}

// With theKeepEntry the handle loses its stream but stays listed, which is how ReattachAll knows
// whom to serve after a swap.
void zPod::DetachReader(zPodReader& theReader, bool theKeepEntry)
{
    if (!theKeepEntry)
        RemoveHandle(theReader);
    theReader.myStream = nullptr;
    theReader.myIsSharing = false;
    theReader.myOwnStream.reset();
}

void zPod::WriterClosed(zPodWriter& theWriter)
{
    // Handles point into the writer stream, so all are detached before it is destroyed. Afterwards
    // readers of a file pod open streams of their own, unless another writer remains.
    DetachAll();
    RemoveHandle(theWriter);
    myWriterStream.reset();
    ReattachAll();
}

void zPod::DetachAll()
{
    for (size_t i = myHandles.size(); i-- > 0;)
        DetachReader(*myHandles[i], true);
}

void zPod::ReattachAll()
{
    // A file pod with a writer left (two writers began on an in-memory pod) keeps one read-write
    // stream for them all.
    if (!IsInMemory() && !myWriterStream && HasOtherWriter(nullptr))
        OpenWriterStream();
    for (size_t i = myHandles.size(); i-- > 0;)
        AttachReader(*myHandles[i]);
}

// ---- content moves ----

void zPod::MoveToFile()
{
    if (!IsInMemory())
        return;
    // Stands outside the try: when it raises, no file was made and the old file spec is untouched,
    // so there is nothing to undo.
    CreatePodFile();
    try {
        auto file = zPodFileStream::OpenOn(myFileSpec);
        uint32_t count = myMemoryStream ? myMemoryStream->GetLength() : 0;
        if (count > 0)
            file->Write(myMemoryStream->GetData(), count);
        // Nothing below fails: the handles go over to the file's stream, the memory stream goes.
        DetachAll();
        myWriterStream = std::move(file);
        // Out of the member, so that GetContentStream finds the file's stream, yet alive until the
        // block ends, when no handle points to it any more.
        std::unique_ptr<cMemoryStream> memory = std::move(myMemoryStream);
        SetStateFlags(kContentInMemory, false);
        // Without this, readers would be attached to a shared hooked stream instead of the file's
        // stream.
        myHookSuspended = true;
        ReattachAll();
        myHookSuspended = false;
        SetStateFlags(kMarkChanged, true);
    } catch (...) {
        myHookSuspended = false;
        cFileSystem::DeleteFile(myFileSpec);
        myFileSpec = cFileSpec();
        throw;
    }
}

void zPod::CreatePodFile()
{
    if (GetDataDirectory().IsEmpty())
        RaiseFileError("no data directory for pod files");
    // CreateNew both tests and claims a name, so no other file can take it in between. Each retry
    // adds one to the value: after "S0185.POD" comes "S0186.POD".
    for (uint32_t retry = 0; retry < kMaxNameRetries; ++retry) {
        cFileSpec spec = InDataDirectory(MakeFileName(GetzOID(), GetPartNumber(), retry).View());
        spec.MarkOwnFile();
        if (!cFile::CreateNew(spec))
            continue;
        myFileSpec = spec;
        return;
    }
    RaiseFileError("no free pod file name in " + std::string(GetDataDirectory().View()));
}

void zPod::AdoptFile(const cFileSpec& thePath, uint16_t theFileForm)
{
    SetStateFlags(kMarkChanged, true);
    if (!thePath.IsEqual(myFileSpec)) {
        if (!myFileSpec.IsEmpty()) {
            // Usually this removes the empty file CreatePodFile made to claim the name. One that
            // is already gone is no error, as the name is free either way.
            const cFileSystem::Status status = cFileSystem::DeleteFile(myFileSpec);
            if (status != cFileSystem::Success && status != cFileSystem::FileNotFound)
                RaiseFileError("cannot delete pod file " + PathOf(myFileSpec) + " (DOS error " +
                               std::to_string(status) + ")");
        }
        const cFileSystem::Status status = cFileSystem::Rename(thePath, myFileSpec);
        if (status != cFileSystem::Success)
            RaiseFileError("cannot move " + PathOf(thePath) + " to pod file " + PathOf(myFileSpec) + " (DOS error " +
                           std::to_string(status) + ")");
    }
    myInfo.myFileForm = theFileForm;
    // Measures the file now in place and raises the expected size if the file turned out larger.
    RefreshSize();
}

// True when the file was deleted or there was none to delete. A file already missing answers false
// quietly; any other failure answers false with a notice.
bool zPod::ReleaseFile()
{
    if (IsInMemory() || myFileSpec.IsEmpty())
        return true;
    const cFileSystem::Status status = cFileSystem::DeleteFile(myFileSpec);
    if (status == cFileSystem::Success)
        return true;
    if (status != cFileSystem::FileNotFound)
        cErrorMessage notice(kFileError);
    return false;
}

// ---- import and export ----

zCompressChore* zPod::ImportFile(const cFileSpec& thePath)
{
    if (myHookedStream || myTransfer)
        RaiseFileError("pod " + std::to_string(GetPartNumber()) + " is busy with another transfer");
    // Opened before the writer is made, so a source that cannot be opened leaves no transfer
    // behind on the pod.
    std::unique_ptr<cStream> source = cFileStream::OpenOn(thePath, cFileStream::Access::ReadOnly);
    zPodWriter* writer = GetTransferWriter();
    try {
        std::unique_ptr<zCompressPodStream> stream = zCompressPodStream::Start(std::move(source), *writer);
        // Fetched before the stream is moved into the pod, after which the local pointer is empty.
        zCompressChore* chore = stream->GetCompressChore();
        SetHookedStream(std::move(stream), true);
        // Incomplete until the last block is in: a record written meanwhile (write-through) says
        // so, and a kill leaves a pod that is never read as whole.
        myInfo.myFlags |= kIncomplete;
        SetStateFlags(kMarkChanged, true);
        return chore;
    } catch (...) {
        CloseTransfer();
        throw;
    }
}

bool zPod::ExportToFileSpec(const zAttachmentFileSpec& theTarget, Existing theExisting)
{
    // An incomplete pod is the one refusal answered with false; the others raise. The owner is
    // told of the failure in both cases.
    if (GetFlags() & kIncomplete) {
        NotifyOwner(kFailed);
        return false;
    }
    bool isCreated = false;
    cFileSpec created;
    try {
        if (myHookedStream || myTransfer)
            RaiseFileError("pod " + std::to_string(GetPartNumber()) + " is busy with another transfer");
        const cDynString directoryText = theTarget.GetDirectory();
        if (HasParentPart(directoryText.View()))
            throw xBadFileName("the export directory " + std::string(directoryText.View()) + " climbs out with \"..\"",
                               std::string(directoryText.View()));
        const cFileSpec directory(directoryText.View());
        zAttachmentFileSpec target(theTarget);
        // The sender's name is confined to the user's directory before any directory or file is
        // made.
        target.SetPath(ConfineName(directory, theTarget.GetNameString().View()).GetFullPath().View());
        if (!directory.IsEmpty() && !directory.Exists()) {
            const cFileSystem::Status status = cFileSystem::MakeDirectory(directory);
            if (status != cFileSystem::Success)
                RaiseFileError("cannot make the export directory " + PathOf(directory) + " (DOS error " +
                               std::to_string(status) + ")");
        }
        // The target's spelling is looked up once for both questions. A link in the directory,
        // dangling or not, would take the content somewhere else.
        const std::filesystem::path targetPath = target.ToPath();
        std::error_code statusError;
        // This looks at the entry itself and not at what a link points to, so links can be told
        // apart; for a link, exists then follows it.
        const std::filesystem::file_status status = std::filesystem::symlink_status(targetPath, statusError);
        const bool isLink = std::filesystem::is_symlink(status);
        const bool exists = isLink ? std::filesystem::exists(targetPath, statusError) : std::filesystem::exists(status);
        // With Refuse, a link to a present file is reported as existing. A dangling link does not
        // exist by this test and is caught by the next one.
        if (theExisting == Existing::Refuse && exists)
            RaiseFileError("the export target " + PathOf(target) + " exists already");
        if (isLink)
            RaiseFileError("the export target " + PathOf(target) + " is a link");

        // The content goes to a sibling that is renamed over the target when complete.
        // Beside the target as found above, under a name of the program's own.
        std::filesystem::path partialPath = targetPath;
        partialPath += ".part";
        cFileSpec partial = cFileSpec::FromPath(partialPath);
        partial.MarkOwnFile();
        std::unique_ptr<cStream> output = cFileStream::CreateOn(partial);
        // Set only once the file is made, so the handler deletes nothing this call did not create,
        // such as an older partial file that could not be opened.
        isCreated = true;
        created = partial;
        zPodReader reader(GetzOID(), GetPartNumber());
        if (!reader.IsOpen())
            RaiseFileError("pod " + std::to_string(GetPartNumber()) + " cannot be opened for reading");
        std::unique_ptr<zExpandPodStream> stream = zExpandPodStream::Start(reader, std::move(output), target);
        // The chore learns both the partial file and the final path, the two names the rename at
        // completion needs.
        stream->GetExpandChore()->SetPartialFile(partial, targetPath);
        // The reader is taken out of the stream while the local pointer still holds it; the next
        // line gives the stream away.
        SetTransfer(stream->TakeOwnReader());
        SetHookedStream(std::move(stream), false);
        return true;
    } catch (...) {
        // A target made here and left unwritten would pass for the file.
        if (isCreated)
            cFileSystem::DeleteFile(created);
        NotifyOwner(kFailed);
        throw;
    }
}

void zPod::SetHookedStream(std::unique_ptr<zHookedStream> theStream, bool theIsShared)
{
    EndHookedStream();
    myHookedStream = std::move(theStream);
    myHookIsShared = theIsShared;
}

void zPod::EndHookedStream()
{
    if (!myHookedStream)
        return;
    // Taken out of the member first, so that attaching again finds the content and not this
    // stream. It lives until the method returns, after the handles have left it.
    std::unique_ptr<zHookedStream> stream = std::move(myHookedStream);
    bool isUsed = false;
    for (zPodReader* handle : myHandles)
        isUsed = isUsed || handle->GetStream() == stream.get();
    // Handles are moved only when one of them reads through the stream; otherwise their streams
    // stay untouched.
    if (isUsed) {
        DetachAll();
        ReattachAll();
    }
    myHookIsShared = false;
}

void zPod::NotifyOwner(uint16_t theCode) const
{
    zItemLocker owner(GetzOID(), kPrimaryIndex);
    // An owner that is no longer in the store is passed over silently.
    if (owner)
        owner.GetPtr()->HandleOutcome(theCode, nullptr);
}
