#include "localservice/service_store.h"

#include "localservice/content_tree.h"
#include "localservice/content_types.h"
#include "localservice/durable_file.h"
#include "localservice/folder_book.h"
#include "localservice/id_counters.h"
#include "localservice/member_table.h"
#include "localservice/request_handler.h"
#include "localservice/wire_parts.h"
#include "documents/doc_init.h"
#include "items/folder.h"
#include "items/item_locker.h"
#include "items/folder_secondary.h"
#include "items/item_secondary.h"
#include "store/global_data.h"
#include "store/object_store.h"
#include "store/object_store_settings.h"
#include "store/oid_translator.h"

#include <array>
#include <cstdio>
#include <ctime>
#include <map>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

constexpr const char* kStoreDirectory = "store";
constexpr const char* kManifestFile = "manifest.txt";
// What a seed replaces and so moves aside.
constexpr std::array<const char*, 4> kSeededFiles{kStoreDirectory, "members.txt", "folders.txt", kManifestFile};

std::string HexOf(const zOID& theID)
{
    char text[24];
    std::snprintf(text, sizeof text, "%08X%08X", unsigned(theID.GetSecondHalf()), unsigned(theID.GetFirstHalf()));
    return text;
}

// A directory next to the seeded files that nothing else uses: previous-1, previous-2, ...
fs::path AsideDirectory(const fs::path& theRoot)
{
    for (unsigned n = 1;; ++n) {
        const fs::path aside = theRoot / ("previous-" + std::to_string(n));
        if (!fs::exists(aside))
            return aside;
    }
}

void Check(const lsContentTree& theTree, uint32_t theMaxChildren, std::vector<lsContentError>& theErrors)
{
    for (const lsContentEntry& entry : theTree.GetEntries()) {
        if (!entry.myType->myIsItem)
            continue;
        if (entry.myChildren.size() > theMaxChildren)
            theErrors.push_back({entry.myFile, 0, "holds " + std::to_string(entry.myChildren.size())
                                                      + " children; a folder holds at most "
                                                      + std::to_string(theMaxChildren)});
        for (const uint16_t part : {kPrimaryIndex, kSecondaryIndex}) {
            zItemLocker locker(entry.myID, part);
            if (!locker)
                continue;
            const size_t size = lsWireParts::Record(*locker.GetPtr(), false).myBytes.size();
            if (size > lsWireParts::kMaxMessage)
                theErrors.push_back({entry.myFile, 0, "part " + std::to_string(part) + " is " + std::to_string(size)
                                                          + " bytes on the wire, more than "
                                                          + std::to_string(lsWireParts::kMaxMessage)});
        }
    }
}

} // namespace

fs::path lsServiceStore::StoreDirectory(const fs::path& theRoot) { return theRoot / kStoreDirectory; }

void lsServiceStore::RegisterClasses()
{
    lsRequestHandler::RegisterClasses();
    zFolder::RegisterClass();
    zItemSecondary::RegisterClass();
    zFolderSecondary::RegisterClass();
    zDocInit::RegisterClasses();
}

lsServiceStore::lsServiceStore(const fs::path& theDirectory)
{
    if (zObjectStore::Get())
        throw std::runtime_error("a store is open already");
    std::error_code failure;
    fs::create_directories(theDirectory, failure);
    if (failure)
        throw std::runtime_error(theDirectory.string() + ": " + failure.message());
    zObjectStoreSettings::Get().Reset();
    zObjectStoreSettings::Get().myRootDirectory = cDynString(theDirectory.string() + "/");
    zGlobalData::ResetCounters();
    RegisterClasses();
    if (!OpenObjectStore())
        throw std::runtime_error(theDirectory.string() + ": the store cannot be opened");
    RegisterClasses();
}

lsServiceStore::~lsServiceStore()
{
    if (zObjectStore* store = zObjectStore::Get())
        store->Pause();
    DeleteObjectStore();
}

std::vector<std::string> SeedServiceStore(const lsSeedOptions& theOptions)
{
    std::vector<std::string> reasons;
    std::vector<lsContentError> errors;
    const lsContentTree tree = lsContentTree::Read(theOptions.myContent, errors);
    auto report = [&] {
        for (const lsContentError& error : errors)
            reasons.push_back(error.Format());
        return reasons;
    };
    if (!errors.empty())
        return report();
    const fs::path& root = theOptions.myRoot;
    const fs::path building = root / "store.seeding";
    std::error_code failure;
    fs::remove_all(building, failure);   // what an interrupted seed left; never a seeded store
    if (fs::exists(lsServiceStore::StoreDirectory(root)) && !theOptions.myForce)
        return {lsServiceStore::StoreDirectory(root).string() + ": a store is seeded here already (--force moves it aside)"};
    fs::create_directories(root, failure);
    const uint32_t seedTime = theOptions.mySeedTime ? theOptions.mySeedTime : uint32_t(std::time(nullptr));
    const fs::path staged = root / "books.seeding";   // members and folders, until the store is in place
    fs::remove(staged / "members.txt", failure);
    fs::remove(staged / "folders.txt", failure);
    fs::create_directories(staged, failure);
    lsMemberTable members = lsMemberTable::Load(staged);
    lsFolderBook folders = lsFolderBook::Load(staged);
    try {
        lsServiceStore store(building);
        lsSeedContext context{tree, members, folders, seedTime, errors};
        for (const lsContentEntry& entry : tree.GetEntries())
            entry.myType->myBuild(context, entry);
        for (const lsContentEntry& entry : tree.GetEntries()) {
            if (entry.myChildren.empty())
                continue;
            zItemLocker locker(entry.myID);
            auto* folder = locker.GetPtrAs<zFolder>();
            for (const std::string& child : entry.myChildren)
                folder->AdoptChild(tree.Find(child)->myID, kEndPositionzOID);   // in the tree's order
        }
        if (zOIDTranslator* translator = GetStoreTranslator())
            translator->RewriteAll();
        Check(tree, lsWireParts::kMaxFolderChildren, errors);
        if (!folders.Save())
            errors.push_back({(staged / "folders.txt").string(), 0, "cannot be written"});
    } catch (const std::exception& failed) {
        errors.push_back({theOptions.myContent.string(), 0, std::string("seeding failed: ") + failed.what()});
    }
    if (!errors.empty()) {
        fs::remove_all(building, failure);
        fs::remove_all(staged, failure);
        return report();
    }
    if (fs::exists(lsServiceStore::StoreDirectory(root))) {
        const fs::path aside = AsideDirectory(root);
        fs::create_directories(aside, failure);
        for (const char* name : kSeededFiles)
            if (!failure && fs::exists(root / name))
                fs::rename(root / name, aside / name, failure);
        if (failure)
            return {aside.string() + ": the old store cannot be moved here: " + failure.message()};
    }
    fs::rename(staged / "members.txt", root / "members.txt", failure);
    fs::rename(staged / "folders.txt", root / "folders.txt", failure);
    fs::remove_all(staged, failure);
    fs::rename(building, lsServiceStore::StoreDirectory(root), failure);
    if (failure)
        return {lsServiceStore::StoreDirectory(root).string() + ": " + failure.message()};
    // Numbers handed out at run time stay above every seeded one, also across re-seeds.
    lsIdCounters counters = lsIdCounters::Load(root);
    std::string manifest;
    for (const lsContentEntry& entry : tree.GetEntries()) {
        if (!entry.myType->myIsItem)
            continue;
        counters.RaiseTo(entry.myID.GetType(), entry.myID.GetFirstHalf() + 1);
        manifest += entry.myPath + " " + HexOf(entry.myID) + "\n";
    }
    if (!counters.Save())
        return {(root / "counters.txt").string() + ": cannot be written"};
    if (!lsDurableFile::Replace(root / kManifestFile, manifest))
        return {(root / kManifestFile).string() + ": cannot be written"};
    return {};
}
