#pragma once
// Mail on the service: a mailbox per member (a folder only the service lists, whose log of adds
// is the member's new mail), delivery of a sent message into every recipient's mailbox, and the
// new-mail list a member's Check Mail asks for. A member reads only the mail in its own mailbox;
// the sender of a message is the member who sent it, whatever the message claims.
//
// Routing by a recipient's service code: a member name (ignoring case) goes to that member's
// mailbox; an unknown member, an unknown prefix or a name never resolved comes back to the
// sender as a bounce from the postmaster; a gateway address is written as text into
// gateways/outbox/<service>/ under the service's own numbers, and Internet mail to the echo
// address is answered after a delay. Files dropped into gateways/inbox/ are delivered as mail
// from their gateway sender.

#include "localservice/request_handler.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class lsFolderBook;
class lsService;
class zAddress;
class zItem;
class zMailMsg;

class lsMailService {
public:
    using Messages = lsRequestHandler::Messages;
    using Request = lsRequestHandler::Request;

    lsMailService(lsService& theService, std::shared_ptr<lsFolderBook> theBook, std::filesystem::path theRoot);

    // The mailbox folder of a member: a fixed id in the mail catalog, made from the name.
    static zOID MailboxOf(std::string_view theMember);
    // Whether theMember may read theItem, when theItem is mail or a mailbox; nothing otherwise.
    std::optional<bool> IsMailReadableBy(const zItem& theItem, const std::string& theMember) const;

    // 2076: delivers the committed message the request names.
    Messages Send(Request& theRequest);
    // 2064: the mail delivered to the member since the time given, oldest first, at most 500.
    Messages NewMailList(Request& theRequest);
    // The echoes that are due and the files waiting in gateways/inbox/.
    void OnTime(uint64_t theNowMs);
    // Delivers every file of gateways/inbox/ now; answers how many were delivered.
    size_t DeliverInbound();

    // Puts theMessage into theMember's mailbox (made when missing) and logs it as new mail.
    bool Deliver(const zOID& theMessage, const std::string& theMember);
    // Makes theMember's mailbox in the open store when it is missing, and enters it in theBook
    // (not saved) as a folder only the service lists, from theTime on.
    static bool MakeMailbox(lsFolderBook& theBook, const std::string& theMember, uint32_t theTime);
    // A new message of the service in the store under a new permanent id: from theSender, to
    // theTo, with theTitle and theText as its body; the null id when it could not be made.
    zOID MakeMessage(const zAddress& theSender, const zAddress& theTo, std::string_view theTitle,
                     std::string_view theText);

    static constexpr size_t kMaxNewMail = 500;

    // A gateway's inbound file: "Key: value" lines (keys in lower case) up to a blank line, then
    // the body.
    struct InboundMail {
        std::map<std::string, std::string> myHeader;
        std::string myBody;
    };
    static InboundMail ParseInbound(std::string_view theBytes);

private:
    struct Echo {
        uint64_t myDueMs;
        std::string myMember;
        std::string myTitle;
        std::string myTyped;   // the echo address as the sender typed it
    };

    bool EnsureMailbox(const std::string& theMember);
    // The member's name as the members file has it, for a name matched without regard to case.
    std::optional<std::string> FindMember(std::string_view theName) const;
    void Bounce(const std::string& theSender, std::string_view theTitle, std::string_view theAddress);
    bool WriteGatewayFile(int16_t theService, zMailMsg& theMessage, const zAddress& theTo);
    uint32_t NextGatewayNumber(const std::filesystem::path& theDirectory) const;

    lsService& myService;
    std::shared_ptr<lsFolderBook> myBook;
    std::filesystem::path myRoot;
    std::vector<Echo> myEchoes;
    uint64_t myNextInboxScanMs = 0;
    // The messages delivered before the folder book kept their marks (mail-sent.txt, one id a line).
    std::set<std::string> mySent;
};
