// A document's body pod (part 3: the element table and the contents) as it may come from disk or
// the service, loaded by a body of a document in a store of the target's own. A body that loads
// is written back, and what it wrote must load again to as many elements.

#include "documents/doc_init.h"
#include "documents/document.h"
#include "documents/document_secondary.h"
#include "documents/aggregate_element.h"
#include "documents/bob_element.h"
#include "documents/metafile_element.h"
#include "documents/text_element.h"
#include "documents/element.h"
#include "store/text_stream.h"
#include "items/item_locker.h"
#include "platform/core/error.h"
#include "store/file_manager.h"
#include "store/object_cache.h"
#include "store/object_store.h"
#include "store/object_store_settings.h"
#include "store/pod.h"
#include "store/pod_reader.h"
#include "store/pod_writer.h"
#include "tests/fuzz/fuzz_documents.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::filesystem::path& Home()
{
    static std::filesystem::path theHome;
    return theHome;
}

void RemoveHome()
{
    std::error_code theError;
    std::filesystem::remove_all(Home(), theError);
}

void EnsureStore()
{
    static const bool theOpen = [] {
        std::string theTemplate = (std::filesystem::temp_directory_path() / "ovbodyfuzz.XXXXXX").string();
        if (!mkdtemp(theTemplate.data()))
            std::abort();
        Home() = theTemplate;
        // Removed last: registered before the store's own close.
        std::atexit(RemoveHome);
        zFileManager::GetRecordFiles();
        zFileManager::GetIndexFiles();
        zObjectStoreSettings::Get().Reset();
        zObjectStoreSettings::Get().myRootDirectory = cDynString((Home() / "").string());
        OpenObjectStore();
        std::atexit(DeleteObjectStore);
        EnsureDocumentClasses();
        zDocInit::RegisterAttributes();
        return true;
    }();
    static_cast<void>(theOpen);
}

// A new document whose part 3 holds theBytes.
zOID DocumentWithPart(const uint8_t* theBytes, size_t theSize)
{
    const zOID theID = zDocument::CreateNew(true, zDocument::kItemType, 4101);
    zPodInfo theInfo;
    CreatePod(theID, zPod::kPlainContent, theInfo);
    zPodWriter theWriter(theID, theInfo.myPartNumber);
    if (theWriter.Open() && theSize > 0) {
        uint32_t theCount = uint32_t(theSize);
        theWriter.WriteAt(theBytes, theCount, 0);
    }
    theWriter.Close();
    return theID;
}

std::string PartOf(const zOID& theID)
{
    zPodReader theReader(theID, 3);
    std::string theBytes(theReader.GetSize(), '\0');
    uint32_t theCount = uint32_t(theBytes.size());
    if (theCount > 0)
        theReader.Read(0, theCount, theBytes.data());
    theBytes.resize(theCount);
    return theBytes;
}

void Forget(const zOID& theID)
{
    for (uint16_t thePart : {uint16_t(3), kSecondaryIndex, kPrimaryIndex})
        zHashTable::GetTable()->DeletePart(theID, thePart);
}

// Loads the body of theID; the element count, or -1 when the part was refused. With theRewrite,
// a loaded body marks every element changed and writes itself back.
int LoadBody(const zOID& theID, bool theRewrite)
{
    zItemLocker theLock(theID);
    auto* theDocument = theLock.GetPtrAs<zDocument>();
    theDocument->SetBusy();
    zDocumentSecondary* theBody = theDocument->OpenSecondary();
    int theCount = -1;
    try {
        if (theBody->LoadElements()) {
            theCount = int(theBody->GetElements().size());
            if (theRewrite) {
                for (const auto& theElement : theBody->GetElements())
                    theElement->SetFlag(zElement::kChanged, true);
                theDocument->Commit();
            }
        }
    } catch (...) {
        theDocument->CloseSecondary();
        theDocument->ClearBusy();
        throw;
    }
    theDocument->CloseSecondary();
    theDocument->ClearBusy();
    return theCount;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0x20000)
        return 0;
    EnsureStore();
    const zOID theID = DocumentWithPart(data, size);
    int theCount = -1;
    try {
        theCount = LoadBody(theID, true);
    } catch (const cError&) {
    }
    if (theCount >= 0) {
        const std::string theWritten = PartOf(theID);
        const zOID theAgain = DocumentWithPart(reinterpret_cast<const uint8_t*>(theWritten.data()), theWritten.size());
        try {
            if (LoadBody(theAgain, false) != theCount)
                std::abort();
        } catch (const cError& theError) {
            std::fprintf(stderr, "a body's own part does not load again: %s\n", theError.what());
            std::abort();
        }
        Forget(theAgain);
    }
    Forget(theID);
    return 0;
}

void OrvaneFuzzSeeds(std::vector<std::string>& seeds)
{
    EnsureStore();
    // Parts written by a body of the program's own: text, a picture and an aggregate over them.
    const zOID theID = zDocument::CreateNew(true, zDocument::kItemType, 4101);
    {
        zItemLocker theLock(theID);
        auto* theDocument = theLock.GetPtrAs<zDocument>();
        theDocument->SetBusy();
        zDocumentSecondary* theBody = theDocument->OpenSecondary();
        theBody->LoadElements();
        seeds.push_back(PartOf(theID));   // empty
        auto* theText = zElement::CreateIn<zTextElement>(*theBody, 1);
        auto* thePicture = zElement::CreateIn<zMetafileElement>(*theBody);
        auto* theRoot = zElement::CreateIn<zAggregateElement>(*theBody, 3);
        uint32_t theCount = 4;
        static_cast<zTextStream*>(theText->GetContentStream())->WriteAt("text", theCount, 0);
        theCount = 3;
        static_cast<zTextStream*>(thePicture->GetContentStream())->WriteAt("\x06\x00\x00", theCount, 0);
        theRoot->AddChild(1);
        theRoot->AddChild(thePicture->GetElementID());
        theDocument->Commit();
        theDocument->CloseSecondary();
        theDocument->ClearBusy();
    }
    seeds.push_back(PartOf(theID));
    Forget(theID);
}
