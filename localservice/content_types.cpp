/*
 * Turns entries of the content tree into the objects of the service store, through a table whose
 * rows join a file name pattern to the keys such a file may carry and the builder that makes it. A
 * builder gets the shared seed context and one entry, and puts problems into the context's error
 * list. Products, section lines, links to parents and the service settings gather in that context,
 * so products must be built before the items that name them, and the section table after products
 * and designs. The parsers near the end read single values and bodies without touching the store.
 */
#include "localservice/content_types.h"

#include "localservice/content_tree.h"
#include "localservice/document_picture.h"
#include "localservice/document_text.h"
#include "localservice/folder_book.h"
#include "localservice/mail_seed.h"
#include "localservice/member_table.h"
#include "bookdesign/bd_compiler.h"
#include "bookdesign/bd_item.h"
#include "bookdesign/book_design_id.h"
#include "bookdesign/section_table.h"
#include "documents/document.h"
#include "documents/article.h"
#include "documents/article_secondary.h"
#include "documents/highlights_document.h"
#include "items/data_dictionary.h"
#include "items/item_product_definition_folder.h"
#include "items/folder.h"
#include "items/attribute_ids.h"
#include "items/item_locker.h"
#include "items/item_secondary.h"
#include "localservice/item_pods.h"
#include "messaging/discussion_folder.h"
#include "messaging/library_msg.h"
#include "messaging/library_msg_secondary.h"
#include "messaging/member_dir_entry.h"
#include "messaging/note_message.h"
#include "messaging/service_info.h"
#include "platform/core/confined_name.h"
#include "platform/frame/chore_scheduler.h"
#include "store/pod.h"
#include "platform/core/codepage.h"
#include "platform/frame/kes_general.h"
#include "platform/frame/time_stamp.h"
#include "store/oid_translator.h"
#include "query/date_widget_manager.h"
#include "query/list_box_widget_manager.h"
#include "query/number_widget_manager.h"
#include "query/query_manager.h"
#include "query/radio_button_widget_manager.h"
#include "query/text_widget_manager.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <cstdio>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include <unistd.h>

namespace {

// Below it the numbers of the built-in designs.
constexpr unsigned long kFirstServiceDesign = 36;

void Error(lsSeedContext& theContext, const lsContentEntry& theEntry, const std::string& theKey, std::string theText)
{
    const lsContentValue* value = theEntry.Find(theKey);
    theContext.myErrors.push_back({theEntry.myFile, value ? value->myLine : 0, std::move(theText)});
}

// The comma-separated fields of a line, without the blanks around each.
std::vector<std::string> CommaFields(const std::string& theText)
{
    std::vector<std::string> fields;
    std::stringstream parts(theText);
    // An empty field between two commas is kept, so callers must test for it, while a trailing
    // comma adds none: "Report , 6,, 9," gives "Report", "6", "" and "9". A field of blanks alone
    // becomes empty, since erasing up to npos takes the whole of it.
    for (std::string field; std::getline(parts, field, ',');) {
        field.erase(0, field.find_first_not_of(' '));
        field.erase(field.find_last_not_of(' ') + 1);
        fields.push_back(field);
    }
    return fields;
}

// A query manager's id: the one its Id names, else one hashed from its path in the query
// managers' catalog. Null when the Id names nothing.
zOID QueryManagerID(const lsContentEntry& theEntry)
{
    // Folders that name a query manager and the builder that makes it both come through here, so
    // they agree on the id whichever is built first. An Id that cannot be read gives the null id
    // and does not fall back to the hash.
    if (const lsContentValue* given = theEntry.Find("id"))
        return lsContentTree::ParseID(given->myText).value_or(zOID());
    return zOID(lsContentTree::HashNumber(theEntry.myPath), zQueryManager::kTypeWord);
}

// The entry's Date (checked when the tree was read), else the seeding time.
uint32_t DateOf(lsSeedContext& theContext, const lsContentEntry& theEntry)
{
    const lsContentValue* date = theEntry.Find("date");
    // An absent date and one that does not parse both end as nullopt, so either way the seeding
    // time is used and no error is raised here.
    const std::optional<uint32_t> seconds = date ? ParseContentDate(date->myText) : std::nullopt;
    return seconds ? *seconds : theContext.mySeedTime;
}

// How the table spells a key that the entry holds in lower case, for messages.
std::string KeyName(const lsContentEntry& theEntry, const std::string& theKey)
{
    static const char* const theCommon[] = {"Title", "Id", "Date", "Design", "Product", "Keywords"};
    auto same = [&](const char* theName) {
        // Only the table's spelling is lowered, because the entry's keys are lower case already.
        // The four-iterator form of equal also compares lengths, so "date" does not match a longer
        // name that begins with it.
        return std::equal(theKey.begin(), theKey.end(), theName, theName + std::strlen(theName),
                          [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
    };
    // The type's own keys are searched before the common ones, and a key found in neither is
    // returned as it stands.
    for (const char* name : theEntry.myType->myKeys)
        if (same(name))
            return name;
    for (const char* name : theCommon)
        if (same(name))
            return name;
    return theKey;
}

// An unsigned number key within theLimit; theDefault when absent, an error when it does not read.
uint32_t NumberOf(lsSeedContext& theContext, const lsContentEntry& theEntry, const std::string& theKey,
                  uint32_t theDefault, uint32_t theLimit)
{
    const lsContentValue* value = theEntry.Find(theKey);
    if (!value)
        return theDefault;
    const std::string& text = value->myText;
    uint64_t number = 0;
    // Ten digits are enough for any 32-bit limit and cannot overflow the 64-bit sum. A longer text
    // is already marked bad, so it does not matter what the loop adds up for it. Signs, blanks and
    // an empty value are refused too.
    bool isGood = !text.empty() && text.size() <= 10;
    for (const char c : text) {
        isGood = isGood && std::isdigit(static_cast<unsigned char>(c));
        number = number * 10 + uint64_t(c - '0');
    }
    // A bad number is reported and the default returned, so the builder goes on and can find
    // further errors in the same entry. With a limit of 32767, "40000" is an error and "32767" is
    // taken.
    if (!isGood || number > theLimit) {
        Error(theContext, theEntry, theKey, KeyName(theEntry, theKey) + " is a number up to " + std::to_string(theLimit));
        return theDefault;
    }
    return uint32_t(number);
}

// What every item takes from the common keys. The tree is UTF-8; the store's texts are Windows-1252.
void SetCommon(lsSeedContext& theContext, const lsContentEntry& theEntry, zItem& theItem)
{
    // A missing title is an error, but the item is still filled in, so one pass over the tree
    // reports as much as it can.
    const std::string title = theEntry.Get("title");
    if (title.empty())
        Error(theContext, theEntry, "title", "has no Title");
    theItem.SetTitle(Utf8ToCp1252(title));
    // The key is tested first because the default of 0 would otherwise overwrite the design of an
    // item that names none. Builders with a design of their own test the same key after this call.
    if (theEntry.Find("design"))
        theItem.SetDesignID(int32_t(NumberOf(theContext, theEntry, "design", 0, 0x7FFF)));
    if (const lsContentValue* keywords = theEntry.Find("keywords"))
        theItem.SetKeywords(Utf8ToCp1252(keywords->myText));
    if (const lsContentValue* product = theEntry.Find("product")) {
        // Products are looked up by title in the map that the products file fills, so that file
        // has to be built before any item with a Product key. The comparison is exact, in the
        // UTF-8 text of the tree.
        const auto found = theContext.myProducts.find(product->myText);
        if (found == theContext.myProducts.end())
            Error(theContext, theEntry, "product", "Product \"" + product->myText + "\" is not in products.txt");
        else
            theItem.SetProduct(found->second);
    }
    theItem.SetLastModified(cTimeStamp(DateOf(theContext, theEntry)));
    theItem.SetStateFlags(zStorable::kMarkChanged, true);
}

// A folder named by theEntry's theKey: a path relative to the entry's directory, else to the tree.
const lsContentEntry* FolderNamed(lsSeedContext& theContext, const lsContentEntry& theEntry, const std::string& theKey)
{
    const lsContentValue* value = theEntry.Find(theKey);
    if (!value)
        return nullptr;
    // Entry paths carry no trailing slash, so "uploads/" must lose its slash before it can match.
    // A value of slashes alone ends up empty and is reported like an unknown folder.
    std::string path = value->myText;
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    // The entry's own directory wins: in the folder "a/b" the value "c" is tried as "a/b/c" first
    // and as "c" from the top of the tree only when that is missing.
    const lsContentEntry* found = path.empty() ? nullptr : theContext.myTree.Find(theEntry.myPath + "/" + path);
    if (!found && !path.empty())
        found = theContext.myTree.Find(path);
    // Types are compared by address, which works because each type is one row of a static table.
    // Callers get null both for an absent key, which is no error, and for a bad one, which is
    // reported here.
    if (!found || found->myType != &FolderContentType()) {
        Error(theContext, theEntry, theKey, KeyName(theEntry, theKey) + " names no folder of the tree");
        return nullptr;
    }
    return found;
}

void BuildFolder(lsSeedContext& theContext, const lsContentEntry& theEntry)
{
    // A folder is made directly under its final id, together with its secondary record, so unlike
    // an article it needs no translator step. The secondary record is what holds the upload folder
    // and discard days set below.
    zFolder::CreateWithzOID(zItem::Secondary::With, theEntry.myID);
    zItemLocker locker(theEntry.myID);
    auto* folder = locker.GetPtrAs<zFolder>();
    SetCommon(theContext, theEntry, *folder);
    if (const lsContentValue* text = theEntry.Find("flags")) {
        // All four settings are written when the key is present, so a word left out switches its
        // setting off. Without the key the folder keeps what it was created with.
        const std::optional<lsFolderFlags> flags = ParseFolderFlags(text->myText);
        if (!flags) {
            Error(theContext, theEntry, "flags", "Flags are topic, upload, modifiable or childlistless");
        } else {
            folder->SetTopicFolder(flags->myIsTopic);
            folder->SetContainsUploadFolder(flags->myHasUpload);
            folder->SetModifiable(flags->myIsModifiable);
            folder->SetChildlistless(flags->myIsChildlistless);
        }
    }
    // The upload folder and the days before discard travel in the folder's secondary record.
    const lsContentEntry* upload = FolderNamed(theContext, theEntry, "uploadfolder");
    // Presence is kept apart from the value, so that an explicit "DaysBeforeDiscard: 0" is stored
    // while a missing key writes nothing.
    const bool hasDiscard = theEntry.Find("daysbeforediscard") != nullptr;
    const uint32_t discard = NumberOf(theContext, theEntry, "daysbeforediscard", 0, 0x7FFF);
    if (upload || hasDiscard) {
        zItemLocker secondaryLocker(theEntry.myID, kSecondaryIndex);
        auto* secondary = secondaryLocker.GetPtrAs<zItemSecondary>();
        if (!secondary) {
            theContext.myErrors.push_back({theEntry.myFile, 0, "its secondary record could not be made"});
        } else {
            if (upload) {
                // The entry is const, so the id is copied into a local whose address the attribute
                // value can take. The local lives until SetProperty has returned.
                zOID target = upload->myID;
                secondary->SetProperty(zAttributeValue(&target), aidUploadFolder);
                // This comes after the Flags key was applied, so naming an upload folder marks the
                // folder as having one even if Flags leaves out "upload".
                folder->SetContainsUploadFolder(true);
            }
            if (hasDiscard)
                secondary->SetProperty(zAttributeValue(discard), aidDefaultDiscard);
            secondary->SetStateFlags(zStorable::kMarkChanged, true);
        }
    }
    if (const lsContentValue* manager = theEntry.Find("querymanager")) {
        // The value is tried as a full path first, then as a bare name: "people" becomes
        // "querymanagers/people.qm". What is found must still be of the query manager type, so the
        // path of some other entry is an error.
        const lsContentEntry* named = theContext.myTree.Find(manager->myText);
        if (!named)
            named = theContext.myTree.Find("querymanagers/" + manager->myText + ".qm");
        if (named && std::string_view(named->myType->myName) == "querymanager")
            folder->SetQueryManager(QueryManagerID(*named));
        else
            Error(theContext, theEntry, "querymanager", "QueryManager names a query manager of querymanagers/ (path or name)");
    }
    const std::optional<lsFolderBook::Access> access = lsFolderBook::ParseAccess(theEntry.Get("access", "read"));
    if (!access)
        Error(theContext, theEntry, "access", "Access is members, contribute or editors");
    // The folder is entered in the folder book even when its access text was bad, with read access
    // in place of the unreadable value.
    theContext.myFolders.AddFolder(theEntry.myID, access.value_or(lsFolderBook::Access::Read), theContext.mySeedTime);
}

// Writes the body's text with its links standing in it as link elements.
bool WriteBody(lsSeedContext& theContext, const zOID& theDocument, const lsContentBody& theBody)
{
    std::vector<lsBodyLink> links;
    for (const lsContentBody::Link& link : theBody.myLinks) {   // each checked to be an item
        // The target is used without a null test, so this may only run after the caller has found
        // every link's target in the tree.
        const lsContentEntry* target = theContext.myTree.Find(link.myPath);
        // Offsets and lengths count bytes of the Windows-1252 text, in which one byte is one
        // character. A picture link has an empty text and so covers no characters, only a place.
        lsBodyLink made{target->myID, link.myText, link.myAt, link.myText.size(), {}};
        if (link.myIsPicture)
            made.myPicture = ReadContentPicture(target->myBody).value_or(std::vector<uint8_t>());
        links.push_back(std::move(made));
    }
    return lsWriteDocumentText(theDocument, theBody.myText, links, theBody.myStyles);
}

// Gives the document made under theMade the entry's id, as the client's translator does with the
// answer to a new-id request, then writes its body; false after an error.
bool MakePermanentWithBody(lsSeedContext& theContext, const lsContentEntry& theEntry, const zOID& theMade)
{
    // The id changes before the body is read because the body is written under the entry's own id.
    // From here on the item must be reached by that id and no longer by the temporary one.
    zOIDTranslator* translator = GetStoreTranslator();
    if (!translator || !translator->ApplyNewzOID(theMade, theEntry.myID)) {
        theContext.myErrors.push_back({theEntry.myFile, 0, "its temporary id could not be made permanent"});
        return false;
    }
    const lsContentBody body = ReadContentBody(theEntry.myBody);
    // All links are checked before the function gives up, so one run reports each bad link of the
    // body. Nothing of the body is written if even one is wrong.
    bool isLinkable = true;
    for (const lsContentBody::Link& link : body.myLinks) {
        const lsContentEntry* target = theContext.myTree.Find(link.myPath);
        // Being in the tree is not enough: members, designs, mail and other types whose row says
        // they are no item cannot be linked to. A picture link asks for more, a picture entry
        // whose bytes can be read and are not empty.
        if (!target || !target->myType->myIsItem) {
            theContext.myErrors.push_back({theEntry.myFile, 0, "links to \"" + link.myPath + "\", which is no item"});
            isLinkable = false;
        } else if (link.myIsPicture && (std::string_view(target->myType->myName) != "picture"
                                        || !ReadContentPicture(target->myBody) || ReadContentPicture(target->myBody)->empty())) {
            theContext.myErrors.push_back({theEntry.myFile, 0, "shows \"" + link.myPath + "\", which is no picture"});
            isLinkable = false;
        }
    }
    if (!isLinkable)
        return false;
    if (!body.myText.empty() && !WriteBody(theContext, theEntry.myID, body)) {
        theContext.myErrors.push_back({theEntry.myFile, 0, "its body could not be written"});
        return false;
    }
    return true;
}

// An article is made as the client makes one, under a temporary id, which the translator then
// replaces by the entry's id as it does with the service's answer to a new-id request.
void BuildArticle(lsSeedContext& theContext, const lsContentEntry& theEntry)
{
    // The key is read with the limit 0xFFFF, so the cast to 16 bits cannot cut anything off.
    const auto itemClass = uint16_t(NumberOf(theContext, theEntry, "class", zArticle::kClassID, 0xFFFF));
    if (!zArticle::IsArticleClassID(itemClass))
        Error(theContext, theEntry, "class", "Class of an article is 6 or 8 to 55");
    // An invalid class has been reported by now, and the article is still made with the default
    // class so that its other keys get checked. It is made in the catalog of the entry's id.
    const zOID made = zArticle::CreateNew(true, zArticle::IsArticleClassID(itemClass) ? itemClass : zArticle::kClassID,
                                          theEntry.myID.GetType());
    {
        // The block ends the lock on the temporary id before MakePermanentWithBody replaces that
        // id.
        zItemLocker locker(made);
        auto& article = *locker.GetPtrAs<zItem>();
        SetCommon(theContext, theEntry, article);
        if (auto* typed = dynamic_cast<zArticle*>(&article)) {
            if (const lsContentValue* author = theEntry.Find("author"))
                typed->SetAuthor(Utf8ToCp1252(author->myText));
            if (const lsContentValue* publication = theEntry.Find("publication"))
                typed->SetPublication(Utf8ToCp1252(publication->myText));
            if (const lsContentValue* published = theEntry.Find("pubdate")) {
                if (const std::optional<uint32_t> seconds = ParseContentDate(published->myText))
                    typed->SetPubDate(cTimeStamp(*seconds));
                else
                    Error(theContext, theEntry, "pubdate", "PubDate is YYYY-MM-DD or YYYY-MM-DD HH:MM");
            }
            // Raw units, as the record carries them; the client shows them times 0.05.
            if (theEntry.Find("surcharge"))
                typed->SetDocSurcharge(int16_t(NumberOf(theContext, theEntry, "surcharge", 0, 0x7FFF)));
        }
        // A withdrawn article stays in the store, and the service answers that it is unavailable.
        if (const lsContentValue* status = theEntry.Find("status")) {
            // The one accepted word is "withdrawn", spelled in lower case. An article in normal
            // service has no Status key at all.
            if (status->myText == "withdrawn")
                article.MarkDiscontinued();
            else
                Error(theContext, theEntry, "status", "Status is withdrawn");
        }
    }
    if (const lsContentValue* copyright = theEntry.Find("copyright")) {
        zItemLocker body(made, kSecondaryIndex);
        if (auto* secondary = body.GetPtrAs<zArticleSecondary>())
            secondary->SetCopyright(Utf8ToCp1252(copyright->myText));
    }
    MakePermanentWithBody(theContext, theEntry, made);
}

// An infobase is an article shown with the "Generic Infobase" design unless it names another.
void BuildInfobase(lsSeedContext& theContext, const lsContentEntry& theEntry)
{
    constexpr int32_t kInfobaseDesign = 16;
    BuildArticle(theContext, theEntry);
    zItemLocker locker(theEntry.myID);
    // The article has its permanent id by now, so it is looked up by the entry's id. The null test
    // covers a build that failed on the way, and the Design key is tested so that a design the
    // entry names is not overwritten.
    if (auto* infobase = locker.GetPtrAs<zItem>(); infobase && !theEntry.Find("design"))
        infobase->SetDesignID(kInfobaseDesign);
}

// A highlights document (design 9, dynamic): its body text with its links, as an article's.
void BuildHighlights(lsSeedContext& theContext, const lsContentEntry& theEntry)
{
    const zOID made = zHighlightsDocument::CreateNew(true, zHighlightsDocument::kClassID, theEntry.myID.GetType());
    {
        zItemLocker locker(made);
        SetCommon(theContext, theEntry, *locker.GetPtrAs<zItem>());
    }
    MakePermanentWithBody(theContext, theEntry, made);
}

// The entry of the directory that holds theEntry; null for the tree's top.
const lsContentEntry* ParentEntry(lsSeedContext& theContext, const lsContentEntry& theEntry)
{
    // The path is cut at its last slash: "talk/food.discussion/first.note" gives
    // "talk/food.discussion". Since a folder or discussion goes by the path of its directory, the
    // result can be looked up as it is.
    const size_t slash = theEntry.myPath.rfind('/');
    return slash == std::string::npos ? nullptr : theContext.myTree.Find(theEntry.myPath.substr(0, slash));
}

// A member name or "All" as a note's address: the member's address on the network service, or
// the empty address of a note for every reader.
zAddress NoteAddress(const std::string& theText)
{
    // A missing To key arrives here as an empty text and so means every reader, the same as
    // writing "All".
    if (theText.empty() || theText == "All" || theText == "all")
        return zAddress();
    return zAddress(zServiceInfo::kNetwork, Utf8ToCp1252(theText));
}

// A discussion (a *.discussion directory, in a folder) or a branch (a *.branch directory, in a
// discussion or branch), described by its discussion.txt: made as the client makes one, under a
// temporary id that the translator replaces by the entry's. A discussion takes notes and
// branches from members; a branch hangs from its discussion (attribute 70).
void BuildDiscussion(lsSeedContext& theContext, const lsContentEntry& theEntry)
{
    const lsContentEntry* parent = ParentEntry(theContext, theEntry);
    // One description file name serves both kinds, so the directory's suffix alone decides between
    // discussion and branch. The three checks below report an error without stopping, so the
    // remaining keys are still looked at.
    const bool isBranch = theEntry.myPath.ends_with(".branch");
    if (!isBranch && !theEntry.myPath.ends_with(".discussion"))
        Error(theContext, theEntry, "", "discussion.txt describes a *.discussion or *.branch directory");
    else if (isBranch && (!parent || parent->myType != &DiscussionContentType()))
        Error(theContext, theEntry, "", "a branch lies in a discussion or another branch");
    else if (!isBranch && (!parent || parent->myType != &FolderContentType()))
        Error(theContext, theEntry, "", "a discussion lies in a folder");
    // A branch is created with its parent's id and a discussion with the null id. The parent test
    // also covers a branch at the top of the tree, which was reported above and would otherwise
    // dereference null.
    const zOID made = zDiscussionFolder::Create(isBranch && parent ? parent->myID : zOID());
    zOIDTranslator* translator = GetStoreTranslator();
    // Everything after this uses the entry's id, so a failed replacement has to end the build
    // here.
    if (!translator || !translator->ApplyNewzOID(made, theEntry.myID)) {
        theContext.myErrors.push_back({theEntry.myFile, 0, "its temporary id could not be made permanent"});
        return;
    }
    zItemLocker locker(theEntry.myID);
    auto* discussion = locker.GetPtrAs<zDiscussionFolder>();
    SetCommon(theContext, theEntry, *discussion);
    discussion->SetFromDisplay(Utf8ToCp1252(theEntry.Get("from")));
    discussion->SetDaysBeforeDiscard(uint16_t(NumberOf(theContext, theEntry, "daysbeforediscard", 0, 0x7FFF)));
    // A discussion is open to members' contributions by default, where a plain folder defaults to
    // reading. The same fallback is used three times in what follows, so the folder book and the
    // topic flag cannot disagree.
    const std::optional<lsFolderBook::Access> access = lsFolderBook::ParseAccess(theEntry.Get("access", "contribute"));
    if (!access)
        Error(theContext, theEntry, "access", "Access is members, contribute or editors");
    theContext.myFolders.AddFolder(theEntry.myID, access.value_or(lsFolderBook::Access::Contribute),
                                   theContext.mySeedTime);
    // The client offers Add Note and Add Branch where the folder says that members contribute.
    discussion->SetTopicFolder(access.value_or(lsFolderBook::Access::Contribute) == lsFolderBook::Access::Contribute);
}

// A note of a discussion or branch: its author (From, a member) and addressee (To, a member or
// All), its text as its body.
void BuildNote(lsSeedContext& theContext, const lsContentEntry& theEntry)
{
    // Branches are built as the discussion type too, so this one comparison accepts a note in
    // either.
    const lsContentEntry* parent = ParentEntry(theContext, theEntry);
    if (!parent || parent->myType != &DiscussionContentType())
        Error(theContext, theEntry, "", "a note lies in a discussion or a branch");
    if (theEntry.Get("from").empty())
        Error(theContext, theEntry, "from", "has no From");
    const zOID made = zNoteMessage::Create();
    {
        zItemLocker locker(made);
        auto* note = locker.GetPtrAs<zNoteMessage>();
        SetCommon(theContext, theEntry, *note);
        note->SetFromAddress(NoteAddress(theEntry.Get("from")));
        note->SetToAddress(NoteAddress(theEntry.Get("to")));
        // This is set after the common keys on purpose: a posted note has this design whatever a
        // Design key in its file says.
        note->SetDesignID(zNoteMessage::kPostedNoteDesign);
    }
    MakePermanentWithBody(theContext, theEntry, made);
}

// A picture: an article shown with the "Logo" design unless it names another, whose body is one
// metafile element, its root, holding the bytes the file gives.
void BuildPicture(lsSeedContext& theContext, const lsContentEntry& theEntry)
{
    constexpr int32_t kLogoDesign = 32;
    // The bytes are read before anything is created, so a body that is not hexadecimal leaves no
    // half-made item in the store.
    const std::optional<std::vector<uint8_t>> bytes = ReadContentPicture(theEntry.myBody);
    if (!bytes || bytes->empty()) {
        theContext.myErrors.push_back({theEntry.myFile, 0, "a picture's body is its bytes in hexadecimal, two digits each"});
        return;
    }
    const zOID made = zArticle::CreateNew(true, zArticle::kClassID, theEntry.myID.GetType());
    {
        zItemLocker locker(made);
        auto& picture = *locker.GetPtrAs<zItem>();
        SetCommon(theContext, theEntry, picture);
        if (!theEntry.Find("design"))
            picture.SetDesignID(kLogoDesign);
    }
    zOIDTranslator* translator = GetStoreTranslator();
    // The order of the three tests matters: the picture is written under the entry's id, which
    // exists only once the translator has replaced the temporary one. A failure in any of them
    // gives the same error.
    if (!translator || !translator->ApplyNewzOID(made, theEntry.myID) || !lsWriteDocumentPicture(theEntry.myID, *bytes))
        theContext.myErrors.push_back({theEntry.myFile, 0, "its picture could not be written"});
}

// Declared ahead because filing a compiled design needs it, while its definition stands further
// down among the builders that share it.
bool MakeFolderUnlessSeeded(lsSeedContext& theContext, const zOID& theFolder, std::string_view theTitle);

// Compiles theSource (Windows-1252) into the service design theNumber, filed with the service's
// designs under theTitle; a failure is reported against theFile.
void CompileServiceDesign(lsSeedContext& theContext, const std::string& theFile, int32_t theNumber,
                          const std::string& theSource, const std::string& theTitle)
{
    // The compiler reads a file: the source beside the store being built.
    const std::string name = std::filesystem::path(theFile).filename().string();
    // The process id in the name keeps two seeding runs at the same time from writing to one
    // source file.
    const std::filesystem::path source = std::filesystem::temp_directory_path()
                                         / ("ovservice-design-" + std::to_string(::getpid()) + "-" + name);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the compiler opens the file.
    std::ofstream(source, std::ios::binary | std::ios::trunc) << theSource;
    // The id follows from the design number and is handed to the compiler by pointer. The same
    // variable is used afterwards to find the design that was made.
    zOID id = zBookDesignID(theNumber).GetzOID();
    std::string failure;
    try {
        zBDCompiler compiler;
        compiler.Compile(source.string(), name, &id);
    } catch (const xKesGeneral& failed) {
        failure = failed.GetText().Std();
    } catch (const std::exception& failed) {
        failure = failed.what();
    }
    // The form with an error code does not throw, so trouble in removing the file cannot hide the
    // result of the compilation.
    std::error_code ignored;
    std::filesystem::remove(source, ignored);
    if (!failure.empty()) {
        // The compiler knows only the temporary path. Each occurrence in its message is replaced
        // by the tree's file name, which is the one a reader of the error can open.
        for (size_t at = failure.find(source.string()); at != std::string::npos; at = failure.find(source.string()))
            failure.replace(at, source.string().size(), theFile);
        theContext.myErrors.push_back({theFile, 0, "does not compile: " + failure});
        return;
    }
    zItemLocker locker(id);
    auto* design = locker.GetPtrAs<zBDItem>();
    if (!design) {
        theContext.myErrors.push_back({theFile, 0, "made no design"});
        return;
    }
    // Held by the service's design folder alone, as the built-in designs are.
    while (design->GetParentCount() > 0 && design->RemoveParent(design->GetParents().Get(0))) {
    }
    if (!theTitle.empty())
        design->SetTitle(Utf8ToCp1252(theTitle));
    design->SetLastModified(cTimeStamp(theContext.mySeedTime));
    design->SetStateFlags(zStorable::kMarkChanged, true);
    // This is the number a folder entry at that path gets when it gives no Id, so a tree that
    // brings its own design folder and a store where the folder is made here end up with the same
    // id.
    const zOID folderID(lsContentTree::HashNumber(kServiceDesignFolderPath), lsContentTree::kHomeCatalog);
    MakeFolderUnlessSeeded(theContext, folderID, "Book Designs");
    // The link to the folder is only recorded here, with the file to name if it fails.
    theContext.myNamedChildren.push_back({folderID, id, theFile, 0});
}

// A text as a string of the design language, between its quotes.
std::string DesignString(const std::string& theText)
{
    std::string quoted = "\"";
    for (const char c : theText) {
        // Quotes and backslashes get a backslash in front, so a title such as 5" disk becomes "5\"
        // disk" and cannot end the string early.
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

// One button of the changer: the title it shows and the item it opens. The title is already
// converted, because it goes into the design source as it stands.
struct ChannelLine {
    std::string myName;   // Windows-1252
    zOID myTarget;
};

// The changer's own design: its channels' buttons, one under the other, each showing its target in
// the port beside them. The port starts on Home Base, which every store holds, until the first
// channel is chosen. The measures are the built-in changer's.
std::string ChannelChangerSource(const std::vector<ChannelLine>& theChannels)
{
    // Writes an id as the design language's zoid literal, the word zoid followed by the
    // hexadecimal form in quotes.
    auto id = [](const zOID& theID) { return "zoid \"" + std::string(theID.FormatHex().View()) + "\""; };
    std::string source = "style Channel { FONTFAMILY = IDF_HELVETICA; FONTSIZE = 8; WIDTH = 128; HEIGHT = 27 }\n"
                         "layout 1 {\n"
                         "    VWCHANNELCHANGER {\n"
                         "        RECTANGLE = (7, 26, 643, 387); TITLE = \"Channels\"; SNAPTOHEIGHT = 0\n"
                         "        GALLEY {\n"
                         "            LAYOUTRULE = LR_VERTICAL; SPACING = 4; XPOS = 0; YPOS = 0; WIDTH = 140\n";
    // One button statement per channel, in the order of the list. Each names "port" as its
    // viewport, the item view declared after the gallery of buttons, so the two spellings must
    // stay the same. That view begins at 140, which is the width given to the gallery.
    for (const ChannelLine& channel : theChannels)
        source += "            VWCHANNELCHANGERBUTTON { STYLE = Channel; TITLE = " + DesignString(channel.myName)
                  + "; ZOIDPROP = " + id(channel.myTarget) + "; ITEMVIEWPORT = port }\n";
    source += "        }\n"
              "        VWITEM port { XPOS = 140; YPOS = 0; WIDTH = 490; HEIGHT = 350; ZOIDPROP = TOPZOID }\n"
              "    }\n"
              "}\n";
    return source;
}

// Any other item, by its class; so far the folders that are not directories of the tree, such as
// the channel changer, whose children are the channels it names ("title, path"). The changer shows
// them through a design of its own, compiled from those lines under the number its Design gives.
void BuildItem(lsSeedContext& theContext, const lsContentEntry& theEntry)
{
    // As many buttons as the changer's window shows; FirstChannel reads at most 64 characters.
    constexpr size_t kMaxChannels = 12;
    constexpr size_t kMaxChannelName = 64;
    // A missing Class means a folder. Any other number is refused before something is created,
    // since the rest of this function works on a folder.
    const auto itemClass = uint16_t(NumberOf(theContext, theEntry, "class", zFolder::kFolderType, 0xFFFF));
    if (itemClass != zFolder::kFolderType) {
        Error(theContext, theEntry, "class", "Class of an item is " + std::to_string(zFolder::kFolderType) + " (a folder)");
        return;
    }
    zFolder::CreateWithzOID(zItem::Secondary::With, theEntry.myID);
    zItemLocker locker(theEntry.myID);
    auto* folder = locker.GetPtrAs<zFolder>();
    SetCommon(theContext, theEntry, *folder);
    const auto lines = theEntry.myKeys.find("channel");
    if (lines == theEntry.myKeys.end())
        return;
    std::vector<ChannelLine> channels;
    // Set by any bad line. The remaining lines are still checked for errors, but no design is
    // compiled from an incomplete list.
    bool isBad = false;
    for (const lsContentValue& channel : lines->second) {
        auto error = [&](const std::string& theText) {
            theContext.myErrors.push_back({theEntry.myFile, channel.myLine, theText});
            isBad = true;
        };
        // The split is at the last comma, so a title may hold commas and a path may not: "News,
        // Weather, home/news" gives the title "News, Weather" and the path "home/news". Without a
        // comma both parts are empty and the line is refused.
        const size_t comma = channel.myText.rfind(',');
        std::string name = comma == std::string::npos ? "" : channel.myText.substr(0, comma);
        std::string path = comma == std::string::npos ? "" : channel.myText.substr(comma + 1);
        name.erase(name.find_last_not_of(' ') + 1);
        path.erase(0, path.find_first_not_of(' '));
        while (!path.empty() && path.back() == '/')
            path.pop_back();
        const lsContentEntry* target = path.empty() ? nullptr : theContext.myTree.Find(path);
        if (name.empty() || !target || !target->myType->myIsItem) {
            error("Channel is \"title, path\" of an item of the tree");
            continue;
        }
        // Converted before it is measured, so that the limit counts characters and not UTF-8
        // bytes: a title of 64 accented letters takes 128 bytes in the tree and still fits.
        name = Utf8ToCp1252(name);
        if (name.size() > kMaxChannelName) {
            error("a channel's title has at most " + std::to_string(kMaxChannelName) + " characters");
            continue;
        }
        // Tested before the channel is added, so twelve are kept and the thirteenth good line is
        // the first to be reported.
        if (channels.size() == kMaxChannels) {
            error("a changer has at most " + std::to_string(kMaxChannels) + " channels");
            continue;
        }
        channels.push_back({name, target->myID});
        // Each channel also becomes a child of the changer's folder, recorded with its own line so
        // that a later problem can be traced to it.
        theContext.myNamedChildren.push_back({theEntry.myID, target->myID, theEntry.myFile, channel.myLine});
    }
    // A negative design number is raised to 0 before the cast, since as an unsigned number it
    // would look like a very large one and pass the test below.
    const auto design = uint32_t(std::max<int32_t>(folder->GetDesignID(), 0));
    const int firstLine = lines->second.front().myLine;
    // Numbers under 36 belong to the built-in designs. The error points at the Design line or,
    // when there is none, at the first channel, which is what made a design necessary. The next
    // test sees a clash only with a design that is already in the store, so the files of designs/
    // have to be built before the changer.
    if (design < kFirstServiceDesign)
        theContext.myErrors.push_back({theEntry.myFile, theEntry.Find("design") ? theEntry.Find("design")->myLine : firstLine,
                                       "its channels make a design of its own: Design is its number, 36 or more"});
    else if (zBookDesignID(int32_t(design)).GetzOID().IsInStore(kPrimaryIndex))
        Error(theContext, theEntry, "design", "Design " + std::to_string(design) + " is a designs/ file's; the channels' design takes a number of its own");
    else if (!isBad && !channels.empty())
        CompileServiceDesign(theContext, theEntry.myFile, int32_t(design), ChannelChangerSource(channels), theEntry.Get("title"));
}

// products.txt: "Product: title, item type, legal design, ..." makes a product definition for the
// type in the data dictionary, which is the product the items that name it carry, with its legal
// designs in order (the first is the items' default design).
void BuildProducts(lsSeedContext& theContext, const lsContentEntry& theEntry)
{
    const auto products = theEntry.myKeys.find("product");
    if (products == theEntry.myKeys.end())
        return;
    for (const lsContentValue& line : products->second) {
        auto error = [&](const std::string& theText) { theContext.myErrors.push_back({theEntry.myFile, line.myLine, theText}); };
        // A line such as "Report, 6, 9, 16" is a product titled Report for item type 6 whose legal
        // designs are 9 and 16, the first of them the default.
        const std::optional<lsProductLine> parsed = ParseProductLine(line.myText);
        if (!parsed) {
            error("Product is \"title, item type, legal design, ...\"");
            continue;
        }
        // The first definition of a title stays. A second would redirect the items that name it,
        // as they find their product by title alone.
        if (theContext.myProducts.count(parsed->myTitle)) {
            error("the product \"" + parsed->myTitle + "\" is given twice");
            continue;
        }
        // The call hands the new id back through this variable. It starts as null, and still being
        // null afterwards is how an unknown item type shows.
        zOID product;
        AddProductDefinitionForType(parsed->myItemType, zItemProductDefinitionFolder::kUniversalCatalog, parsed->myTitle,
                                    kNullzOID, product);
        if (product.IsNull()) {
            error("the data dictionary has no item type " + std::to_string(parsed->myItemType));
            continue;
        }
        zItemLocker locker(product);
        auto* definition = locker.GetPtrAs<zItemProductDefinitionFolder>();
        definition->SetActualProductFolder(product);
        // The designs become children of the definition's list of legal designs, not of the
        // definition itself. They are queued in the order of the line, which is what makes the
        // first one the default.
        for (const int32_t design : parsed->myDesigns)
            theContext.myNamedChildren.push_back({definition->GetLegalBookDesignList(), zBookDesignID(design).GetzOID(),
                                                  theEntry.myFile, line.myLine});
        // Entered only when the definition is complete, so a line that failed above leaves no
        // title behind for items to find.
        theContext.myProducts[parsed->myTitle] = product;
    }
    // "Template: product, path": the item a new item of the product is cloned from, the
    // definition's fourth child after its three lists.
    if (const auto templates = theEntry.myKeys.find("template"); templates != theEntry.myKeys.end())
        for (const lsContentValue& line : templates->second) {
            // Templates are read in a second pass, after every Product line, so their order within
            // the file does not matter. Title and path are split at the last comma.
            const size_t comma = line.myText.rfind(',');
            std::string title = comma == std::string::npos ? "" : line.myText.substr(0, comma);
            std::string path = comma == std::string::npos ? "" : line.myText.substr(comma + 1);
            path.erase(0, path.find_first_not_of(' '));
            while (!title.empty() && title.back() == ' ')
                title.pop_back();
            const auto product = theContext.myProducts.find(title);
            const lsContentEntry* item = theContext.myTree.Find(path);
            if (product == theContext.myProducts.end() || !item || !item->myType->myIsItem) {
                theContext.myErrors.push_back({theEntry.myFile, line.myLine,
                                               "Template is \"product, path\": a product of this file and an item of the tree"});
                continue;
            }
            // The item is queued under the product definition itself, where the designs above went
            // into one of its lists.
            theContext.myNamedChildren.push_back({product->second, item->myID, theEntry.myFile, line.myLine});
        }
}

// sections.txt: "Section: product title, design number" gives the items of that product (their
// section) the design's named styles as their second design. The lines are only gathered here:
// the table is built once the products and the designs exist.
void BuildSections(lsSeedContext& theContext, const lsContentEntry& theEntry)
{
    const auto sections = theEntry.myKeys.find("section");
    if (sections == theEntry.myKeys.end())
        return;
    // Only the form of a line is checked here. Whether its product and design exist is left to
    // BuildSectionTable, which reports against the file and line stored with each entry.
    for (const lsContentValue& line : sections->second) {
        const std::optional<lsSectionLine> parsed = ParseSectionLine(line.myText);
        if (!parsed) {
            theContext.myErrors.push_back({theEntry.myFile, line.myLine, "Section is \"product title, design number\""});
            continue;
        }
        theContext.mySections.push_back({parsed->myProduct, parsed->myDesign, theEntry.myFile, line.myLine});
    }
}

// designs/NN-name.bdl: a design of the service (numbers 36 and up, below them the built-in
// ones), its source the body, compiled into the design's id and filed with the service's designs.
void BuildDesign(lsSeedContext& theContext, const lsContentEntry& theEntry)
{
    const std::string name = std::filesystem::path(theEntry.myFile).filename().string();
    char* end = nullptr;
    const unsigned long number = std::strtoul(name.c_str(), &end, 10);
    // For "40-front.bdl" the number is 40 and reading stops at the dash. A name without leading
    // digits, without the dash right after them, or with a number outside 36 to 32767 is refused
    // before anything is compiled.
    if (end == name.c_str() || *end != '-' || number < kFirstServiceDesign || number > 0x7FFF) {
        theContext.myErrors.push_back({theEntry.myFile, 0, "a service design is named NN-name.bdl, NN 36 or more"});
        return;
    }
    // The header's lines stay as empty lines, so that the compiler's lines are the file's.
    int headerLines = 0;
    for (const auto& [key, values] : theEntry.myKeys)
        for (const lsContentValue& value : values)
            headerLines = std::max(headerLines, value.myLine);
    const lsContentValue* title = theEntry.Find("title");
    CompileServiceDesign(theContext, theEntry.myFile, int32_t(number),
                         std::string(size_t(headerLines + 1), '\n') + Utf8ToCp1252(theEntry.myBody),
                         title ? title->myText : std::string());
}

// service.txt: the settings a seeded root starts with.
void BuildService(lsSeedContext& theContext, const lsContentEntry& theEntry)
{
    // The settings are put together as the text of an ini file with two sections. A value that
    // cannot be read is reported and its line left out, and the other settings are still written.
    std::string ini = "[Service]\n";
    for (const char* key : {"MinClientVersion", "CurrentClientVersion"}) {
        // The ini file needs the mixed-case spelling, while the entry keeps its keys in lower
        // case, so both forms are carried along.
        const std::string lower = key == std::string("MinClientVersion") ? "minclientversion" : "currentclientversion";
        if (const lsContentValue* value = theEntry.Find(lower)) {
            // The version is written as one number with the major part in the high byte: "1.0"
            // goes out as 256 and "1.10" as 266.
            if (const std::optional<uint16_t> version = ParseContentVersion(value->myText))
                ini += std::string(key) + "=" + std::to_string(*version) + "\n";
            else
                Error(theContext, theEntry, lower, std::string(key) + " is a version such as 1.0");
        }
    }
    // The notice goes out as the client reads texts, in Windows-1252.
    if (const lsContentValue* motd = theEntry.Find("motd"))
        ini += "Motd=" + Utf8ToCp1252(motd->myText) + "\n";
    ini += "[Catalogs]\n";
    if (const auto catalogs = theEntry.myKeys.find("catalog"); catalogs != theEntry.myKeys.end())
        for (const lsContentValue& catalog : catalogs->second) {
            const std::optional<std::pair<uint16_t, uint16_t>> mapping = ParseCatalogLine(catalog.myText);
            if (!mapping) {
                theContext.myErrors.push_back({theEntry.myFile, catalog.myLine, "Catalog is \"catalog application-id\""});
                continue;
            }
            // A line "4101 7" becomes "4101=7". The section heading is written even if there are
            // no catalogs.
            ini += std::to_string(mapping->first) + "=" + std::to_string(mapping->second) + "\n";
        }
    theContext.myServiceIni = ini;
}

// A well-known folder that builders file into, made under theTitle unless the tree seeds it or it
// is made already; answers whether it was made now.
bool MakeFolderUnlessSeeded(lsSeedContext& theContext, const zOID& theFolder, std::string_view theTitle)
{
    // The tree is searched as well as the store, because a folder the tree describes may not have
    // been built yet. Making it here would take the id that its own builder is going to use.
    const bool isInTree = std::any_of(theContext.myTree.GetEntries().begin(), theContext.myTree.GetEntries().end(),
                                      [&](const lsContentEntry& theOther) { return theOther.myID == theFolder; });
    if (isInTree || theFolder.IsInStore(kPrimaryIndex))
        return false;
    zFolder::CreateWithzOID(zItem::Secondary::With, theFolder);
    zItemLocker locker(theFolder);
    locker.GetPtrAs<zFolder>()->SetTitle(theTitle);
    locker.GetPtrAs<zFolder>()->SetStateFlags(zStorable::kMarkChanged, true);
    // True is the caller's sign to do what must happen once only, such as setting a design or
    // entering the folder in the folder book. A folder that comes from the tree has its own file
    // for that.
    return true;
}

// Every member has an entry in the member directory, addressed by its member name, with the names
// and places its file gives. The directory folder is made when the tree has none; the entry joins
// it once everything is built.
void ListInMemberDirectory(lsSeedContext& theContext, const lsContentEntry& theEntry, const std::string& theName)
{
    const zOID folderID = kMemberDirectorySerfzOID;
    constexpr int32_t kMemberDirectoryDesign = 23;
    if (MakeFolderUnlessSeeded(theContext, folderID, "Member Directory")) {
        // Shown through the member directory's own browser, which writes to and copies members.
        zItemLocker folder(folderID);
        folder.GetPtrAs<zFolder>()->SetDesignID(kMemberDirectoryDesign);
        theContext.myFolders.AddFolder(folderID, lsFolderBook::Access::Read, theContext.mySeedTime);
    }
    const zOID id = zMemberDirEntry::Create();
    zItemLocker locker(id);
    auto* entry = locker.GetPtrAs<zMemberDirEntry>();
    if (!entry) {
        theContext.myErrors.push_back({theEntry.myFile, 0, "its member directory entry cannot be made"});
        return;
    }
    entry->SetFirstName(Utf8ToCp1252(theEntry.Get("firstname")));
    entry->SetLastName(Utf8ToCp1252(theEntry.Get("lastname")));
    entry->SetAddress(Utf8ToCp1252(theName));
    entry->SetOrganization(Utf8ToCp1252(theEntry.Get("organization")));
    entry->SetState(Utf8ToCp1252(theEntry.Get("state")));
    entry->SetCountry(Utf8ToCp1252(theEntry.Get("country")));
    entry->UpdateTitle();
    entry->SetLastModified(cTimeStamp(DateOf(theContext, theEntry)));
    // The entry is filed under the directory by way of the shared list of children, whether the
    // directory was made just now or belongs to the tree.
    theContext.myNamedChildren.push_back({folderID, id, theEntry.myFile, 0});
}

void BuildMember(lsSeedContext& theContext, const lsContentEntry& theEntry)
{
    // The file name without its suffix is the default member name, so "members/ann.member" is the
    // member ann unless a Name key says otherwise.
    const std::string stem = std::filesystem::path(theEntry.myPath).stem().string();
    const std::string name = theEntry.Get("name", stem);
    // Other spellings are reported and then count as no, since only an exact "yes" makes an editor
    // below.
    const std::string editor = theEntry.Get("editor", "no");
    if (editor != "yes" && editor != "no")
        Error(theContext, theEntry, "editor", "Editor is yes or no");
    // Only a digest is ever kept; a digest in the tree keeps the password itself out of it.
    const lsContentValue* password = theEntry.Find("password");
    const lsContentValue* digest = theEntry.Find("passworddigest");
    // The two negations are equal when both keys are given and when neither is, and both cases are
    // errors. With both, the error points at the digest's line; with neither, at the Name line if
    // there is one.
    if (!password == !digest) {
        Error(theContext, theEntry, password ? "passworddigest" : "name", "gives either a Password or a PasswordDigest");
        return;
    }
    // At most one of these two calls runs, as exactly one of the pointers is set here. The
    // member's directory entry is made even if the call fails, and the error is already in the
    // list by then.
    if (password && !theContext.myMembers.Add(name, password->myText, editor == "yes"))
        Error(theContext, theEntry, "password", "the member's name or password is not acceptable");
    if (digest && !theContext.myMembers.AddWithDigest(name, digest->myText, editor == "yes"))
        Error(theContext, theEntry, "passworddigest", "the member's name is not acceptable or PasswordDigest is no Argon2id digest");
    ListInMemberDirectory(theContext, theEntry, name);
}

// "label, aid, kind" with kind text, date, number, subquery, "listbox: v1", "checkbox: v1" or
// "radio: a", the further values following as further fields.
std::unique_ptr<zAttributeManager> ParseAttributeLine(const std::string& theText)
{
    // Traced for "Subject, 12, listbox: red, green": the fields are "Subject", "12", "listbox:
    // red" and "green". The third splits at its colon into the kind "listbox" and the value "red",
    // and "green" follows it, so the widget gets two values.
    const std::vector<std::string> fields = CommaFields(theText);
    if (fields.size() < 3 || fields[0].empty())
        return nullptr;
    char* end = nullptr;
    const unsigned long aid = std::strtoul(fields[1].c_str(), &end, 10);
    // The whole field must be a number from 1 to 260. Text left over after the digits shows in the
    // end pointer and refuses the line.
    if (fields[1].empty() || *end || aid == 0 || aid > 260)
        return nullptr;
    const size_t colon = fields[2].find(':');
    const std::string kind = fields[2].substr(0, colon);
    std::vector<std::string> values;
    // A colon always adds a first value, even an empty one. This is why "text:" is refused below
    // while "text" is accepted.
    if (colon != std::string::npos) {
        std::string first = fields[2].substr(colon + 1);
        first.erase(0, first.find_first_not_of(' '));
        values.push_back(first);
    }
    values.insert(values.end(), fields.begin() + 3, fields.end());
    for (std::string& value : values)
        value = Utf8ToCp1252(value);
    // The pointer stays null unless the kind is known and has a fitting number of values: none for
    // text, subquery, date and number, at least one for a list box, one up to the widget's limit
    // for check boxes and exactly two for radio buttons.
    std::unique_ptr<zWidgetManager> widget;
    if (kind == "text" && values.empty())
        widget = std::make_unique<zTextWidgetManager>();
    else if (kind == "subquery" && values.empty())
        widget = std::make_unique<zTeeterTotterWidgetManager>();
    else if (kind == "date" && values.empty())
        widget = std::make_unique<zDateWidgetManager>();
    else if (kind == "number" && values.empty())
        widget = std::make_unique<zNumberWidgetManager>();
    else if (kind == "listbox" && !values.empty())
        widget = std::make_unique<zListBoxWidgetManager>(values);
    else if (kind == "checkbox" && !values.empty() && values.size() <= zCheckBoxWidgetManager::kMaxValues)
        widget = std::make_unique<zCheckBoxWidgetManager>(values);
    else if (kind == "radio" && values.size() == 2)
        widget = std::make_unique<zRadioButtonWidgetManager>(values[0], values[1]);
    if (!widget || fields[0].size() > zAttributeManager::kMaxLabel)
        return nullptr;
    return std::make_unique<zAttributeManager>(Utf8ToCp1252(fields[0]), uint16_t(aid), std::move(widget));
}

// A query manager (querymanagers/NAME.qm): its attributes in order ("Attribute:" lines) and up
// to three sort keys ("Sort: aid ascending" or "descending"), filed into the query manager
// folder, which is made when the tree has none.
void BuildQueryManager(lsSeedContext& theContext, const lsContentEntry& theEntry)
{
    const zOID id = QueryManagerID(theEntry);
    if (id.IsNull() && !theEntry.Find("id")) {
        theContext.myErrors.push_back({theEntry.myFile, 0, "has no id"});
        return;
    }
    // A null result means that nothing was created under this id, so the entry is reported and the
    // build stops before the lock.
    if (zQueryManager::CreateWithzOID(id).IsNull()) {
        Error(theContext, theEntry, "id", "its id is taken by another object");
        return;
    }
    zItemLocker locker(id);
    auto* manager = locker.GetPtrAs<zQueryManager>();
    // Title is optional here, unlike for items, and defaults to the file's name without its
    // suffix. That is also why SetCommon, which insists on a title, is not used.
    manager->SetTitle(Utf8ToCp1252(theEntry.Get("title", std::filesystem::path(theEntry.myPath).stem().string())));
    manager->SetLastModified(cTimeStamp(DateOf(theContext, theEntry)));
    if (const auto lines = theEntry.myKeys.find("attribute"); lines != theEntry.myKeys.end())
        for (const lsContentValue& line : lines->second) {
            // Attributes are appended in the order of their lines. A bad line is reported with its
            // own number and skipped, and the ones after it keep their order.
            std::unique_ptr<zAttributeManager> attribute = ParseAttributeLine(line.myText);
            if (!attribute) {
                theContext.myErrors.push_back({theEntry.myFile, line.myLine,
                                               "Attribute is \"label, aid, kind\" (text, date, number, subquery, "
                                               "listbox: values, checkbox: values, radio: a, b)"});
                continue;
            }
            manager->GetAttributeManagers().Append(std::move(attribute));
        }
    if (const auto lines = theEntry.myKeys.find("sort"); lines != theEntry.myKeys.end()) {
        // Counts accepted keys only, so a bad line takes no slot and the good ones stand without
        // gaps from the first place on.
        size_t next = 0;
        for (const lsContentValue& line : lines->second) {
            unsigned aid = 0;
            // The format reads at most 15 characters, which leaves the sixteenth place for the
            // terminating zero.
            char direction[16] = {};
            if (next >= zSortCriterion::kKeyCount || std::sscanf(line.myText.c_str(), "%3u %15s", &aid, direction) != 2
                || aid == 0 || aid > 260 || (std::string(direction) != "ascending" && std::string(direction) != "descending")) {
                theContext.myErrors.push_back({theEntry.myFile, line.myLine, "Sort is \"aid ascending\" or \"aid descending\", at most three"});
                continue;
            }
            // The second number is 1 for descending and 0 for ascending, so "12 descending" is
            // stored as 12 and 1. The slot exists because the test above has compared the index
            // with the number of keys.
            manager->GetSortCriteria()[next++] = {uint16_t(aid), uint16_t(std::string(direction) == "descending")};
        }
    }
    manager->SetStateFlags(zStorable::kMarkChanged, true);
    // The result is used without a test, so this name must stay one of the well-known names that
    // ParseID accepts.
    const zOID folderID = *lsContentTree::ParseID("QUERYMANAGERFOLDER");
    MakeFolderUnlessSeeded(theContext, folderID, "Query Managers");
    theContext.myNamedChildren.push_back({folderID, id, theEntry.myFile, 0});
}

// A library message: its description, its body text, and its package files, each a path under the
// tree's files/ directory, imported into a file pod and compressed by the client's own chores.
void BuildLibraryMessage(lsSeedContext& theContext, const lsContentEntry& theEntry)
{
    // The message starts under a temporary id in the catalog of the entry's id. Its primary and
    // secondary records are filled under that id, in two separate blocks that each release their
    // lock before the id is replaced.
    const zOID made = zLibraryMsg::Create(theEntry.myID.GetType(), zOID(), true);
    {
        zItemLocker locker(made);
        auto& message = *locker.GetPtrAs<zLibraryMsg>();
        SetCommon(theContext, theEntry, message);
        message.SetLibFlag(zLibraryMsg::kDraft, false);
        // An absent key gives an empty text, so each of the fields below is written whether or not
        // the file mentions it.
        const auto text = [&](const char* theKey) { return Utf8ToCp1252(theEntry.Get(theKey)); };
        message.SetVersion(text("version"));
        message.SetAuthor(text("author"));
        message.SetSource(text("source"));
        message.SetFileFormat(text("fileformat"));
        message.SetFileType(text("filetype"));
        message.SetSynopsis(text("synopsis"));
        message.SetFileDate(cTimeStamp(DateOf(theContext, theEntry)));
        // Raw units, as the record carries them, like an article's surcharge.
        message.SetDownloadPrice(int16_t(NumberOf(theContext, theEntry, "price", 0, 0x7FFF)));
    }
    {
        zItemLocker body(made, kSecondaryIndex);
        if (auto* secondary = body.GetPtrAs<zLibraryMsgSecondary>()) {
            secondary->SetRunFileName(Utf8ToCp1252(theEntry.Get("runfile")));
            secondary->SetReadFileName(Utf8ToCp1252(theEntry.Get("readfile")));
            secondary->SetDownloadName(Utf8ToCp1252(theEntry.Get("downloadname")));
            if (const lsContentValue* requirements = theEntry.Find("requirements")) {
                // The attribute value takes a pointer, so the string needs a name and has to
                // outlive the call. A temporary made inside the argument would leave no object to
                // point at.
                const cDynString value(Utf8ToCp1252(requirements->myText));
                secondary->SetProperty(zAttributeValue(const_cast<cDynString*>(&value)), aidLibMsgRequirements);
            }
        }
    }
    // The package files below are stored under the permanent id, so they can only follow once this
    // has worked. After a failure the errors are already recorded.
    if (!MakePermanentWithBody(theContext, theEntry, made))
        return;
    const auto files = theEntry.myKeys.find("file");
    if (files == theEntry.myKeys.end())
        return;
    zItemLocker locker(theEntry.myID);
    auto* message = locker.GetPtrAs<zLibraryMsg>();
    if (!message)
        return;
    message->SetAttribute(zAttributeValue(0), aidFileNames);
    auto list = message->GetAttribute(aidFileNames).TakeObject<zPointerListIterator>();
    uint32_t compressed = 0;
    uint32_t uncompressed = 0;
    for (const lsContentValue& file : files->second) {
        // The path is normalised first, so that the test for ".." sees where it really leads:
        // "a/../tool.zip" becomes "tool.zip" and is accepted, whereas "../tool.zip" still begins
        // with ".." and is refused.
        const std::filesystem::path relative = std::filesystem::path(file.myText).lexically_normal();
        const std::filesystem::path path = theContext.myTree.GetRoot() / "files" / relative;
        std::error_code error;
        // The checks go from the text of the path to the disk. symlink_status looks at the last
        // name itself without following it, so a symbolic link there counts as a link and not as a
        // regular file and is refused, like a directory or a missing file.
        if (relative.empty() || relative.is_absolute() || *relative.begin() == ".."
            || !std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error))
            || !IsConfinedName(Utf8ToCp1252(relative.filename().string()))) {
            theContext.myErrors.push_back({theEntry.myFile, file.myLine, "File is a plain file under files/"});
            continue;
        }
        zAttachmentFileSpec spec(path.string(), 0, 0, 0u, 0);
        if (!message->AttachFileSpec(spec)) {
            theContext.myErrors.push_back({theEntry.myFile, file.myLine, "File could not be read"});
            continue;
        }
        // Runs the pending chores until a step reports that it did nothing. The import and the
        // compression must be finished before the pod's size is read below.
        while (GetChoreScheduler().RunStep() == cChoreScheduler::Step::Ran) {
        }
        // The message remembers the highest part in use, and this only ever raises it.
        if (spec.GetPodPart() > message->GetLastPart())
            message->SetLastPart(spec.GetPodPart());
        // The service's own path stays here: the message names the file by its name alone.
        spec.SetPath(relative.filename().string());
        {
            // The pod is one more part of the same message, found by the number the file
            // specification carries after attaching. Its refreshed size goes into the compressed
            // total.
            zItemLocker pod(theEntry.myID, spec.GetPodPart());
            if (auto* content = pod.GetPtrAs<zPod>())
                compressed += content->RefreshSize();
        }
        // The uncompressed total uses the size of the file in the tree, so it does not depend on
        // how the pod stores it.
        uncompressed += uint32_t(std::filesystem::file_size(path, error));
        // Moving to the end before inserting keeps the files in the order of their lines.
        list->ToEnd();
        list->Insert(std::make_unique<zAttachmentFileSpec>(spec));
    }
    zItemLocker body(theEntry.myID, kSecondaryIndex);
    // The totals cover only the files that were attached, because a refused line goes on to the
    // next one before it reaches either sum.
    if (auto* secondary = body.GetPtrAs<zLibraryMsgSecondary>()) {
        secondary->SetCompressedSize(compressed);
        secondary->SetUncompressedSize(uncompressed);
    }
    message->SetStateFlags(zStorable::kMarkChanged, true);
    lsItemPods::NormalizeHeldFlags(theEntry.myID);
}

// Shared by the article and infobase rows. It must stay above the table, since objects at
// namespace scope in one source file are initialised in the order they stand.
const std::vector<const char*> kArticleKeys{"Class", "Status", "Author", "Publication", "PubDate", "Copyright", "Surcharge"};

// A row holds the type's name, its file name or suffix, the keys it adds, whether it makes an item
// that can be linked to, its builder and, for some, a catalog. The first two rows must stay first,
// because FolderContentType and DiscussionContentType fetch them by position. The names "picture"
// and "querymanager" are compared as text elsewhere, so changing them here alone would break those
// lookups.
const std::array<lsContentType, 16> theTypes{{
    {"folder", "folder.txt", {"Access", "Flags", "UploadFolder", "DaysBeforeDiscard", "QueryManager"}, true, BuildFolder},
    {"discussion", "discussion.txt", {"From", "Access", "DaysBeforeDiscard"}, true, BuildDiscussion,
     zDiscussionFolder::kDiscussionCatalog},
    {"note", ".note", {"From", "To"}, true, BuildNote, zDiscussionFolder::kDiscussionCatalog},
    {"article", ".article", kArticleKeys, true, BuildArticle},
    {"infobase", ".infobase", kArticleKeys, true, BuildInfobase},
    {"member", ".member", {"Name", "Password", "PasswordDigest", "Editor", "FirstName", "LastName", "Organization", "State", "Country"},
     false, BuildMember},
    {"highlights", ".highlights", {}, true, BuildHighlights},
    {"picture", ".picture", {}, true, BuildPicture},
    {"item", ".item", {"Class", "Channel"}, true, BuildItem},
    {"service", "service.txt", {"MinClientVersion", "CurrentClientVersion", "Motd", "Catalog"}, false, BuildService},
    {"products", "products.txt", {"Product", "Template"}, false, BuildProducts},
    {"sections", "sections.txt", {"Section"}, false, BuildSections},
    {"design", ".bdl", {"Title"}, false, BuildDesign},
    {"querymanager", ".qm", {"Id", "Title", "Date", "Attribute", "Sort"}, false, BuildQueryManager},
    {"mail", ".mail", {"Title", "Date", "From", "To", "Cc", "Attach"}, false, lsBuildSeededMail},
    {"library message", ".libmsg",
     {"Version", "Author", "Source", "FileFormat", "FileType", "Synopsis", "Price", "RunFile", "ReadFile", "DownloadName",
      "Requirements", "File"},
     true, BuildLibraryMessage, zLibraryMsg::kContributionCatalog},
}};

} // namespace

namespace {

// The first two prefixes are looked for just after the opening brackets of a marker inside a line.
// The third includes its brackets, because a section marker is compared as a whole line.
constexpr std::string_view kPicturePrefix = "picture:";
constexpr std::string_view kStylePrefix = "style:";
constexpr std::string_view kSectionPrefix = "[[section:";

// Removes spaces and tabs at both ends. A text of nothing else gives an empty string, which is
// returned early because there is no first position to cut from.
std::string TrimBlanks(const std::string& theText)
{
    const size_t first = theText.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return theText.substr(first, theText.find_last_not_of(" \t") + 1 - first);
}

}   // namespace

// Accepts 300 to 544, both included, written in one to three digits. Since the text is known to be
// that short and all digits, the conversion cannot throw. The word "end" of a section marker fails
// here like any other text, and the body reader relies on that.
std::optional<uint16_t> ParseNamedStyleNumber(std::string_view theText)
{
    if (theText.empty() || theText.size() > 3 || theText.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    const int number = std::stoi(std::string(theText));
    if (number < 300 || number > 544)
        return std::nullopt;
    return uint16_t(number);
}

// Reads a body line by line into paragraphs, each ended by a carriage return, and takes the link,
// picture, style and section markers out of the text. The text is gathered in UTF-8 and converted
// only at the end, while every stored offset and length is measured in Windows-1252, where "é" is
// one byte and not two.
lsContentBody ReadContentBody(const std::string& theBody)
{
    lsContentBody body;
    std::string paragraph;
    std::stringstream lines(theBody);
    // Ends the paragraph being gathered. An empty one adds nothing, so several blank lines in a
    // row make one break and not empty paragraphs.
    auto flush = [&] {
        if (!paragraph.empty())
            body.myText += paragraph + '\r';
        paragraph.clear();
    };
    // The open section's start in the Windows-1252 text and its style.
    std::optional<lsBodyStyle> section;
    auto closeSection = [&] {
        if (!section)
            return;
        // The length is what was added since the section opened, paragraph ends included. For
        // "One", then section 310 around "Two", the text is "One" and "Two" with a return after
        // each, and the style starts at 4 and covers 4 characters. A section without text is
        // dropped.
        section->myLength = Utf8ToCp1252(body.myText).size() - section->myAt;
        if (section->myLength > 0)
            body.myStyles.push_back(*section);
        section.reset();
    };
    for (std::string line; std::getline(lines, line);) {
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos) {
            flush();
            continue;
        }
        // [[section:N]] or [[section:end]] alone on its line; the tree's reader refused any other.
        if (const std::string marker = TrimBlanks(line);
            marker.starts_with(kSectionPrefix) && marker.ends_with("]]") && marker.find("]]") == marker.size() - 2) {
            // The paragraph must be flushed before the section is closed or opened, so that its
            // text counts to the part before the marker.
            flush();
            closeSection();
            const std::string argument = TrimBlanks(marker.substr(kSectionPrefix.size(), marker.size() - kSectionPrefix.size() - 2));
            // A number opens a new section at the present end of the text. "end" is no number, so
            // it only closes the one before. Sections therefore cannot nest: a new marker always
            // ends the open section.
            if (const std::optional<uint16_t> number = ParseNamedStyleNumber(argument))
                section = lsBodyStyle{Utf8ToCp1252(body.myText).size(), 0, *number, true};
            continue;
        }
        // Lines of one paragraph are joined by a single space. It has to be added before any
        // marker on this line is measured, because it shifts the line's first character by one.
        if (!paragraph.empty())
            paragraph += ' ';
        // Where the line's first kept character will stand in the Windows-1252 text; measured
        // only for a line with a link.
        std::optional<size_t> lineStart;
        // Markers are taken from left to right and replaced in the line as they are found, so the
        // text before the current position is final and can be measured. With "See" gathered and
        // the line "the [[a/b.article|map]] now", the line starts at 4, "the " adds 4, and the
        // link is placed at 8 with a length of 3.
        for (size_t at = line.find("[["); at != std::string::npos; at = line.find("[[", at)) {
            const size_t bar = line.find('|', at);
            const size_t end = line.find("]]", at);
            if (end == std::string::npos)
                break;   // the tree's reader refused such a link already
            // A bar counts only if it comes before the closing brackets, since the search may have
            // found one that belongs to a later marker. A picture has no bar of its own.
            if (line.compare(at + 2, kPicturePrefix.size(), kPicturePrefix) == 0 && (bar == std::string::npos || bar > end)) {
                if (!lineStart)
                    lineStart = Utf8ToCp1252(body.myText + paragraph).size();
                const size_t place = *lineStart + Utf8ToCp1252(line.substr(first, at - first)).size();
                const size_t from = at + 2 + kPicturePrefix.size();
                body.myLinks.push_back({TrimBlanks(line.substr(from, end - from)), "", place, true});
                // The marker goes without a replacement, so the position stays and the search
                // continues with whatever has moved up to it.
                line.erase(at, end + 2 - at);
                continue;
            }
            if (line.compare(at + 2, kStylePrefix.size(), kStylePrefix) == 0 && bar != std::string::npos && bar < end) {
                const std::string text = line.substr(bar + 1, end - bar - 1);
                if (!lineStart)
                    lineStart = Utf8ToCp1252(body.myText + paragraph).size();
                const size_t place = *lineStart + Utf8ToCp1252(line.substr(first, at - first)).size();
                const size_t from = at + 2 + kStylePrefix.size();
                const std::optional<uint16_t> number = ParseNamedStyleNumber(TrimBlanks(line.substr(from, bar - from)));
                // The style covers the visible text alone. With a bad number or an empty text no
                // style is recorded, yet the marker is still replaced by its text below.
                if (number && !text.empty())
                    body.myStyles.push_back({place, Utf8ToCp1252(text).size(), *number, false});
                line.replace(at, end + 2 - at, text);
                // Steps over the inserted text, so brackets inside it are not read as another
                // marker.
                at += text.size();
                continue;
            }
            // Brackets without a bar are no link. The rest of the line is then left as it stands,
            // including any markers after this one.
            if (bar == std::string::npos || bar > end)
                break;
            const std::string text = line.substr(bar + 1, end - bar - 1);
            if (!lineStart)
                lineStart = Utf8ToCp1252(body.myText + paragraph).size();
            const size_t place = *lineStart + Utf8ToCp1252(line.substr(first, at - first)).size();
            // The path is everything between the brackets and the bar. It is stored untested, and
            // MakePermanentWithBody looks up its target later.
            body.myLinks.push_back({line.substr(at + 2, bar - at - 2), Utf8ToCp1252(text), place});
            line.replace(at, end + 2 - at, text);
            at += text.size();
        }
        // A line that held only a picture keeps nothing of its own: the picture stands before what follows.
        const size_t last = line.find_last_not_of(" \t");
        // Nothing but blanks may be left after a picture was taken out, and then there is no last
        // character to cut at.
        if (last != std::string::npos && last >= first)
            paragraph += line.substr(first, last + 1 - first);
    }
    // The last paragraph has no blank line after it, so it is flushed here, and the open section
    // is closed after that so that its length includes this text.
    flush();
    closeSection();
    // From here on the text is in the encoding that all the offsets were measured in.
    body.myText = Utf8ToCp1252(body.myText);
    // Sections are recorded when they close, after the styles inside them, so the list must be put
    // in order of position. The sort is stable: where a section and a style within it begin at the
    // same place, the inner style stays first.
    std::stable_sort(body.myStyles.begin(), body.myStyles.end(),
                     [](const lsBodyStyle& a, const lsBodyStyle& b) { return a.myAt < b.myAt; });
    return body;
}

// The picture's bytes as two-digit hexadecimal numbers with blanks between them: "0a 1F" gives 10
// and 31. A body without numbers gives an empty list and not nullopt, which is why callers test
// for both.
std::optional<std::vector<uint8_t>> ReadContentPicture(const std::string& theBody)
{
    std::vector<uint8_t> bytes;
    std::stringstream lines(theBody);
    for (std::string line; std::getline(lines, line);) {
        // The rest of a line after "#" is a remark. Without one, find gives npos and the whole
        // line is kept.
        line = line.substr(0, line.find('#'));
        std::stringstream pairs(line);
        for (std::string pair; pairs >> pair;) {
            // Each group must be exactly two hexadecimal digits, so "0a1F" written together is
            // refused. One bad group refuses the whole picture.
            if (pair.size() != 2 || !std::isxdigit(static_cast<unsigned char>(pair[0]))
                || !std::isxdigit(static_cast<unsigned char>(pair[1])))
                return std::nullopt;
            bytes.push_back(uint8_t(std::stoi(pair, nullptr, 16)));
        }
    }
    return bytes;
}

// Reads a list such as "topic, upload" in any order. One unknown word, or an empty one between two
// commas, refuses the whole list, so a misspelt flag is not passed over in silence. An empty text
// gives the flags at their defaults.
std::optional<lsFolderFlags> ParseFolderFlags(const std::string& theText)
{
    lsFolderFlags flags;
    std::stringstream words(theText);
    for (std::string word; std::getline(words, word, ',');) {
        word.erase(0, word.find_first_not_of(' '));
        word.erase(word.find_last_not_of(' ') + 1);
        bool* flag = word == "topic"           ? &flags.myIsTopic
                     : word == "upload"        ? &flags.myHasUpload
                     : word == "modifiable"    ? &flags.myIsModifiable
                     : word == "childlistless" ? &flags.myIsChildlistless
                                               : nullptr;
        if (!flag)
            return std::nullopt;
        *flag = true;
    }
    return flags;
}

// The first field is the title, the second the item type, and the ones after it the designs in
// their order. A product without designs is accepted. Since commas separate the fields, a title
// cannot contain one.
std::optional<lsProductLine> ParseProductLine(const std::string& theText)
{
    const std::vector<std::string> fields = CommaFields(theText);
    if (fields.size() < 2 || fields[0].empty())
        return std::nullopt;
    lsProductLine line{fields[0], 0, {}};
    for (size_t i = 1; i < fields.size(); ++i) {
        char* end = nullptr;
        const unsigned long number = std::strtoul(fields[i].c_str(), &end, 10);
        // The first character is tested on its own because strtoul would accept a sign. Each
        // number must fill its field and lie between 1 and 32767, so the casts below lose nothing.
        if (fields[i].empty() || !std::isdigit(static_cast<unsigned char>(fields[i][0])) || *end || number == 0
            || number > 0x7FFF)
            return std::nullopt;
        if (i == 1)
            line.myItemType = uint16_t(number);
        else
            line.myDesigns.push_back(int32_t(number));
    }
    return line;
}

// Splits "Report, 40" at its last comma into the product and the design number, with the blanks
// around both removed. Only the form is checked, and nothing is looked up.
std::optional<lsSectionLine> ParseSectionLine(const std::string& theText)
{
    const size_t comma = theText.rfind(',');
    if (comma == std::string::npos)
        return std::nullopt;
    std::string product = theText.substr(0, comma);
    product.erase(product.find_last_not_of(' ') + 1);
    product.erase(0, product.find_first_not_of(' '));
    std::string design = theText.substr(comma + 1);
    design.erase(design.find_last_not_of(' ') + 1);
    design.erase(0, design.find_first_not_of(' '));
    // Five digits at most keep the conversion from overflowing. The exact upper limit of 32767 is
    // tested after it.
    if (product.empty() || design.empty() || design.size() > 5 || design.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const long number = std::stol(design);
    if (number < 1 || number > 0x7FFF)
        return std::nullopt;
    return lsSectionLine{product, int32_t(number)};
}

// Makes one document whose body is a list of links in pairs, product then design, and puts it into
// the section table's folder. It needs the products, the designs and the gathered section lines,
// so it runs after all of those builders. Without section lines it makes nothing.
void BuildSectionTable(lsSeedContext& theContext)
{
    if (theContext.mySections.empty())
        return;
    std::vector<zOID> links;
    std::set<std::string> given;
    for (const lsSeedContext::SectionLine& line : theContext.mySections) {
        auto error = [&](const std::string& theText) { theContext.myErrors.push_back({line.myFile, line.myLine, theText}); };
        const auto product = theContext.myProducts.find(line.myProduct);
        // The tests form a chain, so each line gets one error at most. A product is noted as given
        // before its design is checked, so a second line for it is a repeat even if the first
        // named a missing design. The design must already be in the store.
        const zOID design = zBookDesignID(line.myDesign).GetzOID();
        if (product == theContext.myProducts.end())
            error("Section names the product \"" + line.myProduct + "\", which is not in products.txt");
        else if (!given.insert(line.myProduct).second)
            error("the section \"" + line.myProduct + "\" is given twice");
        else if (design.IsNull() || !design.IsInStore(kPrimaryIndex))
            error("Section names design " + std::to_string(line.myDesign) + ", which is not seeded");
        else if (links.size() / 2 >= kMaxSections)
            error("a section table holds at most " + std::to_string(kMaxSections) + " sections");
        else
            links.insert(links.end(), {product->second, design});
    }
    // Reached when every line was bad. The errors are recorded already, and no empty table is
    // made.
    if (links.empty())
        return;
    // The products were made under temporary ids, which are permanent by now; a link keeps the id
    // it is given, so it must be the one a client sees.
    zOIDTranslator* translator = GetStoreTranslator();
    if (translator)
        for (zOID& link : links)
            translator->Translate(link);
    // The first section line stands for the whole table: its file is named in the errors below,
    // and the hash of that file's path is the number of the document.
    const lsSeedContext::SectionLine& first = theContext.mySections.front();
    // Made as the client makes a document, its temporary id made permanent by the translator.
    const zOID made = zDocument::CreateNew(true, zDocument::kItemType, lsContentTree::kHomeCatalog);
    const zOID id(lsContentTree::HashNumber(first.myFile), lsContentTree::kHomeCatalog);
    // The null test on the translator also covers the loop above, which is skipped without one, so
    // untranslated links are not written.
    if (made.IsNull() || !translator || !translator->ApplyNewzOID(made, id)) {
        theContext.myErrors.push_back({first.myFile, 0, "the section table's document could not be made"});
        return;
    }
    {
        zItemLocker locker(id);
        auto* document = locker.GetPtrAs<zDocument>();
        document->SetTitle("Sections");
        document->SetLastModified(cTimeStamp(theContext.mySeedTime));
        document->SetStateFlags(zStorable::kMarkChanged, true);
    }
    if (!lsWriteDocumentLinks(id, links)) {
        theContext.myErrors.push_back({first.myFile, 0, "the section table's body could not be written"});
        return;
    }
    const zOID folderID = zSectionTable::kSourcezOID;
    // The folder is entered in the folder book only if it was made just now. One that the tree
    // brings is entered by its own builder.
    if (MakeFolderUnlessSeeded(theContext, folderID, "Section Table"))
        theContext.myFolders.AddFolder(folderID, lsFolderBook::Access::Read, theContext.mySeedTime);
    zItemLocker folder(folderID);
    if (auto* table = folder.GetPtrAs<zFolder>()) {
        table->SetLastModified(cTimeStamp(theContext.mySeedTime));
        // The document is adopted at the end of the folder at once, not queued as a named child as
        // the other builders do.
        table->AdoptChild(id, kEndPositionzOID);
    } else {
        theContext.myErrors.push_back({first.myFile, 0, "the section table's folder is no folder"});
    }
}

// Two spellings are read: "1.10" puts the major part in the high byte and gives 266, and a plain
// number such as "266" is taken as it is. Each dotted part must be below 256.
std::optional<uint16_t> ParseContentVersion(const std::string& theText)
{
    unsigned major = 0, minor = 0;
    char extra = 0;
    // The extra character at the end of the format catches leftover text: "1.0b" makes three
    // matches where two are wanted. It then fails the second form too, because the dot is left
    // over after the 1.
    if (std::sscanf(theText.c_str(), "%3u.%3u%c", &major, &minor, &extra) == 2 && major < 256 && minor < 256)
        return uint16_t(major << 8 | minor);
    if (std::sscanf(theText.c_str(), "%5u%c", &major, &extra) == 1 && major <= 0xFFFF)
        return uint16_t(major);
    return std::nullopt;
}

// Reads two numbers with a blank between them, so "4101 7" maps catalog 4101 to application 7.
// Catalog 0 is refused while application 0 is allowed, and anything after the second number
// refuses the line.
std::optional<std::pair<uint16_t, uint16_t>> ParseCatalogLine(const std::string& theText)
{
    unsigned number = 0, application = 0;
    char extra = 0;
    if (std::sscanf(theText.c_str(), "%5u %5u%c", &number, &application, &extra) != 2 || number == 0
        || number > 0xFFFF || application > 0xFFFF)
        return std::nullopt;
    return std::pair(uint16_t(number), uint16_t(application));
}

std::optional<uint32_t> ParseContentDate(const std::string& theText)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    char extra = 0;
    // The count of matches tells the forms apart: 3 is a date alone, 5 a date with hour and
    // minute. A lone hour gives 4 and seconds after the minute give 6, and both are refused.
    const int read = std::sscanf(theText.c_str(), "%4d-%2d-%2d %2d:%2d%c", &year, &month, &day, &hour, &minute, &extra);
    // The years stop at 2105 because unsigned 32-bit seconds since 1970 run out early in 2106. For
    // a date alone, hour and minute are still 0 from their declaration, so it means midnight.
    if ((read != 3 && read != 5) || year < 1970 || year > 2105 || month < 1 || month > 12 || day < 1 || day > 31
        || hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return std::nullopt;
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    // timegm reads the fields as UTC, so the same tree gives the same times whatever time zone the
    // machine is set to.
    return uint32_t(timegm(&fields));
}

// A pattern that begins with a dot is a suffix and needs at least one character in front of it, so
// "a.note" is a note and ".note" alone is nothing. Any other pattern must be the whole name. The
// pointer returned leads into the static table and may be kept and compared by address.
const lsContentType* FindContentType(std::string_view theFileName)
{
    for (const lsContentType& type : theTypes) {
        const std::string_view pattern = type.myFileName;
        if (pattern.front() == '.' ? theFileName.size() > pattern.size() && theFileName.ends_with(pattern)
                                   : theFileName == pattern)
            return &type;
    }
    return nullptr;
}

// This row's address is what the builders compare with to recognise a folder, so the folder row
// must remain the first of the table.
const lsContentType& FolderContentType() { return theTypes[0]; }

// Stands for discussions and branches alike, as both are described by the second row's file.
const lsContentType& DiscussionContentType() { return theTypes[1]; }

// These are the two types whose entry stands for a directory. The comparison is by address, so the
// argument must be a row of the table itself and not a copy.
bool IsDirectoryContentType(const lsContentType& theType)
{
    return &theType == &FolderContentType() || &theType == &DiscussionContentType();
}


// Expects the key in lower case, as the entries hold it. A key added here needs its spelling added
// to the list in KeyName as well, or messages will show it in lower case.
bool IsCommonContentKey(std::string_view theKey)
{
    return theKey == "title" || theKey == "id" || theKey == "date" || theKey == "design" || theKey == "keywords"
           || theKey == "product";
}
