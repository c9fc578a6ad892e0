// Mail through the Task List against the same bytes over a plain line:
//   ours: the real client in this process (offscreen), logged in to the real ovservice, composes
//         200 messages with a 2 KB body to its own member and sends them ([Preferences]
//         KeepCopies=0): each gets its permanent id, its send task uploads its record, body and
//         pod in a group and asks for the delivery; then Check Mail fetches the 200 back into the
//         Inbox, bodies and all;
//   wire: a second member on a line of its own, in the same run, does what those 200 need of the
//         service one after another: a new id, the upload of the same parts (the bytes of a
//         message the client composed alike) under it, and an item request that brings them back.
// The last line is "ratio: <ours / wire>", of the best of 5 runs of each side; the goal is at most 2.

#include "bench/bench_client.h"
#include "bench/bench_mail_steps.h"
#include "bench/bench_words.h"
#include "bench/frame_line.h"
#include "bench/local_service_run.h"
#include "bench/loopback_socket.h"
#include "bench/ratio_reporter.h"
#include "items/db_constructors.h"
#include "items/folder.h"
#include "items/item_locker.h"
#include "localservice/document_text.h"
#include "localservice/item_pods.h"
#include "localservice/wire_parts.h"
#include "messaging/mail_msg.h"
#include "protocol/end_of_group.h"
#include "protocol/item_request.h"
#include "protocol/new_zoid_request.h"
#include "protocol/status_response.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "tasks/task.h"
#include "tasks/task_manager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kMessages = 200;
constexpr size_t kBodyBytes = 2048;
constexpr uint16_t kMailChannel = 4097;
// Record, body and every pod: what Check Mail's fetch asks of a message too.
constexpr uint16_t kWholeItem = 0x0FC0;

[[noreturn]] void Fail(const std::string& theWhat)
{
    throw std::runtime_error(theWhat);
}

class Service {
public:
    explicit Service(const fs::path& theDirectory) : myRun(WriteContent(theDirectory), theDirectory / "root", Fail) {}

    uint16_t GetPort() const { return myRun.GetPort(); }

private:
    static fs::path WriteContent(const fs::path& theDirectory)
    {
        const fs::path content = theDirectory / "content";
        fs::create_directories(content / "top");
        fs::create_directories(content / "members");
        std::ofstream(content / "top/folder.txt") << "Id: SUPERFOLDER\nTitle: Orvane Central\n";
        std::ofstream(content / "members/bench.member") << "Password: bench-pw\n";
        std::ofstream(content / "members/wire.member") << "Password: wire-pw\n";
        return content;
    }

    cBenchServiceRun myRun;
};

// The body of every message: words, in lines as a mail body has them.
std::string Body()
{
    std::string text = MakeBenchParagraphs(40, "\r", 12);
    text.resize(kBodyBytes, ' ');
    return text;
}

class Client {
public:
    Client(const fs::path& theHome, const Service& theService)
        : myClient(theHome, theService.GetPort(), "bench", "bench-pw", Fail, "[Preferences]\nKeepCopies=0\n"),
          myBody(Body())
    {
        // The connection works the Task List off first, Check Mail among it; the rounds come after.
        myClient.RunUntil(bench_mail_steps::IsTaskListWorkedOff, "the Task List was not worked off");
    }

    // A message to the user's own member with the body, in Drafts, as a saved draft is.
    zOID Compose(const std::string& theTitle)
    {
        const zOID id = bench_mail_steps::ComposeDraft("bench", theTitle, myBody);
        if (id.IsNull())
            Fail("no message was made");
        return id;
    }

    // Composes and sends theCount messages, then checks mail until all of them are in.
    void SendAndFetch(int theCount, int theRound)
    {
        const std::string prefix = "Round " + std::to_string(theRound) + " #";
        for (int at = 0; at < theCount; ++at) {
            const zOID id = Compose(prefix + std::to_string(at));
            zItemLocker locker(id);
            uint16_t status = 1;
            locker.GetPtrAs<zMailMsg>()->Send(zMailMsg::kUserSend, status);
            if (status != 0)
                Fail("a send was refused");
        }
        myClient.RunUntil([] { return bench_mail_steps::ChildCount(kMailOutgoingFolderzOID) == 0; }, "the mail was not all sent");
        {
            zItemLocker locker(kTaskManagerzOID);
            auto* list = locker.GetPtrAs<zSMTaskManager>();
            list->DoThisNext(list->IndexOf(kCheckMailTaskzOID));
        }
        myClient.RunUntil([&] { return Arrived(prefix).size() == size_t(theCount) && zReplicateWaiter::GetLiveCount() == 0; },
                          "the mail did not all come back");
    }

    // Takes the messages of the round out of the Inbox and the store.
    void Clear(int theRound)
    {
        for (const zOID& id : Arrived("Round " + std::to_string(theRound) + " #")) {
            {
                zItemLocker inbox(kMailTopFolderzOID);
                inbox.GetPtrAs<zFolder>()->RemoveChild(id);
            }
            if (!id.IsInUse())
                id.DeleteFromStore(zOID::Removal::WithItem);
        }
    }

private:
    // The round's messages in the Inbox whose body has come.
    static std::vector<zOID> Arrived(const std::string& thePrefix)
    {
        std::vector<zOID> found;
        zItemLocker locker(kMailTopFolderzOID);
        auto* inbox = locker.GetPtrAs<zFolder>();
        for (const zOID& child : inbox ? inbox->GetChildIDs() : std::vector<zOID>{}) {
            zItemLocker message(child);
            auto* mail = message.GetPtrAs<zMailMsg>();
            if (mail && mail->GetTitle().View().starts_with(thePrefix) && child.IsInStore(kSecondaryIndex))
                found.push_back(child);
        }
        return found;
    }

    cBenchClient myClient;
    std::string myBody;
};

// The parts of one message as they go on the line, taken from a message the client composed:
// its record, its body and its pods' messages, each with the message's id where it stands.
class MessageParts {
public:
    explicit MessageParts(const zOID& theMessage) : myID(theMessage)
    {
        lsItemPods::NormalizeHeldFlags(theMessage);
        zItemLocker locker(theMessage);
        auto* message = locker.GetPtrAs<zMailMsg>();
        message->SetContentKind(lsItemPods::PresentExtents(theMessage));
        myParts.push_back(lsWireParts::Record(*message, false).myBytes);
        zItemLocker body(theMessage, kSecondaryIndex);
        if (!body)
            Fail("the template has no body");
        myParts.push_back(lsWireParts::Record(*body.GetPtr(), false).myBytes);
        for (uint16_t part : lsItemPods::Parts(theMessage)) {
            std::shared_ptr<lsMessageSource> source = lsItemPods::Messages(theMessage, part);
            if (!source)
                Fail("a pod of the template does not read");
            source->Settle();
            while (!source->IsAtEnd()) {
                uint16_t classID = 0;
                const std::span<const uint8_t> bytes = source->Next(classID);
                if (bytes.empty())
                    Fail("a pod message of the template is empty");
                myParts.emplace_back(bytes.begin(), bytes.end());
            }
        }
        std::printf("message: %zu parts, %zu bytes\n", myParts.size(), TotalBytes());
    }

    // The parts under theID.
    std::vector<std::vector<uint8_t>> Under(const zOID& theID) const
    {
        return bench_mail_steps::UnderID(myParts, myID, theID);
    }
    size_t GetCount() const { return myParts.size(); }

private:
    size_t TotalBytes() const
    {
        size_t total = 0;
        for (const std::vector<uint8_t>& part : myParts)
            total += part.size();
        return total;
    }

    zOID myID;
    std::vector<std::vector<uint8_t>> myParts;
};

// The second member's line: each message's service work, one round trip after another.
class Wire {
public:
    Wire(uint16_t thePort, const MessageParts& theParts) : myLine(ConnectToLoopback(thePort), Fail), myParts(theParts)
    {
        myLine.LogIn("wire", "wire-pw", kMailChannel);
    }

    void UploadAndFetch()
    {
        zNewzOIDRequestSR ask(zOID(kMailChannel, zOID::kTemporaryOrigin, 1), zMailMsg::kClassID);
        Send(ask);
        auto answer = Read<zNewzOIDResponseSM>("no new id");
        const zOID id = answer->GetzOID();
        for (const std::vector<uint8_t>& part : myParts.Under(id))
            myLine.Send(cCommFrame::Data, kMailChannel, part);
        zEndOfGroupSM end(kMailChannel);
        Send(end);
        if (Read<zStatusResponseSM>("no answer to the group")->GetStatus() != 0)
            Fail("the upload was refused");
        zItemRequestSM request(id, kWholeItem, 6);
        Send(request);
        for (size_t at = 0; at < myParts.GetCount(); ++at)
            if (myLine.Next().myType != cCommFrame::Data)
                Fail("the item came back short");
    }

private:
    void Send(zServiceMessage& theMessage)
    {
        zLinearizer out(0, zLinearizer::WireForm);
        out.SetPriorityTag(false);
        theMessage.Linearize(out);
        myLine.Send(cCommFrame::Data, kMailChannel, std::span<const uint8_t>(out.GetBuffer(), out.GetLength()));
    }
    template <class T>
    std::unique_ptr<T> Read(const char* theFailure)
    {
        const cCommFrame frame = myLine.Next();
        zDecompressor source(frame.myPayload.data(), uint32_t(frame.myPayload.size()), zLinearizer::WireForm);
        source.SetPriorityTag(false);
        std::unique_ptr<zTransferable> object = CreateStorable(source);
        T* typed = dynamic_cast<T*>(object.get());
        if (!typed)
            Fail(theFailure);
        object.release();
        return std::unique_ptr<T>(typed);
    }

    cBenchFrameLine myLine;
    const MessageParts& myParts;
};

Client* theClient = nullptr;
Wire* theWire = nullptr;
int theRound = 0;

void BM_MailOurs(benchmark::State& theState)
{
    for (auto _ : theState) {
        const int round = ++theRound;
        theClient->SendAndFetch(kMessages, round);
        theState.PauseTiming();
        theClient->Clear(round);
        theState.ResumeTiming();
    }
}

void BM_MailWire(benchmark::State& theState)
{
    for (auto _ : theState)
        for (int at = 0; at < kMessages; ++at)
            theWire->UploadAndFetch();
}

BENCHMARK(BM_MailOurs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_MailWire)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return RunClientBenchmark(argc, argv, "bench-mail", [](const fs::path& theDirectory, cRatioReporter& theReporter) {
        Service service(theDirectory / "service");
        Client client(theDirectory / "home", service);
        // The wire's bytes are a message composed as the client's are, kept as a draft.
        const MessageParts parts(client.Compose("Template"));
        Wire wire(service.GetPort(), parts);
        theClient = &client;
        theWire = &wire;
        benchmark::RunSpecifiedBenchmarks(&theReporter);
        theClient = nullptr;
        theWire = nullptr;
        return theReporter.TimeRatio("BM_MailOurs/iterations:1/real_time", "BM_MailWire/iterations:1/real_time");
    });
}
