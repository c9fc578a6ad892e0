// The read path of the task list's records as the store keeps them: one record in stored form read
// through the constructor table as a task, a retrieve, subscribe or yield task, a task list or a
// subscription, and, when it reads, written again and read back to the same bytes.

#include "items/db_constructors.h"
#include "platform/core/error.h"
#include "store/linearizer.h"
#include "tasks/replicate_task.h"
#include "tasks/subscribe_task.h"
#include "tasks/check_mail_task.h"
#include "tasks/subscription.h"
#include "tasks/task.h"
#include "tasks/task_manager.h"
#include "tasks/yield_task.h"
#include "tests/fuzz/fuzz_records.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
void OrvaneFuzzSeeds(std::vector<std::string>& seeds);

namespace {

void EnsureReady()
{
    static bool isReady = false;
    if (isReady)
        return;
    static zDBConstructors theTable;
    RegisterTaskClasses();
    zSMTaskManager::RegisterClass();
    RegisterStorableClass(zReadTransferable<zSubscription>, zSubscription::kClassID);
    RegisterStorableClass(zReadTransferable<zUpdateSubscription>, zUpdateSubscription::kClassID);
    isReady = true;
}

std::vector<uint8_t> Stored(zTransferable& theObject)
{
    return FuzzRecordBytes(theObject, zLinearizer::StoreForm);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0x10000)
        return 0;
    EnsureReady();
    FuzzRecordRoundTrip(data, size, zLinearizer::StoreForm);
    return 0;
}

void OrvaneFuzzSeeds(std::vector<std::string>& seeds)
{
    EnsureReady();
    auto add = [&](zTransferable& theObject) {
        const std::vector<uint8_t> bytes = Stored(theObject);
        seeds.emplace_back(bytes.begin(), bytes.end());
    };
    const zOID item(0x100u, uint16_t(4101));
    zSMTask task("Update", item, {true, true, false});
    add(task);
    zSMReplicateTask retrieve(item, 0x0FC0, 3, false, 40);
    add(retrieve);
    zSMSubscribeTask subscribe(item, 0x22C0, 0);
    add(subscribe);
    zSMCheckMailTask checkMail;
    add(checkMail);
    zSMYieldTask yield(kTaskManagerzOID, "System Yield Task", {});
    add(yield);
    zSMTaskManager list(kTaskManagerzOID);
    add(list);
    zSubscription subscription;
    add(subscription);
}
