#pragma once
// A small builder of book designs for tests: elements from lists of key-values written as
// (key, value) pairs, layouts from lists of elements, and the bytes of a design's stored part.

#include "bookdesign/bd_elem.h"
#include "bookdesign/bd_item.h"
#include "bookdesign/bd_layout.h"
#include "platform/core/dyn_string.h"
#include "platform/core/dyn_string_list.h"
#include "platform/core/rect.h"
#include "platform/ui/show_message.h"
#include "store/linearizer.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <variant>
#include <vector>

// One key-value: a number, a text, a rectangle, a string list or an id, by the key's C type; or a
// binding (flagged) with its word.
struct KV {
    uint16_t myKey;
    std::variant<uint32_t, std::string, cRect, std::vector<std::string>, zOID> myValue;
    bool myFlag = false;

    static KV Bound(uint16_t theKey, uint16_t theAttribute, uint16_t theFormat = 0)
    {
        return {theKey, uint32_t(theAttribute | uint32_t(theFormat) << 16), true};
    }
};

inline zAttributeValue MakeWord(const KV& theKV)
{
    switch (theKV.myValue.index()) {
    case 0: return std::get<0>(theKV.myValue);
    case 1: return new cDynString(std::get<1>(theKV.myValue));
    case 2: return new cRect(std::get<2>(theKV.myValue));
    case 3: {
        auto* list = new cDynStringList();
        for (const std::string& s : std::get<3>(theKV.myValue))
            list->Add(s);
        return list;
    }
    default: return new zOID(std::get<4>(theKV.myValue));
    }
}

inline void AddAll(zBDElem& theElement, std::initializer_list<KV> theKVs, bool theAllowDuplicates = false)
{
    for (const KV& kv : theKVs)
        theElement.AddKeyValue(zBDKey(kv.myKey), MakeWord(kv), kv.myFlag, theAllowDuplicates);
}

inline std::unique_ptr<zBDElem> Element(uint16_t theType, uint8_t theLevel, std::initializer_list<KV> theKVs = {})
{
    auto element = std::make_unique<zBDElem>(theType, theLevel);
    AddAll(*element, theKVs);
    return element;
}

inline std::unique_ptr<zBDStyle> Style(uint16_t theNumber, std::initializer_list<KV> theKVs = {})
{
    auto style = std::make_unique<zBDStyle>(theNumber);
    AddAll(style->GetElement(), theKVs);
    return style;
}

struct ElementSpec {
    uint16_t myType;
    uint8_t myLevel;
    std::initializer_list<KV> myKVs;
};

inline std::unique_ptr<zBDLayout> Layout(uint16_t theDevice, uint16_t theNumber, std::initializer_list<ElementSpec> theElements = {})
{
    auto layout = std::make_unique<zBDLayout>(theDevice, theNumber);
    for (const ElementSpec& e : theElements)
        layout->AppendElement(Element(e.myType, e.myLevel, e.myKVs));
    return layout;
}

// The bytes of the design's stored part: what follows the item part in its linearized form.
inline std::vector<uint8_t> DesignPartBytes(zBDItem& theDesign)
{
    zLinearizer whole;
    theDesign.Linearize(whole);
    zLinearizer itemOnly;
    theDesign.zItem::Linearize(itemOnly);
    return std::vector<uint8_t>(whole.GetBuffer() + itemOnly.GetLength(), whole.GetBuffer() + whole.GetLength());
}

// The linearized item part of a design, to put damaged design parts behind.
inline std::vector<uint8_t> ItemPartBytes(zBDItem& theDesign)
{
    zLinearizer itemOnly;
    theDesign.zItem::Linearize(itemOnly);
    return std::vector<uint8_t>(itemOnly.GetBuffer(), itemOnly.GetBuffer() + itemOnly.GetLength());
}

// The plain message boxes of one test, answered with OK.
class cCapturedBoxes {
public:
    struct Box {
        std::string myText;
        std::string myCaption;
    };
    cCapturedBoxes()
    {
        SetMessagePresenter([this](std::string_view theText, std::string_view theCaption, uint16_t) {
            myBoxes.push_back({std::string(theText), std::string(theCaption)});
            return 1;
        });
    }
    ~cCapturedBoxes() { SetMessagePresenter({}); }
    cCapturedBoxes(const cCapturedBoxes&) = delete;
    cCapturedBoxes& operator=(const cCapturedBoxes&) = delete;

    std::vector<Box> myBoxes;
};
