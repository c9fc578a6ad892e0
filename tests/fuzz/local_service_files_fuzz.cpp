// What the local service reads besides the wire: its members file, its id counters, its
// service.ini, the lines of its control socket, its folder book, its ledger and its issued ids. The first byte picks the
// reader; the files go into a directory of the run's own that is removed at exit.

#include "localservice/fault_command.h"
#include "localservice/folder_book.h"
#include "localservice/id_counters.h"
#include "localservice/issued_ids.h"
#include "localservice/ledger.h"
#include "localservice/member_table.h"
#include "localservice/service_config.h"

#include "tests/fuzz/fuzz_files.h"

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

// Dispatches on data[0] % 7 and treats the remaining bytes as text. Six cases write that text
// under a fixed file name and load it back from the shared TheRoot() directory; case 3 parses it
// in memory. Five of the six then query the loaded object, so lookups also run on odd data.
// Results are dropped, so a run fails by crashing or by letting an exception escape. Each seed
// starts with its case number, so the cases and the seed prefixes have to change together.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
void OrvaneFuzzSeeds(std::vector<std::string>& seeds);

namespace {

const cFuzzDirectory& TheRoot()
{
    // Created on first use and kept for the life of the process, so one directory serves every run
    // instead of one per input.
    static const cFuzzDirectory theRoot("local-service-files");
    return theRoot;
}

void Write(const char* theName, std::string_view theText) { TheRoot().Write(theName, theText); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // data[0] needs one byte; a size of 1 is allowed and gives the reader an empty text. The cap
    // leaves at most 65,535 bytes of text.
    if (size < 1 || size > 0x10000)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 7) {
    case 0: {
        Write("members.txt", text);
        const lsMemberTable members = lsMemberTable::Load(TheRoot().GetPath());
        for (const lsMemberTable::Member& member : members.GetMembers())
            (void)members.Find(member.myName);
        break;
    }
    case 1: {
        Write("counters.txt", text);
        const lsIdCounters counters = lsIdCounters::Load(TheRoot().GetPath());
        (void)counters.PeekNext(4101);
        break;
    }
    case 2:
        Write("service.ini", text);
        (void)lsServiceConfig::Read(TheRoot().GetPath());
        break;
    case 3: {
        std::string error;
        (void)lsFaultCommand::Parse(text, error);
        break;
    }
    case 4: {
        Write("folders.txt", text);
        lsFolderBook book = lsFolderBook::Load(TheRoot().GetPath());
        (void)book.GetDelta(kSuperFolderzOID, 0, {kSuperFolderzOID});
        (void)book.Reconcile(kSuperFolderzOID, {kSuperFolderzOID}, 1'700'000'000);
        (void)book.Prune(1'700'000'000);
        break;
    }
    case 5: {
        Write("issued.txt", text);
        // Only here does a std::runtime_error count as a normal refusal. In the other cases, and
        // for unrelated exception types here, a throw leaves the function and ends the run as a
        // failure.
        try {
            const lsIssuedIds issued = lsIssuedIds::Load(TheRoot().GetPath());
            (void)issued.IsIssuedTo(zOID(10'000'000, 4097), "demo");
        } catch (const std::runtime_error&) {
            // A damaged file is refused by name and line.
        }
        break;
    }
    default: {
        Write("ledger.txt", text);
        const lsLedger ledger = lsLedger::Load(TheRoot().GetPath());
        for (const lsLedger::Entry& entry : ledger.GetEntries())
            (void)ledger.GetTotal(entry.myMember);
        break;
    }
    }
    return 0;
}

void OrvaneFuzzSeeds(std::vector<std::string>& seeds)
{
    // The explicit length keeps the NUL: std::string("\0") would be empty, and the 'd' of demo
    // (100 % 7 = 2) would then send this member line to the service.ini reader.
    seeds.push_back(std::string("\0", 1) + "demo\t$argon2id$v=19$m=65536,t=2,p=1$c2FsdHNhbHQ$aGFzaA\teditor\n");
    // The prefix stays in a literal of its own, since "\14101" would be read as octal \141, the
    // letter 'a', followed by "01".
    seeds.push_back(std::string("\1") + "4101 10000005\n4112 10000000\n");
    seeds.push_back(std::string("\2") + "[Service]\nIdleTimeout=5\nMotd=Hello\n[Catalogs]\n4200=4300\n");
    for (const char* line : {"status 2054 14 once", "raw 4101 2708FFFF", "delay * 250", "notify Back soon."})
        seeds.push_back(std::string("\3") + line);
    seeds.push_back(std::string("\4") + "F 1005000000000001 contribute 1700000000\n"
                                         "E 1005000000000001 1700000100 added 1005000000002710 demo\n"
                                         "E 1005000000000001 1700000200 removed 1005000000002710\n"
                                         "K 1005000000000001 1005000000002711\n");
    // Changes and a sent mark appended after the whole book, the last one cut short.
    seeds.push_back(std::string("\4") + "F 1005000000000001 contribute 1700000000\n"
                                         "K 1005000000000001 1005000000002711\n"
                                         "E+ 1005000000000001 1700000100 added 1005000000002712 demo\n"
                                         "B+ 1005000000000001 1700000200 removed 1005000000002711\n"
                                         "S 1001000000989680\n"
                                         "E+ 1005000000000001 1700000300 mov");
    // The last line stops inside its first field, as an interrupted write would leave it.
    seeds.push_back(std::string("\5") + "1001000000989680 61 demo\n1001000000989681 59 Second Member\n10010000");
    seeds.push_back(std::string("\6") + "1005000000002710 2 20 1700000300 demo\n1005000000002710 3 10 1700000400 Second Member\n");
}
