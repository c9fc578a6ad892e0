// What the local service reads from a DATA frame: the message head, then the message through the
// client's request classes in the session's form (the first byte picks it: priority tag on or
// off). Nothing is ever built from bytes that do not read whole.

#include "localservice/request_handler.h"
#include "query/query_messages.h"
#include "items/oid.h"
#include "items/simple_list.h"
#include "protocol/application_id_mapping.h"
#include "protocol/cancel_requests.h"
#include "protocol/change_password.h"
#include "protocol/item_request.h"
#include "protocol/list_request.h"
#include "protocol/new_zoid_request.h"
#include "protocol/service_message.h"
#include "store/linearizer.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

// Passes the bytes after the first to ReadHead and Decode with the same tag setting, then checks
// one thing: Decode must not return both an object and an error. ReadHead's result is dropped. The
// seeds go the opposite way: OrvaneFuzzSeeds builds real messages, Bytes writes them in wire form,
// and the selector byte put in front matches the tag they were written with. Both entry points
// register the classes first, so neither depends on the other having run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
void OrvaneFuzzSeeds(std::vector<std::string>& seeds);

namespace {

// The tag is set before Linearize because it has to be in place when the message writes itself.
// The result is copied out since the linearizer is destroyed on return.
std::vector<uint8_t> Bytes(zServiceMessage& theMessage, bool theTag)
{
    zLinearizer out(0, zLinearizer::WireForm);
    out.SetPriorityTag(theTag);
    theMessage.Linearize(out);
    return std::vector<uint8_t>(out.GetBuffer(), out.GetBuffer() + out.GetLength());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The upper limit is the selector byte plus 4,096 message bytes; a size of 1 gives an empty
    // message.
    if (size < 1 || size > 4097)
        return 0;
    lsRequestHandler::RegisterClasses();
    const bool tag = (data[0] & 1) != 0;
    const std::span<const uint8_t> message(data + 1, size - 1);
    (void)lsRequestHandler::ReadHead(message, tag);
    lsRequestHandler::Decoded decoded = lsRequestHandler::Decode(message, tag);
    // An error without an object is an ordinary refusal and passes. Both together break the rule,
    // and abort() turns that into a crash the fuzzer reports.
    if (decoded.myObject && !decoded.myError.empty()) {
        std::fprintf(stderr, "a message that did not read was built anyway\n");
        std::abort();
    }
    return 0;
}

void OrvaneFuzzSeeds(std::vector<std::string>& seeds)
{
    lsRequestHandler::RegisterClasses();
    const zOID item(0x0A0B0C0Du, 4101);
    ListOfUSHORT numbers;
    numbers.Append(12);
    numbers.Append(13);
    ListOfUSHORT priorities;
    priorities.Append(6);
    priorities.Append(6);
    std::vector<std::unique_ptr<zServiceMessage>> messages;
    messages.push_back(std::make_unique<zOODBApplicationIDMappingSR>(4110));
    messages.push_back(std::make_unique<zNewzOIDRequestSR>(zOID(4112, zOID::kTemporaryOrigin, 5), 65));
    messages.push_back(std::make_unique<zItemRequestSM>(item, 0x2FC0, 6));
    messages.push_back(std::make_unique<zListDeltaRequestSR>(item, 46, 1000));
    messages.push_back(std::make_unique<zCancelRequestsSR>(4101, &numbers, &priorities));
    messages.push_back(std::make_unique<zChangePasswordSM>(0, 0, "old", "new"));
    zSimplezOIDList folders;
    folders.Append(item);
    messages.push_back(std::make_unique<zSendQueryRequestSM>(zOID::Local(4118, 3), 46, 5, folders, " ",
                                                             "( 4 = \"storm\" ) AND ( 135 @ [30] )",
                                                             zSortCriterion::Keys{{{135, 1}, {0, 0}, {4, 0}}}, 0, 100));
    messages.push_back(std::make_unique<zAttributeQueryRequestSM>(119, 5, folders, "( 4 = \"a\" )", "Te", 0));
    // Eight messages written twice give 16 seeds, the untagged ones first, so Linearize runs twice
    // on each object.
    for (bool tag : {false, true})
        for (const auto& message : messages) {
            std::vector<uint8_t> bytes = Bytes(*message, tag);
            // The count-and-character constructor keeps the '\0' prefix, which a C string would
            // lose.
            std::string seed(1, tag ? '\1' : '\0');
            seed.append(bytes.begin(), bytes.end());
            seeds.push_back(std::move(seed));
        }
}
