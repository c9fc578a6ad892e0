/*
 * Keeps each member's mail as a folder of messages and moves mail in and out of it. A send request
 * is checked, then served by recipient: members get the message in their mailbox, gateway
 * addresses a text file in an outbox, and other addresses cause a bounce to the sender. A timer
 * call takes in files from an inbox and answers mail to the echo address. Sent, bounced, inbound
 * and echoed mail reaches a mailbox through Deliver, which adds it to the folder and logs it in
 * the folder book; the new-mail list is built from that folder and log together.
 */
#include "localservice/mail_service.h"

#include "localservice/document_text.h"
#include "localservice/durable_file.h"
#include "localservice/folder_book.h"
#include "localservice/id_counters.h"
#include "localservice/member_table.h"
#include "localservice/service.h"
#include "localservice/session.h"
#include "localservice/trace.h"
#include "documents/bob_element.h"
#include "documents/document_secondary.h"
#include "items/attribute_ids.h"
#include "items/folder.h"
#include "items/item_locker.h"
#include "messaging/mail_msg.h"
#include "messaging/mail_msg_secondary.h"
#include "messaging/service_info.h"
#include "platform/core/codepage.h"
#include "protocol/list_request.h"
#include "protocol/list_response.h"
#include "protocol/send_mail_request.h"
#include "protocol/status_response.h"
#include "store/object_cache.h"
#include "store/oid_translator.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <map>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

constexpr uint16_t kMailCatalog = zMailMsg::kMailCatalog;
// Mailbox ids lie above every number the counters and the seeding hand out.
constexpr uint32_t kMailboxBase = 0xF0000000u;
constexpr const char* kSentFile = "mail-sent.txt";
constexpr size_t kMaxSentBytes = 64 << 20;
constexpr uint64_t kInboxScanMs = 1000;
constexpr size_t kMaxInboundBytes = 64 * 1024;

std::string Lower(std::string_view theText)
{
    std::string lower(theText);
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

void WriteBack(const zOID& theID)
{
    if (zHashTable* table = zHashTable::GetTable())
        table->WriteBack(theID, kPrimaryIndex);
}

uint16_t NumberOf(const lsRequestHandler::Request& theRequest) { return theRequest.myMessage.GetMessageNumber(); }

lsRequestHandler::Messages One(lsStreamScheduler::Message theMessage)
{
    lsRequestHandler::Messages messages;
    messages.push_back(std::move(theMessage));
    return messages;
}

std::string HexOf(const zOID& theID) { return std::string(theID.FormatHex().View()); }

// The upload's commit made the member who uploaded a message its sender.
bool IsSentBy(const zMailMsg& theMessage, std::string_view theMember)
{
    // Both the service type and the name must match: a gateway sender whose address happens to
    // read like a member's name is not that member.
    const zAddress& sender = theMessage.GetFromAddress();
    return sender.GetType() == zServiceInfo::kNetwork
           && cString::CompareText(sender.GetAddress().View(), theMember, cString::IgnoreCase) == 0;
}

// The addresses of both recipient lists, copied out of the body.
std::vector<zAddress> RecipientsOf(const zOID& theMessage)
{
    // The addresses are copies, so they outlast the lock on the body. A body that cannot be had
    // gives an empty list, which Send answers as an invalid request.
    std::vector<zAddress> recipients;
    zItemLocker locker(theMessage, kSecondaryIndex);
    auto* body = locker.GetPtrAs<zMailMsgSecondary>();
    if (!body)
        return recipients;
    for (ListOfzAddress* list : {&body->GetToList(), body->GetCcList(false)})
        for (uint16_t at = 0; list && at < list->GetCount(); ++at)
            recipients.push_back(*list->Get(at));
    return recipients;
}

std::string ServiceTimeText(uint32_t theSeconds)
{
    const time_t seconds = time_t(theSeconds);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &parts);
    return text;
}

// The document's body text, as its root text element holds it.
std::string ReadBodyText(zMailMsg& theMessage)
{
    std::string text;
    zDocumentSecondary* body = theMessage.OpenSecondary();
    if (body && body->LoadElements())
        if (auto* root = dynamic_cast<zBOBElement*>(body->FindElement(body->GetRootElement())))
            if (cStream* stream = root->GetContentStream()) {
                text.resize(stream->GetLength());
                uint32_t count = uint32_t(text.size());
                stream->Seek(0);
                if (!stream->Read(text.data(), count))
                    text.clear();
                text.resize(count);
            }
    if (body)
        theMessage.CloseSecondary();
    return text;
}

} // namespace

lsMailService::lsMailService(lsService& theService, std::shared_ptr<lsFolderBook> theBook, fs::path theRoot)
    : myService(theService), myBook(std::move(theBook)), myRoot(std::move(theRoot))
{
    const fs::path file = myRoot / kSentFile;
    std::error_code error;
    if (!fs::exists(file, error))
        return;
    const std::optional<lsDurableFile::Log> log = lsDurableFile::ReadLog(file, kMaxSentBytes);
    if (!log) {
        myService.GetTrace().Line("error: " + file.string() + " cannot be read: a message sent again may be delivered twice");
        return;
    }
    // One id a line, in the form HexOf gives, since Send looks a message up by that text.
    std::istringstream lines(log->myLines);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            mySent.insert(line);
}

// The id is worked out from the name alone, so no table of mailboxes is needed, and seeding and
// service reach the same folder. A change to the hash or to Lower would leave existing mailboxes
// under ids that are no longer looked up.
zOID lsMailService::MailboxOf(std::string_view theMember)
{
    // FNV-1a over the name without regard to case, as members are matched.
    uint32_t hash = 2166136261u;
    for (char c : Lower(theMember)) {
        hash ^= uint8_t(c);
        hash *= 16777619u;
    }
    // The top four bits are set and the low 28 come from the hash: 0x12345678 gives 0xF2345678.
    return zOID(kMailboxBase | (hash & 0x0FFFFFFFu), kMailCatalog);
}

std::optional<std::string> lsMailService::FindMember(std::string_view theName) const
{
    const lsMemberTable::Member* member = myService.GetMembers().Find(theName);
    if (!member)
        return std::nullopt;
    return member->myName;
}

// True and false decide the matter; nullopt means the item is neither a mailbox nor a message, so
// the mail rules say nothing about it. The member's own mailbox is tested first because the range
// test after it would refuse it with the others.
std::optional<bool> lsMailService::IsMailReadableBy(const zItem& theItem, const std::string& theMember) const
{
    const zOID own = MailboxOf(theMember);
    if (theItem.GetzOID() == own)
        return true;
    // Another member's mailbox: its id lies in the mailboxes' range of the mail catalog.
    if (theItem.GetzOID().GetType() == kMailCatalog && (theItem.GetzOID().GetFirstHalf() & kMailboxBase) == kMailboxBase
        && dynamic_cast<const zFolder*>(&theItem))
        return false;
    if (!dynamic_cast<const zMailMsg*>(&theItem))
        return std::nullopt;
    // A message is its sender's (who uploaded it) and its recipients' (in whose mailbox it is).
    if (IsSentBy(static_cast<const zMailMsg&>(theItem), theMember))
        return true;
    for (uint16_t at = 0; at < theItem.GetParents().GetCount(); ++at)
        if (theItem.GetParents().Get(at) == own)
            return true;
    return false;
}

// Answers true at once for a mailbox that exists, without touching the book. It takes the book as
// an argument so that seeding can call it without a service, and leaves saving the book to the
// caller, as EnsureMailbox does.
bool lsMailService::MakeMailbox(lsFolderBook& theBook, const std::string& theMember, uint32_t theTime)
{
    const zOID id = MailboxOf(theMember);
    if (id.IsInStore(kPrimaryIndex))
        return true;
    if (zFolder::CreateWithzOID(zItem::Secondary::With, id).IsNull())
        return false;
    {
        zItemLocker locker(id, kPrimaryIndex);
        if (auto* folder = locker.GetPtrAs<zFolder>())
            folder->SetTitle("Mailbox of " + theMember);
    }
    WriteBack(id);
    // Only the service lists a mailbox: members read their mail through the new-mail list.
    theBook.AddFolder(id, lsFolderBook::Access::Editors, theTime);
    return true;
}

bool lsMailService::EnsureMailbox(const std::string& theMember)
{
    if (MailboxOf(theMember).IsInStore(kPrimaryIndex))
        return true;
    // The save follows only a newly made mailbox, so a delivery to an existing one does not save
    // the book here.
    return MakeMailbox(*myBook, theMember, myService.GetServiceTime()) && myBook->Save();
}

// May be repeated for the same message and member: a message already in the folder counts as
// delivered and gets no second log entry. The mailbox is made on the first delivery if need be.
bool lsMailService::Deliver(const zOID& theMessage, const std::string& theMember)
{
    if (!EnsureMailbox(theMember))
        return false;
    const zOID mailbox = MailboxOf(theMember);
    zItemLocker locker(mailbox, kPrimaryIndex);
    auto* folder = locker.GetPtrAs<zFolder>();
    if (!folder)
        return false;
    if (folder->HasChild(theMessage))
        return true;
    if (!folder->AddChild(theMessage, kEndPositionzOID))
        return false;
    // Both sides are written, the folder with its new child and the message with its new parent.
    // IsMailReadableBy lets a recipient read the message by that parent.
    WriteBack(mailbox);
    WriteBack(theMessage);
    // A failed log entry is traced but the delivery still counts, for the message is in the folder
    // by then. NewMailList lists children without an entry as of the log's horizon.
    if (!myBook->Record(mailbox, lsFolderBook::Change::Added, theMessage, myService.GetServiceTime(), theMember))
        myService.GetTrace().Line("error: the mailbox log of " + theMember + " cannot be written");
    myService.GetTrace().Line("mail " + HexOf(theMessage) + " delivered to " + theMember);
    return true;
}

// Makes a message in the store but in no mailbox; the caller delivers it. Text comes with '\r'
// ending its lines, as the callers here pass it. The message starts under the id from Create and
// moves to one with a number from the counters; if that fails, it is deleted and a null id
// returned.
zOID lsMailService::MakeMessage(const zAddress& theSender, const zAddress& theTo, std::string_view theTitle,
                                std::string_view theText)
{
    const zOID made = zMailMsg::Create();
    const std::optional<uint32_t> number = myService.GetIdCounters().Issue(kMailCatalog);
    zOIDTranslator* translator = GetStoreTranslator();
    const zOID permanent = number ? zOID(*number, kMailCatalog) : zOID();
    if (made.IsNull() || !number || !translator || !translator->ApplyNewzOID(made, permanent)) {
        if (!made.IsNull())
            made.DeleteFromStore(zOID::Removal::WithItem);
        myService.GetTrace().Line("error: a message of the service could not be made");
        return zOID();
    }
    {
        zItemLocker locker(permanent, kPrimaryIndex);
        auto* message = locker.GetPtrAs<zMailMsg>();
        if (!message)
            return zOID();
        message->SetFromAddress(theSender);
        message->SetTitle(theTitle);
        message->AddToRecipient(theTo);
    }
    if (!theText.empty())
        lsWriteDocumentText(permanent, theText);
    if (zHashTable* table = zHashTable::GetTable())
        table->WriteBackChanged();
    return permanent;
}

// Goes to Deliver directly and not through Send, so a bounce that fails does not cause another. A
// message titled "Lunch" comes back as "Undeliverable: Lunch", from a postmaster address that is
// not looked up among the members.
void lsMailService::Bounce(const std::string& theSender, std::string_view theTitle, std::string_view theAddress)
{
    const zAddress postmaster(zServiceInfo::kNetwork, "postmaster", zDisplayName("Postmaster"));
    const zOID bounce = MakeMessage(postmaster, zAddress(zServiceInfo::kNetwork, theSender),
                                    "Undeliverable: " + std::string(theTitle),
                                    "Your message could not be delivered to " + std::string(theAddress) + ".\r");
    if (!bounce.IsNull())
        Deliver(bounce, theSender);
}

uint32_t lsMailService::NextGatewayNumber(const fs::path& theDirectory) const
{
    uint32_t highest = 0;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(theDirectory, error)) {
        const std::string stem = entry.path().stem().string();
        // Names with anything but digits are passed over, and the limit of nine digits keeps the
        // value within 32 bits. With 3.txt, 12.txt and note.txt present the answer is 13; an empty
        // or unreadable directory gives 1.
        if (!stem.empty() && std::all_of(stem.begin(), stem.end(), [](char c) { return c >= '0' && c <= '9'; })
            && stem.size() < 10)
            highest = std::max(highest, uint32_t(std::stoul(stem)));
    }
    return highest + 1;
}

bool lsMailService::WriteGatewayFile(int16_t theService, zMailMsg& theMessage, const zAddress& theTo)
{
    zServiceInfo services;
    cDynString prefix;
    services.GetCodeText(theService, prefix);
    if (prefix.IsEmpty())
        return false;
    // The directory and the file take names of the service's own, never text of the message.
    const fs::path directory = myRoot / "gateways" / "outbox" / Lower(prefix.View());
    std::error_code error;
    fs::create_directories(directory, error);
    std::string text = "From: " + theMessage.GetFromAddress().GetAddress().Std() + "\n";
    text += "To: " + theTo.GetAddress().Std() + "\n";
    for (const char* key : {"To-All: ", "Cc: "}) {
        const cDynString& list = std::string_view(key) == "Cc: " ? theMessage.GetCcDisplay() : theMessage.GetToDisplay();
        std::string joined;
        for (const cDynString& line : SplitAddressText(list.View(), "\r\n"))
            joined += (joined.empty() ? "" : ", ") + line.Std();
        if (!joined.empty())
            text += key + joined + "\n";
    }
    text += "Subject: " + theMessage.GetTitle().Std() + "\n";
    text += "Date: " + ServiceTimeText(myService.GetServiceTime()) + "\n\n";
    std::string body = ReadBodyText(theMessage);
    // Body text in the store ends its lines with '\r'; the file takes '\n'. DeliverInbound does
    // the reverse.
    std::replace(body.begin(), body.end(), '\r', '\n');
    text += body;
    const fs::path file = directory / (std::to_string(NextGatewayNumber(directory)) + ".txt");
    if (!lsDurableFile::Replace(file, Cp1252ToUtf8(text))) {
        myService.GetTrace().Line("error: " + file.string() + " cannot be written");
        return false;
    }
    myService.GetTrace().Line("mail " + HexOf(theMessage.GetzOID()) + " to the gateway in " + file.string());
    return true;
}

// The refusals come first: no such message, not the member's own, no recipients. A message already
// sent is answered with success, without a second delivery. Then each recipient is served by the
// type of its address. An address that is no member and no known service does not change the
// answer: the sender learns of it from a bounce.
lsMailService::Messages lsMailService::Send(Request& theRequest)
{
    auto& request = static_cast<zSendMailMsgSM&>(theRequest.myMessage);
    const zOID id = request.GetMessage();
    const uint16_t number = NumberOf(theRequest);
    const std::string& member = theRequest.mySession.GetMember();
    auto status = [&](uint16_t theCode) { return One(lsRequestHandler::Status(number, theCode, id)); };
    // Held until the end of the method, as the title and the sender are read again for gateway
    // files, echoes and bounces.
    zItemLocker locker(id, kPrimaryIndex);
    auto* message = locker.GetPtrAs<zMailMsg>();
    if (!message)
        return status(zStatusResponseSM::kNonexistentItem);
    // Only the member whose upload brought the message sends it.
    if (!IsSentBy(*message, member)) {
        myService.GetTrace().Line("send of " + HexOf(id) + " refused: not " + member + "'s message");
        return status(zStatusResponseSM::kReadPermissions);
    }
    const std::vector<zAddress> recipients = RecipientsOf(id);
    if (recipients.empty())
        return status(zStatusResponseSM::kInvalidRequest);
    // A message sent again after a dropped line is delivered once.
    if (myBook->IsSent(id) || mySent.count(HexOf(id)))
        return status(zStatusResponseSM::kSuccess);
    // Every mailbox the message joins and its mark go to the book in one write.
    lsFolderBook::Batch deliveries(*myBook);
    // Holds names in lower case, so a member listed in both To and Cc, or in two spellings, gets
    // one delivery.
    std::set<std::string> delivered;
    for (const zAddress& to : recipients) {
        const int16_t code = to.GetType();
        if (code == zServiceInfo::kNetwork) {
            // A network name that is no member falls out of this branch and reaches the bounce at
            // the end of the loop.
            if (const std::optional<std::string> name = FindMember(to.GetAddress().View())) {
                if (delivered.insert(Lower(*name)).second)
                    Deliver(id, *name);
                continue;
            }
        } else if (zServiceInfo::IsKnownService(code)) {
            WriteGatewayFile(code, *message, to);
            // Mail to the echo address goes to the outbox like other Internet mail and also queues
            // a reply for OnTime. The seconds are widened to 64 bits before the multiplication: a
            // delay of 5 at 10000 ms is due at 15000.
            if (code == zServiceInfo::kInternet
                && cString::CompareText(to.GetAddress().View(), myService.GetConfig().myEchoAddress, cString::IgnoreCase) == 0)
                myEchoes.push_back({theRequest.myNowMs + uint64_t(myService.GetConfig().myEchoDelaySeconds) * 1000, member,
                                    message->GetTitle().Std(), to.GetDisplayName().Std()});
            continue;
        }
        Bounce(member, message->GetTitle().View(), to.GetDisplayName().View());
    }
    // After the deliveries: a write cut short in between delivers again to the mailboxes that lack it.
    myBook->RecordSent(id);
    if (!deliveries.Commit())
        myService.GetTrace().Line("error: the mailbox logs cannot be written");
    return status(zStatusResponseSM::kSuccess);
}

// Lists the messages that reached the member's mailbox at or after the time in the request. It
// first gathers the deliveries with their times, then gives each the second it counts at and
// filters them. The time in the answer is the point from which the client asks next.
lsMailService::Messages lsMailService::NewMailList(Request& theRequest)
{
    auto& request = static_cast<zNewMailMessageListRequestSR&>(theRequest.myMessage);
    const std::string& member = theRequest.mySession.GetMember();
    const uint32_t since = request.GetSince().GetValue();
    const uint32_t now = myService.GetServiceTime();
    zNewMailMessageListResponseSM answer(request.GetFolder(), request.GetAttribute(), NumberOf(theRequest));
    answer.SetTime(cTimeStamp(now));
    const zOID mailbox = MailboxOf(member);
    std::vector<zOID> children;
    {
        zItemLocker locker(mailbox, kPrimaryIndex);
        if (auto* folder = locker.GetPtrAs<zFolder>())
            children = folder->GetChildIDs();
    }
    const lsFolderBook::Folder* kept = myBook->Find(mailbox);
    // The deliveries in the order they came, those from before the log's horizon first, as of
    // its time. The list goes on from the time it answers, and that second is listed again whole:
    // a second that held a full list's worth would be answered for ever, and the mail after it
    // never. So a delivery counts at its second or, once that second holds half a list, at the
    // next: the time a cut list answers then always leaves room for new mail.
    std::vector<std::pair<uint32_t, zOID>> deliveries;
    const std::vector<lsFolderBook::Entry> none;
    const std::vector<lsFolderBook::Entry>& log = kept ? kept->myLog : none;
    // Children are keyed by both halves of the id. Those found without an Added entry, such as
    // seeded mail, are taken as delivered at the horizon.
    std::set<std::pair<uint32_t, uint32_t>> logged;
    for (const lsFolderBook::Entry& entry : log)
        if (entry.myChange == lsFolderBook::Change::Added)
            logged.insert({entry.myChild.GetFirstHalf(), entry.myChild.GetSecondHalf()});
    if (kept)
        for (const zOID& child : children)
            if (!logged.count({child.GetFirstHalf(), child.GetSecondHalf()}))
                deliveries.emplace_back(kept->myHorizon, child);
    for (const lsFolderBook::Entry& entry : log)
        if (entry.myChange == lsFolderBook::Change::Added)
            deliveries.emplace_back(entry.myTime, entry.myChild);
    std::vector<std::pair<uint32_t, zOID>> added;
    std::set<std::pair<uint32_t, uint32_t>> seen;
    uint32_t second = 0;
    size_t inSecond = 0;
    for (const auto& [time, id] : deliveries) {
        // If half a list were 2, deliveries at 10, 10, 10 and 11 would count at 10, 10, 11 and 11,
        // and another at 11 would count at 12. The counted second only moves forward, so the list
        // stays in ascending order.
        if (time > second) {
            second = time;
            inSecond = 0;
        } else if (inSecond == kMaxNewMail / 2) {
            ++second;
            inSecond = 0;
        }
        // Counted before the filters, so that a delivery's second does not depend on the time the
        // request names or on messages since removed from the mailbox.
        ++inSecond;
        // The request's own second is included, so mail from it is listed again rather than
        // missed. Messages no longer in the mailbox are left out.
        if (second < since || std::find(children.begin(), children.end(), id) == children.end())
            continue;
        if (seen.insert({id.GetFirstHalf(), id.GetSecondHalf()}).second)
            added.emplace_back(second, id);
    }
    if (added.size() > kMaxNewMail) {
        added.resize(kMaxNewMail);
        // The next request goes on from the last one sent.
        answer.SetTime(cTimeStamp(added.back().first));
    } else if (second > now) {
        // Mail counted ahead of the clock is listed again from its own second, not from now on.
        answer.SetTime(cTimeStamp(second));
    }
    for (const auto& [time, id] : added)
        answer.GetAddedList().Append(id);
    return One(lsRequestHandler::Encode(answer));
}

// Splits a file at its first empty line into header and body. Keys are kept in lower case, a
// repeated key keeps its last value, and a line without ": " is passed over.
lsMailService::InboundMail lsMailService::ParseInbound(std::string_view theBytes)
{
    InboundMail mail;
    size_t at = 0;
    while (at < theBytes.size()) {
        const size_t end = theBytes.find('\n', at);
        std::string line(theBytes.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        at = end == std::string_view::npos ? theBytes.size() : end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            break;
        // The first ": " divides the line: "Subject: Re: lunch" gives "subject" and "Re: lunch".
        const size_t colon = line.find(": ");
        if (colon != std::string::npos)
            mail.myHeader[Lower(line.substr(0, colon))] = line.substr(colon + 2);
    }
    mail.myBody = std::string(theBytes.substr(std::min(at, theBytes.size())));
    return mail;
}

// Takes in the inbox files and returns how many were delivered; a refused file is traced and does
// not hold up those after it. A missing inbox directory gives no files and no exception, through
// the error_code.
size_t lsMailService::DeliverInbound()
{
    const fs::path inbox = myRoot / "gateways" / "inbox";
    std::error_code error;
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(inbox, error))
        if (entry.is_regular_file(error) && entry.path().extension() == ".mail")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    size_t count = 0;
    for (const fs::path& file : files) {
        const std::optional<std::string> bytes = lsDurableFile::Read(file, kMaxInboundBytes);
        // "a.mail" becomes "a.mail.done", whose extension the scan passes over. The renaming comes
        // before the checks and the delivery, so that a refused file is set aside too and not
        // tried again at each scan.
        fs::path done = file;
        done += ".done";
        fs::rename(file, done, error);
        if (!bytes) {
            myService.GetTrace().Line("inbound " + file.filename().string() + " refused: unreadable or too large");
            continue;
        }
        InboundMail inbound = ParseInbound(*bytes);
        std::map<std::string, std::string>& header = inbound.myHeader;
        const std::optional<std::string> member = FindMember(header["to"]);
        std::unique_ptr<zAddress> from = ParseAddressText(Utf8ToCp1252(header["from"]));
        // A sender of the members' own service is refused, so a file in the inbox cannot pass as
        // mail from a member.
        if (!member || !zServiceInfo::IsKnownService(from->GetType()) || from->GetType() == zServiceInfo::kNetwork) {
            myService.GetTrace().Line("inbound " + file.filename().string() + " refused: no member or no gateway sender");
            continue;
        }
        std::string body = Utf8ToCp1252(inbound.myBody);
        std::replace(body.begin(), body.end(), '\n', '\r');
        const zOID made = MakeMessage(*from, zAddress(zServiceInfo::kNetwork, *member),
                                      Utf8ToCp1252(header["subject"]), body);
        if (!made.IsNull() && Deliver(made, *member))
            ++count;
    }
    return count;
}

void lsMailService::OnTime(uint64_t theNowMs)
{
    // Due echoes leave the queue before the first reply is made, so each is tried once, also when
    // its message cannot be made.
    std::vector<Echo> due;
    for (auto at = myEchoes.begin(); at != myEchoes.end();) {
        if (at->myDueMs <= theNowMs) {
            due.push_back(*at);
            at = myEchoes.erase(at);
        } else {
            ++at;
        }
    }
    for (const Echo& echo : due) {
        const zAddress from(zServiceInfo::kInternet, myService.GetConfig().myEchoAddress, zDisplayName(echo.myTyped));
        const zOID reply = MakeMessage(from, zAddress(zServiceInfo::kNetwork, echo.myMember), "Re: " + echo.myTitle,
                                       "Your message arrived.\r");
        if (!reply.IsNull())
            Deliver(reply, echo.myMember);
    }
    if (theNowMs >= myNextInboxScanMs) {
        // The next scan is set from the present time, so a long pause is followed by one scan and
        // not by a run of them.
        myNextInboxScanMs = theNowMs + kInboxScanMs;
        DeliverInbound();
    }
}
