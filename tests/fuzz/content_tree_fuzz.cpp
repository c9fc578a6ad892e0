// The content tree reader on arbitrary files: the input is a folder.txt, an article and a
// sections.txt, split at the first two zero bytes, written into a tree of the run's own that is
// removed at exit, then read and checked as a seed would; every value and body read then goes
// through the readers of the content files' values.

#include "localservice/content_tree.h"
#include "localservice/content_types.h"

#include "tests/fuzz/fuzz_files.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
void OrvaneFuzzSeeds(std::vector<std::string>& seeds);

namespace {

// Created on first use and kept for the whole process, so all inputs write to the same tree.
const cFuzzDirectory& TheRoot()
{
    static const cFuzzDirectory theRoot("content-tree");
    return theRoot;
}

void Write(const char* theName, std::string_view theText) { TheRoot().Write(theName, theText); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Inputs of up to 65536 bytes are taken; longer ones are skipped before anything is written.
    if (size > 0x10000)
        return 0;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    // Without a zero byte the rest has to be set empty by hand: npos + 1 wraps to 0, and substr(0)
    // would hand the whole input to the article as well. The sections.txt line below guards
    // against the same wrap.
    const std::string_view rest = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
    const size_t second = rest.find('\0');
    // The bytes A 0 B 0 C D give A to the folder, B to the article and C D to the sections. Later
    // zero bytes stay in sections.txt. If no zero is found, substr up to npos takes everything.
    // All three names are written on each run, even with empty text, so that an earlier input's
    // text does not linger.
    Write("top/folder.txt", input.substr(0, split));
    Write("top/a.article", rest.substr(0, second));
    Write("sections.txt", second == std::string_view::npos ? std::string_view() : rest.substr(second + 1));
    std::vector<lsContentError> errors;
    const lsContentTree tree = lsContentTree::Read(TheRoot().GetPath(), errors);
    for (const lsContentEntry& entry : tree.GetEntries()) {
        (void)entry.Get("title");
        (void)ReadContentBody(entry.myBody);
        // Each value goes to all the readers whatever its key, so a date also reaches the product
        // line reader and a title the ID reader. A reader therefore has to cope with text meant
        // for another.
        for (const auto& [key, values] : entry.myKeys)
            for (const lsContentValue& value : values) {
                (void)ParseContentDate(value.myText);
                (void)ParseFolderFlags(value.myText);
                (void)ParseProductLine(value.myText);
                (void)ParseSectionLine(value.myText);
                (void)ParseContentVersion(value.myText);
                (void)ParseCatalogLine(value.myText);
                (void)lsContentTree::ParseID(value.myText);
            }
    }
    // Formatting is run for its own sake, as the messages may be built from the input's text.
    for (const lsContentError& error : errors)
        (void)error.Format();
    return 0;
}

void OrvaneFuzzSeeds(std::vector<std::string>& seeds)
{
    using namespace std::string_literals;
    // The s suffix keeps the literal's full length; as a plain C string it would end at the \0
    // that separates the files. A digit right after \0 in the same literal would be read as part
    // of the octal escape.
    seeds.push_back("Id: SUPERFOLDER\nTitle: Orvane Central\nOrder: a.article\n\0"
                    "Title: Spring Storms\nDate: 2026-04-14 09:30\nClass: 8\n\nRain [[top/a.article|here]].\n"s);
    // The folder and the article claim the same Id, and the date has a month 13.
    seeds.push_back("Title: Top \xE2\x82\xAC\nId: 4101:20000000\n\0Title: A\nDate: 2026-13-01\nId: 4101:20000000\n"s);
    seeds.push_back("Title: News\nFlags: topic, upload\nUploadFolder: 90-new\nDaysBeforeDiscard: 30\n\0"
                    "Title: Report\nSurcharge: 20\nProduct: Orvane Weather, 6, 40\nCatalog: 4200 4101\n"
                    "MinClientVersion: 1.2\n\n  First\nparagraph [[top|x]] and [[broken\n\n\nSecond.\n"s);
    seeds.push_back("Title: Pictures\n\0Title: Logo\n\n  [[picture:top/a.article]]\n[[picture: top ]] text [[picture:|x]]\n"s);
    // Style numbers on both sides of 300, a link left open at the line's end, one section end too
    // many, a section number with a stray letter, and a last section that is never closed.
    seeds.push_back("Title: Styles\n\0Title: Styled\n\nA [[style:300|run]] and [[style:544 |two]] [[style:299|low]][[style:3|\n"
                    "[[section:301]]\nIn [[top|it]] a [[style:300|run]].\n\nMore.\n[[section:end]]\n[[section:end]]\n"
                    "[[section:30x]] text\n[[section:300]]\n"s);
    // The second \0 starts sections.txt; its two lines differ in the spaces after the colon and
    // the comma.
    seeds.push_back("Title: News\n\0Title: Feature\nProduct: Orvane Features\n\nText.\n\0"
                    "Section: Orvane Features, 38\nSection:Columns,36\n"s);
    // Section lines with the number missing, the name empty, a zero, a number too large for 32
    // bits, trailing text and a comma within the name, then a misspelt key and a body.
    seeds.push_back("Title: News\n\0Title: A\n\0Section: Orvane Features\nSection: , 38\nSection: X, 0\n"
                    "Section: X, 99999999999\nSection: X, 38x\nSection: a, b, 40\nSektion: X, 38\n\nbody\n"s);
}
