// The parts of searches read from their linear forms: a search domain, the saved row states of
// a results folder, and an attribute manager with its widget manager; each that reads is written
// again and read back to the same bytes.

#include "query/attribute_manager.h"
#include "query/attribute_state_manager.h"
#include "query/domain.h"
#include "query/list_box_widget_manager.h"
#include "query/radio_button_widget_manager.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// The first input byte picks a part and the rest is taken as its stored form. ReadPart decodes it
// and encodes what it got; the entry point calls ReadPart a second time on that encoding and
// aborts if it is refused or comes out different. The two encodings are compared, not the input,
// so bytes that decode without being what the writer would produce are no failure. The seeds carry
// the same leading byte, so each one reaches the reader it was made for.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
void OrvaneFuzzSeeds(std::vector<std::string>& seeds);

namespace {

// kPartCount stays last, as it is the modulus that turns the input's first byte into a part: 7 % 3
// = 1 gives kStates. Reordering the values gives saved inputs another reader.
enum Part : uint8_t { kDomain, kStates, kAttribute, kPartCount };

template <class Write>
std::vector<uint8_t> Bytes(Write&& theWrite)
{
    zLinearizer theOut(0, zLinearizer::StoreForm);
    theWrite(theOut);
    return {theOut.GetBuffer(), theOut.GetBuffer() + theOut.GetLength()};
}

// Reads one part from theBytes and answers its writing again; nothing when it does not read.
bool ReadPart(Part thePart, const uint8_t* theBytes, size_t theSize, std::vector<uint8_t>& theWritten)
{
    bool isRead = false;
    OrvaneFuzzRun([&] {
        zDecompressor theSource(theBytes, uint32_t(theSize), zLinearizer::StoreForm);
        switch (thePart) {
        case kDomain: {
            const zDomain theDomain(theSource);
            theWritten = Bytes([&](zLinearizer& theOut) { theDomain.Write(theOut); });
            break;
        }
        case kStates: {
            ListOfzAttributeStateManager theStates;
            theSource.ReadObjectList(theStates);
            theWritten = Bytes([&](zLinearizer& theOut) { theOut.WriteObjectList(theStates); });
            break;
        }
        // Stands for kAttribute; kPartCount itself cannot arrive, since the part comes from a
        // remainder or from a seed's own constant.
        default: {
            zAttributeManager theManager;
            theManager.Read(theSource);
            theWritten = Bytes([&](zLinearizer& theOut) { theManager.Write(theOut); });
            break;
        }
        }
        // Reached only when both the reading and the writing are done, so work cut short by an
        // exception leaves the answer false.
        isRead = true;
    });
    return isRead;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One byte is needed for the choice of part, which leaves at most 65535 bytes for the part
    // itself. A size of 1 is let through and reads an empty part.
    if (size < 1 || size > 0x10000)
        return 0;
    const auto thePart = Part(data[0] % kPartCount);
    std::vector<uint8_t> theOnce, theTwice;
    // A refusal here is an ordinary outcome for arbitrary bytes. The same refusal below is a
    // failure, because there the bytes come from the writer.
    if (!ReadPart(thePart, data + 1, size - 1, theOnce))
        return 0;
    if (!ReadPart(thePart, theOnce.data(), theOnce.size(), theTwice) || theTwice != theOnce) {
        std::fprintf(stderr, "a part's own bytes do not read back to themselves\n");
        std::abort();
    }
    return 0;
}

void OrvaneFuzzSeeds(std::vector<std::string>& seeds)
{
    auto add = [&](Part thePart, const std::vector<uint8_t>& theBytes) {
        std::string theSeed(1, char(thePart));
        theSeed.append(theBytes.begin(), theBytes.end());
        seeds.push_back(std::move(theSeed));
    };
    zSimplezOIDList theFolders;
    theFolders.Append(zOID(0x2710u, uint16_t(4101)));
    // This seed is laid out field by field, the text before the folder list, without making a
    // zDomain; the order has to follow what its reading constructor expects.
    zLinearizer theDomain(0, zLinearizer::StoreForm);
    theDomain.WriteString("News, Weather");
    theDomain.WritezOIDList(theFolders);
    add(kDomain, {theDomain.GetBuffer(), theDomain.GetBuffer() + theDomain.GetLength()});
    ListOfzAttributeStateManager theStates;
    theStates.Append(std::make_unique<zAttributeStateManager>(4, 0, "storm"));
    theStates.Append(std::make_unique<zAttributeStateManager>(135, 3, "3 1/1/1990 12/31/1999"));
    add(kStates, Bytes([&](zLinearizer& theOut) { theOut.WriteObjectList(theStates); }));
    const zAttributeManager theList("Type", 119, std::make_unique<zListBoxWidgetManager>(std::vector<std::string>{"a", "b"}));
    add(kAttribute, Bytes([&](zLinearizer& theOut) { theList.Write(theOut); }));
    const zAttributeManager theRadio("Rated", 32, std::make_unique<zRadioButtonWidgetManager>("Yes", "No"));
    add(kAttribute, Bytes([&](zLinearizer& theOut) { theRadio.Write(theOut); }));
}
