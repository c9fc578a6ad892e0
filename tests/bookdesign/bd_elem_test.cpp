/*
 * Exercises a design element, a viewer type and level with a chain of key-values, from finding,
 * adding and removing keys to copying and printing. The styled cursor tests put styles into a
 * design and walk an element, checking that a STYLE key is replaced by the style's own keys. Last
 * comes StoreAttributes, which asks a callback for the values of bound keys and passes them to the
 * item's attributes, converting text where the attribute's type needs it.
 */
#include "bookdesign/bd_elem.h"

#include "bookdesign/bd_exceptions.h"
#include "bookdesign/bd_item.h"
#include "tests/bookdesign/design_builder.h"
#include "tests/fixtures/client/kes_error_code.h"
#include "tests/items/item_model_fixture.h"
#include "items/attribute_ids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

constexpr uint16_t kGALLEY = 379, kBUTTON = 381;
constexpr uint16_t kACTION = 261, kFONTSIZE = 272, kRECTANGLE = 291, kTITLE = 294, kSTYLE = 297,
                   kELEMENTID = 305, kNAME = 284, kHEIGHT = 276, kWIDTH = 295;

// The key ids the styled cursor answers for theElement.
std::vector<uint16_t> StyledKeys(const zBDElem& theElement, const zBDItem* theDesign)
{
    std::vector<uint16_t> keys;
    zBDStyledKeyValueCursor cursor(theElement, theDesign);
    while (const zBDKeyValue* kv = cursor.Next()) {
        keys.push_back(kv->GetKey().GetID());
        // Ends a walk that would not finish: a cursor caught in a style cycle would hang the test,
        // while this way 51 keys come back and the comparison fails.
        if (keys.size() > 50)
            break;
    }
    return keys;
}

} // namespace

TEST(Elements, FindAKeyWhateverItsFlag)
{
    // TITLE holds a plain value and HEIGHT a binding. The first two lookups use the opposite flag
    // from the stored key and must still match on the id alone.
    auto element = Element(kGALLEY, 0, {{kTITLE, std::string("x")}, KV::Bound(kHEIGHT, aidNumChildren)});
    EXPECT_EQ(element->FindKeyValue(zBDKey(kTITLE, true)), element->GetFirstKeyValue());
    ASSERT_NE(element->FindKeyValue(zBDKey(kHEIGHT)), nullptr);
    EXPECT_TRUE(element->FindKeyValue(zBDKey(kHEIGHT))->GetKey().IsFlagged());
    EXPECT_EQ(element->FindKeyValue(zBDKey(kWIDTH)), nullptr);
}

TEST(Elements, RefuseAKeyTwiceAndKeepTheFirst)
{
    auto element = Element(kGALLEY, 0, {{kRECTANGLE, cRect(0, 0, 10, 10)}});
    try {
        element->SetRect(zBDKey(kRECTANGLE), cRect(1, 1, 2, 2));
        FAIL() << "added twice";
    } catch (const xBDDuplicateKV& error) {
        EXPECT_EQ(error.GetCode(), 13115);
        // The text shows the rectangle already in the element, 0 0 10 10, not the refused 1 1 2 2.
        cDynString text;
        EXPECT_EQ(error.AsText(text), "xBDDuplicateKV(RECTANGLE=( L:0( T:0( R:10( B:10)");
    }
    EXPECT_EQ(element->CountKeyValues(), 1);
    EXPECT_EQ(*element->GetRect(zBDKey(kRECTANGLE)), cRect(0, 0, 10, 10));
    // Allowed, the second is kept behind the first, which lookups answer.
    element->AddKeyValue(zBDKey(kRECTANGLE), new cRect(5, 5, 6, 6), false, true);
    EXPECT_EQ(element->CountKeyValues(), 2);
    EXPECT_EQ(*element->GetRect(zBDKey(kRECTANGLE)), cRect(0, 0, 10, 10));
}

TEST(Elements, RemoveEveryKeyValueOfAKeyAndStillAppendAtTheEnd)
{
    struct Case {
        const char* myName;
        std::vector<uint16_t> myKeys;
        std::vector<uint16_t> myLeft;
    };
    const Case cases[] = {
        {"first", {kRECTANGLE, kTITLE, kNAME}, {kTITLE, kNAME}},
        {"middle", {kTITLE, kRECTANGLE, kNAME}, {kTITLE, kNAME}},
        {"last", {kTITLE, kNAME, kRECTANGLE}, {kTITLE, kNAME}},
        {"twice", {kRECTANGLE, kTITLE, kRECTANGLE}, {kTITLE}},
        {"alone", {kRECTANGLE}, {}},
        {"absent", {kTITLE}, {kTITLE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.myName);
        zBDElem element;
        for (uint16_t key : c.myKeys) {
            if (key == kRECTANGLE)
                element.AddKeyValue(zBDKey(key), new cRect(0, 0, 10, 10), false, true);
            else
                element.AddKeyValue(zBDKey(key), new cDynString("x"), false);
        }
        const bool wasThere = std::count(c.myKeys.begin(), c.myKeys.end(), kRECTANGLE) != 0;
        // The key is passed flagged though the stored ones are plain, so removal too goes by the
        // id. Both rectangles must go in the case named twice, because SetRect refuses a key that
        // is still present.
        EXPECT_EQ(element.RemoveKeyValue(zBDKey(kRECTANGLE, true)), wasThere);
        // What is added next goes at the end of what is left.
        element.SetRect(zBDKey(kRECTANGLE), cRect(1, 2, 3, 4));
        std::vector<uint16_t> keys;
        for (const zBDKeyValue* kv = element.GetFirstKeyValue(); kv; kv = kv->GetNext())
            keys.push_back(kv->GetKey().GetID());
        // Removing the last key-value must also move the place where the element appends, or the
        // new rectangle would be lost. In the case named last, TITLE, NAME, RECTANGLE shrinks to
        // TITLE, NAME and the walk then gives all three again.
        std::vector<uint16_t> expected = c.myLeft;
        expected.push_back(kRECTANGLE);
        EXPECT_EQ(keys, expected);
        EXPECT_EQ(*element.GetRect(zBDKey(kRECTANGLE)), cRect(1, 2, 3, 4));
    }
}

TEST(Elements, TypedAccessorsCheckTheKeysType)
{
    zBDElem element(kBUTTON, 1);
    // ACTION takes a 16-bit value. -1 is kept zero-extended as 0x0000FFFF in the 32-bit word, and
    // GetShort narrows it back to -1. The long accessors are refused for this key with code 13117,
    // both setting and getting.
    element.SetShort(zBDKey(kACTION), int16_t(-1));
    EXPECT_EQ(element.FindKeyValue(zBDKey(kACTION))->GetWord().GetULong(), 0x0000FFFFu);
    EXPECT_EQ(element.GetShort(zBDKey(kACTION)), -1);
    EXPECT_EQ(KesErrorCodeOf([&] { element.SetLong(zBDKey(kACTION), 5); }), 13117);
    EXPECT_EQ(KesErrorCodeOf([&] { element.GetLong(zBDKey(kACTION)); }), 13117);
    EXPECT_EQ(element.GetUShort(zBDKey(kELEMENTID)), 0) << "a missing key reads 0";
    EXPECT_EQ(element.GetString(zBDKey(kNAME)), nullptr);
    element.SetUShort(zBDKey(kELEMENTID), 0xFFFF);
    element.SetString(zBDKey(kNAME), "Go");
    // The third argument makes this a binding, so 12 is an attribute id and not a font size, which
    // is why the text below prints AttributeID#12.
    element.SetULong(zBDKey(kFONTSIZE), 12, true);
    EXPECT_EQ(element.GetUShort(zBDKey(kELEMENTID)), 0xFFFF);
    EXPECT_EQ(*element.GetString(zBDKey(kNAME)), "Go");
    EXPECT_EQ(element.GetULong(zBDKey(kFONTSIZE)), 12u) << "a binding read without an item is its word";
    cDynString text;
    EXPECT_EQ(element.AsText(1, text),
              "\t\tBUTTON(\n\t\t\tACTION=-1, \n\t\t\tELEMENTID=65535, \n\t\t\tNAME=Go, \n\t\t\tFONTSIZE=AttributeID#12\n\t\t)");
}

TEST(Elements, CopyTheirKeyValuesAndTheirPlace)
{
    auto source = Element(kBUTTON, 2, {{kNAME, std::string("a")}, KV::Bound(kTITLE, aidTitle)});
    zBDElem target;
    zBDElem::CopyElement(*source, target);
    // The source goes away before the checks, so the target has to own its string rather than
    // point into the source.
    source.reset();
    EXPECT_EQ(target.GetViewerType(), kBUTTON);
    EXPECT_EQ(target.GetLevel(), 2);
    EXPECT_EQ(*target.GetString(zBDKey(kNAME)), "a");
    EXPECT_TRUE(target.FindKeyValue(zBDKey(kTITLE))->GetKey().IsFlagged());

    auto style = zBDElem::MakeStyle(412);
    zBDElem copy;
    zBDElem::CopyElement(*style, copy);
    EXPECT_TRUE(copy.IsStyleElement());
    EXPECT_EQ(copy.GetStyleNumber(), 412);
    cDynString text;
    EXPECT_EQ(copy.AsText(2, text), "STYLE #412(\n\t\t)");
}

TEST(Elements, TheStyledCursorExpandsStylesInPlace)
{
    zBDItem design{zOID(99u, uint16_t(4105))};
    design.AppendStyle(Style(5, {{kHEIGHT, 1u}, {kWIDTH, 2u}}));
    // The cursor gives NAME, steps into style 5 for HEIGHT and WIDTH, then returns for TITLE. The
    // STYLE key itself is not shown when its style is found.
    auto element = Element(kGALLEY, 0, {{kNAME, std::string("A")}, {kSTYLE, 5u}, {kTITLE, std::string("B")}});
    EXPECT_EQ(StyledKeys(*element, &design), (std::vector<uint16_t>{kNAME, kHEIGHT, kWIDTH, kTITLE}));
    // The design has no style 6, so the STYLE key comes out as an ordinary key-value and the walk
    // goes on to TITLE.
    auto missing = Element(kGALLEY, 0, {{kNAME, std::string("A")}, {kSTYLE, 6u}, {kTITLE, std::string("B")}});
    EXPECT_EQ(StyledKeys(*missing, &design), (std::vector<uint16_t>{kNAME, kSTYLE, kTITLE}));
}

TEST(Elements, AStyleCycleEndsWhereTheStyleRepeats)
{
    // Style 7 names itself, and style 8 names 9, which names 8: a design from the service may.
    zBDItem design{zOID(99u, uint16_t(4105))};
    design.AppendStyle(Style(7, {{kHEIGHT, 1u}, {kSTYLE, 7u}}));
    design.AppendStyle(Style(8, {{kWIDTH, 1u}, {kSTYLE, 9u}}));
    design.AppendStyle(Style(9, {{kHEIGHT, 1u}, {kSTYLE, 8u}}));
    // Entering style 7 gives HEIGHT. The STYLE 7 inside it is already being expanded, so it comes
    // out as a plain key and the walk returns to NAME.
    auto self = Element(kGALLEY, 0, {{kSTYLE, 7u}, {kNAME, std::string("A")}});
    EXPECT_EQ(StyledKeys(*self, &design), (std::vector<uint16_t>{kHEIGHT, kSTYLE, kNAME}));
    // Style 8 gives WIDTH and leads to 9, which gives HEIGHT and names 8 again; that STYLE key
    // ends the expansion. Comparing with the innermost style alone would miss this, since 8
    // differs from 9.
    auto pair = Element(kGALLEY, 0, {{kSTYLE, 8u}});
    EXPECT_EQ(StyledKeys(*pair, &design), (std::vector<uint16_t>{kWIDTH, kHEIGHT, kSTYLE}));
}

class StoreAttributesTest : public ItemModelTest {
protected:
    cCapturedBoxes myBoxes;
};

TEST_F(StoreAttributesTest, WithoutBindingsNothingIsAskedOrChanged)
{
    zItem* item = NewItem();
    // Cleared first, so that the changed state checked at the end says something about
    // StoreAttributes and not about how the item was made.
    item->SetStateFlags(zStorable::kMarkChanged, false);
    auto element = Element(kGALLEY, 0, {{kNAME, std::string("x")}});
    bool asked = false;
    EXPECT_FALSE(element->StoreAttributes(item, [&](zBDKey, uint16_t, zAttributeValue&) { return asked = true; }));
    EXPECT_FALSE(asked);
    EXPECT_FALSE(item->HasState(zStorable::kChanged));
}

TEST_F(StoreAttributesTest, TheViewersValuesGoIntoTheAttributes)
{
    zItem* item = NewItem();
    item->SetStateFlags(zStorable::kMarkChanged, false);
    auto element = Element(kGALLEY, 0, {KV::Bound(kTITLE, aidTitle), KV::Bound(kFONTSIZE, aidDesignID)});
    const cDynString title("Edited");
    EXPECT_TRUE(element->StoreAttributes(item, [&](zBDKey theKey, uint16_t theAttribute, zAttributeValue& theValue) {
        // The callback gets the key and the attribute id from its word. TITLE is answered with a
        // pointer to a text and the other binding with the number 31; the text is read through
        // that pointer, so it has to outlive the callback.
        if (theKey.GetID() == kTITLE && theAttribute == aidTitle)
            theValue = &title;
        else
            theValue = 31;
        return true;
    }));
    EXPECT_EQ(item->GetTitle(), "Edited");
    EXPECT_EQ(item->GetDesignID(), 31);
    EXPECT_TRUE(item->HasState(zStorable::kChanged));
}

TEST_F(StoreAttributesTest, ATextForADateIsParsedOrWarnedAbout)
{
    cTimeStamp stored(1, 1, 1990, 0, 0);
    // Static because the setter below captures nothing and could not name an ordinary local
    // variable.
    static cTimeStamp theLastSet;
    theAttributeList->RegisterAttribute(201, "a date", zAttributeDescriptor::kDateTime, zAttributeList::OnItem, nullptr,
                                        [](zStorable&, uint16_t, zAttributeValue theValue) {
                                            theLastSet = *theValue.GetPointer<cTimeStamp>();
                                        });
    zItem* item = NewItem();
    auto element = Element(kGALLEY, 0, {KV::Bound(kNAME, 201)});
    struct Case { const char* text; bool warns; cTimeStamp stamp; };
    const Case cases[] = {
        {"12/24/1994", false, cTimeStamp(12, 24, 1994, 0, 0)},
        {"", false, cTimeStamp()},
        {"no date", true, cTimeStamp()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        myBoxes.myBoxes.clear();
        // A date that no case expects is put in first, so a setter that was not called would show
        // up. The empty and the unreadable text both store the default time stamp, and only the
        // unreadable one warns.
        theLastSet = stored;
        const cDynString text(c.text);
        element->StoreAttributes(item, [&](zBDKey, uint16_t, zAttributeValue& theValue) {
            theValue = &text;
            return true;
        });
        EXPECT_EQ(theLastSet, c.stamp);
        ASSERT_EQ(myBoxes.myBoxes.size(), c.warns ? 1u : 0u);
        if (c.warns) {
            EXPECT_EQ(myBoxes.myBoxes[0].myText, "Can't translate string to date: no date");
            EXPECT_EQ(myBoxes.myBoxes[0].myCaption, "Warning!");
        }
    }
}

TEST_F(StoreAttributesTest, AnEightBitAttributeTakesTheTextsNumber)
{
    static int32_t theLastSet;
    for (uint16_t type : {4, 5})
        theAttributeList->RegisterAttribute(uint16_t(200 + type), "a byte", type, zAttributeList::OnItem, nullptr,
                                            [](zStorable&, uint16_t, zAttributeValue theValue) { theLastSet = theValue.GetLong(); });
    zItem* item = NewItem();
    const cDynString text("-2");
    auto source = [&](zBDKey, uint16_t, zAttributeValue& theValue) {
        theValue = &text;
        return true;
    };
    Element(kGALLEY, 0, {KV::Bound(kNAME, 204)})->StoreAttributes(item, source);
    EXPECT_EQ(theLastSet, -2) << "signed for type 4";
    Element(kGALLEY, 0, {KV::Bound(kNAME, 205)})->StoreAttributes(item, source);
    // -2 cut to eight bits is 0xFE, which read unsigned is 254.
    EXPECT_EQ(theLastSet, 254) << "unsigned for type 5";
}
