/*
 * Pins the texts of the book design exceptions, and for some rows their codes, and shows that one
 * can be caught as the program's general error. The table holds finished strings and numbers, so
 * the exceptions are made, printed and gone before the loop compares anything.
 */
#include "bookdesign/bd_exceptions.h"

#include "tests/bookdesign/design_builder.h"

#include <gtest/gtest.h>

namespace {

std::string TextOf(const xBDGeneral& theError)
{
    cDynString text;
    theError.AsText(text);
    return text.Std();
}

} // namespace

TEST(BookDesignExceptions, NameThemselvesAndTheirData)
{
    // Key 299 prints as XPOS with its plain number, while the word 731 of key 282, LAYOUTRULE,
    // prints as the name LR_HORIZONTAL. In the conflicts below the layout comes before the viewer:
    // 2, 5 reads viewer #5 in layout #2.
    const zBDKeyValue xpos(zBDKey(299), uint32_t(10));
    const zBDKeyValue rule(zBDKey(282), uint32_t(731));
    // Rows with 0 in both code fields compare 0 with 0, which leaves the code unchecked and tests
    // the text alone.
    struct Case { std::string text; std::string expected; uint16_t code; uint16_t expectedCode; };
    const Case cases[] = {
        {TextOf(xBDLayoutNotFound(1, 4)), "xBDLayoutNotFound(1, 4)", xBDLayoutNotFound(1, 4).GetCode(), 13125},
        {TextOf(xBDBookDesignNotFound(12)), "xBDBookDesignNotFound(12)", xBDBookDesignNotFound(12).GetCode(), 13124},
        {TextOf(xBDWrongTypePassed(zBDKey(291))), "xBDWrongTypePassed(RECTANGLE)", xBDWrongTypePassed(0).GetCode(), 13117},
        {TextOf(xBDParseError("line 3: no such key")), "Parse Error: line 3: no such key", xBDParseError("").GetCode(), 13128},
        {TextOf(xBDUnknownAttribute(zBDKey(294), 65535)), "xBDUnknownAttribute(TITLE, 65535)", 0, 0},
        {TextOf(xBDStyleNotFound(300)), "xBDStyleNotFound(300)", 0, 0},
        {TextOf(xBDGeomComboNotAllowed(xpos, rule, 2, 5, 1, xBDGeomComboNotAllowed::ParentAndChild)),
         "Conflict between A parent property and a child property.XPOS=10 conflicts with LAYOUTRULE=LR_HORIZONTAL "
         "in viewer #5 in layout #2.",
         xBDGeomComboNotAllowed(xpos, rule, 0, 0, 0, 0).GetCode(), 13127},
        {TextOf(xBDGeomComboNotAllowed(xpos, rule, 0, 3, 1, xBDGeomComboNotAllowed::TwoProperties)),
         "Conflict between Two properties.  XPOS=10 conflicts with LAYOUTRULE=LR_HORIZONTAL in viewer #3 in layout #0.",
         0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(c.text, c.expected);
        EXPECT_EQ(c.code, c.expectedCode);
    }
}

TEST(BookDesignExceptions, BelongToTheProgramsFamily)
{
    // The derived type is caught as its base by reference; catching by value would slice the
    // object down to the base.
    try {
        throw xBDLayoutNotFound(1, 4);
    } catch (const xKesGeneral& error) {
        EXPECT_TRUE(error.GetClass()->IsDerivedFrom(GetFrameErrorType()));
        EXPECT_EQ(error.GetSpareWord(), 0) << "not reported yet";
    }
}
