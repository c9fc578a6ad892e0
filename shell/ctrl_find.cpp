/*
 * Works out where a search makes sense and starts it there. OnFind settles which item the viewer
 * shows, has CollectDomains turn the rules that item answers with into a list of domains, and
 * hands the list to StartFind. While the list is built, a second command goes to the viewers
 * inside, and OnAddSearchFolder adds their searchable folders to a shared list. Folders whose
 * content is not in the store go through FetchFromService, so building the list can halt for a
 * modal wait or a question to the user.
 */
#include "shell/ctrl_find.h"

#include "bookdesign/consistency.h"
#include "browsers/navigator.h"
#include "browsers/address_book_browser.h"
#include "documents/oid_object.h"
#include "items/folder.h"
#include "items/item.h"
#include "items/item_locker.h"
#include "items/transferable.h"
#include "platform/core/error.h"
#include "platform/frame/error_message.h"
#include "protocol/connection_helper.h"
#include "protocol/operation_parameters.h"
#include "query/domain.h"
#include "query/start_find.h"
#include "shell/command_dict.h"
#include "viewers/item_viewer.h"

#include <string>

namespace {

constexpr const char* kSource = "ctrlfind.cpp";

// The first two rows share one command and differ in target type, so the kind of viewer decides
// which Find handler runs.
const zControllerCommand kRegistrations[] = {
    {zCtrlFind::kFind, zCtrlFind::kItemViewerType, zCommandDict::ApplicationFirst, zCtrlFind::OnFind},
    {zCtrlFind::kFind, zCtrlFind::kAddressBookType, zCommandDict::ApplicationFirst, zCtrlFind::OnFindInAddressBook},
    {zCtrlFind::kAddSearchFolder, zCommandDict::ItemTarget, zCommandDict::InnermostFirst, zCtrlFind::OnAddSearchFolder},
};

// False both for an item that cannot be locked and for one whose replicate flags are 0, so callers
// treat the two alike and fetch.
bool HoldsContent(const zOID& theItem)
{
    zItemLocker theLocker(theItem);
    const auto* theObject = theLocker.GetPtrAs<zItem>();
    return theObject && theObject->GetReplicateFlags() != 0;
}

// An item answers 109 with 1 when a search can look into it: a folder from the service.
bool CanSearch(const zOID& theItem)
{
    zItemLocker theLocker(theItem);
    auto* theObject = theLocker.GetPtrAs<zItem>();
    return theObject && theObject->DoItemCommand(zCtrlFind::kCanSearch, 1, nullptr) == 1;
}

// The answer comes back in theRules, not in the return value, which is dropped. An item that
// ignores the command leaves the word as the constructor set it.
uint16_t RulesOf(zItem& theItem, uint16_t theKind)
{
    zDomainRulesParameters theRules(theKind);
    theItem.DoItemCommand(zCtrlFind::kDomainRules, 0, &theRules);
    return theRules.myWord;
}

zOID ProductOf(const zOID& theItem)
{
    zItemLocker theLocker(theItem);
    const auto* theObject = theLocker.GetPtrAs<zItem>();
    return theObject ? theObject->GetProduct() : zOID();
}

// Asks the service for theItem under the user's eye (the connection helper's modal wait, or its
// question when off line). The helper's own failures count as an answer that fetched nothing.
uint16_t FetchFromService(const zOID& theItem)
{
    // A thrown cError becomes kCancel, so both callers need to handle only one kind of failure and
    // the rest of the domains can still be collected.
    try {
        zConnectionHelper theHelper(zCtrlFind::Get(), theItem, kNullzOID, false);
        return theHelper.MakeItemAvailable();
    } catch (const cError&) {
        return zConnectionHelper::kCancel;
    }
}

// Builds the domain list of one Find: every folder offered once, the first one added selected.
class cDomainCollector {
public:
    // Keeps a reference to the request, which must outlive the collector.
    explicit cDomainCollector(zCtrlFind::cFindRequest& theRequest) : myRequest(theRequest) {}

    void Add(std::unique_ptr<zDomain> theDomain)
    {
        myRequest.myDomains.push_back(std::move(theDomain));
        if (myRequest.myFirstDomain == -1)
            myRequest.myFirstDomain = int32_t(myRequest.myDomains.size() - 1);
    }
    // Adds theFolder as a domain of its own when it can be searched and was not offered yet.
    bool Offer(const zOID& theFolder)
    {
        // Only folders that came through here are remembered in mySeen. Domains passed straight to
        // Add, or pushed on the request directly, do not stop the same folder from being offered
        // again.
        if (!CanSearch(theFolder) || mySeen.Contains(theFolder))
            return false;
        mySeen.Append(theFolder);
        Add(std::make_unique<zDomain>(theFolder));
        return true;
    }
    // A product (a service area above the item) when there is one and it can be fetched, then,
    // with theAndItsOwn and when that product can be searched, the product's product likewise.
    void OfferProduct(const zOID& theItem, bool theAndItsOwn)
    {
        const zOID theProduct = ProductOf(theItem);
        if (theProduct.IsNull() || !zCtrlFind::MakeAvailable(theProduct))
            return;
        Offer(theProduct);
        // Tests the product itself, not what Offer answered, so the climb goes on even when the
        // product was already listed. The inner call passes false, which ends it after two levels.
        if (theAndItsOwn && CanSearch(theProduct))
            OfferProduct(theProduct, false);
    }

private:
    zCtrlFind::cFindRequest& myRequest;
    zSimplezOIDList mySeen;
};

}   // namespace

zCtrlFind::zCtrlFind(cBureaucrat* theApplication) : zCommandController(theApplication, kRegistrations) {}

uint16_t zCtrlFind::OnFind(cObject* theTarget, cObject* theArgument, uint16_t theCommand, uint16_t theQuery,
                           uint16_t* theOut)
{
    // A target of another type gives a null pointer here and is declined like an embedded viewer.
    auto* theViewer = dynamic_cast<zVWItem*>(theTarget);
    // An item viewer embedded in another leaves Find to the viewer of the whole window.
    if (!theViewer || !theViewer->IsMainItemViewer())
        return zCommandDict::kNoHandler;
    // A viewer inside that has a Find of its own takes it.
    if (theViewer->zVWCollection::HandleOwnCommandLast(theCommand, theArgument, theQuery, theOut) == 0)
        return 0;
    // A query reports the command as available without testing the connection or the item; those
    // tests wait until the command is carried out.
    if (theQuery == 1) {
        if (theOut)
            *theOut = 1;
        return zCommandDict::kNoHandler;
    }
    if (!IsConnected()) {
        cErrorMessage theNotice(kNotConnected);
        return 0;
    }
    // An explicit id set on the viewer wins over the id of the item it shows.
    const zOID* theExplicit = theViewer->GetExplicitzOID();
    const zOID theItemID = theExplicit ? *theExplicit : theViewer->GetItemzOID();
    if (theItemID.IsNull())
        return 0;
    // The lock is held until the method returns, so theItem stays valid through CollectDomains and
    // StartFind.
    zItemLocker theLocker(theItemID);
    auto* theItem = theLocker.GetPtrAs<zItem>();
    if (!theItem) {
        cErrorMessage theNotice(kNothingToSearch);
        return 0;
    }
    cFindRequest theRequest = CollectDomains(*theViewer, *theItem);
    if (theRequest.myDomains.empty()) {
        cErrorMessage theNotice(kNothingToSearch);
        return 0;
    }
    // Still -1 when the list holds nothing but a single selected folder, which CollectDomains adds
    // without selecting it; index 0 is then that folder.
    if (theRequest.myFirstDomain == -1)
        theRequest.myFirstDomain = 0;
    StartFind(theRequest.myDomains, theRequest.myFirstDomain, theRequest.myFolder);
    return 0;
}

zCtrlFind::cFindRequest zCtrlFind::CollectDomains(zVWItem& theViewer, zItem& theItem)
{
    cFindRequest theRequest;
    cDomainCollector theCollector(theRequest);
    const zOID theItemID = theItem.GetzOID();
    uint16_t theRules = RulesOf(theItem, kItemRules);

    if (theRules & kSelectedFolders) {
        // The viewers inside, the deeper ones first, put in the searchable folders they show.
        zSearchFolderList theFolders;
        uint16_t theOut = 0;
        // The qualified call bypasses any override in the viewer's own class and runs the
        // collection's version, which passes the command to the viewers inside.
        theViewer.zVWCollection::HandleOwnCommand(kAddSearchFolder, &theFolders, 0, &theOut);
        const uint16_t theCount = theFolders.myFolders.GetCount();
        if (theCount != 0) {
            zSimplezOIDListIterator theIterator(theFolders.myFolders);
            auto theDomain = std::make_unique<zDomain>(theIterator);
            // Three folders become one domain named "3 selected items", selected at index 0. A
            // single folder sets no selection: if the viewed folder is offered next, at index 1,
            // the collector finds -1 and selects index 1 instead.
            if (theCount > 1) {
                theDomain->SetName(std::to_string(theCount) + " selected items");
                theRequest.myFirstDomain = int32_t(theRequest.myDomains.size());
            }
            theRequest.myDomains.push_back(std::move(theDomain));
        }
    }
    // myFolder is set only when the viewed item was really offered; otherwise it keeps its initial
    // value.
    if ((theRules & kSelf) && theCollector.Offer(theItemID))
        theRequest.myFolder = theItemID;
    if (theRules & kOriginal) {
        zOriginalDomainParameters theOriginal;
        theItem.DoItemCommand(kOriginalDomain, 0, &theOriginal);
        // These folders go in together as one domain through Add, so they are neither tested with
        // CanSearch nor compared with folders offered before.
        if (theOriginal.myFolders && theOriginal.myFolders->GetCount() != 0) {
            zSimplezOIDList theFolders(*theOriginal.myFolders);
            zSimplezOIDListIterator theIterator(theFolders);
            theCollector.Add(std::make_unique<zDomain>(theIterator));
        }
    }
    // A searchable context folder takes over the product rules. With rules 0x2D (self, both
    // product bits, context) the two product bits 0x0C are cleared, 0x21 remains, and the product
    // step at the end is skipped. Without such a folder the bits stay and the item's own product
    // is offered.
    if (theRules & kContext) {
        const zNavigator* theNavigator = theViewer.GetNavigator();
        const int32_t theCursor = theViewer.GetNavigatorCursor();
        if (theNavigator && theCursor != -1) {
            const zOID theContext = GetContextFolder(theItemID, theNavigator, theCursor);
            if (CanSearch(theContext)) {
                theCollector.Offer(theContext);
                // The folder it was opened from speaks for the service areas above.
                theRules &= uint16_t(~(kProduct | kProductsProduct));
                // The context folder is asked with its own kind of rules, and its answer alone
                // decides whether its products are offered.
                zItemLocker theContextLocker(theContext);
                if (auto* theFolder = theContextLocker.GetPtrAs<zItem>()) {
                    const uint16_t theContextRules = RulesOf(*theFolder, kContextRules);
                    if (theContextRules & kContextProduct)
                        theCollector.OfferProduct(theContext, (theContextRules & kContextProductsProduct) != 0);
                }
            }
        }
    }
    if (theRules & kProduct)
        theCollector.OfferProduct(theItemID, (theRules & kProductsProduct) != 0);
    return theRequest;
}

uint16_t zCtrlFind::OnFindInAddressBook(cObject* theTarget, cObject*, uint16_t, uint16_t theQuery, uint16_t* theOut)
{
    if (theQuery == 1) {
        if (theOut)
            *theOut = 1;
        return zCommandDict::kNoHandler;
    }
    // Any other target is ignored, yet 0 is still returned, as after a search was opened.
    if (auto* theBrowser = dynamic_cast<zVWAddressBookBrowser*>(theTarget))
        theBrowser->OpenMemberDirectorySearch();
    return 0;
}

uint16_t zCtrlFind::OnAddSearchFolder(cObject* theTarget, cObject* theArgument, uint16_t, uint16_t theQuery,
                                      uint16_t* theOut)
{
    if (theQuery == 1) {
        if (theOut)
            *theOut = 1;
    } else if (auto* theList = dynamic_cast<zSearchFolderList*>(theArgument)) {
        if (const auto* theID = dynamic_cast<const zOIDObject*>(theTarget))
            AddSearchFolder(theID->GetzOID(), theList->myFolders);
    }
    // The pass goes on to the other viewers.
    return 1;
}

int zCtrlFind::AddSearchFolder(const zOID& theItem, zSimplezOIDList& theList)
{
    if (theItem.IsNull())
        return 0;
    // The lock ends with the inner block, before the fetch and its modal wait begin.
    bool theIsSurrogate = false;
    {
        zItemLocker theLocker(theItem);
        if (const auto* theObject = theLocker.GetPtrAs<zItem>())
            theIsSurrogate = theObject->IsSurrogate();
    }
    if (theIsSurrogate || !theItem.IsAvailable()) {
        // A cancelled fetch gives up at once. After connecting or adding to the inbox the content
        // must really be there; other answers are left to the availability test below.
        switch (FetchFromService(theItem)) {
        case zConnectionHelper::kCancel:
            return 0;
        case zConnectionHelper::kConnect:
        case zConnectionHelper::kAddToInbox:
            if (!HoldsContent(theItem))
                return 0;
            break;
        default:
            break;
        }
    }
    if (!theItem.IsAvailable() || !CanSearch(theItem))
        return 0;
    theList.Append(theItem);
    return 1;
}

int zCtrlFind::MakeAvailable(const zOID& theItem)
{
    if (!BD_CHECK(!theItem.IsNull(), kSource))
        return 0;
    // The fetch runs only when the content is absent. Unlike in AddSearchFolder, kAddToInbox does
    // not count here: only kConnect followed by a second look at the content does.
    const bool theIsAvailable = HoldsContent(theItem) ||
                                (FetchFromService(theItem) == zConnectionHelper::kConnect && HoldsContent(theItem));
    if (!theIsAvailable)
        return 0;
    // Content flags alone are not enough; the item must also lock.
    zItemLocker theLocker(theItem);
    return theLocker.GetPtr() ? 1 : 0;
}

zOID zCtrlFind::GetContextFolder(const zOID& theItem, const zNavigator* theNavigator, int32_t theCursor)
{
    {
        // Locked only to check that the item can be reached; the lock is gone before the navigator
        // is asked.
        zItemLocker theLocker(theItem);
        if (!BD_CHECK_POINTER(theLocker.GetPtr(), kSource))
            return zOID();
    }
    if (!theNavigator || theCursor == -1)
        return zOID();
    // The row above the item's in the browser's tree, and the browser's top row.
    const zOID theParent = theNavigator->GetParent(theCursor, 0);
    const zOID theTop = theNavigator->GetParent(theCursor, -1);
    // The top row is what must be a folder, though the parent is what is returned. A browser with
    // something else at its top gives no context.
    zItemLocker theTopLocker(theTop);
    return theTopLocker.GetPtrAs<zFolder>() ? theParent : zOID();
}
