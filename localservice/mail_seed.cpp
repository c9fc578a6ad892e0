/*
 * Turns one mail entry of the content tree into a stored message and puts it in a member's
 * mailbox. The path, the addresses, the attachments and the title are checked first, while no
 * message has been made. Then the message is created, moved to an id hashed from its path, filled,
 * given its body and files, and last added to the mailbox folder, so that it shows there only when
 * complete. Each refusal adds to the context's error list and ends the work on that entry; the
 * caller learns of it from that list, as nothing is returned.
 */
#include "localservice/mail_seed.h"

#include "localservice/content_tree.h"
#include "localservice/content_types.h"
#include "localservice/document_text.h"
#include "localservice/folder_book.h"
#include "localservice/item_pods.h"
#include "localservice/mail_service.h"
#include "localservice/member_table.h"
#include "documents/document.h"
#include "items/attachment_file_spec.h"
#include "items/attribute_ids.h"
#include "items/folder.h"
#include "items/item_locker.h"
#include "items/pointer_list.h"
#include "messaging/mail_msg.h"
#include "messaging/service_info.h"
#include "platform/core/codepage.h"
#include "platform/frame/chore_scheduler.h"
#include "platform/frame/time_stamp.h"
#include "store/oid_translator.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>

namespace fs = std::filesystem;

namespace {

constexpr const char* kPayloadDirectory = "files";

void Error(lsSeedContext& theContext, const lsContentEntry& theEntry, const std::string& theKey, std::string theText)
{
    const lsContentValue* value = theEntry.Find(theKey);
    theContext.myErrors.push_back({theEntry.myFile, value ? value->myLine : 0, std::move(theText)});
}

// The four-iterator std::equal compares lengths too, so "Ann" does not match "Anna". The casts
// keep tolower defined for bytes of 0x80 and up.
bool IsSameName(std::string_view theLeft, std::string_view theRight)
{
    return std::equal(theLeft.begin(), theLeft.end(), theRight.begin(), theRight.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

// The member a name stands for, as its file spells it: one of the tree (members/*.member, by Name
// or file name, seeded after the mail) or one the root knows already.
std::optional<std::string> FindMember(const lsSeedContext& theContext, std::string_view theName)
{
    if (const lsMemberTable::Member* member = theContext.myMembers.Find(theName))
        return member->myName;
    for (const lsContentEntry& entry : theContext.myTree.GetEntries()) {
        if (std::string_view(entry.myType->myName) != "member")
            continue;
        // A member file without a Name goes by its file name: members/anna.member stands for
        // "anna".
        const std::string name = entry.Get("name", fs::path(entry.myPath).stem().string());
        if (IsSameName(name, theName))
            return name;
    }
    return std::nullopt;
}

// A typed address of the tree; a plain name must be a member's, which makes it a member address.
std::unique_ptr<zAddress> ReadAddress(const lsSeedContext& theContext, const std::string& theText)
{
    // The parser gets the text in code page 1252, while the member lookup below keeps the tree's
    // own text, the form in which member names are compared.
    std::unique_ptr<zAddress> address = ParseAddressText(Utf8ToCp1252(theText));
    if (address->GetType() == zServiceInfo::kUnresolved) {
        const std::optional<std::string> member = FindMember(theContext, theText);
        if (!member)
            return nullptr;
        return std::make_unique<zAddress>(zServiceInfo::kNetwork, Utf8ToCp1252(*member));
    }
    if (!zServiceInfo::IsKnownService(address->GetType()))
        return nullptr;
    return address;
}

// Every address of the key's lines, comma separated; false after an error.
bool ReadAddresses(lsSeedContext& theContext, const lsContentEntry& theEntry, const std::string& theKey,
                   std::vector<std::unique_ptr<zAddress>>& theAddresses)
{
    // A missing key is no error and leaves the list empty, which lets the caller put in a default
    // for To.
    const auto lines = theEntry.myKeys.find(theKey);
    if (lines == theEntry.myKeys.end())
        return true;
    bool isGood = true;
    for (const lsContentValue& line : lines->second) {
        std::stringstream parts(line.myText);
        for (std::string part; std::getline(parts, part, ',');) {
            part.erase(0, part.find_first_not_of(' '));
            // A part of blanks alone was emptied by the line before; here npos + 1 wraps to 0, so
            // the erase stays in range. "Anna, , Bob" thus gives "Anna" and "Bob".
            part.erase(part.find_last_not_of(' ') + 1);
            if (part.empty())
                continue;
            std::unique_ptr<zAddress> address = ReadAddress(theContext, part);
            if (!address) {
                theContext.myErrors.push_back({theEntry.myFile, line.myLine,
                                               "\"" + part + "\" is neither a member nor a gateway address"});
                isGood = false;
                continue;
            }
            theAddresses.push_back(std::move(address));
        }
    }
    return isGood;
}

// The Attach files: plain files under files/ of the tree, named by a path that stays there.
std::optional<std::vector<fs::path>> ReadAttachments(lsSeedContext& theContext, const lsContentEntry& theEntry,
                                                     const fs::path& theTreeRoot)
{
    std::vector<fs::path> files;
    const auto lines = theEntry.myKeys.find("attach");
    if (lines == theEntry.myKeys.end())
        return files;
    bool isGood = true;
    for (const lsContentValue& line : lines->second) {
        // Normalizing comes first, so that the test sees where the path ends up:
        // "files/a/../b.txt" becomes "files/b.txt" and passes, "files/../b.txt" becomes "b.txt"
        // and is refused.
        const fs::path relative = fs::path(line.myText).lexically_normal();
        const bool isConfined = !relative.empty() && !relative.is_absolute() && *relative.begin() == kPayloadDirectory
                                && std::none_of(relative.begin(), relative.end(), [](const fs::path& p) { return p == ".."; });
        const fs::path file = theTreeRoot / relative;
        std::error_code failure;
        if (!isConfined || !fs::is_regular_file(file, failure)) {
            theContext.myErrors.push_back({theEntry.myFile, line.myLine, "Attach names no file under files/"});
            isGood = false;
            continue;
        }
        files.push_back(file);
    }
    // An empty list is a good answer, for a message with nothing attached; nullopt alone tells the
    // caller that an error has been reported.
    if (!isGood)
        return std::nullopt;
    return files;
}

// Attaches each file as the client's upload does: a file pod per file, compressed by the pod
// chores, which run here until they are done.
bool AttachFiles(const zOID& theMessage, const std::vector<fs::path>& theFiles)
{
    if (theFiles.empty())
        return true;
    {
        // The block ends this locker before the chores run; after them the item is locked anew.
        zItemLocker locker(theMessage);
        auto* message = locker.GetPtrAs<zDocument>();
        if (!message)
            return false;
        // When no file name list comes back, the attribute is set first and then asked for again,
        // as the specs need a list to go into.
        if (!message->GetAttribute(aidFileNames).TakeObject<zPointerListIterator>())
            message->SetAttribute(zAttributeValue(0), aidFileNames);
        auto list = message->GetAttribute(aidFileNames).TakeObject<zPointerListIterator>();
        if (!list)
            return false;
        for (const fs::path& file : theFiles) {
            auto spec = std::make_unique<zAttachmentFileSpec>(file.string(), 0, 0, 0u, 0);
            // The message is given the spec before the list takes it over: after the move below,
            // the pointer is empty.
            if (!message->AttachFileSpec(*spec))
                return false;
            list->ToEnd();
            list->Insert(std::move(spec));
        }
        message->SetContentFlag800(true);
    }
    // Runs the scheduler until a step reports something other than Ran, so other chores waiting
    // there run here too.
    while (GetChoreScheduler().RunStep() == cChoreScheduler::Step::Ran) {
    }
    // The content kind is taken from the extents present, so this has to follow the chores that
    // work on the pods.
    lsItemPods::NormalizeHeldFlags(theMessage);
    zItemLocker locker(theMessage);
    if (auto* message = locker.GetPtrAs<zItem>())
        message->SetContentKind(lsItemPods::PresentExtents(theMessage));
    return true;
}

} // namespace

void lsBuildSeededMail(lsSeedContext& theContext, const lsContentEntry& theEntry)
{
    // mail/<member>/NAME.mail, and nowhere else.
    const fs::path path(theEntry.myPath);
    // "mail/anna/hello.mail" gives three parts and the member "anna"; "mail/hello.mail" gives two
    // and is refused without a lookup.
    const std::vector<fs::path> parts(path.begin(), path.end());
    const std::optional<std::string> member =
        parts.size() == 3 && parts[0] == "mail" ? FindMember(theContext, parts[1].string()) : std::nullopt;
    if (!member) {
        theContext.myErrors.push_back({theEntry.myFile, 0, "mail lies in mail/<member>/ of a member of members/"});
        return;
    }
    const std::string from = theEntry.Get("from");
    std::unique_ptr<zAddress> sender = from.empty() ? nullptr : ReadAddress(theContext, from);
    if (!sender) {
        Error(theContext, theEntry, "from", "From is a member or a gateway address");
        return;
    }
    std::vector<std::unique_ptr<zAddress>> to;
    std::vector<std::unique_ptr<zAddress>> cc;
    if (!ReadAddresses(theContext, theEntry, "to", to) || !ReadAddresses(theContext, theEntry, "cc", cc))
        return;
    // Also reached when the To line holds just commas and blanks.
    if (to.empty())
        to.push_back(std::make_unique<zAddress>(zServiceInfo::kNetwork, Utf8ToCp1252(*member)));
    const std::optional<std::vector<fs::path>> attachments = ReadAttachments(theContext, theEntry, theContext.myTree.GetRoot());
    if (!attachments)
        return;
    const std::string title = theEntry.Get("title");
    if (title.empty()) {
        theContext.myErrors.push_back({theEntry.myFile, 0, "has no Title"});
        return;
    }
    // A hashed number of the mail catalog, as items have one of theirs: the same tree gives the
    // same ids, and they stay below the numbers the service hands out when it runs.
    const zOID permanent(lsContentTree::HashNumber(theEntry.myPath), zMailMsg::kMailCatalog);
    // The message is made under a first id and then moved to the permanent one. The IsInStore test
    // comes before the move, so a path whose number is taken, as when the same tree is seeded
    // again, is refused and the item already there stays as it is.
    const zOID made = zMailMsg::Create();
    zOIDTranslator* translator = GetStoreTranslator();
    if (permanent.IsInStore(kPrimaryIndex) || made.IsNull() || !translator
        || !translator->ApplyNewzOID(made, permanent)) {
        theContext.myErrors.push_back({theEntry.myFile, 0, "the message cannot be made under its id"});
        return;
    }
    {
        zItemLocker locker(permanent);
        auto* message = locker.GetPtrAs<zMailMsg>();
        message->SetFromAddress(*sender);
        message->SetTitle(Utf8ToCp1252(title));
        for (std::unique_ptr<zAddress>& address : to)
            message->AddToRecipient(*address);
        for (std::unique_ptr<zAddress>& address : cc)
            message->AddCcRecipient(*address);
        const lsContentValue* date = theEntry.Find("date");
        const std::optional<uint32_t> seconds = date ? ParseContentDate(date->myText) : std::nullopt;
        message->SetLastModified(cTimeStamp(seconds.value_or(theContext.mySeedTime)));
    }
    const std::string text = ReadContentBody(theEntry.myBody).myText;
    // A message without text skips the write, which is no error; the attachments follow either
    // way.
    if ((!text.empty() && !lsWriteDocumentText(permanent, text)) || !AttachFiles(permanent, *attachments)) {
        theContext.myErrors.push_back({theEntry.myFile, 0, "the message's body or attachments cannot be written"});
        return;
    }
    if (!lsMailService::MakeMailbox(theContext.myFolders, *member, theContext.mySeedTime)) {
        theContext.myErrors.push_back({theEntry.myFile, 0, "the mailbox of " + *member + " cannot be made"});
        return;
    }
    // Delivered before the mailbox's log begins: the first Check Mail of the member finds it.
    const zOID mailbox = lsMailService::MailboxOf(*member);
    zItemLocker locker(mailbox);
    auto* folder = locker.GetPtrAs<zFolder>();
    if (!folder || !folder->AddChild(permanent, kEndPositionzOID)) {
        theContext.myErrors.push_back({theEntry.myFile, 0, "the message cannot be put in the mailbox"});
        return;
    }
    // The book is given the folder's whole child list, with the new message in it, and no Added
    // entry is recorded here. NewMailList later lists such children as of the log's horizon.
    theContext.myFolders.SetKnownChildren(mailbox, folder->GetChildIDs());
}
