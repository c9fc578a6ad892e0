#pragma once
// zQueryResultsFolder: one search of the service, kept as a local folder whose children are the
// items found. It holds what makes up the query: the folders to search, the query text that the
// Find dialog builds, a base text that an earlier search contributes, how many hits are wanted,
// three sort keys and three flags (a saved search, one that always updates, one that always asks
// again). A new one is temporary: it goes on the store's removal list at once. Searching within
// its results makes a new folder whose query is this one AND the new conditions.
//
// Stored form after the folder part: target folder (zOID), selected folders (store form only),
// searched folders, pending folders (zOID lists), base text, query text (16-bit length and
// bytes), context (32), flags (16), the number of sort keys (16, always 3) and the keys (16-bit
// attribute id and direction each), found count (16), maximum wanted (16), then a length block
// with the saved widget states (a 16-bit count; none are kept yet).
//
// Sending the query to the service and taking its answer, and the Find dialog that fills the
// query, are not built: the dialog's place says that it is not available yet.

#include "items/folder.h"
#include "items/simple_oid_list.h"
#include "platform/core/dyn_string.h"
#include "query/forward.h"

#include <array>
#include <cstdint>
#include <string_view>

// One sort key: an attribute (0 for none) and its direction (0 ascending, else descending).
struct zSortCriterion {
    uint16_t myAttribute = 0;
    uint16_t myDirection = 0;
    bool operator==(const zSortCriterion&) const = default;
};

class zQueryResultsFolder : public zFolder {
    OV_CLASS(zQueryResultsFolder, zFolder)

    static constexpr uint16_t kClassID = 73;
    // The catalog word of a results folder's id.
    static constexpr uint16_t kTypeWord = 4118;
    static constexpr int32_t kResultsDesign = 25;
    static constexpr uint16_t kSortKeyCount = 3;
    static constexpr uint16_t kDefaultMaxRequested = 100;
    enum Flag : uint16_t { kSerf = 0x01, kAlwaysUpdate = 0x02, kAlwaysShowFindDialog = 0x04 };
    enum Icon : uint16_t { kAlwaysAskIcon = 11377, kAlwaysUpdateIcon = 11365, kResultsIcon = 11368 };
    // What a fresh folder and a search without an earlier one start from.
    static constexpr std::string_view kNoBase = " ";

    zQueryResultsFolder(std::string_view theBase, uint32_t theContext, const zOID& theQueryManager);
    // theFolders are both the folders chosen and those searched.
    zQueryResultsFolder(const zSimplezOIDList& theFolders, std::string_view theBase, uint32_t theContext,
                        const zOID& theQueryManager);
    explicit zQueryResultsFolder(zDecompressor& theSource);

    static void RegisterClass();
    static void RegisterAttributes();
    // A new results folder in the store, on the removal list; its id (null when none was made).
    // A null query manager is the default one.
    static zOID Create(std::string_view theBase, uint32_t theContext, const zOID& theQueryManager);
    static zOID CreateWithFolders(const zSimplezOIDList& theFolders, std::string_view theBase, uint32_t theContext,
                                  const zOID& theQueryManager);
    // Opens the Find dialog over theFolder with theDomains; theParent is the results folder that
    // is being refined (null otherwise).
    static void OpenSearchDialog(const zOID& theFolder, const zOID& theParent, const zDomainList& theDomains,
                                 int32_t theFirstDomain, bool theIsRefinement);

    uint32_t GetSize() const override { return sizeof(zQueryResultsFolder); }
    void Linearize(zLinearizer& theLinearizer) override;
    uint16_t GetIconID() const override;
    uint16_t DoItemCommand(uint16_t theCode, uint16_t theMode, cObject* theState) override;
    void FilterCommands(cObjectList& theCommands) override;
    // Searching within these results: a new folder over the same searched folders, its base this
    // query AND'ed with what the new search adds.
    void StartSearch(const zDomainList& theDomains, int32_t theFirstDomain) override;
    // A copy is a saved search that refreshes itself whenever it is opened.
    void Duplicate(zOID& theCopy, const zOID& theContainer, const zOID& thePosition, bool theLocalOnly,
                   uint16_t theDepth) override;
    // A search that always asks again opens the Find dialog over a refinement of itself.
    void Inspect(int16_t theX, int16_t theY, int32_t theDesign, uint16_t theFlags) override;
    // Sending the query is not built: nothing is sent.
    uint16_t RequestChildList(zWaiter* theWaiter, uint16_t theDepth, uint16_t thePriority, int16_t theLevel) override;

    // -- the query
    // The folders chosen for the next search; the first one's product becomes this folder's.
    void SetDomain(const zDomain& theDomain);
    // The chosen folders become the searched ones.
    void CommitDomain() { mySearchFolders = myPendingFolders; }
    // The base text into theBase, and the searched folders.
    const zSimplezOIDList& GetSearchBase(cDynString& theBase) const;
    const zSimplezOIDList& GetPendingFolders() const { return myPendingFolders; }
    const zSimplezOIDList& GetSearchFolders() const { return mySearchFolders; }
    const zSimplezOIDList& GetSelectedFolders() const { return mySelectedFolders; }
    const cDynString& GetBaseString() const { return myBaseString; }
    void SetBaseString(std::string_view theText);
    const cDynString& GetQueryString() const { return myQueryString; }
    void SetQueryString(std::string_view theText);
    uint32_t GetContext() const { return myContext; }
    void SetContext(uint32_t theContext);
    uint16_t GetFoundCount() const { return myFoundCount; }
    uint16_t GetMaxRequested() const { return myMaxRequested; }
    void SetMaxRequested(uint16_t theCount);
    const std::array<zSortCriterion, kSortKeyCount>& GetSortCriteria() const { return mySortCriteria; }
    const zOID& GetTargetFolder() const { return myTargetFolder; }
    uint16_t GetFlags() const { return myFlags; }
    bool IsSerf() const { return myFlags & kSerf; }
    bool IsAlwaysUpdate() const { return myFlags & kAlwaysUpdate; }
    bool IsAlwaysShowFindDialog() const { return myFlags & kAlwaysShowFindDialog; }
    void SetSerf(bool theOn) { SetFlag(kSerf, theOn); }
    void SetAlwaysUpdate(bool theOn) { SetFlag(kAlwaysUpdate, theOn); }
    void SetAlwaysShowFindDialog(bool theOn) { SetFlag(kAlwaysShowFindDialog, theOn); }

private:
    void InitResults(std::string_view theBase, uint32_t theContext, const zOID& theQueryManager);
    void SetFlag(uint16_t theFlag, bool theOn);
    void MarkChanged() { SetStateFlags(kMarkChanged, true); }
    static zOID AddResults(std::unique_ptr<zQueryResultsFolder> theFolder);

    zSimplezOIDList myPendingFolders;
    cDynString myQueryString;
    zSimplezOIDList mySearchFolders;
    cDynString myBaseString;
    uint32_t myContext = 0;
    std::array<zSortCriterion, kSortKeyCount> mySortCriteria{};
    uint16_t myFoundCount = 0;
    uint16_t myMaxRequested = kDefaultMaxRequested;
    uint16_t myFlags = 0;
    zOID myTargetFolder;
    zSimplezOIDList mySelectedFolders;
};
