/*
 * Flattens the compiled viewer trees into fixed-size records and copies their names and strings
 * into the arena. Write fills the symbol entries, sizes the viewer table, then appends one block
 * per layout. Parent links are computed from the table's size as entries are added, so the order
 * of the appends is what keeps them correct.
 */
#include "platform/bdlc/bdl_table_writer.h"

#include "platform/bdlc/bdl_vocabulary.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

size_t BDLCountViewers(const BDLCompiledViewer& theViewer)
{
    size_t count = 1;
    for (const BDLCompiledViewer& child : theViewer.myChildren)
        count += BDLCountViewers(child);
    return count;
}

const char* BDLTableWriter::Arena::Keep(std::string_view theFirst, std::string_view theSecond)
{
    size_t bytes = theFirst.size() + theSecond.size() + 1;
    // A full block is never resized, because the tables hold pointers into it; a new block is
    // started and the old tail stays unused. A text longer than kBlockBytes gets a block of
    // exactly its size.
    if (myUsed + bytes > myCapacity) {
        size_t capacity = std::max(bytes, kBlockBytes);
        myBlocks.push_back(std::make_unique<char[]>(capacity));
        myUsed = 0;
        myCapacity = capacity;
    }
    char* text = myBlocks.back().get() + myUsed;
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (!theFirst.empty())
        std::memcpy(text, theFirst.data(), theFirst.size());
    if (!theSecond.empty())
        std::memcpy(text + theFirst.size(), theSecond.data(), theSecond.size());
    text[bytes - 1] = '\0';
    myUsed += bytes;
    return text;
}

// Every pointer that Keep returned dangles after this, so the tables must no longer be read.
void BDLTableWriter::Arena::Clear()
{
    myBlocks.clear();
    myBlocks.shrink_to_fit();
    myUsed = 0;
    myCapacity = 0;
}

void BDLTableWriter::Write(const BDLCompiledDesign& theDesign)
{
    size_t symbol = 0;
    for (const BDLCompiledStyle& style : theDesign.myStyles) {
        // Styles beyond the 30th are not written. Entries after the last style are left untouched,
        // so their null names must already be in place.
        if (symbol == kBDLSymbolEntries)
            break;
        BDLSymbolEntry& entry = mySymbols[symbol++];
        entry.name = myArena.Keep(style.myName);
        entry.styleNumber = style.myNumber;
        WriteValues(style.myValues, "", entry.count, entry.values);
    }

    size_t total = 0;
    for (const BDLCompiledLayout& layout : theDesign.myLayouts)
        total += BDLCountViewers(layout.myRoot);
    myViewers.clear();
    myViewers.reserve(total);
    uint16_t count = static_cast<uint16_t>(total);
    int block = 0;
    for (const BDLCompiledLayout& layout : theDesign.myLayouts) {
        std::string prefix = std::to_string(++block) + "/";
        // The root comes last in its block: its 1-based index is known before its descendants.
        uint16_t rootIndex = static_cast<uint16_t>(myViewers.size() + BDLCountViewers(layout.myRoot));
        // Take a first layout whose root has children A and C, with B under A: the root's index is
        // 0 + 4 = 4. A becomes entry 1 with parent 4, B entry 2 with parent 1, C entry 3 with
        // parent 4, and the root lands at 4.
        WriteDescendants(layout.myRoot, 1, rootIndex, prefix);
        // The root's parent field gets the total over all layouts, not the size of its own block.
        NewEntry(layout.myRoot, 1, count, prefix);
    }
}

void BDLTableWriter::WriteDescendants(const BDLCompiledViewer& theViewer, uint16_t theDepth, uint16_t theIndex,
                                      const std::string& thePrefix)
{
    for (const BDLCompiledViewer& child : theViewer.myChildren) {
        NewEntry(child, static_cast<uint16_t>(theDepth + 1), theIndex, thePrefix);
        // Right after NewEntry the table's size is the child's own 1-based index; it is taken
        // before the recursion appends more.
        WriteDescendants(child, static_cast<uint16_t>(theDepth + 1), static_cast<uint16_t>(myViewers.size()),
                         thePrefix);
    }
}

BDLViewerEntry& BDLTableWriter::NewEntry(const BDLCompiledViewer& theViewer, uint16_t theDepth, uint16_t theParent,
                                         const std::string& thePrefix)
{
    BDLViewerEntry& entry = myViewers.emplace_back();
    // Clears padding and unused value slots as well, so the record must stay trivially copyable.
    std::memset(&entry, 0, sizeof entry);
    entry.viewerType = theViewer.myType;
    entry.depth = theDepth;
    entry.parent = theParent;
    // An unnamed viewer keeps a null name instead of a bare prefix such as 2/.
    entry.name = theViewer.myName.empty() ? nullptr : myArena.Keep(thePrefix, theViewer.myName);
    WriteValues(theViewer.myValues, thePrefix, entry.count, entry.values);
    return entry;
}

void BDLTableWriter::WriteValues(const std::vector<BDLCompiledValue>& theValues, const std::string& thePrefix,
                                 uint16_t& theCount, BDLCompiledKeyValue (&theOut)[kBDLValuesPerEntry])
{
    theCount = 0;
    for (const BDLCompiledValue& value : theValues) {
        if (theCount == kBDLValuesPerEntry)
            break;
        BDLCompiledKeyValue& out = theOut[theCount++];
        out.key = value.myKey;
        out.valueCode = value.myCode;
        out.value = value.myArea;
        if (value.myCode == BDLValueCode::String) {
            // These keys refer to viewers by name, so they need the same prefix as the names: list
            // in the second layout becomes 2/list. Styles pass an empty prefix.
            bool isReference = value.myKey == BDLKey::SUPERVISOR || value.myKey == BDLKey::ITEMVIEWPORT ||
                               value.myKey == BDLKey::NAVIGATOR;
            out.value.text = isReference ? myArena.Keep(thePrefix, value.myText) : myArena.Keep(value.myText);
        } else if (value.myCode == BDLValueCode::StringList) {
            // The glue frees this array with std::free once it has copied the strings.
            size_t n = value.myStrings->size();
            // At least one slot is requested, since malloc may return null for zero bytes and that
            // would look like a failure.
            auto texts = static_cast<const char**>(std::malloc(sizeof(const char*) * (n ? n : 1)));
            if (!texts)
                throw std::bad_alloc();
            // In the table before it is filled, so that the run's end frees it whatever happens.
            out.value.list.count = 0;
            out.value.list.texts = texts;
            for (size_t i = 0; i < n; ++i) {
                texts[i] = myArena.Keep((*value.myStrings)[i]);
                // The count rises only after its text is stored, so it never covers an unset
                // pointer if Keep throws.
                out.value.list.count = static_cast<uint16_t>(i + 1);
            }
        }
    }
}
