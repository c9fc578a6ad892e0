// A member's day with the sample content against the same transfers made by the wire client alone:
//   ours: the real client in this process (offscreen), against the real ovservice seeded with the
//         sample content that the run command serves. A day: the login, with the Task List's
//         Check Mail; the day's highlights and the storm article they link to, fetched whole by
//         the replicate waiter; the Notepad library message fetched and its files downloaded and
//         saved by the Task List's retrieve task; a message to the member "second" composed and
//         sent by the Task List until the service has delivered it; the disconnection. Each day
//         starts in a fresh home whose first session has run untimed, so each fetches anew;
//   wire: the test support's wire client alone, in the same run, makes the same transfers one
//         after another: the login, the mail catalog's mapping and its channel, the new-mail
//         list, an item request for each item of the day, the message's new id, its upload group
//         and its delivery, the end of the session.
// The last line is "ratio: <ours / wire>", of the best of 5 runs of each side; the goal is at most 3:
// everything beyond the wire is the client's own work.

#include "bench/bench_client.h"
#include "bench/bench_mail_steps.h"
#include "bench/local_service_run.h"
#include "bench/ratio_reporter.h"
#include "items/item.h"
#include "items/item_locker.h"
#include "items/transferable.h"
#include "localservice/wire_parts.h"
#include "messaging/library_msg.h"
#include "messaging/mail_msg.h"
#include "protocol/application_id_mapping.h"
#include "protocol/debug_message.h"
#include "protocol/end_of_group.h"
#include "protocol/item_request.h"
#include "protocol/list_request.h"
#include "protocol/list_response.h"
#include "protocol/new_zoid_request.h"
#include "protocol/send_mail_request.h"
#include "protocol/status_response.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "store/pod.h"
#include "store/pod_wire.h"
#include "tests/support/wire_client.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace bench_mail_steps;

constexpr uint16_t kHome = zServiceMessage::kHomeCatalog;
constexpr uint16_t kMail = zServiceMessage::kMailCatalog;
// Record, body and every pod.
constexpr uint16_t kWholeItem = 0x0FC0;
constexpr uint16_t kRecordExtent = 0x0040;
constexpr uint16_t kSecondaryExtent = 0x0080;
constexpr uint16_t kPriority = 6;

[[noreturn]] void Fail(const std::string& theWhat)
{
    throw std::runtime_error(theWhat);
}

// The sample content, seeded as the run command seeds it, served on a free loopback port.
class Service {
public:
    explicit Service(const fs::path& theDirectory)
        : myRun(ORVANE_SOURCE_DIR "/content/sample", theDirectory / "root", Fail),
          myItems{myRun.ManifestID("top/10-news/10-today.highlights"),
                  myRun.ManifestID("top/10-news/20-spring-storms.article")},
          myLibrary(myRun.ManifestID("top/30-library/10-orvane-notepad.libmsg"))
    {
    }

    uint16_t GetPort() const { return myRun.GetPort(); }
    // The items the day reads, and the library message whose files it saves.
    const std::vector<zOID>& GetItems() const { return myItems; }
    const zOID& GetLibrary() const { return myLibrary; }

private:
    cBenchServiceRun myRun;
    std::vector<zOID> myItems;
    zOID myLibrary;
};

class cCodeKept : public zCallback {
public:
    explicit cCodeKept(uint16_t& theCode) : myCode(theCode) {}
    void Invoke(uint16_t theCode) override { myCode = theCode; }

private:
    uint16_t& myCode;
};

class Client {
public:
    Client(const fs::path& theHome, const Service& theService)
        : myClient(theHome, theService.GetPort(), "demo", "orvane", Fail, "[Preferences]\nKeepCopies=0\n"),
          myService(theService), mySaved(theHome / "saved")
    {
        fs::create_directories(mySaved);
        // The first session of a home stores what working off line needs; the days come after.
        myClient.RunUntil(IsTaskListWorkedOff, "the Task List was not worked off");
        Disconnect();
    }

    // A message to the member "second" with a body, in Drafts, as a saved draft is.
    static zOID Compose(const std::string& theTitle)
    {
        const zOID id = ComposeDraft("second", theTitle, "The storm photos are in the library.\rSee you tonight.\r");
        if (id.IsNull())
            Fail("no message was made");
        return id;
    }

    void Day(int theDay)
    {
        uint16_t code = 0;
        myClient.GetApp().Connect("demo", "orvane", std::make_unique<cCodeKept>(code));
        myClient.RunUntil([&] { return code != 0; }, "no answer to the login");
        if (code != zzKesApp::ID_CMD_CONNECTED)
            Fail("the login failed with " + std::to_string(code));
        myClient.RunUntil(IsTaskListWorkedOff, "the Task List was not worked off");
        for (const zOID& item : myService.GetItems())
            myClient.Fetch(item, zReplicateParameters(kWholeItem, kPriority), kPriority);
        myClient.Fetch(myService.GetLibrary(), zReplicateParameters(kWholeItem & ~zPod::kFileKind, kPriority), kPriority);
        {
            zItemLocker locker(myService.GetLibrary());
            auto* library = locker.GetPtrAs<zLibraryMsg>();
            if (!library || library->QueueDownload(mySaved.string(), true).IsNull())
                Fail("the download was not queued");
        }
        myClient.RunUntil([&] {
            zItemLocker locker(myService.GetLibrary());
            auto* library = locker.GetPtrAs<zLibraryMsg>();
            return library && library->HasLibFlag(zLibraryMsg::kSaved | zLibraryMsg::kNotAllSaved);
        }, "the download did not end");
        {
            const zOID message = Compose("Storm photos, day " + std::to_string(theDay));
            zItemLocker locker(message);
            uint16_t status = 1;
            locker.GetPtrAs<zMailMsg>()->Send(zMailMsg::kUserSend, status);
            if (status != 0)
                Fail("the send was refused");
        }
        myClient.RunUntil([] { return ChildCount(kMailOutgoingFolderzOID) == 0 && IsTaskListWorkedOff(); },
                          "the mail was not sent");
        Disconnect();
    }

    // The parts that the service holds of theItem, as its record in the store says.
    static uint16_t PartsOf(const zOID& theItem)
    {
        zItemLocker locker(theItem);
        auto* item = locker.GetPtrAs<zItem>();
        if (!item)
            Fail("an item of the day is not in the store");
        return uint16_t(kRecordExtent | (item->HasSecondary() ? kSecondaryExtent : 0)
                        | ((item->GetFlags() & zItem::kContentKinds) << 2));
    }

    // Whether the day left what it fetched and saved in the store and the directory.
    void Check()
    {
        {
            zItemLocker locker(myService.GetLibrary());
            auto* library = locker.GetPtrAs<zLibraryMsg>();
            if (!library || !library->HasLibFlag(zLibraryMsg::kSaved) || !fs::is_regular_file(mySaved / "NOTEPAD" / "notepad.txt"))
                Fail("the files were not saved");
        }
        for (const zOID& item : myService.GetItems())
            if (!item.IsInStore(kSecondaryIndex))
                Fail("an item of the day came without its body");
    }

private:
    void Disconnect()
    {
        myClient.GetApp().Disconnect();
        myClient.RunUntil([&] { return !IsConnected() && myClient.GetApp().GetConnection() == nullptr; },
                          "the session did not end");
    }

    cBenchClient myClient;
    const Service& myService;
    fs::path mySaved;
};

// A message's record and body as they go up, taken from a message the client composed, with the
// message's id where it stands in them.
class MailParts {
public:
    explicit MailParts(const zOID& theMessage) : myID(theMessage)
    {
        zItemLocker locker(theMessage);
        zItemLocker body(theMessage, kSecondaryIndex);
        if (!locker.GetPtrAs<zMailMsg>() || !body)
            Fail("the template message is not whole");
        myParts.push_back(lsWireParts::Record(*locker.GetPtr(), false).myBytes);
        myParts.push_back(lsWireParts::Record(*body.GetPtr(), false).myBytes);
    }

    // The parts with theID in place of the template's id.
    std::vector<std::vector<uint8_t>> Under(const zOID& theID) const { return UnderID(myParts, myID, theID); }

private:
    zOID myID;
    std::vector<std::vector<uint8_t>> myParts;
};

// The day's transfers by the wire client alone, one answer awaited after another, on a session of
// its own for each day.
class Wire {
public:
    // theParts: what the service holds of each item of the day, by its item.
    Wire(uint16_t thePort, const Service& theService, const MailParts& theMail, std::map<zOID, uint16_t> theParts)
        : myPort(thePort), myService(theService), myMail(theMail), myParts(std::move(theParts))
    {
    }

    // Returns the messages that came for the day's requests.
    size_t Day()
    {
        lsWireClient wire;
        myArrived = 0;
        if (!wire.Connect(myPort))
            Fail("the wire client cannot connect");
        const std::optional<cCommFrame> welcome = wire.Login("demo", "orvane");
        if (!welcome || welcome->myType != cCommFrame::Welcome)
            Fail("the wire client's login was refused");
        if (wire.Open(kHome) != uint16_t(0))
            Fail("the home channel did not open");
        // Check Mail: the mail catalog's circuit, then what came since the last look.
        zOODBApplicationIDMappingSR mapping(kMail);
        wire.Send(kHome, mapping);
        if (Next<zOODBApplicationIDMappingSM>(wire, "no answer to the mapping")->GetApplicationID() != kMail)
            Fail("the mail catalog has another circuit");
        if (wire.Open(kMail) != uint16_t(0))
            Fail("the mail channel did not open");
        zNewMailMessageListRequestSR newMail(kMailTopFolderzOID, myLastLook);
        wire.Send(kMail, newMail);
        myLastLook = Next<zNewMailMessageListResponseSM>(wire, "no new-mail list")->GetTime().GetValue();
        for (const zOID& item : myService.GetItems())
            Fetch(wire, item, kWholeItem, kPriority);
        // The library message as its window shows it, then its files as the retrieve task asks.
        Fetch(wire, myService.GetLibrary(), kWholeItem & ~zPod::kFileKind, kPriority);
        Fetch(wire, myService.GetLibrary(), zPod::kFileKind, 0);
        // The message: a new id, its parts in a group, and the delivery.
        zNewzOIDRequestSR ask(zOID(kMail, zOID::kTemporaryOrigin, 1), zMailMsg::kClassID);
        wire.Send(kMail, ask);
        const zOID id = Next<zNewzOIDResponseSM>(wire, "no new id")->GetzOID();
        for (const std::vector<uint8_t>& part : myMail.Under(id))
            wire.SendFrame(cCommFrame::Data, kMail, part);
        zEndOfGroupSM end(kMail);
        wire.Send(kMail, end);
        if (Next<zStatusResponseSM>(wire, "no answer to the group")->GetStatus() != 0)
            Fail("the upload was refused");
        zSendMailMsgSM send(id);
        wire.Send(kMail, send);
        if (Next<zStatusResponseSM>(wire, "no answer to the delivery")->GetStatus() != 0)
            Fail("the delivery was refused");
        wire.SendFrame(cCommFrame::Bye, 0, {});
        wire.ReadUntilEnd();
        return myArrived;
    }

private:
    // The next message of class T, past the service's notices (the message of the day).
    template <class T>
    std::unique_ptr<T> Next(lsWireClient& theWire, const char* theFailure)
    {
        for (;;) {
            std::optional<lsWireClient::Arrival> arrival = theWire.ReadMessage();
            if (!arrival)
                Fail(theFailure);
            ++myArrived;
            if (dynamic_cast<zDebugMessage*>(arrival->myObject.get()))
                continue;
            T* typed = dynamic_cast<T*>(arrival->myObject.get());
            if (!typed)
                Fail(std::string(theFailure) + " (a message of class "
                     + std::to_string(arrival->myBytes.size() >= 2 ? arrival->myBytes[0] | arrival->myBytes[1] << 8 : 0)
                     + " came)");
            arrival->myObject.release();
            return std::unique_ptr<T>(typed);
        }
    }

    // One item request for theExtents of theItem, read as frames until every part asked that the
    // service holds has come: the record, the body, and the pods of each kind until the last one of
    // its kind, whose flag says so, has come whole.
    void Fetch(lsWireClient& theWire, const zOID& theItem, uint16_t theExtents, uint16_t thePriority)
    {
        zItemRequestSM request(theItem, theExtents, thePriority);
        theWire.Send(kHome, request);
        const uint16_t due = uint16_t(theExtents & myParts.at(theItem));
        bool isRecordDue = (due & kRecordExtent) != 0;
        bool isBodyDue = (due & kSecondaryExtent) != 0;
        uint16_t kindsDue = uint16_t(due & zPod::kKindBits);
        uint32_t podSize = 0;
        uint16_t podFlags = 0;
        while (isRecordDue || isBodyDue || kindsDue) {
            const std::optional<cCommFrame> frame = theWire.ReadFrame();
            if (!frame || frame->myType != cCommFrame::Data || frame->myPayload.size() < 2)
                Fail("the item came back short");
            ++myArrived;
            zDecompressor source(frame->myPayload.data(), uint32_t(frame->myPayload.size()), zLinearizer::WireForm);
            source.SetPriorityTag(false);
            const uint16_t classID = source.ReadUShort();
            if (classID == zStatusResponseSM::kClassID)
                Fail("the item request was answered with a status");
            if (classID == zDebugMessage::kClassID)
                continue;
            const auto layout = zPodWire::Layout(classID);
            if (layout != zPodWire::kContentPod && layout != zPodWire::kFilePod && layout != zPodWire::kPodPart) {
                // The record comes first, then the body.
                (isRecordDue ? isRecordDue : isBodyDue) = false;
                continue;
            }
            zOID owner;
            source.ReadzOID(owner);
            source.ReadUShort();
            zPodWire::Head head;
            zPodWire::ReadHead(source, layout, head);
            if (layout != zPodWire::kPodPart) {
                podSize = head.myTotalSize;
                podFlags = head.myFlags;
            }
            if ((podFlags & zPod::kSetsOwnerContent) && head.myPosition + head.myCount >= podSize) {
                // 0x100 and 0x200 are one kind of content: the last pod of either ends both.
                const uint16_t kind = uint16_t(podFlags & zPod::kKindBits);
                const uint16_t both = zPod::kKind100 | zPod::kDefaultKind;
                kindsDue &= uint16_t(~((kind & both) ? both : kind));
            }
        }
    }

    uint16_t myPort;
    const Service& myService;
    const MailParts& myMail;
    std::map<zOID, uint16_t> myParts;
    uint32_t myLastLook = 0;
    size_t myArrived = 0;
};

const Service* theService = nullptr;
fs::path theDirectory;
Wire* theWire = nullptr;
int theDay = 0;

// A fresh home for each day; the program's start and its end are not timed.
void BM_DayOurs(benchmark::State& theState)
{
    for (auto _ : theState) {
        theState.PauseTiming();
        const int day = ++theDay;
        {
            Client client(theDirectory / ("home-" + std::to_string(day)), *theService);
            theState.ResumeTiming();
            client.Day(day);
            theState.PauseTiming();
            client.Check();
        }
        theState.ResumeTiming();
    }
}

void BM_DayWire(benchmark::State& theState)
{
    for (auto _ : theState)
        benchmark::DoNotOptimize(theWire->Day());
}

BENCHMARK(BM_DayOurs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_DayWire)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return RunClientBenchmark(argc, argv, "bench-day", [](const fs::path& theDirectory, cRatioReporter& theReporter) {
        Service service(theDirectory / "service");
        // The wire's message is one the client composed, as the day's are.
        std::unique_ptr<MailParts> mail;
        std::map<zOID, uint16_t> parts;
        {
            Client client(theDirectory / "home-0", service);
            mail = std::make_unique<MailParts>(client.Compose("Template"));
            client.Day(0);
            client.Check();
            std::vector<zOID> items = service.GetItems();
            items.push_back(service.GetLibrary());
            for (const zOID& item : items)
                parts[item] = Client::PartsOf(item);
        }
        Wire wire(service.GetPort(), service, *mail, std::move(parts));
        std::printf("wire: %zu messages a day\n", wire.Day());
        ::theDirectory = theDirectory;
        theService = &service;
        theWire = &wire;
        benchmark::RunSpecifiedBenchmarks(&theReporter);
        theService = nullptr;
        theWire = nullptr;
        return theReporter.TimeRatio("BM_DayOurs/iterations:1/real_time", "BM_DayWire/iterations:1/real_time");
    });
}
