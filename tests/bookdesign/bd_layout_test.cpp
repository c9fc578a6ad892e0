/*
 * Exercises an element layout and the cursor that walks it. A layout is a flat sequence in which
 * each element carries a level, so parents and children are found by comparing levels. The cursor
 * keeps its place between calls, so the order of calls within a test matters.
 */
#include "bookdesign/bd_layout.h"

#include "tests/bookdesign/design_builder.h"

#include <gtest/gtest.h>

namespace {

constexpr uint16_t kGALLEY = 379, kBUTTON = 381, kNAMEVAL = 382, kROW = 399, kTEXTCELL = 392;

// Elements of levels 0, 1, 2, 1, 0.
std::unique_ptr<zBDLayout> Tree()
{
    return Layout(1, 1, {{kGALLEY, 0, {}}, {kROW, 1, {}}, {kTEXTCELL, 2, {}}, {kBUTTON, 1, {}}, {kNAMEVAL, 0, {}}});
}

} // namespace

TEST(Layouts, AppendingToAnEmptyLayoutMakesTheElementFirstAndLast)
{
    zBDLayout layout(1, 1);
    auto element = std::make_unique<zBDElem>(kGALLEY, 0);
    zBDElem* raw = element.get();
    layout.AppendElement(std::move(element));
    EXPECT_EQ(layout.GetFirstElement(), raw);
    EXPECT_EQ(layout.GetLastElement(), raw);
}

TEST(Layouts, TheCursorFindsChildrenByLevel)
{
    auto layout = Tree();
    zBDElemCursor cursor(*layout);
    cursor.Next();
    // The start value 99 shows that FirstChild really writes the index it found.
    uint32_t index = 99;
    zBDElem* first = cursor.FirstChild(0, index);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetViewerType(), kROW);
    EXPECT_EQ(index, 1u);
    // The search goes on behind the first child: the text cell of level 2 is skipped and the
    // button of level 1 is found.
    zBDElem* second = cursor.NextChild(0);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetViewerType(), kBUTTON);
    EXPECT_EQ(cursor.NextChild(0), nullptr) << "the fifth element is of level 0";
}

TEST(Layouts, NthElementCountsFromTheCurrentOne)
{
    auto layout = Tree();
    zBDElemCursor cursor(*layout);
    EXPECT_EQ(cursor.NthElement(0)->GetViewerType(), kGALLEY);
    // The call before left the cursor behind the gallery, so 0 would be the row and 1 is the text
    // cell.
    EXPECT_EQ(cursor.NthElement(1)->GetViewerType(), kTEXTCELL);
    EXPECT_EQ(cursor.NthElement(5), nullptr) << "only two elements remain";
}

TEST(Layouts, CopyAndPrintTheirElements)
{
    auto layout = Layout(1, 1, {{kGALLEY, 0, {{291, cRect(0, 0, 5, 5)}}}, {kBUTTON, 1, {{261, 8468u}}}});
    zBDLayout copy(2, 3);
    layout->CopyElements(copy);
    // The source goes before the copy is read, so the copy must hold elements of its own.
    layout.reset();
    EXPECT_EQ(copy.CountElements(), 2);
    cDynString text;
    EXPECT_EQ(copy.AsText(0, text), "GALLEY(\n\tRECTANGLE=( L:0( T:0( R:5( B:5\n)\n\tBUTTON(\n\t\tACTION=8468\n\t)\n");
}
