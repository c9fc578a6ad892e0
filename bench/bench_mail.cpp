// Mail through the client against the same bytes through a plain wire client:
//   ours: the real client in this process (offscreen), logged in to the real ovservice over
//         loopback TCP, sends 200 messages with a 2 KB body to its own member through the task
//         list (each a send task: the upload of the message and its body, then the send request)
//         and fetches them back with Check Mail (the new-mail list, then each message with its
//         body); between runs (untimed) the drafts are written and the fetched messages deleted;
//   wire: a second member on a line of its own uploads the same 200 messages part for part (a
//         new id, the record, body and pods as the service serves them, the end of the group) and
//         asks for each of them again with an item request.
// The last line is "ratio: <ours / wire>", of the best of 3 runs of each side; the goal is at most 2.

#include "bench/bench_client.h"
#include "bench/bench_main.h"
#include "bench/frame_line.h"
#include "bench/local_service_run.h"
#include "bench/loopback_socket.h"
#include "bench/ratio_reporter.h"
#include "items/folder.h"
#include "items/item_locker.h"
#include "localservice/document_text.h"
#include "localservice/item_pods.h"
#include "localservice/wire_parts.h"
#include "messaging/mail_msg.h"
#include "platform/core/program_exit.h"
#include "protocol/end_of_group.h"
#include "protocol/item_request.h"
#include "protocol/new_zoid_request.h"
#include "protocol/replicate_parameters.h"
#include "protocol/service_classes.h"
#include "protocol/status_response.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "tasks/check_mail_task.h"
#include "tasks/task.h"
#include "tasks/task_manager.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kMessages = 200;
constexpr size_t kBodySize = 2048;
constexpr uint16_t kMailChannel = zMailMsg::kMailCatalog;
// A record, a body and a pod message each begin with the class id, then the owner's zOID.
constexpr size_t kIDOffset = 2;

[[noreturn]] void Fail(const std::string& theWhat)
{
    throw std::runtime_error(theWhat);
}

std::string Body(int theNumber)
{
    std::string text;
    while (text.size() < kBodySize)
        text += "Message " + std::to_string(theNumber) + " of the benchmark, line " + std::to_string(text.size()) + ".\r";
    text.resize(kBodySize);
    return text;
}

fs::path WriteContent(const fs::path& theDirectory)
{
    const fs::path content = theDirectory / "content";
    fs::create_directories(content / "top");
    fs::create_directories(content / "members");
    std::ofstream(content / "top/folder.txt") << "Id: SUPERFOLDER\nTitle: Orvane Central\n";
    std::ofstream(content / "members/bench.member") << "Password: bench-pw\n";
    std::ofstream(content / "members/wire.member") << "Password: wire-pw\n";
    return content;
}

std::vector<zOID> ChildrenOf(const zOID& theFolder)
{
    zItemLocker locker(theFolder);
    auto* folder = locker.GetPtrAs<zFolder>();
    return folder ? folder->GetChildIDs() : std::vector<zOID>{};
}

size_t TaskCount(const zOID& theList)
{
    zItemLocker locker(theList);
    auto* list = locker.GetPtrAs<zSMTaskManager>();
    return list ? list->GetTaskCount() : 0;
}

// The client's side: drafts written, sent through the task list, fetched back by Check Mail.
class Mailer {
public:
    Mailer(const fs::path& theHome, uint16_t thePort)
        : myClient(theHome, thePort, "bench", "bench-pw", Fail, "[Preferences]\nKeepCopies=0\n")
    {
    }

    // Untimed: the drafts, each with its body, in Drafts.
    void Compose()
    {
        myDrafts.clear();
        for (int i = 0; i < kMessages; ++i) {
            const zOID id = zMailMsg::Create();
            {
                zItemLocker locker(id);
                auto* message = locker.GetPtrAs<zMailMsg>();
                if (!message)
                    Fail("a message could not be made");
                message->SetTitle("Bench " + std::to_string(i));
                message->SetToDisplay("bench");
            }
            if (!lsWriteDocumentText(id, Body(i)) || !AddToFolder(kMailDraftsFolderzOID, id))
                Fail("a draft could not be written");
            myDrafts.push_back(id);
        }
    }

    // Timed: every draft sent, then Check Mail until all of them are in the mail folder whole.
    void SendAndFetch()
    {
        for (const zOID& id : myDrafts) {
            zItemLocker locker(id);
            uint16_t status = 1;
            if (auto* message = locker.GetPtrAs<zMailMsg>())
                message->Send(zMailMsg::kUserSend, status);
            if (status != 0)
                Fail("a message could not be sent");
        }
        myClient.RunUntil([] { return ChildrenOf(kMailOutgoingFolderzOID).empty() && TaskCount(kSystemTaskManagerzOID) == 0; },
                          "the messages were not sent");
        {
            zItemLocker locker(kTaskManagerzOID);
            auto* list = locker.GetPtrAs<zSMTaskManager>();
            if (!list)
                Fail("there is no Task List");
            list->DoThisNext(list->IndexOf(kCheckMailTaskzOID));
        }
        myClient.RunUntil([this] { return Received().size() == size_t(kMessages) && IsCheckMailDone(); },
                          "Check Mail did not bring the messages");
    }

    // The messages Check Mail brought, with their bodies.
    std::vector<zOID> Received() const
    {
        std::vector<zOID> found;
        for (const zOID& child : ChildrenOf(kMailTopFolderzOID)) {
            zItemLocker locker(child);
            auto* message = locker.GetPtrAs<zMailMsg>();
            if (message && message->IsReceivedCopy() && child.IsInStore(kSecondaryIndex))
                found.push_back(child);
        }
        return found;
    }

    // Untimed: the fetched messages go, so that the next run fetches new ones.
    void Forget()
    {
        for (const zOID& id : Received()) {
            RemoveFromFolder(kMailTopFolderzOID, id);
            id.DeleteFromStore(zOID::Removal::WithItem);
        }
    }

private:
    static bool IsCheckMailDone()
    {
        zItemLocker locker(kCheckMailTaskzOID);
        auto* task = locker.GetPtrAs<zSMTask>();
        return task && task->GetStatus() != zSMTask::kRunning && task->GetStatus() != zSMTask::kQueued;
    }

    cBenchClient myClient;
    std::vector<zOID> myDrafts;
};

// The messages that carry one mail message, taken from the client's store as the service
// serves them: the record, the body and each pod's messages.
std::vector<std::vector<uint8_t>> PartsOf(const zOID& theMessage)
{
    std::vector<std::vector<uint8_t>> parts;
    for (const uint16_t part : {kPrimaryIndex, kSecondaryIndex}) {
        zItemLocker locker(theMessage, part);
        auto* object = dynamic_cast<zTransferable*>(locker.GetPtr());
        if (!object)
            Fail("the message is not whole");
        parts.push_back(lsWireParts::Record(*object, false).myBytes);
    }
    for (const uint16_t part : lsItemPods::Parts(theMessage)) {
        std::shared_ptr<lsMessageSource> source = lsItemPods::Messages(theMessage, part);
        if (!source)
            Fail("a pod of the message cannot be read");
        source->Settle();
        while (!source->IsAtEnd()) {
            uint16_t classID = 0;
            const std::span<const uint8_t> bytes = source->Next(classID);
            if (bytes.empty())
                Fail("a pod of the message cannot be read");
            parts.emplace_back(bytes.begin(), bytes.end());
        }
    }
    return parts;
}

// The wire side: the same parts uploaded under new ids and asked for again.
class WireMailer {
public:
    WireMailer(uint16_t thePort, std::vector<std::vector<uint8_t>> theParts)
        : myLine(ConnectToLoopback(thePort), Fail), myParts(std::move(theParts))
    {
        myLine.LogIn("wire", "wire-pw", kMailChannel);
        // What one item request answers, counted once: the same every time.
        const zOID id = Upload();
        Request(id, 0);
        myAnswerCount = myLastCount;
    }

    void Run()
    {
        std::vector<zOID> ids;
        for (int i = 0; i < kMessages; ++i)
            ids.push_back(Upload());
        for (const zOID& id : ids)
            Request(id, myAnswerCount);
    }

    size_t GetBytesPerMessage() const
    {
        size_t total = 0;
        for (const std::vector<uint8_t>& part : myParts)
            total += part.size();
        return total;
    }

private:
    void Send(zServiceMessage& theMessage)
    {
        zLinearizer out(0, zLinearizer::WireForm);
        out.SetPriorityTag(false);
        theMessage.Linearize(out);
        myLine.Send(cCommFrame::Data, kMailChannel, std::span<const uint8_t>(out.GetBuffer(), out.GetLength()));
    }

    std::unique_ptr<zTransferable> Read()
    {
        const cCommFrame frame = myLine.Next();
        if (frame.myType != cCommFrame::Data)
            Fail("the service answered with another frame");
        zDecompressor source(frame.myPayload.data(), uint32_t(frame.myPayload.size()), zLinearizer::WireForm);
        source.SetPriorityTag(false);
        return ReadArrival(source);
    }

    zOID Upload()
    {
        zNewzOIDRequestSR ask(zOID::NewLocalzOID(zMailMsg::kMailCatalog, false), zMailMsg::kClassID);
        Send(ask);
        std::unique_ptr<zTransferable> answer = Read();
        auto* given = dynamic_cast<zNewzOIDResponseSM*>(answer.get());
        if (!given)
            Fail("no new id came");
        const zOID id = given->GetzOID();
        zLinearizer idBytes(0, zLinearizer::WireForm);
        idBytes.WritezOID(id);
        for (std::vector<uint8_t>& part : myParts) {
            std::memcpy(part.data() + kIDOffset, idBytes.GetBuffer(), idBytes.GetLength());
            myLine.Send(cCommFrame::Data, kMailChannel, part);
        }
        zEndOfGroupSM end(zMailMsg::kMailCatalog);
        Send(end);
        for (;;) {
            std::unique_ptr<zTransferable> status = Read();
            auto* code = dynamic_cast<zStatusResponseSM*>(status.get());
            if (!code)
                Fail("the end of the group was not answered");
            if (code->GetStatus() == zStatusResponseSM::kSuccess)
                return id;
            if (code->GetStatus() != 1002)
                Fail("the upload was refused with " + std::to_string(code->GetStatus()));
        }
    }

    // One item request and its answer: theCount messages, or (theCount 0) every part up to
    // the message's last or a status.
    void Request(const zOID& theID, size_t theCount)
    {
        // The extent Check Mail asks for.
        zItemRequestSM request(theID, uint16_t(zReplicateParameters::ExtentToFlags(3)), 6);
        Send(request);
        myLastCount = 0;
        for (;;) {
            std::unique_ptr<zTransferable> arrival = Read();
            ++myLastCount;
            if (theCount != 0 ? myLastCount == theCount
                              : dynamic_cast<zStatusResponseSM*>(arrival.get()) || myLastCount == myParts.size())
                return;
        }
    }

    cBenchFrameLine myLine;
    std::vector<std::vector<uint8_t>> myParts;
    size_t myAnswerCount = 0;
    size_t myLastCount = 0;
};

Mailer* theMailer = nullptr;
WireMailer* theWire = nullptr;

void BM_ClientSendAndCheckMail(benchmark::State& theState)
{
    for (auto _ : theState) {
        theState.PauseTiming();
        theMailer->Compose();
        theState.ResumeTiming();
        theMailer->SendAndFetch();
        theState.PauseTiming();
        theMailer->Forget();
        theState.ResumeTiming();
    }
}

void BM_WireUploadsAndItemRequests(benchmark::State& theState)
{
    for (auto _ : theState)
        theWire->Run();
}

// Real time: the service's part of the work is done in its own process. One run is 200 messages.
BENCHMARK(BM_ClientSendAndCheckMail)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_WireUploadsAndItemRequests)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    cProgramExit::Guard theExitSteps;   // the exit steps (the store's close) run before the statics go
    // Each side's best of 3 runs is compared.
    InitializeRepeated(argc, argv, 3);
    const fs::path directory = MakeRunDirectory("bench-mail");
    if (directory.empty())
        Fail("no temporary directory");
    int result = 0;
    try {
        cBenchServiceRun service(WriteContent(directory), directory / "root", Fail);
        Mailer mailer(directory / "home", service.GetPort());
        // One untimed round first: it shows the parts a message travels in.
        mailer.Compose();
        mailer.SendAndFetch();
        WireMailer wire(service.GetPort(), PartsOf(mailer.Received().front()));
        mailer.Forget();
        std::printf("message: %zu bytes in its parts on the wire\n", wire.GetBytesPerMessage());
        theMailer = &mailer;
        theWire = &wire;
        cRatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        const double ratio = reporter.TimeRatio("BM_ClientSendAndCheckMail/iterations:1/real_time",
                                                "BM_WireUploadsAndItemRequests/iterations:1/real_time");
        std::printf("ratio: %.2f\n", ratio);
        std::fflush(stdout);
        result = ratio > 0 ? 0 : 1;
        theMailer = nullptr;
        theWire = nullptr;
    } catch (const std::exception& theFailure) {
        std::fprintf(stderr, "bench_mail: %s (kept: %s)\n", theFailure.what(), directory.c_str());
        return 1;
    }
    std::error_code error;
    fs::remove_all(directory, error);
    return result;
}
