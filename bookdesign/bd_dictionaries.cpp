/*
 * Turns the names a book design uses for attributes, commands, styles, objects and titled items
 * into the numbers or ids behind them. Attribute, command and object names are looked up in three
 * dictionaries, each filled on its first use and then kept; style names are passed on to
 * zNamedStylesTable, and titles are searched for among the children of one folder at every call.
 * Nothing here raises an error for a name that is not found: the answer is 0 or the null id, in
 * some cases after a message box. The dictionaries and the id that ItemIDFromTitle answers are
 * shared state without a lock, so calls must not overlap.
 */
#include "bookdesign/bd_dictionaries.h"

#include "items/folder.h"
#include "items/item_locker.h"
#include "items/oid.h"
#include "platform/core/dyn_string.h"
#include "platform/core/integer.h"
#include "platform/frame/error_message.h"
#include "platform/ui/show_message.h"
#include "bookdesign/named_styles_table.h"
#include "items/global_oid_object.h"

#include <memory>
#include <string>

// The folder whose direct children ItemIDFromTitle searches. It is looked up in the store at each
// call, so a folder that turns up later is found without a restart.
const zOID kTitledItemsFolderzOID{21u, uint16_t(4101)};

namespace {

constexpr uint16_t kInformationIcon = 0x40;
constexpr const char* kProblemCaption = "Book Design Problem";

// One number under two spellings. Pairs enters both as keys of their own, so a design may use
// either: "TITLE" and "aidTitle" both give 4. Neither name may be null, since a key is built from
// each.
struct NamePair {
    const char* myDesignName;
    const char* myOtherName;
    uint16_t myID;
};

// Obsolete attributes map to 240, which the attribute conversion reports as obsolete.
constexpr NamePair kAttributeNames[] = {
    {"THEVERYFIRST", "aidTheVeryFirst", 0},
    {"THEZOID", "aidTheZOID", 3},
    {"TITLE", "aidTitle", 4},
    {"DESIGNID", "aidDesignID", 5},
    {"PRODUCT", "aidProduct", 6},
    {"LASTMODIFIEDDATE", "aidLastModifiedDate", 7},
    {"CREATOR", "aidCreator", 9},
    {"KEYWORDS", "aidKeywords", 11},
    {"SCHEDULEFOLDER", "aidScheduleFolder", 12},
    {"ACLID", "aidAclID", 13},
    {"TYPE", "aidType", 15},
    {"TYPENAME", "aidTypeName", 16},
    {"ICONID", "aidIconID", 17},
    {"DYNAMIC", "aidDynamic", 18},
    {"READ", "aidRead", 21},
    {"SUBSCRIBED", "aidSubscribed", 27},
    {"FORCEPODS", "aidForcePods", 30},
    {"FORCECONTENT", "aidForceContent", 31},
    {"FORCEFILEPODS", "aidForceFilePods", 32},
    {"MODIFIABLE", "aidModifiable", 33},
    {"INPRODUCTION", "aidInProduction", 34},
    {"STATIONERY", "aidStationery", 36},
    {"FREEDOWNLOAD", "aidFreeDownload", 37},
    {"TOBETRANSFERRED", "aidToBeTransferred", 38},
    {"UPDATECHILDREN", "aidUpdateChildren", 39},
    {"TITLESONLY", "aidTitlesOnly", 40},
    {"APPLICATION", "aidApplication", 42},
    {"QUERYMANAGER", "aidQueryManager", 43},
    {"DEFAULTDISCARD", "aidDefaultDiscard", 44},
    {"UPLOADFOLDER", "aidUploadFolder", 45},
    {"CHILDREN", "aidChildren", 46},
    {"NUMCHILDREN", "aidNumChildren", 47},
    {"CHILDNAMESINGULAR", "aidChildNameSingular", 48},
    {"CHILDNAMEPLURAL", "aidChildNamePlural", 49},
    {"LASTUPDATEDATE", "aidLastUpdateDate", 50},
    {"LOCATION", "aidLocation", 53},
    {"QUERYSTRING", "aidQueryString", 54},
    {"DISCUSSIONFROMDISPLAY", "aidDiscussionFromDisplay", 65},
    {"DISCUSSIONNUMNEWNOTES", "aidDiscussionNumNewNotes", 66},
    {"DISCUSSIONREAD", "aidDiscussionRead", 67},
    {"DISCUSSIONLASTNOTEREAD", "aidDiscussionLastNoteRead", 68},
    {"DISCUSSIONDAYSBEFOREDISCARD", "aidDiscussionDaysBeforeDiscard", 69},
    {"DISCUSSIONLINKTOPARENT", "aidDiscussionLinkToParent", 70},
    {"DISCUSSIONNUMNOTES", "aidDiscussionNumNotes", 71},
    {"DISCUSSIONEDITLINK", "aidDiscussionEditLink", 72},
    {"DOCSURCHARGE", "aidDocSurcharge", 73},
    {"DISCARDDATE", "aidDiscardDate", 74},
    {"ROOTELEMENTID", "aidRootElementID", 75},
    {"ATTACHMENT", "aidAttachment", 76},
    {"ATTACHMENTSIZE", "aidAttachmentSize", 77},
    {"ATTACHSURCHARGE", "aidAttachSurcharge", 78},
    {"HIGHLIGHTSTEXT", "aidHighlightsText", 79},
    {"LINKTEXT", "aidLinkText", 80},
    {"HASATTACHMENT", "aidHasAttachment", 81},
    {"FILENAMES", "aidFileNames", 82},
    {"NOTEMSGFROMDISPLAY", "aidNoteMsgFromDisplay", 86},
    {"NOTEMSGTODISPLAY", "aidNoteMsgToDisplay", 87},
    {"NOTEMSGTOADDRESS", "aidNoteMsgToAddress", 88},
    {"NOTEMSGREADBYADDRESSEE", "aidNoteMsgReadByAddressee", 89},
    {"NOTEMSGFROMADDRESS", "aidNoteMsgFromAddress", 90},
    {"NOTEMSGINITIALS", "aidNoteMsgFromInitials", 91},
    {"NOTEMSGRAWDISPLAY", "aidNoteMsgRawToDisplay", 92},
    {"NOTEMSGCOLOR", "aidNoteMsgColor", 93},
    {"NOTEMSGSOURCEDISCUSSION", "aidNoteMsgSourceDiscussion", 94},
    {"MAILFROMDISPLAY", "aidMailFromDisplay", 96},
    {"MAILTODISPLAY", "aidMailToDisplay", 97},
    {"MAILCCDISPLAY", "aidMailCCDisplay", 98},
    {"MAILFROMADDRESS", "aidMailFromAddress", 99},
    {"MAILTOADDRESS", "aidMailToAddress", 100},
    {"MAILCCADDRESS", "aidMailCCAddress", 101},
    {"MAILSHORTTODISPLAY", "aidMailShortToDisplay", 102},
    {"MAILRETURNRECEIPTREQ", "aidMailReturnReceiptReq", 103},
    {"MAILREPLYTOLINK", "aidMailReplyToLink", 105},
    {"MAILCOPYONSEND", "aidMailCopyOnSend", 106},
    {"MAILDRAFT", "aidMailDraft", 107},
    {"MAILADDRESSEDTOME", "aidMailAddressedToMe", 108},
    {"MAILSAVEDCOPY", "aidMailSavedCopy", 109},
    {"MAILRECEIVEDCOPY", "aidMailReceivedCopy", 110},
    {"MAILSENDTASKZOID", "aidMailSendTaskzOID", 111},
    {"LIBMSGDOWNLOADS", "aidLibMsgDownloads", 112},
    {"LIBMSGVERSION", "aidLibMsgVersion", 113},
    {"LIBMSGRATING", "aidLibMsgRating", 114},
    {"LIBMSGAUTHOR", "aidLibMsgAuthor", 115},
    {"LIBMSGSOURCE", "aidLibMsgSource", 116},
    {"LIBMSGFILEDATE", "aidLibMsgFileDate", 117},
    {"LIBMSGFILEFORMAT", "aidLibMsgFileFormat", 118},
    {"LIBMSGFILETYPE", "aidLibMsgFileType", 119},
    {"LIBMSGSYNOPSIS", "aidLibMsgSynopsis", 120},
    {"LIBMSGDATELASTDOWN", "aidLibMsgDateLastDown", 121},
    {"LIBMSGDOWNLOADPRICE", "aidLibMsgDownloadPrice", 122},
    {"LIBMSGDOWNLOADED", "aidLibMsgDownloaded", 123},
    {"LIBMSGEXPANDED", "aidLibMsgExpanded", 124},
    {"LIBMSGCOPYONSEND", "aidLibMsgCopyOnSend", 125},
    {"LIBMSGRUNFILENAME", "aidLibMsgRunFileName", 126},
    {"LIBMSGREADFILENAME", "aidLibMsgReadFileName", 127},
    {"LIBMSGDOWNLOADNAME", "aidLibMsgDownloadName", 128},
    {"LIBMSGCOMPRESSEDSIZE", "aidLibMsgCompressedSize", 129},
    {"LIBMSGUNCOMPRESSEDSIZE", "aidLibMsgUncompressedSize", 130},
    {"LIBMSGREQUIREMENTS", "aidLibMsgRequirements", 131},
    {"LIBMSGPURCHASEINFO", "aidLibMsgPurchaseInfo", 132},
    {"LIBMSGREGISTRATIONBENEFITS", "aidLibMsgRegistrationBenefits", 133},
    {"PUBLICATION", "aidPublication", 134},
    {"PUBDATE", "aidPubDate", 135},
    {"WORDCOUNT", "aidWordCount", 136},
    {"AUTHOR", "aidAuthor", 137},
    {"COPYRIGHT", "aidCopyright", 138},
    {"FILENAME", "aidFilename", 142},
    {"NUM1", "aidNum1", 146},
    {"NUM2", "aidNum2", 147},
    {"INDEXNUM1", "aidIndexNum1", 148},
    {"TEXT1", "aidText1", 149},
    {"TEXT2", "aidText2", 150},
    {"TEXT3", "aidText3", 151},
    {"TEXT4", "aidText4", 152},
    {"INDEXTEXT1", "aidIndexText1", 153},
    {"INDEXTEXT2", "aidIndexText2", 154},
    {"INDEXTEXT3", "aidIndexText3", 155},
    {"INDEXTEXT4", "aidIndexText4", 156},
    {"INDEXTEXT5", "aidIndexText5", 157},
    {"INDEXTEXT6", "aidIndexText6", 158},
    {"INDEXTEXT7", "aidIndexText7", 159},
    {"INDEXTEXT8", "aidIndexText8", 160},
    {"FULLTEXTAVAILABLE", "aidFullTextAvailable", 161},
    {"PIEFIRSTNAME", "aidPIEFirstName", 162},
    {"PIELASTNAME", "aidPIELastName", 163},
    {"PIEFULLNAME", "aidPIEFullName", 164},
    {"PIEADDRESS", "aidPIEAddress", 165},
    {"PIESERVICE", "aidPIEService", 166},
    {"PIEIDSTRING", "aidPIEIDString", 167},
    {"PIESTATE", "aidPIEState", 169},
    {"PIECOUNTRY", "aidPIECountry", 170},
    {"ABENICKNAME", "aidABENickName", 174},
    {"ABENOTES", "aidABENotes", 175},
    {"QUERYMANAGERNAME", "aidQueryManagerName", 185},
    {"ATTRIBUTEMANAGERLIST", "aidAttributeManagerList", 186},
    {"ATTRIBUTEMANAGERLISTNUMBER", "aidAttributeManagerListNumber", 187},
    {"ORDERBYRECORD", "aidOrderByRecord", 188},
    {"BRANCHES", "aidBranches", 203},
    {"NUMBRANCHES", "aidNumBranches", 204},
    {"REALTITLE", "aidRealTitle", 205},
    {"REALICONID", "aidRealIconID", 206},
    {"ATTRIBUTEID", "aidAttributeID", 207},
    {"ATTRIBUTETYPE", "aidAttributeType", 208},
    {"DEFAULTWIDGETTYPE", "aidDefaultWidgetType", 209},
    {"WIDGETLEGALVALUES", "aidWidgetLegalValues", 210},
    {"BOOKDESIGNTOKEN", "aidBookDesignToken", 211},
    {"ATTRIBUTEISPRIMARY", "aidAttributeIsPrimary", 212},
    {"ATTRIBUTEISSECONDARY", "aidAttributeIsSecondary", 213},
    {"ATTRIBUTEISEDITORIAL", "aidAttributeIsEditorial", 214},
    {"ATTRIBUTEISEXTENDED", "aidAttributeIsExtended", 215},
    {"ATTRIBUTEISINDEXED", "aidAttributeIsIndexed", 216},
    {"TARGETTRANSFERTYPE", "aidTargetTransferType", 217},
    {"TARGETDBCATID", "aidTargetDBCatID", 218},
    {"ACTUALPRODUCTFOLDER", "aidActualProductFolder", 219},
    {"CLIENTVERSION", "aidClientVersion", 220},
    {"FOLDERCONTAINSUPLOADFOLDER", "aidFolderContainsUploadFolder", 221},
    {"FOLDERNEWDISCUSSIONSOK", "aidFolderNewDiscussionsOK", 223},
    {"ATTRIBUTESTATEMANAGERLIST", "aidAttributeStateManagerList", 228},
    {"TARGETFOLDER", "aidTargetFolder", 229},
    {"BASEFOLDER", "aidBaseFolder", 230},
    {"SELECTEDFOLDERS", "aidSelectedFolders", 231},
    {"BASESTRING", "aidBaseString", 232},
    {"CONTEXT", "aidContext", 233},
    {"QRFTYPE", "aidQRFType", 234},
    {"COUNTMAXREQUESTED", "aidCountMaxRequested", 235},
    {"SORTCRITERIA", "aidSortCriteria", 236},
    {"ISSERFFLAG", "aidIsSerfFlag", 237},
    {"ALWAYSUPDATEFLAG", "aidAlwaysUpdateFlag", 238},
    {"ALWAYSSHOWFINDDIALOGFLAG", "aidAlwaysShowFindDialogFlag", 239},
    {"FOLDERHASSURCHARGEDITEMS", "aidFolderHasSurchargedItems", 240},
    {"FOLDERISUPLOADFOLDER", "aidFolderIsUploadFolder", 240},
    {"FORCESECONDARY", "aidForceSecondary", 240},
    {"MAILREADBYADDRESSEE", "aidMailReadByAddressee", 240},
    {"MDEBILLINGPLANZOID", "aidMDEBillingPlanzOID", 240},
    {"MDECURRENTBILLZOID", "aidMDECurrentBillzOID", 240},
    {"MDEMAILBOXZOID", "aidMDEMailBoxzOID", 240},
    {"PIECITY", "aidPIECity", 240},
    {"READITSELF", "aidReadItself", 241},
    {"WORDSINTEXT", "aidWordsInText", 242},
    {"TEXT5", "aidText5", 243},
    {"TEXT6", "aidText6", 244},
    {"INDEXTEXT9", "aidIndexText9", 245},
    {"INDEXTEXT10", "aidIndexText10", 246},
    {"INDEXTEXT11", "aidIndexText11", 247},
    {"INDEXTEXT12", "aidIndexText12", 248},
    {"DISCUSSIONISPOSTED", "aidDiscussionIsPosted", 249},
    {"REALZOID", "aidRealzOID", 250},
    {"FOLDERISCHILDLISTLESS", "aidFolderIsChildlistless", 251},
    {"SOURCEFILENAME", "aidBDSourceFileName", 258},
    {"BDVERSION", "aidBDVersion", 259},
    {"LIBMSGDOWNLOADTIME", "aidLibMsgDownloadTime", 260},
};

// The order of the rows has no effect, because lookups go through the dictionary and not through
// this table. The numbers are unique only in their own kind: 258 is CLOSEWINDOW here and
// SOURCEFILENAME among the attributes, which is why the two tables must not share a dictionary.
constexpr NamePair kCommandNames[] = {
    {"ADDRESSBOOK", "ID_CMD_MENUS_AddressBook", 8485},
    {"ARCHIVE", "ID_CMD_MENUS_Archive", 8506},
    {"ATTACH", "ID_CMD_MENUS_Attach", 8462},
    {"ATTACHMENTS", "ID_CMD_VIEW_ATTACHMENTS", 8628},
    {"CANCEL", "ID_CMD_VIEW_CANCEL", 8629},
    {"CLOSEWINDOW", "cmdClose", 258},
    {"CONNECT", "ID_CMD_MENUS_Connect", 8468},
    {"CONTRIBUTE", "ID_CMD_MENUS_Contribute", 8507},
    {"DELETE", "cmdClear", 516},
    {"DIGRESS", "ID_CMD_MENUS_Digress", 8508},
    {"DIRECTORY", "ID_CMD_MENUS_Directory", 8482},
    {"DOWNLOAD", "ID_CMD_MENUS_Download", 8493},
    {"EDITPREFS", "ID_CMD_MENUS_EditPrefs", 8466},
    {"EXPORTTEXT", "ID_CMD_MENUS_ExportText", 8464},
    {"FIND", "ID_CMD_MENUS_Find", 8495},
    {"FORWARD", "ID_CMD_MENUS_Forward", 8476},
    {"GETNEXTTIME", "ID_CMD_MENUS_GetNextTime", 8505},
    {"GOTO", "ID_CMD_MENUS_GoTo", 8496},
    {"IMPORTTEXT", "ID_CMD_MENUS_ImportText", 8463},
    {"MARKREAD", "ID_CMD_MENUS_MarkRead", 8486},
    {"MOREINFO", "ID_CMD_MENUS_MoreInfo", 8470},
    {"NEWFOLDER", "ID_CMD_MENUS_NewFolder", 8490},
    {"NEWMESSAGE", "ID_CMD_MENUS_NewMessage", 8472},
    {"NEXTDOCUMENT", "ID_CMD_MENUS_NextDocument", 8498},
    {"NEXTUNREAD", "ID_CMD_MENUS_NextUnread", 8499},
    {"PLACEBOOKMARK", "ID_CMD_MENUS_PlaceBookmark", 8471},
    {"PREVIOUSDOCUMENT", "ID_CMD_MENUS_PreviousDocument", 8497},
    {"README", "ID_CMD_VIEW_README", 8624},
    {"REPLY", "ID_CMD_MENUS_Reply", 8474},
    {"REPLYALL", "ID_CMD_MENUS_ReplyAll", 8475},
    {"REPLYVIAMAIL", "ID_CMD_MENUS_ReplyViaMail", 8492},
    {"RUN", "ID_CMD_VIEW_RUNEXECUTABLE", 8623},
    {"SAVE", "cmdSave", 259},
    {"SEEFILES", "ID_CMD_VIEW_SEEFILES", 8625},
    {"SELECTALL", "ID_CMD_MENUS_SelectAll", 8467},
    {"SEND", "ID_CMD_MENUS_Send", 8477},
    {"UPLOAD", "ID_CMD_MENUS_Upload", 8494},
    {"VIEWBYAUTHOR", "ID_CMD_MENUS_ViewByAuthor", 8481},
    {"VIEWBYDATE", "ID_CMD_MENUS_ViewByDate", 8480},
    {"VIEWBYTITLE", "ID_CMD_MENUS_ViewByTitle", 8479},
    {"YOURS", "ID_CMD_MENUS_Yours", 8483},
    {"GETPAB", "ID_CMD_MAIL_ADDRESSING", 8898},
    {"COPYTOPAB", "ID_CMD_MAIL_COPYTOPAB", 8899},
    {"ADDENTRY", "ID_CMD_MENUS_NewAddressBookEntry", 8515},
    {"SEARCHMEMBERDIRECTORY", "ID_CMD_MENUS_SearchMemberDir", 8518},
    {"ADDTOADDRESSBOOK", "ID_CMD_MENUS_AddToAddressBook", 8519},
    {"SAVEDRAFT", "ID_CMD_MENUS_SaveDraft", 8520},
    {"ADD", "ID_VIEW_ADD", 8652},
    {"REMOVE", "ID_VIEW_REMOVE", 8653},
    {"RENAME", "ID_CMD_MENUS_Rename", 8521},
    {"RFU8", "ID_CMD_VIEW_SAVEHOST", 8655},
    {"RFU9", "ID_CMD_VIEW_SAVELOCAL", 8656},
    {"NEWSUBJECT", "ID_CMD_MENUS_NewSubject", 8473},
};

// Null until the first lookup or count of their kind, and never emptied here afterwards. Filling
// them on demand also means that they don't depend on the order in which the static objects of
// other sources are set up.
std::unique_ptr<zSelfDestructDict> theAttributeDict;
std::unique_ptr<zSelfDestructDict> theCommandDict;
std::unique_ptr<zSelfDestructDict> theObjectDict;

// Enters one name with its number. The key and the number are both handed over to the dictionary,
// so nothing here deletes them. The number is wrapped in a cInteger, the type NumberFromName casts
// to; another wrapper would make each name look unknown.
void AddNameNumber(zSelfDestructDict& theDict, const char* theName, int32_t theNumber)
{
    auto key = std::make_unique<cDynString>(theName);
    // The hash has to be taken before the call to Insert. Once release() has run, key is null, and
    // C++ does not fix the order in which arguments are evaluated, so key->Hash() inside the call
    // could go through a null pointer.
    const uint32_t hash = key->Hash();
    theDict.Insert(key.release(), new cInteger(theNumber), hash);
}

// The counterpart of AddNameNumber for ids, with the same handing over and the same need to hash
// first. The wrapper must stay a zGlobalzOIDObject, since ObjectIDFromName casts to that type.
void AddNamezOID(zSelfDestructDict& theDict, const char* theName, const zOID& theID)
{
    auto key = std::make_unique<cDynString>(theName);
    const uint32_t hash = key->Hash();
    theDict.Insert(key.release(), new zGlobalzOIDObject(theID), hash);
}

// Answers the dictionary, filling it from thePairs if it does not exist yet. It takes the
// unique_ptr itself by reference so that the new dictionary lands in the caller's variable.
// thePairs is read on the first call only; later calls ignore it, so a dictionary must be passed
// with the same table everywhere.
zSelfDestructDict& Pairs(std::unique_ptr<zSelfDestructDict>& theDict, std::span<const NamePair> thePairs)
{
    if (!theDict) {
        theDict = std::make_unique<zSelfDestructDict>(200);
        // Each row makes two entries with the same number: {"SAVE", "cmdSave", 259} is found under
        // either name.
        for (const NamePair& pair : thePairs) {
            AddNameNumber(*theDict, pair.myDesignName, pair.myID);
            AddNameNumber(*theDict, pair.myOtherName, pair.myID);
        }
    }
    return *theDict;
}

// Works like Pairs, but takes its rows from GetWellKnownzOIDs and enters one name for each id. The
// list is read once, on the first call.
zSelfDestructDict& Objects()
{
    if (!theObjectDict) {
        theObjectDict = std::make_unique<zSelfDestructDict>(20);
        for (const zWellKnownzOID& known : GetWellKnownzOIDs())
            AddNamezOID(*theObjectDict, known.myName, known.myID);
    }
    return *theObjectDict;
}

// The key on the stack serves only for the comparison. The object found still belongs to the
// dictionary, so callers must not delete it. theName must not be null; both callers deal with that
// case first.
cObject* Find(zSelfDestructDict& theDict, const char* theName)
{
    const cDynString key(theName);
    return theDict.Find(key);
}

// Shared by attributes and commands; theWhat only fills in the text of the box. A null name counts
// as "none given" and gives 0 quietly, while an unknown name gives 0 after a box. A result of 0
// does not prove a failure: the attribute THEVERYFIRST is in the table with the number 0 and gives
// it without a box.
uint16_t NumberFromName(zSelfDestructDict& theDict, const char* theName, const char* theWhat)
{
    if (!theName)
        return 0;
    // A dynamic_cast of a null pointer gives null, so a name without an entry falls through to the
    // message. Narrowing to 16 bits loses nothing, because the numbers came from the uint16_t
    // field of NamePair.
    if (auto* number = dynamic_cast<cInteger*>(Find(theDict, theName)))
        return uint16_t(number->GetValue());
    ShowMessage(std::string("Unknown ") + theWhat + " name: " + theName, kProblemCaption, kInformationIcon);
    return 0;
}

} // namespace

// Accepts both spellings: "MAILDRAFT" and "aidMailDraft" give 107. An obsolete name such as
// "PIECITY" counts as known here and gives 240 without a box. The dictionary is filled even when
// theName is null, since Pairs runs before the null check.
uint16_t AttributeIDFromName(const char* theName)
{
    return NumberFromName(Pairs(theAttributeDict, kAttributeNames), theName, "attribute");
}

// Accepts the short name and the identifier alike: "DELETE" and "cmdClear" give 516. Null and
// unknown names give 0, as described at NumberFromName.
uint16_t CommandIDFromName(const char* theName)
{
    return NumberFromName(Pairs(theCommandDict, kCommandNames), theName, "command");
}

// Styles have no dictionary here. The null check comes first so that Lookup is never called
// without a name, and whatever Lookup answers is passed on with no box from this function.
uint16_t StyleNumberFromName(const char* theName)
{
    return theName ? zNamedStylesTable::Lookup(theName) : 0;
}

// Answers a pointer to the bytes of the id, which the caller does not own and must not free. The
// pointer is not null for a missing name: both a null name and an unknown one give the bytes of
// the null id, and only the unknown one brings up a box. Callers therefore have to compare the id,
// not the pointer.
const uint8_t* ObjectIDFromName(const char* theName)
{
    if (!theName)
        return kNullzOID.GetBytes();
    if (auto* found = dynamic_cast<zGlobalzOIDObject*>(Find(Objects(), theName)))
        return found->GetzOID().GetBytes();
    ShowMessage(std::string("Unknown zoid name: ") + theName, kProblemCaption, kInformationIcon);
    return kNullzOID.GetBytes();
}

// Searches the direct children only, in the order of the child list, and stops at the first match,
// so of two children with the same title the earlier one wins. The null id means either that the
// folder could not be had or that no title matched; a caller who needs to tell these apart must
// check the folder itself, as ItemIDFromTitle does. theTitle must not be null.
zOID FindChildByTitle(const char* theTitle, const zOID& theFolder)
{
    // This locker has to last for the whole search: folder comes from it, and children is a
    // reference that may point into the folder.
    zItemLocker folderLocker(theFolder);
    auto* folder = folderLocker.GetPtrAs<zFolder>();
    if (!folder)
        return kNullzOID;
    const zSimplezOIDList& children = folder->GetChildList();
    for (uint16_t i = 0; i < children.GetCount(); ++i) {
        // Copied out of the array, so that the id can be returned by value after both lockers are
        // gone.
        const zOID child = children.GetArray()[i];
        // Made anew for each child, so a child's locker is given up before the next child is
        // looked at and a long folder does not pile them up.
        zItemLocker childLocker(child);
        auto* item = childLocker.GetPtrAs<zItem>();
        // A child that cannot be had as a zItem is passed over, and the search goes on with the
        // next one.
        if (item && item->GetTitle() == theTitle)
            return child;
    }
    return kNullzOID;
}

// Gives the id of the item with this title in the titled-items folder. The pointer leads to one
// static id that every call overwrites, so two results cannot be held side by side: the bytes must
// be copied before the next call.
const uint8_t* ItemIDFromTitle(const char* theTitle)
{
    // The compiler copies the id at once; this keeps it readable after the lockers are gone.
    static zOID theFound;
    // Cleared first, so that the early returns below answer the null id and not the result of an
    // earlier call.
    theFound = kNullzOID;
    if (!theTitle)
        return theFound.GetBytes();
    // FindChildByTitle would answer the null id for a missing folder as well; the separate check
    // is what allows a notice for that case. The unnamed locker ends with this condition, and the
    // search then makes its own.
    if (!zItemLocker(kTitledItemsFolderzOID).GetPtrAs<zFolder>()) {
        cErrorMessage notice(kTitledItemsFolderMissingNotice);
        return theFound.GetBytes();
    }
    // A title without a match leaves the null id here with no message, unlike an unknown object
    // name in ObjectIDFromName.
    theFound = FindChildByTitle(theTitle, kTitledItemsFolderzOID);
    return theFound.GetBytes();
}

// Counts spellings, not attributes, as every row is entered under two names. Asking for the count
// fills the dictionary if no lookup has done so yet.
uint32_t CountAttributeNames() { return Pairs(theAttributeDict, kAttributeNames).Size(); }
// The 53 rows of the command table are entered as 106 names.
uint32_t CountCommandNames() { return Pairs(theCommandDict, kCommandNames).Size(); }
// Counts one name for each well-known id, since Objects enters no second spelling.
uint32_t CountObjectNames() { return Objects().Size(); }
