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
// with the saved widget states (a 16-bit count, then each state).
//
// Listing the folder runs the query: the request goes to the service at most once a session
// (unless the folder always updates or a full replication asks), and only the service's query
// answer gives the folder its children, with the result set's context and the number found.

#include "items/folder.h"
#include "items/simple_oid_list.h"
#include "platform/core/dyn_string.h"
#include "query/attribute_state_manager.h"
#include "query/forward.h"
#include "query/sort_criterion.h"

#include <array>
#include <cstdint>
#include <string_view>

class zResponseWaiter;
class zSendQueryRequestSM;

class zQueryResultsFolder : public zFolder {
    OV_CLASS(zQueryResultsFolder, zFolder)

    static constexpr uint16_t kClassID = 73;
    // The catalog word of a results folder's id.
    static constexpr uint16_t kTypeWord = 4118;
    static constexpr int32_t kResultsDesign = 25;
    static constexpr uint16_t kSortKeyCount = zSortCriterion::kKeyCount;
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
    // Runs the query for theWaiter: answers 2067 when it was sent, 0 when the folder's results
    // are this session's already (unless it always updates or theDepth is 3) or the folder
    // always asks again.
    uint16_t RequestChildList(zWaiter* theWaiter, uint16_t theDepth, uint16_t thePriority, int16_t theLevel) override;
    // Sends the query now, untested, for a caller that wants the answer itself (the count); the
    // started waiter, which the caller adds its notifyees to. Null when there is no connection.
    zResponseWaiter* SendQuery();
    // Only the service's query answer fills a results folder: its context and found count are
    // taken, then its list. Any other list answer is refused.
    bool ApplyListResponse(zListResponse& theResponse) override;
    // Off line: whether the query ever ran. On line: also never when the folder always updates.
    bool IsContentHeld() const override;
    // The results count as not listed this session: the next listing asks again.
    void MarkOutOfDate();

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
    void SetSortCriteria(const zSortCriterion::Keys& theKeys);
    // Set by the Find dialog; sent with no request, but kept for the service's scope rules.
    uint32_t GetQueryScope() const { return myQueryScope; }
    void SetQueryScope(uint32_t theScope) { myQueryScope = theScope; }
    // The saved rows of the Find dialog.
    ListOfzAttributeStateManager& GetAttributeStates() { return myAttributeStates; }
    const ListOfzAttributeStateManager& GetAttributeStates() const { return myAttributeStates; }
    const zSortCriterion::Keys& GetSortCriteria() const { return mySortCriteria; }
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
    std::unique_ptr<zSendQueryRequestSM> BuildQueryRequest() const;
    // Shows the query about to go out in a box when [SEARCH] ShowFullQuery is set and Shift is held.
    void ShowFullQuery(std::string_view theBase) const;

    zSimplezOIDList myPendingFolders;
    cDynString myQueryString;
    zSimplezOIDList mySearchFolders;
    cDynString myBaseString;
    uint32_t myContext = 0;
    ListOfzAttributeStateManager myAttributeStates;
    zSortCriterion::Keys mySortCriteria{};
    uint16_t myFoundCount = 0;
    uint16_t myMaxRequested = kDefaultMaxRequested;
    uint16_t myFlags = 0;
    zOID myTargetFolder;
    zSimplezOIDList mySelectedFolders;
    uint32_t myQueryScope = 0;
};
