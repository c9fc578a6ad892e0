// The readers of library messages: the message and its body through the constructor table, in the
// store form and the service's form (the first byte chooses). A record that reads is written again
// in its form and must read back to the same bytes.

#include "documents/doc_init.h"
#include "items/attribute_ids.h"
#include "messaging/library_msg.h"
#include "messaging/library_msg_secondary.h"
#include "messaging/messaging_classes.h"
#include "store/decompressor.h"
#include "tests/fuzz/fuzz_records.h"
#include "tests/fuzz/fuzz_store.h"


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
void OrvaneFuzzSeeds(std::vector<std::string>& seeds);

namespace {

void EnsureStore()
{
    static bool isOpen = false;
    if (!isOpen) {
        OpenFuzzStore(OrvaneFuzzHome() / "library");
        zDocInit::RegisterClasses();
        zDocInit::RegisterAttributes();
        RegisterMessagingClasses();
        isOpen = true;
    }
}

// Only the library classes: the constructor table reads the others too, whose own targets check them.
bool IsLibraryRecord(const uint8_t* theBytes, size_t theSize)
{
    if (theSize < 2)
        return false;
    const uint16_t classID = uint16_t(theBytes[0] | (theBytes[1] << 8));
    return classID == zLibraryMsg::kClassID || classID == zLibraryMsgSecondary::kClassID;
}

std::string Seed(uint16_t theForm, const std::vector<uint8_t>& theBytes)
{
    std::string seed(1, char(theForm == zLinearizer::StoreForm ? 0 : 1));
    seed.append(theBytes.begin(), theBytes.end());
    return seed;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 0x10000)
        return 0;
    EnsureStore();
    if (IsLibraryRecord(data + 1, size - 1))
        FuzzRecordRoundTrip(data + 1, size - 1, data[0] % 2 == 0 ? zLinearizer::StoreForm : zLinearizer::WireForm);
    return 0;
}

void OrvaneFuzzSeeds(std::vector<std::string>& seeds)
{
    EnsureStore();
    const zOID id = zLibraryMsg::Create(zLibraryMsg::kContributionCatalog, zOID(), true);
    zItemLocker locker(id);
    auto* message = locker.GetPtrAs<zLibraryMsg>();
    message->SetTitle("Notepad");
    message->SetVersion("1.2");
    message->SetSynopsis("Notes");
    message->QueueDownload("/tmp/saved", true);
    message->SetAttribute(zAttributeValue(0), aidFileNames);
    message->GetAttribute(aidFileNames).TakeObject<zPointerListIterator>()->Insert(
        std::make_unique<zAttachmentFileSpec>("readme.txt", 0, 0, 0u, 3));
    message->RelocateAttachments();
    zItemLocker body(id, kSecondaryIndex);
    auto* secondary = body.GetPtrAs<zLibraryMsgSecondary>();
    secondary->SetRunFileName("notes.txt");
    secondary->SetDownloadName("NOTEPAD");
    for (uint16_t form : {zLinearizer::StoreForm, zLinearizer::WireForm}) {
        seeds.push_back(Seed(form, FuzzRecordBytes(*message, form)));
        seeds.push_back(Seed(form, FuzzRecordBytes(*secondary, form)));
    }
}
