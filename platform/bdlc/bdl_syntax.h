#pragma once
// The syntax tree of a design source, as the parser builds it and the checks read it. Values keep
// the form they were written in; what a value means is decided later by its key's property type.
// Names are views into the source text, which must outlive the tree.

#include "platform/bdlc/bdl_vocabulary.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct BDLTerm {
    int myLine = 0;
    bool myIsName = false;
    std::string_view myName;
    bool myIsNegative = false;
    uint32_t myNumber = 0;
};

// The terms of one value: up to four (a rectangle's) held in place, more on the heap.
class BDLTerms {
public:
    void push_back(BDLTerm theTerm)
    {
        if (myCount < kInline)
            myInline[myCount] = std::move(theTerm);
        else
            myMore.push_back(std::move(theTerm));
        ++myCount;
    }
    size_t size() const { return myCount; }
    bool empty() const { return myCount == 0; }
    const BDLTerm& operator[](size_t theIndex) const
    {
        return theIndex < kInline ? myInline[theIndex] : myMore[theIndex - kInline];
    }
    const BDLTerm& front() const { return myInline[0]; }

    class Iterator {
    public:
        Iterator(const BDLTerms* theTerms, size_t theIndex) : myTerms(theTerms), myIndex(theIndex) {}
        const BDLTerm& operator*() const { return (*myTerms)[myIndex]; }
        Iterator& operator++()
        {
            ++myIndex;
            return *this;
        }
        bool operator!=(const Iterator& theOther) const { return myIndex != theOther.myIndex; }

    private:
        const BDLTerms* myTerms;
        size_t myIndex;
    };
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, myCount}; }

private:
    static constexpr size_t kInline = 4;
    BDLTerm myInline[kInline];
    std::vector<BDLTerm> myMore;
    size_t myCount = 0;
};

struct BDLValue {
    enum class Form : uint8_t { Binding, String, StringList, Rectangle, Item, Zoid, Bits };
    Form myForm = Form::Bits;
    int myLine = 0;
    std::string myText;                  // the attribute of a binding, a string, an item title, a zoid text
    std::vector<std::string> myStrings;  // a string list
    BDLTerms myTerms;                    // the terms joined by '|', or the four numbers of a rectangle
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
    std::string_view myName;             // empty: unnamed
    std::vector<BDLProperty> myProperties;
    std::vector<BDLViewer> myChildren;
};

struct BDLStyle {
    int myLine = 0;
    std::string_view myName;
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
