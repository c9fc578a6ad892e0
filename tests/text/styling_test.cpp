/*
 * Checks the styling classes on their own: how a value is looked up through the base, how style
 * bits are hidden, merged and derived, what counts as equal, what is stored, and how a set finds
 * and deletes its members. A based styling counts itself on its base, so the base must outlive it.
 * Stack objects here are therefore declared base first, which destroys them in the reverse order.
 */
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "text/embedded_styling.h"
#include "text/paragraph_styling.h"
#include "text/styling_set.h"
#include "text/text_styling.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Copies the bytes out, since the linearizer and its buffer end with this function.
std::vector<uint8_t> RecordOf(const zStyling& theStyling)
{
    zLinearizer theLinearizer(64, 0);
    theStyling.Linearize(theLinearizer);
    return {theLinearizer.GetBuffer(), theLinearizer.GetBuffer() + theLinearizer.GetLength()};
}

TEST(TextStyling, ResolvesInheritedValuesThroughItsBase)
{
    zTextStyling theRoot(300, nullptr, 0, 44, 12, 8);
    zTextStyling theBased(300, &theRoot);
    EXPECT_EQ(theRoot.GetRefCount(), 1);
    EXPECT_EQ(theBased.GetFamily(), 44);
    EXPECT_EQ(theBased.GetSize(), 12);
    EXPECT_EQ(theBased.GetColor(), 8);
    // Setting a value on the based styling hides the inherited one and does not write through to
    // the root.
    theBased.SetFamily(45);
    EXPECT_EQ(theBased.GetFamily(), 45);
    EXPECT_EQ(theRoot.GetFamily(), 44);
    // An anonymous root with nothing set answers the markers themselves.
    zTextStyling theEmpty;
    EXPECT_EQ(theEmpty.GetFamily(), zTextStyling::kInheritFamily);
    EXPECT_EQ(theEmpty.GetSize(), zTextStyling::kInheritSize);
}

TEST(TextStyling, StyleBitsOfTheChainAreToggledAndClearedThroughTheMask)
{
    zTextStyling theRoot(300, nullptr, zTextStyling::Bold);
    zTextStyling theBased(300, &theRoot, zTextStyling::Italic);
    // The root's Bold (1) and the styling's own Italic (2) add up to 3.
    EXPECT_EQ(theBased.GetStyleBits(), 3);
    theBased.ToggleStyle(zTextStyling::Bold);
    // Bold belongs to the root, so toggling it off cannot clear a bit here; the mask hides it
    // instead: (1 without 1) plus the own 2 gives 2. A second toggle empties the mask and the
    // result is 3 again.
    EXPECT_EQ(theBased.GetStyleMask(), 1);
    EXPECT_EQ(theBased.GetRawStyleBits(), 2);
    EXPECT_EQ(theBased.GetStyleBits(), 2);
    theBased.ToggleStyle(zTextStyling::Bold);
    EXPECT_EQ(theBased.GetStyleMask(), 0);
    EXPECT_EQ(theBased.GetStyleBits(), 3);

    theBased.ClearStyle();
    // A based styling has to hide whatever its chain may set, hence the full mask of 255. A root
    // has nothing beneath it to hide and keeps a mask of 0.
    EXPECT_EQ(theBased.GetStyleMask(), 255);
    EXPECT_EQ(theBased.GetStyleBits(), 0);
    theRoot.ClearStyle();
    EXPECT_EQ(theRoot.GetStyleMask(), 0);
    EXPECT_EQ(theRoot.GetStyleBits(), 0);
    EXPECT_TRUE(theRoot.IsValid());

    zTextStyling theBadRoot(300);
    theBadRoot.SetStyleBits(1);
    theBadRoot.ToggleStyle(1);
    EXPECT_TRUE(theBadRoot.IsValid());
}

TEST(TextStyling, AMergeOnlyAddsTheStyleBitsItSets)
{
    zTextStyling theTarget(0, nullptr, zTextStyling::Bold, 44, 12, 8);
    zTextStyling theCommand;   // nothing set
    theCommand.SetColor(19);
    // Attributes that the command leaves at their inherit markers are skipped, so only the colour
    // changes.
    theTarget.MergeFrom(theCommand);
    EXPECT_EQ(theTarget.GetStyleBits(), zTextStyling::Bold);
    EXPECT_EQ(theTarget.GetColor(), 19);
    EXPECT_EQ(theTarget.GetFamily(), 44);
    zTextStyling theItalic(0, nullptr, zTextStyling::Italic);
    // Style bits are joined, 1 with 2 gives 3, so a merge can never take Bold away.
    theTarget.MergeFrom(theItalic);
    EXPECT_EQ(theTarget.GetStyleBits(), 3);
}

TEST(TextStyling, EqualityIsByStyleBaseAndResolvedValues)
{
    zTextStyling theRoot(300, nullptr, 0, 44, 12, 8);
    zTextStyling theInheriting(300, &theRoot);
    zTextStyling theRepeating(300, &theRoot, 0, 44, 12, 8);
    // One styling inherits 44, 12 and 8 and the other sets them itself; equality compares the
    // resolved values, so where they come from makes no difference.
    EXPECT_TRUE(theInheriting.EqualValues(theRepeating));
    EXPECT_TRUE(theInheriting == theRepeating);

    zTextStyling theOtherBytes(300, nullptr, 1, 45, 14, 19);
    // Roots are equal by style number alone, even with other bits, family, size and colour, which
    // fits their stored record holding just that number.
    EXPECT_TRUE(theRoot.EqualValues(theOtherBytes)) << "roots of one named style";
    EXPECT_FALSE(theRoot.EqualValues(zTextStyling(301)));

    zTextStyling theBold(300, &theRoot, zTextStyling::Bold);
    EXPECT_FALSE(theInheriting.EqualValues(theBold));
    zParagraphStyling theParagraph(300);
    EXPECT_FALSE(theRoot.EqualValues(theParagraph));
}

TEST(TextStyling, DeriveMakesTheChangeOfEachTypeAndLeavesTheStylingAlone)
{
    zTextStyling theRoot(300, nullptr, zTextStyling::Bold, 44, 12, 8);
    zTextStyling theCommand(0, nullptr, zTextStyling::Italic, zTextStyling::kInheritFamily, 18);
    struct Case {
        uint16_t myType;
        bool myBased;   // the answer is based on the root
        uint8_t myBits;
        uint8_t mySize;
    };
    // From a bold root of size 12 and an italic command of size 18: Merge joins the bits to 3 and
    // takes 18, Plain clears the bits, Revert gives the root's own 1 and 12, Replace takes 2 and
    // 18 from the command, and Toggle flips Italic to reach 3 but ignores the size.
    const Case kCases[] = {
        {zTextStyling::Merge, true, 3, 18},  {zTextStyling::Plain, true, 0, 12},   {zTextStyling::Revert, false, 1, 12},
        {zTextStyling::Replace, false, 2, 18}, {zTextStyling::Toggle, true, 3, 12},
    };
    for (const Case& theCase : kCases) {
        SCOPED_TRACE(theCase.myType);
        // The caller owns the derived styling. Deleting it at the end of each round also gives
        // back its count on the root.
        std::unique_ptr<zTextStyling> theNew(theRoot.Derive(theCommand, theCase.myType));
        ASSERT_NE(theNew, nullptr);
        EXPECT_EQ(theNew->GetBase() == &theRoot, theCase.myBased);
        EXPECT_EQ(theNew->GetStyleBits(), theCase.myBits);
        EXPECT_EQ(theNew->GetSize(), theCase.mySize);
        EXPECT_EQ(theNew->GetRefCount(), 0);
    }
    EXPECT_EQ(theRoot.GetStyleBits(), zTextStyling::Bold);
    EXPECT_EQ(theRoot.GetRefCount(), 0) << "the derivatives released their base";
}

TEST(ParagraphStyling, MarginsResolveTogetherAndTheFixedWidthCountsOnlyForItsLineType)
{
    zParagraphStyling theRoot(300);
    theRoot.SetMargins(9, 10, 4);
    theRoot.SetLineType(zParagraphStyling::WrapAtPane, 100);
    zParagraphStyling theBased(300, &theRoot);
    // The left margin and first indent are left unset. GetMargins then takes all three values from
    // the root, 9, 10 and 4, whereas GetRightMargin looks at its own value alone and answers 20.
    theBased.SetMargins(255, 20, zParagraphStyling::kInheritIndent);
    uint8_t theLeft, theRight;
    int8_t theFirst;
    theBased.GetMargins(theLeft, theRight, theFirst);
    EXPECT_EQ(theLeft, 9);
    EXPECT_EQ(theRight, 10);
    EXPECT_EQ(theFirst, 4);
    EXPECT_EQ(theBased.GetRightMargin(), 20);

    zParagraphStyling theOne(300, &theRoot), theOther(300, &theRoot);
    theOne.SetLineType(zParagraphStyling::WrapAtPane, 200);
    theOther.SetLineType(zParagraphStyling::WrapAtPane, 300);
    // The widths 200 and 300 differ, but they matter only under WrapAtWidth.
    EXPECT_TRUE(theOne.EqualValues(theOther));
    theOne.SetLineType(zParagraphStyling::WrapAtWidth, 200);
    theOther.SetLineType(zParagraphStyling::WrapAtWidth, 300);
    EXPECT_FALSE(theOne.EqualValues(theOther));

    zParagraphStyling theCommand;
    theCommand.SetAlignment(zParagraphStyling::Centre);
    for (uint16_t theType : {zTextStyling::Plain, zTextStyling::Revert, zTextStyling::Toggle})
        EXPECT_EQ(theRoot.Derive(theCommand, theType), nullptr);
    std::unique_ptr<zParagraphStyling> theMerged(theRoot.Derive(theCommand, zTextStyling::Merge));
    EXPECT_EQ(theMerged->GetAlignment(), zParagraphStyling::Centre);
    EXPECT_EQ(theMerged->GetLeftMargin(), 9);
}

TEST(Styling, StoredRecordsAreTheWordThenTheBasedAttributes)
{
    zTextStyling theRoot(300, nullptr, 1, 44, 12, 8);
    // A dependent is stored with the table index of its base, so the index must be set before the
    // record is made.
    theRoot.SetTableIndex(4);
    zTextStyling theBased(300, &theRoot, 2, 45, 0, 19);
    // A root stores just its style number, low byte first: 300 = 0x012C gives 2C 01. The based
    // record starts with the base's index 4 in place of the number, and its attribute bytes
    // follow.
    EXPECT_EQ(RecordOf(theRoot), (std::vector<uint8_t>{0x2C, 0x01}));
    EXPECT_EQ(RecordOf(theBased), (std::vector<uint8_t>{0x04, 0x00, 45, 0, 2, 0, 19}));

    zParagraphStyling theParagraphRoot(301);
    theParagraphRoot.SetTableIndex(2);
    zParagraphStyling theParagraph(301, &theParagraphRoot);
    theParagraph.SetAlignment(3);
    theParagraph.SetMargins(9, 255, -5);
    // The first indent of -5 takes one byte, 256 - 5 = 251 = 0xFB.
    EXPECT_EQ(RecordOf(theParagraph), (std::vector<uint8_t>{0x02, 0x00, 3, 0, 9, 255, 0xFB, 0xFF, 0xFF}));

    zEmbeddedStyling theEmbedded;
    theEmbedded.SetObjectIndex(0x0107);
    EXPECT_EQ(RecordOf(theEmbedded), (std::vector<uint8_t>{0x07, 0x01}));
}

TEST(StylingSet, FindsByValueAndDeletesBasesAfterTheirDependents)
{
    auto* theRoot = new zTextStyling(300, nullptr, 0, 44);
    auto* theBased = new zTextStyling(300, theRoot, 1);
    {
        zStylingSet theSet;
        // The set owns both objects and deletes them when its scope ends. The dependent must go
        // first whatever the order of entry, because it still releases its count on the root.
        theSet.Add(theBased);   // the dependent enters first
        theSet.Add(theRoot);
        // Adding a member again changes nothing; a second entry would mean deleting the root
        // twice.
        theSet.Add(theRoot);
        EXPECT_EQ(theSet.GetCount(), 2u);
        // The probe states family 44 where theBased inherits it, so the match is by value and not
        // by address. Being declared after the set, it is destroyed first, while its base still
        // exists.
        zTextStyling theProbe(300, theRoot, 1, 44);
        EXPECT_EQ(theSet.Find(theProbe), theBased);
        zTextStyling theStranger;
        // This styling is on the stack, so Remove must not delete what it does not find.
        theSet.Remove(&theStranger);   // not a member: left alone
        EXPECT_EQ(theSet.GetCount(), 2u);
    }
}

} // namespace
