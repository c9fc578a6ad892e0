// The session log read from a file of any bytes, a few lines added, and read back by the next log.
// The input is a count of lines (u8), each line (a u8 length and its bytes), then the file's bytes.
// The text never passes its limit, and what the next log reads is the start of what this one held.

#include "tasks/task_log.h"

#include "tests/fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

std::filesystem::path LogPath() { return OrvaneFuzzHome() / "session.log"; }

void Check(bool theCondition, const char* theWhat)
{
    if (!theCondition) {
        std::fprintf(stderr, "session log: %s\n", theWhat);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cFuzzInput input(data, size);
    std::vector<std::string> lines(input.Byte() % 16);
    for (std::string& line : lines)
        line = input.Bytes(input.Byte());
    const std::string_view file = input.Rest();
    std::ofstream(LogPath(), std::ios::binary | std::ios::trunc).write(file.data(), std::streamsize(file.size()));

    std::string held;
    {
        zTaskLog log(LogPath().string());
        Check(log.GetText().View().size() <= zTaskLog::kMaxText, "the text read passes the limit");
        for (const std::string& line : lines)
            log.AddLine(line, false);
        held = log.GetText().Std();
        Check(held.size() <= zTaskLog::kMaxText, "the text passes the limit after lines were added");
    }
    zTaskLog next(LogPath().string());
    Check(held.starts_with(next.GetText().View()), "the text read back is not what was written");
    return 0;
}

void OrvaneFuzzSeeds(std::vector<std::string>& seeds)
{
    auto line = [](std::string_view theText) { return char(theText.size()) + std::string(theText); };
    const std::string twoLines = std::string(1, char(2)) + line("\tCompleted Update \"Home\"") +
                                 line("*Session ended 12/27/26 at 04:05 PM");
    seeds.push_back(twoLines + "*Session begun 12/27/26 at 04:00 PM\r\n" + std::string(1, '\0'));
    seeds.push_back(twoLines + std::string(zTaskLog::kMaxText + 10, 'x'));
    seeds.push_back(std::string(1, char(12)) + line("a") + line("") + line("b\r\nc"));
}
