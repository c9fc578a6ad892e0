#pragma once
// What every fuzz program shares (fuzz_main.cpp): a private home made at start and removed at exit,
// and the run of one input that takes the program's own errors as the answer to bad bytes.

#include "platform/core/error.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
void OrvaneFuzzSeeds(std::vector<std::string>& seeds);

// The program's directory of this run ($ORVANE_HOME), made under the system's temporary directory;
// $XDG_RUNTIME_DIR points inside it too.
const std::filesystem::path& OrvaneFuzzHome();

// Runs theWork on one input: an error of the program's families (xKesGeneral, the class library's
// errors) is the expected answer to bad input; anything else escapes and stops the fuzzer.
template <class F>
int OrvaneFuzzRun(F&& theWork)
{
    try {
        theWork();
    } catch (const cError&) {
    }
    return 0;
}

// Reads the input front to back; past the end every read answers 0, so that any input means
// something.
class cFuzzInput {
public:
    cFuzzInput(const uint8_t* theData, size_t theSize) : myData(theData), mySize(theSize) {}

    bool IsAtEnd() const { return myAt >= mySize; }
    size_t GetRemaining() const { return IsAtEnd() ? 0 : mySize - myAt; }
    uint8_t Byte() { return IsAtEnd() ? 0 : myData[myAt++]; }
    uint16_t U16() { return uint16_t(Byte() | Byte() << 8); }
    uint32_t U32() { return uint32_t(U16()) | uint32_t(U16()) << 16; }
    // Up to theCount bytes (fewer at the end).
    std::string_view Bytes(size_t theCount)
    {
        const size_t n = std::min(theCount, GetRemaining());
        std::string_view bytes(reinterpret_cast<const char*>(myData) + myAt, n);
        myAt += n;
        return bytes;
    }
    std::string_view Rest() { return Bytes(GetRemaining()); }

private:
    const uint8_t* myData;
    size_t mySize;
    size_t myAt = 0;
};
