#pragma once
// A checked design, between the checks and the tables: styles and one viewer tree per layout
// criteria value, every value already in the form its value code gives it. References still hold
// the local name of the viewer they point at; the table writer gives them their block prefix.
// Texts are views into the syntax tree and the source it was checked from, which must outlive it.

#include "platform/bdlc/bdl_tables.h"

#include <string>
#include <string_view>
#include <vector>

struct BDLCompiledValue {
    uint16_t myKey = 0;
    uint16_t myCode = 0;
    BDLValueArea myArea{};           // numbers, bindings, rectangles, ids
    std::string_view myText;         // a string, or the name a reference points at
    const std::vector<std::string>* myStrings = nullptr;   // a string list
    int myLine = 0;
};

struct BDLCompiledViewer {
    uint16_t myType = 0;
    std::string_view myName;
    std::vector<BDLCompiledValue> myValues;
    std::vector<BDLCompiledViewer> myChildren;
};

struct BDLCompiledStyle {
    std::string_view myName;
    uint16_t myNumber = 0;
    std::vector<BDLCompiledValue> myValues;
};

struct BDLCompiledLayout {
    uint16_t myCriteria = 0;
    BDLCompiledViewer myRoot;        // its first value is CRITERIA
};

struct BDLCompiledDesign {
    std::vector<BDLCompiledStyle> myStyles;
    std::vector<BDLCompiledLayout> myLayouts;
};

// The bytes the design takes in its stored form: the block that follows the block-length word, and
// the value block. theFileNameBytes is the room allowed for the source name of the information style.
struct BDLStoredSize {
    size_t myBlockBytes = 0;
    size_t myValueBytes = 0;
};
BDLStoredSize BDLComputeStoredSize(const BDLCompiledDesign& theDesign, size_t theFileNameBytes);
