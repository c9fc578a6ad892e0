#include "localservice/query_requests.h"

#include "localservice/query_evaluator.h"
#include "localservice/request_handler.h"
#include "localservice/service.h"
#include "localservice/session.h"
#include "localservice/wire_parts.h"
#include "documents/article.h"
#include "documents/document.h"
#include "documents/document_secondary.h"
#include "documents/text_element.h"
#include "items/attribute_ids.h"
#include "items/attribute_list.h"
#include "items/item_secondary.h"
#include "items/folder.h"
#include "items/item_locker.h"
#include "platform/frame/time_stamp.h"
#include "protocol/status_response.h"
#include "query/date_widget_manager.h"
#include "query/query_messages.h"

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>

namespace {

using Messages = lsRequestHandler::Messages;
using Request = lsRequestHandler::Request;

// The plain text of theDocument's body: the content of its root text element; empty when it has
// none or it cannot be read.
std::string ReadBodyText(zDocument& theDocument)
{
    std::string text;
    zDocumentSecondary* body = theDocument.OpenSecondary();
    if (!body)
        return text;
    if (body->LoadElements())
        if (auto* root = dynamic_cast<zTextElement*>(body->FindElement(body->GetRootElement())))
            if (cStream* reader = root->GetContentReader(nullptr, 0)) {
                text.resize(reader->GetLength());
                uint32_t count = uint32_t(text.size());
                reader->Seek(0);
                if (count > 0)
                    reader->Read(text.data(), count);
                text.resize(count);
            }
    theDocument.CloseSecondary();
    return text;
}

// What a search reads of an item without taking it from the store: whether it is a folder and
// its children, its title, and (read when first asked for) the text of a document's body. The
// title and body are kept folded to lower case, as the query compares them.
// A folder's children are resolved to their records on the first walk through it, so that later
// walks follow pointers instead of looking ids up.
struct Record {
    zOID myID;
    bool myIsFolder = false;
    bool myIsDocument = false;
    std::vector<zOID> myChildren;
    std::optional<std::vector<Record*>> myChildRecords;   // null for a child the store lacks
    lsQuery::Value myTitle;
    std::optional<lsQuery::Value> myBody;
    // The walk that last reached the item as a folder to walk, and as a child to match.
    uint64_t myWalkedIn = 0;
    uint64_t myMetIn = 0;
};

// What the searches share: the access rules, and the records of the items searched so far, by
// id. The records are dropped before any request that may change the store, and made again as
// a search meets the items.
struct State {
    lsQueryRequests::Access myAccess;
    // Node-based, so the records' addresses hold until the map is cleared.
    std::unordered_map<uint64_t, Record> myRecords;
    uint64_t myLastWalk = 0;

    static uint64_t KeyOf(const zOID& theID) { return uint64_t(theID.GetFirstHalf()) << 32 | theID.GetSecondHalf(); }
    // The record of theID; null when the store does not hold it.
    Record* Find(const zOID& theID);
    const lsQuery::Value& BodyOf(Record& theRecord);
    // The records of theFolder's children, in order.
    const std::vector<Record*>& ChildrenOf(Record& theFolder);
};
using Shared = std::shared_ptr<State>;

// The requests that read the store and never change it.
bool IsReadOnlyClass(uint16_t theClassID)
{
    switch (theClassID) {
    case zServiceMessage::kItemRequestID:
    case zServiceMessage::kItemUpdateRequestID:
    case zServiceMessage::kSurchargedItemRequestID:
    case zServiceMessage::kSurchargedItemUpdateRequestID:
    case zServiceMessage::kListRequestID:
    case zServiceMessage::kListDeltaRequestID:
    case zSendQueryRequestSM::kClassID:
    case zAttributeQueryRequestSM::kClassID:
        return true;
    default:
        return false;
    }
}

constexpr uint16_t kChildrenAttribute = 46;
constexpr size_t kMaxResults = 500;
// A bound on the walk, far above any tree the service is seeded with.
constexpr size_t kMaxVisited = 1'000'000;

Messages One(lsStreamScheduler::Message theMessage)
{
    Messages messages;
    messages.push_back(std::move(theMessage));
    return messages;
}

// Whether a search may read theAttribute of theItem. The accessors of the attribute table are
// shared by every class, and a class's own accessor takes whatever item it is handed for one of
// that class: so only the item model's own attributes and the secondary record's properties are
// read of every item, and an article's attributes of articles alone. The words in the text of a
// document are those of its body.
bool IsSearchable(zItem& theItem, uint16_t theAttribute, const zAttributeDescriptor& theEntry)
{
    switch (theAttribute) {
    case aidTitle:
    case aidLastModifiedDate:
    case aidType:
    case aidTypeName:
        return true;
    case aidPublication:
    case aidPubDate:
    case aidWordCount:
    case aidAuthor:
        return dynamic_cast<zArticle*>(&theItem) != nullptr;
    default:
        return theEntry.GetGetter() == &zItemSecondary::PropertyGetter;
    }
}

lsQuery::Value ValueOf(zItem& theItem, uint16_t theAttribute)
{
    using Type = zAttributeDescriptor::ValueType;
    constexpr uint16_t kLongText = 34;
    lsQuery::Value value;
    if (theAttribute == aidWordsInText) {
        if (auto* document = dynamic_cast<zDocument*>(&theItem)) {
            value.myKind = lsQuery::Value::Kind::Text;
            value.myText = ReadBodyText(*document);
        }
        return value;
    }
    const zAttributeDescriptor* entry = theAttributeList ? theAttributeList->GetDescriptor(theAttribute) : nullptr;
    if (!entry || !entry->IsRegistered() || !IsSearchable(theItem, theAttribute, *entry))
        return value;
    const uint16_t type = entry->GetValueType();
    if (type != Type::kText && type != kLongText && type != Type::kDateTime && type != Type::kInteger
        && type != Type::kNumber && type != Type::kContext && type != Type::kLong && type != Type::kByte
        && type != Type::kCode)
        return value;
    const zAttributeValue raw = theItem.GetAttribute(theAttribute);
    if (type == Type::kText || type == kLongText) {
        value.myKind = lsQuery::Value::Kind::Text;
        value.myText = std::string(AttributeText(raw));
    } else if (type == Type::kDateTime) {
        if (const auto* time = raw.GetPointer<cTimeStamp>()) {
            value.myKind = lsQuery::Value::Kind::Date;
            value.myNumber = time->GetValue();
        }
    } else {
        value.myKind = lsQuery::Value::Kind::Number;
        value.myNumber = type == Type::kInteger ? raw.GetShort() : raw.GetLong();
    }
    return value;
}

// An attribute's value as the value request lists it.
std::string TextOf(const lsQuery::Value& theValue)
{
    switch (theValue.myKind) {
    case lsQuery::Value::Kind::Text: return theValue.myText;
    case lsQuery::Value::Kind::Number: return std::to_string(theValue.myNumber);
    case lsQuery::Value::Kind::Date: {
        const std::time_t time = std::time_t(theValue.myNumber);
        std::tm fields{};
        gmtime_r(&time, &fields);
        return zDateWidgetManager::FormatDate({fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday});
    }
    default: return {};
    }
}

lsQuery::Value Folded(lsQuery::Value theValue)
{
    if (theValue.myKind == lsQuery::Value::Kind::Text) {
        lsFoldCase(theValue.myText);
        theValue.myIsFolded = true;
    }
    return theValue;
}

Record* State::Find(const zOID& theID)
{
    const uint64_t key = KeyOf(theID);
    if (const auto found = myRecords.find(key); found != myRecords.end())
        return &found->second;
    zItemLocker locker(theID, kPrimaryIndex);
    auto* item = locker.GetPtrAs<zItem>();
    if (!item)
        return nullptr;
    Record record;
    record.myID = theID;
    if (auto* folder = dynamic_cast<zFolder*>(item)) {
        record.myIsFolder = true;
        record.myChildren = folder->GetChildIDs();
    }
    record.myIsDocument = dynamic_cast<zDocument*>(item) != nullptr;
    record.myTitle = Folded(ValueOf(*item, aidTitle));
    return &myRecords.emplace(key, std::move(record)).first->second;
}

const lsQuery::Value& State::BodyOf(Record& theRecord)
{
    if (!theRecord.myBody) {
        lsQuery::Value body;
        zItemLocker locker(theRecord.myID, kPrimaryIndex);
        if (auto* document = theRecord.myIsDocument ? locker.GetPtrAs<zDocument>() : nullptr) {
            body.myKind = lsQuery::Value::Kind::Text;
            body.myText = ReadBodyText(*document);
        }
        theRecord.myBody = Folded(std::move(body));
    }
    return *theRecord.myBody;
}

const std::vector<Record*>& State::ChildrenOf(Record& theFolder)
{
    if (!theFolder.myChildRecords) {
        std::vector<Record*> children;
        children.reserve(theFolder.myChildren.size());
        for (const zOID& child : theFolder.myChildren)
            children.push_back(Find(child));
        theFolder.myChildRecords = std::move(children);
    }
    return *theFolder.myChildRecords;
}

// The items of the scope that match theQuery, in the order of the walk: each folder's children
// in order, a folder's before those of the folders in it.
std::vector<zOID> Matches(const Shared& theState, Request& theRequest, const zSimplezOIDList& theFolders,
                          const std::optional<lsQuery>& theQuery)
{
    const uint32_t now = theRequest.myService.GetServiceTime();
    // Each walk marks what it reached with a number of its own; no mark is ever reused.
    const uint64_t walk = ++theState->myLastWalk;
    std::vector<zOID> found;
    size_t walked = 0;
    std::deque<Record*> toWalk;
    Record* record = nullptr;   // the item being matched
    lsQuery::Value other;       // a value read of the item, held while the query compares it
    // The title and the body from the record, anything else from the item. Made once, so that
    // matching an item allocates nothing.
    const lsQuery::Lookup lookup = [&](uint16_t theID) -> const lsQuery::Value& {
        if (theID == aidTitle)
            return record->myTitle;
        if (theID == aidWordsInText)
            return theState->BodyOf(*record);
        zItemLocker locker(record->myID, kPrimaryIndex);
        auto* item = locker.GetPtrAs<zItem>();
        other = item ? ValueOf(*item, theID) : lsQuery::Value{};
        return other;
    };
    for (uint16_t i = 0; i < theFolders.GetCount(); ++i) {
        const zOID id = theFolders[i];
        zItemLocker locker(id, kPrimaryIndex);
        auto* folder = locker.GetPtrAs<zFolder>();
        if (folder && !theState->myAccess.myIsClosed(theRequest, id)
            && theState->myAccess.myIsReadable(theRequest, *folder))
            if (Record* start = theState->Find(id))
                toWalk.push_back(start);
    }
    while (!toWalk.empty() && walked < kMaxVisited) {
        Record* folder = toWalk.front();
        toWalk.pop_front();
        if (folder->myWalkedIn == walk)
            continue;
        folder->myWalkedIn = walk;
        ++walked;
        if (!folder->myIsFolder)
            continue;
        for (Record* child : theState->ChildrenOf(*folder)) {
            if (!child)
                continue;
            // Reached through open folders only: the member may read every item met here.
            if (child->myIsFolder) {
                if (theState->myAccess.myIsClosed(theRequest, child->myID))
                    continue;
                toWalk.push_back(child);
            }
            if (child->myMetIn == walk)
                continue;
            child->myMetIn = walk;
            record = child;
            if (!theQuery || theQuery->Matches(lookup, now))
                found.push_back(child->myID);
        }
    }
    return found;
}

bool IsBefore(const lsQuery::Value& theLeft, const lsQuery::Value& theRight)
{
    if (theLeft.myKind != theRight.myKind)
        return theLeft.myKind < theRight.myKind;
    return theLeft.myKind == lsQuery::Value::Kind::Text ? theLeft.myText < theRight.myText
                                                        : theLeft.myNumber < theRight.myNumber;
}

void Sort(std::vector<zOID>& theItems, const zSendQueryRequestSM& theRequest)
{
    if (theRequest.GetSortCount() == 0)
        return;
    struct Row {
        zOID myID;
        std::vector<lsQuery::Value> myKeys;
    };
    std::vector<Row> rows;
    rows.reserve(theItems.size());
    for (const zOID& id : theItems) {
        Row row{id, {}};
        zItemLocker locker(id, kPrimaryIndex);
        auto* item = locker.GetPtrAs<zItem>();
        for (uint16_t i = 0; i < theRequest.GetSortCount(); ++i)
            row.myKeys.push_back(item ? ValueOf(*item, theRequest.GetSortCriteria()[i].myAttribute)
                                      : lsQuery::Value{});
        rows.push_back(std::move(row));
    }
    std::stable_sort(rows.begin(), rows.end(), [&](const Row& theLeft, const Row& theRight) {
        for (uint16_t i = 0; i < theRequest.GetSortCount(); ++i) {
            const bool isDescending = theRequest.GetSortCriteria()[i].myDirection != 0;
            const lsQuery::Value& a = isDescending ? theRight.myKeys[i] : theLeft.myKeys[i];
            const lsQuery::Value& b = isDescending ? theLeft.myKeys[i] : theRight.myKeys[i];
            if (IsBefore(a, b))
                return true;
            if (IsBefore(b, a))
                return false;
        }
        return false;
    });
    for (size_t i = 0; i < rows.size(); ++i)
        theItems[i] = rows[i].myID;
}

std::string Who(const Request& theRequest)
{
    return "session " + std::to_string(theRequest.mySession.GetId()) + " #"
           + std::to_string(theRequest.myMessage.GetMessageNumber());
}

// Each answer gets a context of its own; the one the client sends back is not needed, since
// every request carries its whole query.
uint32_t NextContext()
{
    static uint32_t theLast = 0;
    return ++theLast;
}

Messages ServeQuery(const Shared& theAccess, Request& theRequest)
{
    auto& request = static_cast<zSendQueryRequestSM&>(theRequest.myMessage);
    const uint16_t number = request.GetMessageNumber();
    if (request.GetAttribute() != kChildrenAttribute)
        return One(lsRequestHandler::Status(number, zStatusResponseSM::kInvalidRequest, request.GetFolder()));
    const std::string text = lsQuery::Combine(request.GetBaseString().View(), request.GetQueryString().View());
    std::string error;
    const std::optional<lsQuery> query = lsQuery::Parse(text, error);
    if (!query) {
        theRequest.myService.GetTrace().Line(Who(theRequest) + " query refused: " + error);
        return One(lsRequestHandler::Status(number, zStatusResponseSM::kInvalidRequest, request.GetFolder()));
    }
    std::vector<zOID> found = Matches(theAccess, theRequest, request.GetFolders(), query);
    Sort(found, request);
    const size_t sent = std::min<size_t>({found.size(), request.GetMaxCount(), kMaxResults});
    zQueryResultSM answer(request.GetFolder(), kChildrenAttribute, number);
    answer.SetTime(cTimeStamp(theRequest.myService.GetServiceTime()));
    for (size_t i = 0; i < sent; ++i)
        answer.GetIDs().Append(found[i]);
    answer.SetMoreFlag(found.size() > sent ? 1 : 0);
    answer.SetContext(NextContext());
    answer.SetFoundCount(uint16_t(std::min<size_t>(found.size(), 0xFFFF)));
    theRequest.myService.GetTrace().Line(Who(theRequest) + " query found " + std::to_string(found.size()) + ", sent "
                                         + std::to_string(sent));
    return One(lsRequestHandler::Encode(answer));
}

Messages ServeValues(const Shared& theAccess, Request& theRequest)
{
    auto& request = static_cast<zAttributeQueryRequestSM&>(theRequest.myMessage);
    const uint16_t number = request.GetMessageNumber();
    std::optional<lsQuery> query;
    if (request.GetBaseString().View().find_first_not_of(' ') != std::string_view::npos) {
        std::string error;
        query = lsQuery::Parse(request.GetBaseString().View(), error);
        if (!query) {
            theRequest.myService.GetTrace().Line(Who(theRequest) + " value query refused: " + error);
            zAttributeResultSM refused(number, zStatusResponseSM::kInvalidRequest);
            return One(lsRequestHandler::Encode(refused));
        }
    }
    std::string prefix(request.GetValueText().View());
    std::transform(prefix.begin(), prefix.end(), prefix.begin(), [](char c) { return char(std::tolower(uint8_t(c))); });
    std::set<std::string> values;
    for (const zOID& id : Matches(theAccess, theRequest, request.GetFolders(), query)) {
        zItemLocker locker(id, kPrimaryIndex);
        auto* item = locker.GetPtrAs<zItem>();
        const std::string value = item ? TextOf(ValueOf(*item, request.GetAttributeID())) : std::string();
        std::string lower = value.substr(0, prefix.size());
        std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return char(std::tolower(uint8_t(c))); });
        if (!value.empty() && lower == prefix)
            values.insert(value);
    }
    zAttributeResultSM answer(number);
    // Header, status, count and the list's count; then each value with its length.
    size_t size = 4 + 2 + 2 + 2;
    for (const std::string& value : values) {
        if (answer.GetValueCount() >= request.GetMaxValues() || size + 2 + value.size() > lsWireParts::kMaxMessage)
            break;
        size += 2 + value.size();
        answer.AddValue(value);
    }
    return One(lsRequestHandler::Encode(answer));
}

} // namespace

void lsQueryRequests::Install(lsService& theService, Access theAccess)
{
    const Shared access = std::make_shared<State>(State{std::move(theAccess), {}});
    lsRequestHandler& requests = theService.GetRequests();
    requests.AddRequestListener([access](uint16_t theClassID) {
        if (!IsReadOnlyClass(theClassID))
            access->myRecords.clear();
    });
    requests.Register(zSendQueryRequestSM::kClassID, [access](Request& theRequest) { return ServeQuery(access, theRequest); });
    requests.Register(zAttributeQueryRequestSM::kClassID,
                      [access](Request& theRequest) { return ServeValues(access, theRequest); });
}
