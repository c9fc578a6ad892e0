#pragma once
// The Find command's controller: "&Find...\tCtrl+F" (8495) in an item window works out where a
// search makes sense there (the searchable folders selected inside the viewer, the viewed folder,
// its original domain, the folder it was opened from and the service areas above them), fetches
// each from the service when needed, and starts the search over those domains; in the address
// book the command opens the member-directory search instead. Command 9189 is its request to the
// viewers inside an item viewer to add their item to a list when it is a folder that can be
// searched. One per run, made and destroyed by the services start-up object.

#include "items/oid.h"
#include "items/simple_oid_list.h"
#include "query/forward.h"
#include "shell/command_controller.h"

#include <cstdint>

class zItem;
class zNavigator;
class zVWItem;

// The argument of 9189: the searchable folders that the viewers put in.
class zSearchFolderList : public cObject {
    OV_CLASS(zSearchFolderList, cObject)

    zSimplezOIDList myFolders;
};

class zCtrlFind : public zCommandController, public zControllerSingleton<zCtrlFind> {
    OV_CLASS(zCtrlFind, zCommandController)

    enum Command : uint16_t { kFind = 8495, kAddSearchFolder = 9189 };
    enum TargetType : uint16_t { kItemViewerType = 407, kAddressBookType = 417 };
    // What the item answers about a search: whether it can be searched, the domains it offers,
    // and its original domain.
    enum ItemCommand : uint16_t { kCanSearch = 109, kDomainRules = 119, kOriginalDomain = 120 };
    // The kinds of rules asked: of the viewed item, and of the folder it was opened from.
    enum RulesKind : uint16_t { kItemRules = 1, kContextRules = 4 };
    // The rules' bits: the domains that the item offers.
    enum Rule : uint16_t {
        kSelf = 0x01,
        kSelectedFolders = 0x02,
        kProduct = 0x04,
        kProductsProduct = 0x08,
        kOriginal = 0x10,
        kContext = 0x20,
        kContextProduct = 0x40,
        kContextProductsProduct = 0x80,
    };
    enum Notice : uint16_t { kNotConnected = 13352, kNothingToSearch = 13353 };

    explicit zCtrlFind(cBureaucrat* theApplication);

    // The handlers, with the dispatch's arguments.
    static uint16_t OnFind(cObject* theTarget, cObject* theArgument, uint16_t theCommand, uint16_t theQuery,
                           uint16_t* theOut);
    static uint16_t OnFindInAddressBook(cObject* theTarget, cObject* theArgument, uint16_t theCommand,
                                        uint16_t theQuery, uint16_t* theOut);
    static uint16_t OnAddSearchFolder(cObject* theTarget, cObject* theArgument, uint16_t theCommand, uint16_t theQuery,
                                      uint16_t* theOut);

    // What Find hands to the search: the domains, the one selected first (-1 while none is), and
    // the viewed folder when it was offered itself.
    struct cFindRequest {
        zDomainList myDomains;
        int32_t myFirstDomain = -1;
        zOID myFolder;
    };
    // The domains that Find offers in theViewer, whose viewed item is theItem.
    static cFindRequest CollectDomains(zVWItem& theViewer, zItem& theItem);

    // Appends theItem to theList when it is, perhaps after fetching it, a folder that can be
    // searched; answers whether it did.
    static int AddSearchFolder(const zOID& theItem, zSimplezOIDList& theList);
    // 1 when theItem is in the local store, fetched first when it holds no content.
    static int MakeAvailable(const zOID& theItem);
    // The folder that holds theItem in the browser of theNavigator, at theCursor's row, when the
    // browser shows a folder at its top; else the null id.
    static zOID GetContextFolder(const zOID& theItem, const zNavigator* theNavigator, int32_t theCursor);
};
