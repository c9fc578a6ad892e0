#pragma once
// Writes a checked design into the run's tables. Styles fill the symbol table in source order. Each
// layout becomes one block of the viewer table: the root's descendants in pre-order, then the root,
// so that the glue's base index for the block is the root's pre-order position. Viewer names and
// references are written "k/name", k being the block's number, because the glue looks a name up over
// the whole table while names are local to their layout.

#include "platform/bdlc/bdl_compiled.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class BDLTableWriter {
public:
    // The texts the tables point at, NUL-terminated, in blocks that live until the run ends.
    class Arena {
    public:
        const char* Keep(std::string_view theFirst, std::string_view theSecond = {});
        void Clear();

    private:
        static constexpr size_t kBlockBytes = 16384;
        std::vector<std::unique_ptr<char[]>> myBlocks;
        size_t myUsed = 0;
        size_t myCapacity = 0;
    };

    BDLTableWriter(Arena& theArena, BDLSymbolEntry (&theSymbols)[kBDLSymbolEntries],
                   std::vector<BDLViewerEntry>& theViewers)
        : myArena(theArena), mySymbols(theSymbols), myViewers(theViewers) {}

    void Write(const BDLCompiledDesign& theDesign);

private:
    void WriteValues(const std::vector<BDLCompiledValue>& theValues, const std::string& thePrefix,
                     uint16_t& theCount, BDLCompiledKeyValue (&theOut)[kBDLValuesPerEntry]);
    void WriteDescendants(const BDLCompiledViewer& theViewer, uint16_t theDepth, uint16_t theIndex,
                          const std::string& thePrefix);
    BDLViewerEntry& NewEntry(const BDLCompiledViewer& theViewer, uint16_t theDepth, uint16_t theParent,
                             const std::string& thePrefix);

    Arena& myArena;
    BDLSymbolEntry (&mySymbols)[kBDLSymbolEntries];
    std::vector<BDLViewerEntry>& myViewers;
};

// The number of viewers in a tree, its root included.
size_t BDLCountViewers(const BDLCompiledViewer& theViewer);
