#pragma once
// The syntax tree of a design source, as the parser builds it and the checks read it. Values keep
// the form they were written in; what a value means is decided later by its key's property type.

#include "platform/bdlc/bdl_vocabulary.h"

#include <cstdint>
#include <string>
#include <vector>

struct BDLTerm {
    int myLine = 0;
    bool myIsName = false;
    std::string myName;
    bool myIsNegative = false;
    uint32_t myNumber = 0;
};

struct BDLValue {
    enum class Form : uint8_t { Binding, String, StringList, Rectangle, Item, Zoid, Bits };
    Form myForm = Form::Bits;
    int myLine = 0;
    std::string myText;                  // the attribute of a binding, a string, an item title, a zoid text
    std::vector<std::string> myStrings;  // a string list
    std::vector<BDLTerm> myTerms;        // the terms joined by '|', or the four numbers of a rectangle
    bool myHasFormat = false;
    BDLTerm myFormat;
};

struct BDLProperty {
    const BDLKeyInfo* myKey = nullptr;
    int myLine = 0;
    BDLValue myValue;
};

struct BDLViewer {
    const BDLViewerTypeInfo* myType = nullptr;
    int myLine = 0;
    std::string myName;                  // empty: unnamed
    std::vector<BDLProperty> myProperties;
    std::vector<BDLViewer> myChildren;
};

struct BDLStyle {
    int myLine = 0;
    std::string myName;
    bool myHasNumber = false;
    uint32_t myNumber = 0;
    int myNumberLine = 0;
    std::vector<BDLProperty> myProperties;
};

struct BDLLayout {
    int myLine = 0;
    std::vector<BDLValue> myCriteria;    // one value each, as Form::Bits
    bool myHasRoot = false;
    BDLViewer myRoot;
};

struct BDLSource {
    std::vector<BDLStyle> myStyles;
    std::vector<BDLLayout> myLayouts;
    int myEndLine = 1;
};

// The tree as indented text, one construct a line, for tests and for reading a source's structure.
std::string BDLDumpSyntax(const BDLSource& theSource);
