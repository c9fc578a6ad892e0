#include "localservice/service_store.h"

#include "localservice/content_tree.h"
#include "localservice/content_types.h"
#include "localservice/durable_file.h"
#include "localservice/folder_book.h"
#include "localservice/id_counters.h"
#include "localservice/item_pods.h"
#include "localservice/member_table.h"
#include "localservice/request_handler.h"
#include "localservice/wire_parts.h"
#include "bookdesign/bd_item.h"
#include "bookdesign/book_design_id.h"
#include "documents/doc_init.h"
#include "items/attribute_description_item.h"
#include "items/attribute_list.h"
#include "items/data_dictionary.h"
#include "items/db_constructors.h"
#include "items/item_product_definition_folder.h"
#include "items/item_type_definition_folder.h"
#include "items/folder.h"
#include "items/item_locker.h"
#include "items/folder_secondary.h"
#include "items/item_secondary.h"
#include "messaging/messaging_classes.h"
#include "query/query_manager.h"
#include "store/global_data.h"
#include "store/object_store.h"
#include "store/object_store_settings.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "store/object_cache.h"
#include "store/oid_translator.h"
#include "text/text_aggregate_element.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <cstdio>
#include <ctime>
#include <map>
#include <optional>
#include <stdexcept>
#include <tuple>

namespace fs = std::filesystem;

namespace {

constexpr const char* kStoreDirectory = "store";
constexpr const char* kManifestFile = "manifest.txt";
constexpr const char* kCountersFile = "counters.txt";
constexpr const char* kServiceIni = "service.ini";
// What a seed replaces and so moves aside.
constexpr std::array<const char*, 4> kSeededFiles{kStoreDirectory, "members.txt", "folders.txt", kManifestFile};
// A seed is built whole in this directory of the root; the mark written into it last makes it
// complete, and from then on it is put in place, also by whoever opens the root after a cut.
constexpr const char* kSeedDirectory = "seed.new";
constexpr const char* kCompleteMark = "seed.complete";   // holds the name of the aside directory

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

// previous-N, with N a decimal number.
bool IsAsideName(std::string_view theName)
{
    constexpr std::string_view kPrefix = "previous-";
    if (theName.size() <= kPrefix.size() || theName.size() > kPrefix.size() + 9 || !theName.starts_with(kPrefix))
        return false;
    return std::all_of(theName.begin() + kPrefix.size(), theName.end(), [](char theChar) { return theChar >= '0' && theChar <= '9'; });
}

// The title and the hashed path of the service folder that holds the built-in designs, so that
// no removal ever takes them for items without a folder.
constexpr const char* kDesignFolderTitle = "Book Designs";
constexpr const char* kDesignFolderPath = kServiceDesignFolderPath;
constexpr uintmax_t kMaxDesignFile = 1 << 20;

// The built-in designs as the design build wrote them (NN.bditem, the stored form), filed in the
// design folder; their manifest lines. A file that is not the design its name gives is an error.
std::string AddBuiltInDesigns(const fs::path& theDirectory, uint32_t theSeedTime, std::vector<lsContentError>& theErrors)
{
    std::string manifest;
    std::error_code failure;
    if (theDirectory.empty() || !fs::is_directory(theDirectory, failure))
        return manifest;
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(theDirectory, failure))
        if (entry.is_regular_file() && entry.path().extension() == ".bditem")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    const zOID folderID(lsContentTree::HashNumber(kDesignFolderPath), lsContentTree::kHomeCatalog);
    // The content's own designs may have made it already.
    if (!folderID.IsInStore(kPrimaryIndex))
        zFolder::CreateWithzOID(zItem::Secondary::With, folderID);
    zItemLocker folderLocker(folderID);
    auto* folder = folderLocker.GetPtrAs<zFolder>();
    folder->SetTitle(kDesignFolderTitle);
    folder->SetLastModified(cTimeStamp(theSeedTime));
    folder->SetStateFlags(zStorable::kMarkChanged, true);
    manifest += std::string(kDesignFolderPath) + " " + HexOf(folderID) + "\n";
    for (const fs::path& file : files) {
        const std::string name = file.filename().string();
        auto error = [&](const std::string& theText) { theErrors.push_back({file.string(), 0, theText}); };
        char* end = nullptr;
        const unsigned long number = std::strtoul(name.c_str(), &end, 10);
        if (end == name.c_str() || std::string_view(end) != ".bditem" || number < 1 || number > 0x7FFF) {
            error("is not named after a design number (NN.bditem)");
            continue;
        }
        const uintmax_t size = fs::file_size(file, failure);
        if (failure || size == 0 || size > kMaxDesignFile) {
            error("cannot be read as a stored design");
            continue;
        }
        std::vector<uint8_t> bytes(size);
        std::ifstream in(file, std::ios::binary);
        if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size))) {
            error("cannot be read");
            continue;
        }
        const zOID id = zBookDesignID(int32_t(number)).GetzOID();
        try {
            zDecompressor source(bytes.data(), uint32_t(bytes.size()), zLinearizer::StoreForm);
            std::unique_ptr<zTransferable> made = CreateStorable(source);
            auto* design = dynamic_cast<zBDItem*>(made.get());
            if (!design || design->GetzOID() != id || !source.IsAtEnd()) {
                error("is not the stored form of design " + std::to_string(number));
                continue;
            }
            made.release();
            std::unique_ptr<zStorable> owned(design);
            // A record of the build's own store: in this one it is new, written at the close, and
            // held by the design folder alone.
            while (design->GetParentCount() > 0 && design->RemoveParent(design->GetParents().Get(0))) {
            }
            owned->SetStateFlags(zStorable::kHasRecord | zStorable::kFromService, false);
            owned->SetStateFlags(zStorable::kChanged, true);
            zHashTable::GetTable()->AddReceivedObject(std::move(owned));
        } catch (const std::exception& failed) {
            error(std::string("does not read: ") + failed.what());
            continue;
        }
        folder->AdoptChild(id, kEndPositionzOID);
        zItemLocker stored(id);
        if (!stored)
            error("could not be stored");
        else if (lsWireParts::Record(*stored.GetPtr(), false).myBytes.size() > lsWireParts::kMaxMessage)
            error("is more than " + std::to_string(lsWireParts::kMaxMessage) + " bytes on the wire");
        manifest += std::string(kDesignFolderPath) + "/" + name + " " + HexOf(id) + "\n";
    }
    return manifest;
}

// Gives every id still pending in the translator its permanent id, as a new-id answer would:
// numbers of the run-time range in creation order (theNext, per catalog, across calls), so the
// same seed gives the same ids. These are the objects the client's own code makes under
// temporary ids: the data dictionary's, a product's lists. Appends the ids given to theGiven.
void MakePendingPermanent(std::map<uint16_t, uint32_t>& theNext, std::vector<zOID>& theGiven,
                          std::vector<lsContentError>& theErrors)
{
    zOIDTranslator* translator = GetStoreTranslator();
    if (!translator)
        return;
    const zSimplezOIDList& pending = translator->GetPending();
    std::vector<zOID> temporaries;
    for (uint16_t i = 0; i < pending.GetCount(); ++i)
        temporaries.push_back(pending[i]);
    for (const zOID& temporary : temporaries) {
        const uint16_t catalog = temporary.GetType();
        uint32_t& number = theNext.try_emplace(catalog, lsContentTree::kLastHashedNumber + 1).first->second;
        zOID permanent(number++, catalog);
        while (permanent.IsInStore(kPrimaryIndex))
            permanent = zOID(number++, catalog);
        if (!translator->ApplyNewzOID(temporary, permanent)) {
            theErrors.push_back({"(data dictionary)", 0, "a temporary id could not be made permanent"});
            continue;
        }
        theGiven.push_back(permanent);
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
        // What the translator left temporary would never be found by a client.
        if (entry.myID.GetKind() == zOID::kTemporaryKind)
            theErrors.push_back({entry.myFile, 0, "its id is still temporary"});
        if (zItemLocker folderLocker(entry.myID); auto* folder = folderLocker.GetPtrAs<zFolder>())
            for (uint16_t i = 0; i < folder->GetChildList().GetCount(); ++i)
                if (folder->GetChildList()[i].GetKind() == zOID::kTemporaryKind)
                    theErrors.push_back({entry.myFile, 0, "a child's id is still temporary"});
        if (!lsItemPods::AreHeldFlagsNormal(entry.myID))
            theErrors.push_back({entry.myFile, 0, "the last pod of a content class lacks the held flag 0x1000"});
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

// Each step can be cut and done again: what is still in the seed's directory has not gone in
// yet, and what the root held in its place is moved aside first, never deleted.
std::string PutSeedInPlace(const fs::path& theRoot, const std::function<void(std::string_view)>& theHook)
{
    const fs::path building = theRoot / kSeedDirectory;
    const std::optional<std::string> aside = lsDurableFile::Read(building / kCompleteMark, 4096);
    if (!aside)
        return (building / kCompleteMark).string() + ": cannot be read";
    // The mark names a directory of the root that the seed itself chose; anything else is damage.
    if (!aside->empty() && !IsAsideName(*aside))
        return (building / kCompleteMark).string() + ": names no directory of the root to move the old store to";
    std::error_code failure;
    auto step = [&](const char* theName) {
        if (theHook)
            theHook(theName);
    };
    for (const char* name : kSeededFiles) {
        if (!fs::exists(building / name, failure))
            continue;
        if (fs::exists(theRoot / name, failure)) {
            if (aside->empty())
                return (theRoot / name).string() + ": is there, and the seed has no directory to move it to";
            fs::create_directories(theRoot / *aside, failure);
            fs::rename(theRoot / name, theRoot / *aside / name, failure);
            if (failure)
                return (theRoot / *aside).string() + ": the old store cannot be moved here: " + failure.message();
            step(name);
        }
        fs::rename(building / name, theRoot / name, failure);
        if (failure)
            return (theRoot / name).string() + ": " + failure.message();
        step(name);
    }
    // The counters were raised from the root's own, so the new file replaces the old one.
    if (fs::exists(building / kCountersFile, failure)) {
        fs::rename(building / kCountersFile, theRoot / kCountersFile, failure);
        if (failure)
            return (theRoot / kCountersFile).string() + ": " + failure.message();
        step(kCountersFile);
    }
    if (fs::exists(building / kServiceIni, failure) && !fs::exists(theRoot / kServiceIni, failure)) {
        fs::rename(building / kServiceIni, theRoot / kServiceIni, failure);
        if (failure)
            return (theRoot / kServiceIni).string() + ": " + failure.message();
    }
    fs::remove_all(building, failure);
    if (failure)
        return building.string() + ": " + failure.message();
    return {};
}

} // namespace

std::string CompleteInterruptedSeed(const fs::path& theRoot)
{
    const fs::path building = theRoot / kSeedDirectory;
    std::error_code failure;
    if (fs::exists(building / kCompleteMark, failure))
        return PutSeedInPlace(theRoot, nullptr);
    // Cut before it was complete: only a part of a seed, never a seeded store.
    fs::remove_all(building, failure);
    if (failure)
        return building.string() + ": " + failure.message();
    return {};
}

fs::path lsServiceStore::StoreDirectory(const fs::path& theRoot) { return theRoot / kStoreDirectory; }

void lsServiceStore::RegisterClasses()
{
    lsRequestHandler::RegisterClasses();
    zFolder::RegisterClass();
    zItemSecondary::RegisterClass();
    zFolderSecondary::RegisterClass();
    zDocInit::RegisterClasses();
    // Bodies seeded with links hold a text aggregate.
    RegisterStorableClass(zReadTransferable<zTextAggregateElement>, zTextAggregateElement::kClassID);
    RegisterMessagingClasses();
    zBDItem::RegisterClass();
    zAttributeDescriptionItem::RegisterClass();
    zQueryManager::RegisterClass();
    zItemProductDefinitionFolder::RegisterClass();
    zItemTypeDefinitionFolder::RegisterClass();
    // The attribute table, which the data dictionary mirrors and queries read through; filled
    // whenever it is made anew.
    if (zAttributeList::CreateGlobal()) {
        zItem::RegisterAttributes();
        zFolder::RegisterAttributes();
        zDocInit::RegisterAttributes();
        zBDItem::RegisterAttributes();
    }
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
    if (std::string failed = CompleteInterruptedSeed(root); !failed.empty())
        return {failed};
    if (fs::exists(lsServiceStore::StoreDirectory(root)) && !theOptions.myForce)
        return {lsServiceStore::StoreDirectory(root).string() + ": a store is seeded here already (--force moves it aside)"};
    const fs::path building = root / kSeedDirectory;
    std::error_code failure;
    fs::create_directories(building, failure);
    if (failure)
        return {building.string() + ": " + failure.message()};
    const uint32_t seedTime = theOptions.mySeedTime ? theOptions.mySeedTime : uint32_t(std::time(nullptr));
    const fs::path& staged = building;   // members and folders, with the store
    lsMemberTable members = lsMemberTable::Load(staged);
    lsFolderBook folders = lsFolderBook::Load(staged);
    std::string designManifest;
    std::vector<zOID> dictionary;
    std::string serviceIni;
    try {
        lsServiceStore store(lsServiceStore::StoreDirectory(building));
        // The dictionary of the built-in types, as the client's bootstrap builds it.
        std::map<uint16_t, uint32_t> next;
        BootstrapDataDictionary();
        MakePendingPermanent(next, dictionary, errors);
        lsSeedContext context{tree, members, folders, seedTime, errors, {}, {}, {}, {}};
        // What is not an item first (members, settings, products), since items name products.
        for (const bool isItem : {false, true})
            for (const lsContentEntry& entry : tree.GetEntries())
                if (entry.myType->myIsItem == isItem)
                    entry.myType->myBuild(context, entry);
        MakePendingPermanent(next, dictionary, errors);
        for (const lsContentEntry& entry : tree.GetEntries()) {
            if (entry.myChildren.empty())
                continue;
            zItemLocker locker(entry.myID);
            auto* folder = locker.GetPtrAs<zFolder>();
            std::vector<zOID> children;
            for (const std::string& child : entry.myChildren) {
                children.push_back(tree.Find(child)->myID);
                folder->AdoptChild(children.back(), kEndPositionzOID);   // in the tree's order
            }
            folders.SetKnownChildren(entry.myID, children);
        }
        designManifest = AddBuiltInDesigns(theOptions.myDesigns, seedTime, errors);
        BuildSectionTable(context);
        for (lsSeedContext::NamedChild named : context.myNamedChildren) {
            // A child made under a temporary id has its permanent one by now.
            if (zOIDTranslator* translator = GetStoreTranslator())
                translator->Translate(named.myChild);
            if (!named.myChild.IsInStore(kPrimaryIndex)) {
                errors.push_back({named.myFile, named.myLine, "names " + std::string(named.myChild.FormatHex().View())
                                                                   + ", which is not seeded"});
                continue;
            }
            zItemLocker locker(named.myParent);
            locker.GetPtrAs<zFolder>()->AdoptChild(named.myChild, kEndPositionzOID);
        }
        // An item's record claims the content kinds of its pods, which is what a client asks for.
        for (const lsContentEntry& entry : tree.GetEntries()) {
            const uint16_t present = entry.myType->myIsItem ? lsItemPods::PresentExtents(entry.myID) : 0;
            zItemLocker locker(entry.myID);
            if (present && locker.GetPtrAs<zItem>())
                locker.GetPtrAs<zItem>()->SetContentKind(present);
        }
        serviceIni = context.myServiceIni;
        if (zOIDTranslator* translator = GetStoreTranslator())
            translator->RewriteAll();
        Check(tree, lsWireParts::kMaxFolderChildren, errors);
        if (!folders.Save())
            errors.push_back({(staged / "folders.txt").string(), 0, "cannot be written"});
    } catch (const std::exception& failed) {
        errors.push_back({theOptions.myContent.string(), 0, std::string("seeding failed: ") + failed.what()});
    }
    if (!errors.empty()) {
        // The tree's errors are all reported before anything is built, so these are the
        // builders': in the order of their files and lines, whatever order the builders ran in.
        std::stable_sort(errors.begin(), errors.end(), [](const lsContentError& theLeft, const lsContentError& theRight) {
            return std::tie(theLeft.myFile, theLeft.myLine) < std::tie(theRight.myFile, theRight.myLine);
        });
        fs::remove_all(building, failure);
        return report();
    }
    // Numbers handed out at run time stay above every seeded one, also across re-seeds.
    if (fs::exists(root / kCountersFile))
        fs::copy_file(root / kCountersFile, building / kCountersFile, fs::copy_options::overwrite_existing, failure);
    if (failure)
        return {(root / kCountersFile).string() + ": cannot be read: " + failure.message()};
    lsIdCounters counters = lsIdCounters::Load(building);
    std::string manifest;
    for (const lsContentEntry& entry : tree.GetEntries()) {
        if (!entry.myType->myIsItem)
            continue;
        counters.RaiseTo(entry.myID.GetType(), entry.myID.GetFirstHalf() + 1);
        manifest += entry.myPath + " " + HexOf(entry.myID) + "\n";
    }
    manifest += designManifest;
    for (const zOID& id : dictionary)
        counters.RaiseTo(id.GetType(), id.GetFirstHalf() + 1);
    if (!counters.Save())
        return {(building / kCountersFile).string() + ": cannot be written"};
    // The content's settings are where a root starts; settings made for the root since stay.
    if (!serviceIni.empty() && !lsDurableFile::Replace(building / kServiceIni, serviceIni))
        return {(building / kServiceIni).string() + ": cannot be written"};
    if (!lsDurableFile::Replace(building / kManifestFile, manifest))
        return {(building / kManifestFile).string() + ": cannot be written"};
    std::string aside;
    for (const char* name : kSeededFiles)
        if (aside.empty() && fs::exists(root / name))
            aside = AsideDirectory(root).filename().string();
    if (theOptions.myStepHook)
        theOptions.myStepHook("built");
    if (!lsDurableFile::Replace(building / kCompleteMark, aside))
        return {(building / kCompleteMark).string() + ": cannot be written"};
    if (theOptions.myStepHook)
        theOptions.myStepHook("complete");
    if (std::string failed = PutSeedInPlace(root, theOptions.myStepHook); !failed.empty())
        return {failed};
    return {};
}
