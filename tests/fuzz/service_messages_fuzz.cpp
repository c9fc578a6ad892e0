// The read path of everything that arrives from the service: one message in wire form (with or
// without the leading request code, chosen by the first byte) read through ReadArrival, let act
// on itself, and, for a message, written again and read back to the same bytes; a pod's further
// part is also read where it lies, as the read entry takes the parts of a pod that is arriving.
// Pods go into a store-less cache over a data directory inside the run's home.

#include "items/db_constructors.h"
#include "platform/core/dyn_string.h"
#include "platform/core/error.h"
#include "protocol/application_id_mapping.h"
#include "protocol/debug_message.h"
#include "protocol/list_response.h"
#include "protocol/new_zoid_request.h"
#include "protocol/service_classes.h"
#include "protocol/small_responses.h"
#include "protocol/status_response.h"
#include "query/query_manager.h"
#include "query/query_messages.h"
#include "query/text_widget_manager.h"
#include "store/data_directory.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "store/object_cache.h"
#include "store/object_store_settings.h"
#include "store/pod_transfer.h"
#include "tests/fuzz/service_id.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// One input gets up to three readings: the message through ReadArrival, the same bytes afresh as a
// pod part, and, for a zServiceMessage, its own encoding after it has handled itself. Run guards
// these stages, turning a cError into false so that a refused reading does not end the program.
// The constructor table, cache and registrations are set up once by EnsureReady and shared by
// later inputs, so both the target and the seed builder call it first. Bytes and AddServiceID work
// as a pair: together they give the form that is read back.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
void OrvaneFuzzSeeds(std::vector<std::string>& seeds);

namespace {

constexpr zOID kItem{0x01020304u, 4101};
constexpr zOID kFolder{0x0A0B0C0Du, 4101};

// The run's home: $ORVANE_HOME when the fuzz program made one, else a directory of our own that
// goes at exit.
std::filesystem::path TheHome()
{
    // The lambda runs on the first call only, so a later change of the environment variable has no
    // effect.
    static std::filesystem::path theHome = [] {
        if (const char* home = std::getenv("ORVANE_HOME"); home && *home)
            return std::filesystem::path(home);
        // mkdtemp writes the chosen name over the X's in place, which is why it gets a mutable
        // string.
        std::string pattern = (std::filesystem::temp_directory_path() / "service-messages-XXXXXX").string();
        const char* dir = mkdtemp(pattern.data());
        if (!dir)
            std::abort();
        std::filesystem::path made = dir;
        // Made only on this branch, so a directory given by the environment is not removed. It
        // keeps its own copy of the path because it is constructed before theHome is complete and
        // therefore destroyed after it.
        static struct cRemove {
            std::filesystem::path myPath;
            ~cRemove()
            {
                // The overload with an error code reports a failed removal without throwing, since
                // an exception leaving a destructor would end the program.
                std::error_code ignored;
                std::filesystem::remove_all(myPath, ignored);
            }
        } theRemove{made};
        return made;
    }();
    return theHome;
}

void EnsureReady()
{
    static bool isReady = false;
    if (isReady)
        return;
    // Function statics, so they outlive this call and are still there for later inputs.
    static zDBConstructors theTable;
    static zHashTable theCache;
    const std::filesystem::path root = TheHome() / "messages";
    std::filesystem::create_directories(root);
    zObjectStoreSettings::Get().myRootDirectory = cDynString(root.string() + "/");
    PrepareDataDirectory();
    RegisterServiceClasses();
    zQueryResultSM::RegisterClass();
    zAttributeResultSM::RegisterClass();
    zQueryManager::RegisterClass();
    // Set last, so a setup that throws part way is not taken as finished.
    isReady = true;
}

// Writes a message in wire form. theTag must equal the setting of the decompressor that reads the
// bytes, or the two disagree about whether a request code comes first.
std::vector<uint8_t> Bytes(zTransferable& theMessage, bool theTag)
{
    zLinearizer out(0, zLinearizer::WireForm);
    out.SetPriorityTag(theTag);
    theMessage.Linearize(out);
    return std::vector<uint8_t>(out.GetBuffer(), out.GetBuffer() + out.GetLength());
}

// Only cError counts as a refusal; an exception of another type passes through and stops the fuzz
// run.
template <class F>
bool Run(F&& theWork)
{
    try {
        theWork();
        return true;
    } catch (const cError&) {
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 0x10000)
        return 0;
    EnsureReady();
    // Only the lowest bit counts: a first byte of 3 reads with the tag, 2 without it.
    const bool tag = (data[0] & 1) != 0;
    std::unique_ptr<zTransferable> arrived;
    Run([&] {
        zDecompressor source(data + 1, uint32_t(size - 1), zLinearizer::WireForm);
        source.SetPriorityTag(tag);
        arrived = ReadArrival(source);
    });
    // A second decompressor starts over at the first byte, as the one above has already moved
    // through the data. The request code, when there is one, has to be skipped before the class id
    // can be compared, and the head must be read before Take is given the part.
    Run([&] {
        zDecompressor source(data + 1, uint32_t(size - 1), zLinearizer::WireForm);
        source.SetPriorityTag(tag);
        if (source.ReadsRequestCode())
            source.ReadUShort();
        if (source.ReadUShort() != zPodPart::kClassID)
            return;
        const zPodPart::Arrival arrival = zPodPart::ReadHead(source);
        zPodPart::Take(source, arrival);
    });
    // The cast also gives null when nothing arrived, so a failed reading and an object that is no
    // service message both end here.
    auto* message = dynamic_cast<zServiceMessage*>(arrived.get());
    if (!message)
        return 0;
    message->SetCatalogID(4101);
    // The result is ignored on purpose: a message that refuses to act must still survive being
    // written and read.
    Run([&] { message->HandleReceived(); });
    std::vector<uint8_t> again;
    if (!Run([&] { again = Bytes(*message, tag); }))
        return 0;
    // For an answer about one id, the writing lacks the id that the reader expects at the end. The
    // same 8 bytes are added to the second writing, or the comparison would differ in length.
    AddServiceID(*message, again);
    std::vector<uint8_t> twice;
    const bool isRead = Run([&] {
        zDecompressor source(again.data(), uint32_t(again.size()), zLinearizer::WireForm);
        source.SetPriorityTag(tag);
        std::unique_ptr<zTransferable> read = ReadArrival(source);
        twice = Bytes(*read, tag);
        AddServiceID(*read, twice);
    });
    // The bytes came from the message's own writer, so a refusal is as much a failure as a
    // difference.
    if (!isRead || twice != again) {
        std::fprintf(stderr, "a message's own bytes do not read back to themselves\n");
        std::abort();
    }
    zNewzOIDRequestSR::ClearPending();
    return 0;
}

void OrvaneFuzzSeeds(std::vector<std::string>& seeds)
{
    EnsureReady();
    std::vector<std::unique_ptr<zTransferable>> messages;
    messages.push_back(std::make_unique<zStatusResponseSM>(zStatusResponseSM::MakeAnswer(5, 37, kItem)));
    messages.push_back(std::make_unique<zNewzOIDResponseSM>(uint16_t(9), kItem, 0u));
    messages.push_back(std::make_unique<zOODBApplicationIDMappingSM>(uint16_t(3), uint16_t(4102), 4300u));
    messages.push_back(std::make_unique<zItemUpToDateSM>(uint16_t(4), kItem));
    messages.push_back(std::make_unique<zDebugMessage>(uint16_t(2), "maintenance at noon"));
    auto contents = std::make_unique<zListContentsSM>(kFolder, 46, 8);
    contents->GetIDs().Append(kItem);
    messages.push_back(std::move(contents));
    auto delta = std::make_unique<zListDeltaContentsSM>(kFolder, 46, 8);
    delta->GetPositionList().Append(1);
    delta->GetAddedList().Append(kItem);
    delta->GetRemovedList().Append(kFolder);
    messages.push_back(std::move(delta));
    auto result = std::make_unique<zQueryResultSM>(kFolder, 46, 9);
    result->GetIDs().Append(kItem);
    result->SetMoreFlag(1);
    result->SetContext(77);
    result->SetFoundCount(501);
    messages.push_back(std::move(result));
    auto values = std::make_unique<zAttributeResultSM>(uint16_t(10));
    values->AddValue("Text");
    values->AddValue("Program");
    messages.push_back(std::move(values));
    auto form = std::make_unique<zQueryManager>(kDefaultQueryManagerzOID);
    form->GetAttributeManagers().Append(std::make_unique<zAttributeManager>("Title", 4, std::make_unique<zTextWidgetManager>()));
    form->GetSortCriteria()[0] = {4, 1};
    messages.push_back(std::move(form));
    // Each message is seeded twice, with and without the tag, and the leading byte records which,
    // so the target reads it with the matching setting.
    for (bool tag : {false, true}) {
        for (const auto& message : messages) {
            std::vector<uint8_t> bytes = Bytes(*message, tag);
            AddServiceID(*message, bytes);
            std::string seed(1, tag ? '\1' : '\0');
            seed.append(bytes.begin(), bytes.end());
            seeds.push_back(std::move(seed));
        }
    }
    // A pod's first message and a part, laid out by the pod wire helper; and first messages for
    // parts that cannot hold a pod (the record, the secondary) and for the null id.
    struct PodSeed {
        zPodWire::Layout myLayout;
        zOID myOwner;
        uint16_t myPart;
    };
    const PodSeed kPodSeeds[] = {{zPodWire::kContentPod, kItem, 3},      {zPodWire::kPodPart, kItem, 3},
                                 {zPodWire::kContentPod, kItem, 0},      {zPodWire::kContentPod, kItem, 1},
                                 {zPodWire::kFilePod, kItem, 1},         {zPodWire::kContentPod, zOID(), 3}};
    for (const PodSeed& pod : kPodSeeds) {
        zLinearizer out(0, zLinearizer::WireForm);
        out.SetPriorityTag(false);
        // The layout's value doubles as the leading class id, which the target compares with
        // zPodPart::kClassID. The fields must be written in the order the reader takes them: class
        // id, owner, a short, then the head.
        out.WriteUShort(pod.myLayout);
        out.WritezOID(pod.myOwner);
        out.WriteUShort(0);
        zPodWire::Head head;
        head.myPart = pod.myPart;
        head.myTotalSize = 10;
        // The pod is 10 bytes in all and each message carries 5, so a kPodPart holds bytes 5 to 9
        // and a first message bytes 0 to 4.
        head.myPosition = pod.myLayout == zPodWire::kPodPart ? 5 : 0;
        head.myCount = 5;
        zPodWire::WriteHead(out, pod.myLayout, head);
        out.WriteBytes("abcde", 5);
        std::string seed(1, '\0');
        seed.append(reinterpret_cast<const char*>(out.GetBuffer()), out.GetLength());
        seeds.push_back(std::move(seed));
    }
}
