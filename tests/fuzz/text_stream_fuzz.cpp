// The blocked and text streams driven by a program of edits read from the input, beside a plain
// string that does the same edits. After every edit the stream must be consistent and hold the
// string's bytes. The first byte is the block size; then each edit is an operation byte and its
// arguments.

#include "platform/core/memory_stream.h"
#include "store/text_stream.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>

namespace {

std::string Content(zTextStream& theStream)
{
    std::string text(theStream.GetLength(), '\0');
    uint32_t count = uint32_t(text.size());
    if (!theStream.ReadAt(text.data(), count, 0) || count != text.size())
        std::abort();
    return text;
}

[[noreturn]] void Differs(int theOperation, const std::string& theModel, const std::string& theStream)
{
    std::fprintf(stderr, "after operation %d the stream holds %zu bytes where %zu were expected\n", theOperation,
                 theStream.size(), theModel.size());
    std::abort();
}

// The clipboard's conversions on a plain string: in, CR LF and lone LF become CR; out, 0x01 bytes
// go and CR becomes CR LF.
std::string ConvertIn(std::string_view theText)
{
    std::string out;
    for (size_t i = 0; i < theText.size(); ++i) {
        if (theText[i] == '\n' && i > 0 && theText[i - 1] == '\r')
            continue;
        out.push_back(theText[i] == '\n' ? '\r' : theText[i]);
    }
    return out;
}

std::string ConvertOut(std::string_view theText)
{
    std::string out;
    for (char c : theText) {
        if (c == '\x01')
            continue;
        out.push_back(c);
        if (c == '\r')
            out.push_back('\n');
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cFuzzInput input(data, size);
    zTextStream stream(uint16_t(1 + input.Byte() % 64));
    std::string model;
    for (int op = 0; !input.IsAtEnd() && op < 200; ++op) {
        const uint8_t code = input.Byte();
        const uint32_t at = input.U16() % (model.size() + 2);
        switch (code % 8) {
        case 0: {   // insert
            const std::string bytes(input.Bytes(input.Byte()));
            uint32_t count = uint32_t(bytes.size());
            const bool isDone = stream.InsertBytes(at, bytes.data(), count);
            if (isDone != (at <= model.size() && !bytes.empty()))
                std::abort();
            if (isDone)
                model.insert(at, bytes);
            break;
        }
        case 1: {   // delete
            const uint32_t count = input.Byte();
            const bool isDone = stream.DeleteBytes(at, count);
            if (isDone != (count > 0 && at + count <= model.size()))
                std::abort();
            if (isDone)
                model.erase(at, count);
            break;
        }
        case 2: {   // move the tail
            const uint32_t to = input.U16() % (model.size() + 64);
            const bool isDone = stream.MoveTail(to, at);
            if (isDone != (to != at && at <= model.size()))
                std::abort();
            if (isDone) {
                const std::string tail = model.substr(at);
                model.resize(std::min(to, at));
                model.resize(to, '\0');
                model += tail;
            }
            break;
        }
        case 3: {   // overwrite in place, extending at the end
            const std::string bytes(input.Bytes(input.Byte()));
            uint32_t count = uint32_t(bytes.size());
            const bool isDone = stream.WriteAt(bytes.data(), count, at);
            if (isDone != (at <= model.size()))
                std::abort();
            if (isDone) {
                if (model.size() < at + bytes.size())
                    model.resize(at + bytes.size());
                model.replace(at, bytes.size(), bytes);
            }
            break;
        }
        case 4: {   // cut or extend
            const uint32_t length = input.U16() % (model.size() + 300);
            stream.SetLength(length);
            model.resize(length, '\0');
            break;
        }
        case 5: {   // paste plain text from the clipboard
            const std::string bytes(input.Bytes(input.Byte()));
            if (at > model.size())
                break;
            stream.Seek(at);
            cMemoryStream source(bytes.data(), uint32_t(bytes.size()));
            const bool convert = code & 0x80;
            const std::string pasted = convert ? ConvertIn(bytes) : bytes;
            const int32_t adjustment = stream.InsertFrom(source, convert);
            if (adjustment != int32_t(pasted.size()) - int32_t(bytes.size()))
                std::abort();
            model.insert(at, pasted);
            break;
        }
        case 6: {   // copy out as plain text for the clipboard
            const uint32_t count = std::min<uint32_t>(input.Byte(), uint32_t(model.size() - std::min<size_t>(at, model.size())));
            if (at > model.size())
                break;
            cMemoryStream target;
            const bool convert = code & 0x80;
            const int32_t adjustment = stream.CopyOut(target, at, count, convert);
            const std::string expected = convert ? ConvertOut(model.substr(at, count)) : model.substr(at, count);
            const std::vector<uint8_t> copied = target.CopyContent();
            if (std::string(copied.begin(), copied.end()) != expected || adjustment != int32_t(expected.size()) - int32_t(count))
                std::abort();
            break;
        }
        case 7: {   // search
            const std::string set(input.Bytes(1 + input.Byte() % 3));
            const int32_t found = stream.FindForward(reinterpret_cast<const uint8_t*>(set.data()), uint32_t(set.size()), at,
                                                     uint32_t(model.size()));
            const size_t expected = at < model.size() ? model.find_first_of(set, at) : std::string::npos;
            if (found != (expected == std::string::npos ? -1 : int32_t(expected)))
                std::abort();
            break;
        }
        }
        if (!stream.IsConsistent())
            std::abort();
        const std::string content = Content(stream);
        if (content != model)
            Differs(code % 8, model, content);
    }
    return 0;
}

void OrvaneFuzzSeeds(std::vector<std::string>& seeds)
{
    // Block size 8, then: insert a line, paste converted text, copy it out converted, search, delete.
    std::string seed = "\x07";
    seed += std::string("\x00\x00\x00\x0e", 4) + "First line\r\nab";
    seed += std::string("\x85\x03\x00\x0c", 4) + "one\r\ntwo\nx\x01";
    seed += std::string("\x86\x00\x00\x20", 4);
    seed += std::string("\x07\x01\x00\x01\r", 5);
    seed += std::string("\x01\x02\x00\x04", 4);
    seed += std::string("\x02\x01\x00\x10\x00", 5);
    seed += std::string("\x04\x05\x00", 3);
    seeds.push_back(seed);
}
