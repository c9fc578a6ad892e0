/*
 * Keeps a search as a folder whose children are the items found. Its base text, query text,
 * searched folders and sort keys go into a zSendQueryRequestSM, and the zQueryResultSM that
 * answers brings the children, a new context and the found count. The folder session decides
 * whether RequestChildList asks again, and setting it to 0 marks the list as out of date. A search
 * flagged to show the Find dialog is not sent from there: opening it makes a further results
 * folder and hands that to the search dialog. The table at the end offers the fields as
 * attributes.
 */
#include "query/query_results_folder.h"
#include "items/attribute_ids.h"
#include "items/attribute_list.h"
#include "items/cmd_id.h"
#include "items/db_constructors.h"
#include "items/item_locker.h"
#include "platform/core/object_list.h"
#include "platform/frame/app_holders.h"
#include "platform/frame/error_message.h"
#include "platform/ui/show_message.h"
#include "platform/ui/system_metrics.h"
#include "platform/ui/win_constants.h"
#include "query/domain.h"
#include "query/query_messages.h"
#include "query/search_dialog_opener.h"
#include "protocol/replicate_parameters.h"
#include "protocol/response_waiter.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "store/to_be_deleted_list.h"
#include "protocol/operation_parameters.h"

#include <string>

namespace {

// Without a search dialog installed there is nowhere to write the query.
constexpr uint16_t kNotAvailableYet = 13258;
// The blanks on both sides keep the base and the query apart when the two are joined.
constexpr const char* kAnd = " AND ";
constexpr uint16_t kKeepUpdated = 8500, kKeepUpdatedActual = 8502, kKeepBranchesUpdated = 8503;
enum BranchCommand : uint16_t { kBranches = 8532, kContents = 8533, kNotKeptA = 8534, kNotKeptB = 8535 };
enum ItemCommand : uint16_t {
    kAddToCustom = 108,
    kFindIn = 109,
    kItemCommand110 = 110,
    kItemCommand113 = 113,
    kDomainRules = 119,
    kOriginalDomain = 120,
};
// kSetUpRules contains the other two bits: 0x13 is 0x10, 0x02 and 0x01 together.
constexpr uint16_t kSearchSelf = 0x01, kSearchOriginal = 0x10, kSetUpRules = 0x13;

// The count written is the full kSortKeyCount even when some keys are unused, unlike the query
// request, which sends only the used ones. The reading constructor takes as many keys as the count
// says.
void WriteSortKeys(zLinearizer& theLinearizer, const zSortCriterion::Keys& theKeys)
{
    theLinearizer.WriteUShort(zQueryResultsFolder::kSortKeyCount);
    zSortCriterion::WriteKeys(theLinearizer, theKeys);
}

}   // namespace

zQueryResultsFolder::zQueryResultsFolder(std::string_view theBase, uint32_t theContext, const zOID& theQueryManager)
    : zFolder(kTypeWord, true, kClassID)
{
    InitResults(theBase, theContext, theQueryManager);
}

// The folders given become both the searched and the pending ones. They can part later: SetDomain
// replaces only the pending list, while requests go by mySearchFolders.
zQueryResultsFolder::zQueryResultsFolder(const zSimplezOIDList& theFolders, std::string_view theBase,
                                         uint32_t theContext, const zOID& theQueryManager)
    : zFolder(kTypeWord, true, kClassID), myPendingFolders(theFolders), mySearchFolders(theFolders)
{
    InitResults(theBase, theContext, theQueryManager);
}

void zQueryResultsFolder::InitResults(std::string_view theBase, uint32_t theContext, const zOID& theQueryManager)
{
    myBaseString = theBase;
    myContext = theContext;
    // A null id is replaced by the default query manager, so a caller without one may pass a null
    // id.
    SetQueryManager(theQueryManager.IsNull() ? kDefaultQueryManagerzOID : theQueryManager);
    // A local folder counts its list as known from the start; results are known only once the
    // service has answered.
    SetContentsUpdateDate(cTimeStamp());
    // Session 0 is also what MarkOutOfDate sets, so that a new folder does not pass for one
    // already fetched in this session.
    SetFolderSession(0);
    SetDesignID(kResultsDesign);
}

// Reads the fields in the order in which Linearize writes them. myQueryScope is in neither the
// stored nor the wire form, so a folder read back has the initial value of that member.
zQueryResultsFolder::zQueryResultsFolder(zDecompressor& theSource) : zFolder(theSource)
{
    theSource.ReadzOID(myTargetFolder);
    // The selected folders are left out of the wire form. Linearize makes the same test, and if
    // only one side made it, the fields that follow would be read from the wrong place.
    if (!theSource.IsWireForm())
        theSource.ReadzOIDList(mySelectedFolders);
    theSource.ReadzOIDList(mySearchFolders);
    theSource.ReadzOIDList(myPendingFolders);
    theSource.ReadString(myBaseString);
    theSource.ReadString(myQueryString);
    myContext = theSource.ReadULong();
    myFlags = theSource.ReadUShort();
    // More keys than the folder keeps would be dropped without a word: such data is not ours.
    const uint16_t theKeyCount = theSource.ReadUShort();
    if (theKeyCount > kSortKeyCount)
        zDecompressor::RaiseMalformed("sort keys of a results folder");
    // Fewer keys than the folder has room for are accepted, and the entries after them keep their
    // initial values.
    for (uint16_t i = 0; i < theKeyCount; ++i)
        mySortCriteria[i].Read(theSource);
    myFoundCount = theSource.ReadUShort();
    myMaxRequested = theSource.ReadUShort();
    theSource.BeginLengthBlock();
    theSource.ReadObjectList(myAttributeStates);
    theSource.EndLengthBlock();
}

void zQueryResultsFolder::Linearize(zLinearizer& theLinearizer)
{
    zFolder::Linearize(theLinearizer);
    theLinearizer.WritezOID(myTargetFolder);
    if (!theLinearizer.IsWireForm())
        theLinearizer.WritezOIDList(mySelectedFolders);
    theLinearizer.WritezOIDList(mySearchFolders);
    theLinearizer.WritezOIDList(myPendingFolders);
    theLinearizer.WriteString(myBaseString.View());
    theLinearizer.WriteString(myQueryString.View());
    theLinearizer.WriteULong(myContext);
    theLinearizer.WriteUShort(myFlags);
    WriteSortKeys(theLinearizer, mySortCriteria);
    theLinearizer.WriteUShort(myFoundCount);
    theLinearizer.WriteUShort(myMaxRequested);
    // The attribute states lie inside a length block, opened and closed here just as in the
    // reading constructor.
    theLinearizer.BeginLengthBlock();
    theLinearizer.WriteObjectList(myAttributeStates);
    theLinearizer.EndLengthBlock();
}

void zQueryResultsFolder::RegisterClass()
{
    RegisterStorableClass(zReadTransferable<zQueryResultsFolder>, kClassID, zDBConstructors::Origin::StoreOnly);
}

// Takes ownership of the folder and passes it on to AddNew, so from then on it is reached through
// theAdded. The id is read from the added item, and PostCreate runs before the folder is listed
// for removal.
zOID zQueryResultsFolder::AddResults(std::unique_ptr<zQueryResultsFolder> theFolder)
{
    zItem* theAdded = AddNew(std::move(theFolder), Secondary::With);
    const zOID theID = theAdded->GetzOID();
    theAdded->PostCreate();
    // Results are temporary: the store removes them unless the user keeps a copy elsewhere.
    zItemLocker theList(kRemoveListzOID);
    // If the list cannot be had, the folder is simply not entered for removal, and its id is
    // returned all the same.
    if (auto* theDeletions = theList.GetPtrAs<zToBeDeletedList>())
        theDeletions->Add(theID, 0);
    return theID;
}

zOID zQueryResultsFolder::Create(std::string_view theBase, uint32_t theContext, const zOID& theQueryManager)
{
    return AddResults(std::make_unique<zQueryResultsFolder>(theBase, theContext, theQueryManager));
}

zOID zQueryResultsFolder::CreateWithFolders(const zSimplezOIDList& theFolders, std::string_view theBase,
                                            uint32_t theContext, const zOID& theQueryManager)
{
    return AddResults(std::make_unique<zQueryResultsFolder>(theFolders, theBase, theContext, theQueryManager));
}

void zQueryResultsFolder::OpenSearchDialog(const zOID& theFolder, const zOID& theParent, const zDomainList& theDomains,
                                           int32_t theFirstDomain, bool theIsRefinement)
{
    // The opener is whatever search dialog has been installed. Without one the user gets the
    // notice, and theFolder stays as it was.
    if (zSearchDialogOpener* theOpener = zSearchDialogOpener::Get()) {
        theOpener->Open(theFolder, theParent, theDomains, theFirstDomain, theIsRefinement);
        return;
    }
    cErrorMessage theNotice(kNotAvailableYet);
}

uint16_t zQueryResultsFolder::GetIconID() const
{
    // The Find dialog flag is tested first, so its icon wins when the always update flag is set as
    // well.
    if (IsAlwaysShowFindDialog())
        return kAlwaysAskIcon;
    return IsAlwaysUpdate() ? kAlwaysUpdateIcon : kResultsIcon;
}

// Mode 1 asks whether a command is available, and the cases here answer 0 or 1 without changing
// anything. In the other modes the command is carried out. Codes without a case go to zFolder in
// either mode.
uint16_t zQueryResultsFolder::DoItemCommand(uint16_t theCode, uint16_t theMode, cObject* theState)
{
    if (theMode == 1) {
        switch (theCode) {
        case kAddToCustom:
            // A search already somewhere below Custom has nothing to gain from being added again.
            if (IsDescendantOf(kCustomFolderzOID, false))
                return 0;
            if (GetzOID().GetKind() != zOID::kLocalKind)
                return 1;
            // A local search is filed only from nowhere, or from The List.
            return GetParentCount() == 0 || (GetParentCount() == 1 && GetFirstParent() == kListFolderzOID);
        case kFindIn:
            return 1;
        case kItemCommand110:
        case kItemCommand113:
            return IsAlwaysShowFindDialog() ? 0 : zFolder::DoItemCommand(theCode, theMode, theState);
        default:
            return zFolder::DoItemCommand(theCode, theMode, theState);
        }
    }
    switch (theCode) {
    case kAddToCustom: {
        // The search itself goes into Custom, not a copy of it; kept there, it is no longer a
        // temporary search for the store to remove.
        zItemLocker theCustom(kCustomFolderzOID);
        // The removal entry is dropped only after AddChild has succeeded. Dropped earlier, a
        // failed add would leave a search that is neither filed in Custom nor due for removal.
        if (auto* theFolder = theCustom.GetPtrAs<zFolder>(); theFolder && theFolder->AddChild(GetzOID(), zOID(), 1)) {
            zItemLocker theList(kRemoveListzOID);
            if (auto* theDeletions = theList.GetPtrAs<zToBeDeletedList>())
                theDeletions->Forget(GetzOID(), 0);
        }
        return zFolder::DoItemCommand(theCode, theMode, theState);
    }
    case kDomainRules:
        if (auto* theRules = dynamic_cast<zDomainRulesParameters*>(theState)) {
            // The answer is added to the bits already in myWord. Starting from 0, rules 1 gives
            // 0x13, or 0x03 for a saved search, and rules 2 gives 0x01.
            if (theRules->myRules == 1) {
                theRules->myWord |= kSetUpRules;
                // A saved search offers no original domain of its own.
                if (IsSerf())
                    theRules->myWord &= uint16_t(~kSearchOriginal);
            } else if (theRules->myRules == 2) {
                theRules->myWord |= kSearchSelf;
            }
        }
        return 1;
    case kOriginalDomain:
        // The caller gets a pointer to this folder's own list, not a copy, so it may be used only
        // while the folder exists. Null stands for no searched folders.
        if (auto* theOriginal = dynamic_cast<zOriginalDomainParameters*>(theState))
            theOriginal->myFolders = mySearchFolders.GetCount() != 0 ? &mySearchFolders : nullptr;
        return 1;
    default:
        return zFolder::DoItemCommand(theCode, theMode, theState);
    }
}

// Decides which commands of the two "keep updated" groups suit this folder, then leaves the whole
// list to zFolder. Commands of other groups pass through this loop untouched.
void zQueryResultsFolder::FilterCommands(cObjectList& theCommands)
{
    const bool theIsKept = HasFlag(kSubscribed);
    // Runs from the end because RemoveAt shifts the later entries down; going forward, the entry
    // after a removed one would be skipped.
    for (int32_t at = theCommands.GetCount() - 1; at >= 0; --at) {
        auto* theCommand = dynamic_cast<zCmdId*>(theCommands.GetAt(at));
        // A third word other than 0 marks a command as already settled. The end of this loop sets
        // it to 1 on commands that stay, so a second pass leaves them alone.
        if (!theCommand || theCommand->GetThirdWord() != 0)
            continue;
        const uint16_t theBase = theCommand->GetBase();
        if (theBase != kKeepUpdated && theBase != kKeepBranchesUpdated)
            continue;
        // A search that always shows the Find dialog loses both groups entirely, and the tests
        // below are then passed over.
        bool theRemove = IsAlwaysShowFindDialog();
        if (!theRemove && theBase == kKeepUpdated) {
            theRemove = theCommand->GetActual() == kKeepUpdatedActual && !theIsKept;
        } else if (!theRemove) {
            // Of kBranches and kContents just one can stay: with kExplicitLevelB set it is
            // kBranches, without it kContents. The two kNotKept commands go in either case, and a
            // folder that is not subscribed loses the whole group.
            switch (theCommand->GetActual()) {
            case kNotKeptA:
            case kNotKeptB:
                theRemove = true;
                break;
            case kBranches:
                theRemove = !HasFlag(kExplicitLevelB);
                break;
            case kContents:
                theRemove = HasFlag(kExplicitLevelB);
                break;
            default:
                break;
            }
            theRemove = theRemove || !theIsKept;
        }
        // RemoveAt only takes the command out of the list, so it is deleted here.
        if (theRemove)
            delete theCommands.RemoveAt(at);
        else if (theBase == kKeepUpdated || theCommand->GetActual() == kBranches || theCommand->GetActual() == kContents)
            theCommand->SetThirdWord(1);
    }
    zFolder::FilterCommands(theCommands);
}

// Refines this search in a new results folder and leaves this one as it is. The new folder's base
// is the old base and the old query joined, so what the user enters next narrows the present
// results.
void zQueryResultsFolder::StartSearch(const zDomainList& theDomains, int32_t theFirstDomain)
{
    // A lone blank, a fresh folder's base, stands for no base at all.
    cDynString theBase = myBaseString.View() == kNoBase ? cDynString() : myBaseString;
    // A base "A1" with the query "B2" becomes "A1 AND B2"; with an empty base the query stands
    // alone.
    if (theBase.GetLength() >= 2)
        theBase.Append(kAnd);
    theBase.Append(myQueryString.View());
    const zOID theRefined = CreateWithFolders(mySearchFolders, theBase.View(), myContext, GetQueryManager());
    // The lock is held until the dialog call returns, and the dialog is not opened if the new
    // folder cannot be had.
    zItemLocker theLocker(theRefined);
    if (theLocker.GetPtr())
        OpenSearchDialog(theRefined, GetzOID(), theDomains, theFirstDomain, true);
}

// Turns the copy into a saved search, while the flags of this folder stay as they are. Always
// update makes the copy ask the service again even within one session. theCopy is filled in by
// zFolder::Duplicate, so it can be locked only after that call.
void zQueryResultsFolder::Duplicate(zOID& theCopy, const zOID& theContainer, const zOID& thePosition, bool theLocalOnly,
                                    uint16_t theDepth)
{
    zFolder::Duplicate(theCopy, theContainer, thePosition, theLocalOnly, theDepth);
    zItemLocker theLocker(theCopy);
    if (auto* theSaved = theLocker.GetPtrAs<zQueryResultsFolder>()) {
        theSaved->SetSerf(true);
        theSaved->SetAlwaysUpdate(true);
    }
}

void zQueryResultsFolder::Inspect(int16_t theX, int16_t theY, int32_t theDesign, uint16_t theFlags)
{
    if (!IsAlwaysShowFindDialog()) {
        zFolder::Inspect(theX, theY, theDesign, theFlags);
        return;
    }
    MarkOutOfDate();
    // Two domains are offered: this folder, which means searching within its results, and the
    // folders it searched itself. Index 0 makes this folder the first choice, so the order of the
    // two matters.
    zDomainList theDomains;
    theDomains.push_back(std::make_unique<zDomain>(GetzOID()));
    zSimplezOIDList theSearched(mySearchFolders);
    zSimplezOIDListIterator theIterator(theSearched);
    theDomains.push_back(std::make_unique<zDomain>(theIterator));
    StartSearch(theDomains, 0);
}

// GetKeyState is negative while a key is down, so a result of 0 or more means that Shift is up and
// nothing is shown. A missing profile entry reads as 0 and has the same effect.
void zQueryResultsFolder::ShowFullQuery(std::string_view theBase) const
{
    // A developer's look at what goes out: [SEARCH] ShowFullQuery set and Shift held.
    if (ReadAppProfileInt("SEARCH", "ShowFullQuery", 0) == 0 || GetKeyState(VK_SHIFT) >= 0)
        return;
    std::string theText = "Base String: " + std::string(theBase) + "; Query: " + std::string(myQueryString.View()) +
                          "; Max Count: " + std::to_string(myMaxRequested);
    // Lists the unused keys too, with attribute 0, although the request leaves those out.
    for (const zSortCriterion& theKey : mySortCriteria)
        theText += " Sort on aid: " + std::to_string(theKey.myAttribute) + " " +
                   (theKey.myDirection == 0 ? "Ascending " : "Decending ");
    ShowMessage(theText, "Full Query Buffer", 1);
}

std::unique_ptr<zSendQueryRequestSM> zQueryResultsFolder::BuildQueryRequest() const
{
    cDynString theBase;
    // GetSearchBase fills theBase and returns the folders, so it must run before either is used.
    const zSimplezOIDList& theFolders = GetSearchBase(theBase);
    ShowFullQuery(theBase.View());
    return std::make_unique<zSendQueryRequestSM>(GetzOID(), aidChildren, myContext, theFolders, theBase.View(),
                                                 myQueryString.View(), mySortCriteria, myQueryScope, myMaxRequested);
}

// Either test below returns 0 when nothing is to be sent. A folder fetched in session 7 sends
// nothing more while 7 is current; after MarkOutOfDate its session is 0 and the next call asks
// again. Depth 3 overrides the session test but not the one for the Find dialog.
uint16_t zQueryResultsFolder::RequestChildList(zWaiter* theWaiter, uint16_t theDepth, uint16_t thePriority,
                                               int16_t theLevel)
{
    // A result set is fetched once a session, unless the folder always updates or a full
    // replication asks for it.
    if (theDepth != 3 && GetFolderSession() == GetCurrentSession() && !IsAlwaysUpdate())
        return 0;
    // A search that always asks again runs only from the Find dialog.
    if (IsAlwaysShowFindDialog())
        return 0;
    std::unique_ptr<zSendQueryRequestSM> theRequest = BuildQueryRequest();
    // The priority replaces the request code set at construction, whereas SendQuery leaves that
    // code as it is.
    theRequest->SetRequestCode(thePriority);
    return SendChildListRequest(std::move(theRequest), theWaiter, theLevel);
}

// Sends the query without the tests of RequestChildList. The result is null when there is no
// connection, so the caller must check it, and a waiter that is returned must not be deleted by
// the caller.
zResponseWaiter* zQueryResultsFolder::SendQuery()
{
    if (!IsConnected())
        return nullptr;
    auto theWaiter = std::make_unique<zResponseWaiter>(BuildQueryRequest());
    theWaiter->Start();
    // From here on the waiter lives on its circuit and deletes itself.
    return theWaiter.release();
}

// Another kind of response is refused with false before anything changes. Otherwise the context
// from the service replaces the old one, so the next request carries it, and zFolder then takes
// the child list.
bool zQueryResultsFolder::ApplyListResponse(zListResponse& theResponse)
{
    auto* theResult = dynamic_cast<zQueryResultSM*>(&theResponse);
    if (!theResult)
        return false;
    myContext = theResult->GetContext();
    myFoundCount = theResult->GetFoundCount();
    MarkChanged();
    return zFolder::ApplyListResponse(theResponse);
}

// A zero update date means that no answer has come yet. Offline, an earlier list counts as held
// even for a search that always updates; online, such a search is never held.
bool zQueryResultsFolder::IsContentHeld() const
{
    const bool theHasRun = !GetContentsUpdateDate().IsZero();
    if (!IsConnected())
        return theHasRun;
    return theHasRun && !IsAlwaysUpdate();
}

// Leaves the update date and the children alone, so the old list still counts as held offline.
void zQueryResultsFolder::MarkOutOfDate()
{
    SetFolderSession(0);
    MarkChanged();
}

void zQueryResultsFolder::SetSortCriteria(const zSortCriterion::Keys& theKeys)
{
    mySortCriteria = theKeys;
    MarkChanged();
}

// Changes only the pending folders, not those that requests search. The product follows the first
// folder, and stays as it was if the domain is empty or that folder cannot be had.
void zQueryResultsFolder::SetDomain(const zDomain& theDomain)
{
    myPendingFolders = theDomain.GetFolders();
    MarkChanged();
    if (myPendingFolders.GetCount() == 0)
        return;
    zItemLocker theFirst(myPendingFolders[0]);
    if (const auto* theFolder = theFirst.GetPtrAs<zItem>())
        SetProduct(theFolder->GetProduct());
}

// The returned list is the folder's own member, so the reference holds only as long as the folder
// does.
const zSimplezOIDList& zQueryResultsFolder::GetSearchBase(cDynString& theBase) const
{
    theBase = myBaseString;
    return mySearchFolders;
}

// Like the other setters for the search, this marks the folder changed but leaves its session
// alone. New settings therefore do not cause a new request in the same session; MarkOutOfDate is
// needed for that.
void zQueryResultsFolder::SetBaseString(std::string_view theText)
{
    myBaseString = theText;
    MarkChanged();
}

void zQueryResultsFolder::SetQueryString(std::string_view theText)
{
    myQueryString = theText;
    MarkChanged();
}

void zQueryResultsFolder::SetContext(uint32_t theContext)
{
    myContext = theContext;
    MarkChanged();
}

void zQueryResultsFolder::SetMaxRequested(uint16_t theCount)
{
    myMaxRequested = theCount;
    MarkChanged();
}

// Flags 0x05 with 0x02 switched on become 0x07, and with 0x04 switched off 0x01. The other bits
// are kept.
void zQueryResultsFolder::SetFlag(uint16_t theFlag, bool theOn)
{
    myFlags = theOn ? uint16_t(myFlags | theFlag) : uint16_t(myFlags & ~theFlag);
    MarkChanged();
}

namespace {

using Type = zAttributeDescriptor::ValueType;
using Row = zAttributeList::Row;

// The cast is unchecked, so the accessors below may be called only with a results folder.
zQueryResultsFolder& ResultsOf(zStorable& theObject) { return static_cast<zQueryResultsFolder&>(theObject); }

// The answer points into the folder, as it does for the other id, list and text getters, and must
// not outlive it.
zAttributeValue GetTarget(zStorable& o, uint16_t) { return &ResultsOf(o).GetTargetFolder(); }
// Nothing sets the target folder but the stored form.
void SetNothing(zStorable&, uint16_t, zAttributeValue) {}
zAttributeValue GetSelected(zStorable& o, uint16_t) { return &ResultsOf(o).GetSelectedFolders(); }
zAttributeValue GetBase(zStorable& o, uint16_t) { return &ResultsOf(o).GetBaseString(); }
void SetBase(zStorable& o, uint16_t, zAttributeValue v) { ResultsOf(o).SetBaseString(AttributeText(v)); }
zAttributeValue GetQuery(zStorable& o, uint16_t) { return &ResultsOf(o).GetQueryString(); }
void SetQuery(zStorable& o, uint16_t, zAttributeValue v) { ResultsOf(o).SetQueryString(AttributeText(v)); }
// The context is unsigned but travels as a signed long: 0xFFFFFFFF is handed out as -1, and
// SetContext turns it back into 0xFFFFFFFF.
zAttributeValue GetContext(zStorable& o, uint16_t) { return int32_t(ResultsOf(o).GetContext()); }
void SetContext(zStorable& o, uint16_t, zAttributeValue v) { ResultsOf(o).SetContext(uint32_t(v.GetLong())); }
zAttributeValue GetMax(zStorable& o, uint16_t) { return ResultsOf(o).GetMaxRequested(); }
void SetMax(zStorable& o, uint16_t, zAttributeValue v) { ResultsOf(o).SetMaxRequested(uint16_t(v.GetLong())); }
// Only the address of the first key is handed out, so the reader has to know that kSortKeyCount
// keys follow.
zAttributeValue GetSortCriteria(zStorable& o, uint16_t) { return ResultsOf(o).GetSortCriteria().data(); }
// The flags answer their own bit, not 1.
template <uint16_t Flag>
zAttributeValue GetFlag(zStorable& o, uint16_t) { return uint16_t(ResultsOf(o).GetFlags() & Flag); }
// The member setter is a template argument, so each flag gets a plain function of the same form as
// the other setters in the table.
template <void (zQueryResultsFolder::*Set)(bool)>
void SetFlag(zStorable& o, uint16_t, zAttributeValue v) { (ResultsOf(o).*Set)(v.IsTrue()); }

// A row with this setter sends an attempt to write to zItem's error accessor, while SetNothing
// accepts the value and drops it.
constexpr zAttributeSetter kReadOnly = &zItem::ErrorSetAccessor;

// The value type in a row must agree with what its getter returns, since an attribute value may
// hold just a pointer. The found count has no row and cannot be reached as an attribute through
// this table.
const Row kRows[] = {
    {aidTargetFolder, "TargetFolder", Type::kzOID, 0, GetTarget, SetNothing},
    {aidSelectedFolders, "Selected Folders", Type::kzOIDList, 0, GetSelected, kReadOnly},
    {aidBaseString, "Base String", Type::kText, 0, GetBase, SetBase},
    {aidQueryString, "Query String", Type::kText, 0, GetQuery, SetQuery},
    {aidContext, "ItsContext", Type::kLong, 0, GetContext, SetContext},
    {aidCountMaxRequested, "Maximum requested", Type::kInteger, 0, GetMax, SetMax},
    {aidSortCriteria, "Sort Criteria", Type::kSortCriteria, 0, GetSortCriteria, kReadOnly},
    {aidIsSerfFlag, "Is Serf flag", Type::kBoolean, 0, GetFlag<zQueryResultsFolder::kSerf>,
     SetFlag<&zQueryResultsFolder::SetSerf>},
    {aidAlwaysUpdateFlag, "IsAlwaysUpdate flag", Type::kBoolean, 0, GetFlag<zQueryResultsFolder::kAlwaysUpdate>,
     SetFlag<&zQueryResultsFolder::SetAlwaysUpdate>},
    {aidAlwaysShowFindDialogFlag, "IsAlwaysShowFindDialog flag", Type::kBoolean, 0,
     GetFlag<zQueryResultsFolder::kAlwaysShowFindDialog>, SetFlag<&zQueryResultsFolder::SetAlwaysShowFindDialog>},
};

}   // namespace

// IsAccessorClass for this class is registered together with the rows because their accessors cast
// without checking.
void zQueryResultsFolder::RegisterAttributes()
{
    zAttributeList::RegisterRows(kRows, &IsAccessorClass<zQueryResultsFolder>, nullptr);
}
