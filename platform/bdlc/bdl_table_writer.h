#pragma once
// Writes a checked design into the run's tables. Styles fill the symbol table in source order. Each
// layout becomes one block of the viewer table: the root's descendants in pre-order, then the root,
// so that the glue's base index for the block is the root's pre-order position. Viewer names and
// references are written "k/name", k being the block's number, because the glue looks a name up over
// the whole table while names are local to their layout.

#include "platform/bdlc/bdl_compiled.h"

#include <deque>
#include <string>
#include <vector>

class BDLTableWriter {
public:
    // The texts the tables point at; they live until the run ends.
    using Arena = std::deque<std::string>;

    BDLTableWriter(Arena& theArena, BDLSymbolEntry (&theSymbols)[kBDLSymbolEntries],
                   std::vector<BDLViewerEntry>& theViewers)
        : myArena(theArena), mySymbols(theSymbols), myViewers(theViewers) {}

    void Write(const BDLCompiledDesign& theDesign);

private:
    const char* Keep(std::string theText);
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
