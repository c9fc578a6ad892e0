/*
 * Drives the styled text viewer through the calls that the window and menus would make, then reads
 * back its runs, its set of stylings, its fonts and its lines. Restyling a range splits or joins
 * runs, and runs with equal values share one styling from the set. A style applied to an empty
 * selection goes into the typing styling instead, which the next typed character uses. The set
 * starts with the viewer's own two stylings, so the counts expected below build on 2.
 */
#include "text/styled_text_viewer.h"

#include "tests/text/text_model_support.h"
#include "tests/text/text_viewer_fixture.h"
#include "text/font.h"
#include "text/run.h"
#include "text/styled_paragraph.h"
#include "text/style_commands.h"
#include "platform/ui/command_status.h"
#include "platform/ui/win_constants.h"

namespace {

constexpr uint16_t kISEDITABLE = 280;
constexpr uint16_t kTEXTALLOWMODFONTFAMILY = 367, kTEXTALLOWMODFONTSIZE = 368, kTEXTALLOWMODCOLORS = 371,
                   kTEXTALLOWMODNAMEDSTYLES = 372;

using StyledTextViewer = TextViewerTest;

// Brings the top viewer up to date before looking up the text viewer by its type. The reference
// belongs to that one showing, so callers ask again after each Show.
zVWStyledText& Updated(TextTopViewer& theTop)
{
    theTop.Update();
    auto* theText = theTop.Viewer<zVWStyledText>();
    EXPECT_NE(theText, nullptr);
    return *theText;
}

TEST_F(StyledTextViewer, AllowedModificationsFollowTheDesignKeys)
{
    struct Case {
        const char* myName;
        std::vector<KV> myKeys;
        uint16_t myBits;
    };
    // Absent keys grant the five groups in 0x1F, but named styles (0x20) must be granted outright:
    // 0x1F + 0x20 = 0x3F. A key of 0 takes its group away, so refusing colours removes 0x08 and
    // leaves 0x17, and the family and size keys together remove 0x05 and leave 0x1A.
    const Case theCases[] = {
        {"every key absent", {}, 0x1F},
        {"named styles granted", {{kTEXTALLOWMODNAMEDSTYLES, 1u}}, 0x3F},
        {"style bits and sizes refused", {{kTEXTALLOWMODFONTFAMILY, 0u}, {kTEXTALLOWMODFONTSIZE, 0u}}, 0x1A},
        {"colours refused", {{kTEXTALLOWMODCOLORS, 0u}}, 0x17},
    };
    for (const Case& theCase : theCases) {
        SCOPED_TRACE(theCase.myName);
        zVWStyledText& theText = Updated(Show(zVWStyledText::kViewerType, "abc\r", theCase.myKeys));
        EXPECT_EQ(theText.GetAllowedModifications(), theCase.myBits);
        // The viewer of this case is let go before the next round shows another one with different
        // keys.
        LetGo();
    }
}

TEST_F(StyledTextViewer, RestyledRunsShareStylingsAndReleaseTheOldOnes)
{
    zVWStyledText& theText = Updated(Show(zVWStyledText::kViewerType, "one two three\r", {{kISEDITABLE, 1u}}));
    ASSERT_TRUE(theText.IsFlag(zVWPlainText::Consistent));
    EXPECT_EQ(theText.Stylings().GetCount(), 2u) << "the viewer's own two stylings";
    zStyledParagraph* theParagraph = theText.StyledParagraphAt(0);
    ASSERT_NE(theParagraph, nullptr);

    // "one" and "three" bold: two runs, one styling.
    theText.ApplyTextStylingToRange(zTextStyling(0, nullptr, zTextStyling::Bold), zTextStyling::Toggle, 0, 3);
    theText.ApplyTextStylingToRange(zTextStyling(0, nullptr, zTextStyling::Bold), zTextStyling::Toggle, 8, 13);
    // The runs are "one", " two ", "three" and the closing "\r", cut at offsets 3, 8 and 13.
    ASSERT_EQ(theParagraph->GetRunCount(), 4u);
    EXPECT_EQ(theParagraph->GetRun(0)->myStyling, theParagraph->GetRun(2)->myStyling);
    // The second toggle derives a styling equal to the first, finds it in the set and uses that,
    // so the count goes from 2 to 3 and not to 4.
    EXPECT_EQ(theText.Stylings().GetCount(), 3u);
    EXPECT_TRUE(theText.IsChanged());

    zTextStyling theCommon;
    zParagraphStyling theParagraphStyling;
    // The answer is true only when the whole range agrees in the masked attributes. Offsets 0 to 3
    // are bold throughout, while 0 to 8 also takes in the plain " two ".
    EXPECT_TRUE(theText.GetStylings(0, 3, zVWStyledText::MaskStyleBits, theCommon, theParagraphStyling));
    EXPECT_EQ(theCommon.GetStyleBits(), zTextStyling::Bold);
    EXPECT_FALSE(theText.GetStylings(0, 8, zVWStyledText::MaskStyleBits, theCommon, theParagraphStyling));

    // Both plain again: the bold styling has left the set and the runs are one again.
    const zStyling* theBold = theParagraph->GetRun(0)->myStyling;
    theText.ApplyTextStylingToRange(zTextStyling(0, nullptr, zTextStyling::Bold), zTextStyling::Toggle, 0, 3);
    theText.ApplyTextStylingToRange(zTextStyling(0, nullptr, zTextStyling::Bold), zTextStyling::Toggle, 8, 13);
    // The old pointer is only compared here and must not be followed, as the styling may have been
    // deleted once its last run let go of it.
    EXPECT_FALSE(theText.Stylings().Contains(theBold));
    EXPECT_EQ(theParagraph->GetRun(0)->GetTextStyling()->GetStyleBits(), 0);
    EXPECT_TRUE(theText.CheckConsistency());
}

TEST_F(StyledTextViewer, AStyleAtAnEmptySelectionOnlySetsTheTypingStyling)
{
    zVWStyledText& theText = Updated(Show(zVWStyledText::kViewerType, "plain\r", {{kISEDITABLE, 1u}}));
    // Start and end are both 2, so there is no character to restyle and the text must not count as
    // changed.
    theText.ApplyTextStylingToRange(zTextStyling(0, nullptr, zTextStyling::Bold), zTextStyling::Toggle, 2, 2);
    ASSERT_NE(theText.GetBaseStyling(), nullptr);
    EXPECT_EQ(theText.GetBaseStyling()->GetStyleBits(), zTextStyling::Bold);
    EXPECT_EQ(theText.StyledParagraphAt(0)->GetRunCount(), 1u) << "the text is unchanged";
    EXPECT_FALSE(theText.IsChanged());

    // An equal styling keeps the one held; clearing drops it from the set.
    theText.SetBaseStyling(new zTextStyling(*theText.GetBaseStyling()));
    // The viewer's two stylings and the typing styling make 3. The equal copy just handed over
    // with new adds nothing, and the test does not delete it.
    EXPECT_EQ(theText.Stylings().GetCount(), 3u);
    theText.SetBaseStyling(nullptr);
    EXPECT_EQ(theText.GetBaseStyling(), nullptr);
    EXPECT_EQ(theText.Stylings().GetCount(), 2u);
}

TEST_F(StyledTextViewer, ALargerFontMakesItsLineTaller)
{
    zVWStyledText& theText = Updated(Show(zVWStyledText::kViewerType, "small BIG small\r", {{kISEDITABLE, 1u}}));
    theText.LayOutThrough(0);
    const uint16_t thePlain = theText.LineAt(0)->myHeight;
    // Only the size is set. Merging it into offsets 6 to 9 turns "BIG" into run 1, between "small
    // " and " small\r", and leaves the other attributes as they were.
    zTextStyling theLarge;
    theLarge.SetSize(28);
    theText.ApplyTextStylingToRange(theLarge, zTextStyling::Merge, 6, 9);
    const zFont* theBig = theText.FindFont(*theText.StyledParagraphAt(0)->GetRun(1)->GetTextStyling());
    ASSERT_NE(theBig, nullptr);
    // Fetched again after the restyling instead of being kept from before, since the line has been
    // laid out anew by then.
    const zLine& theLine = *theText.LineAt(0);
    EXPECT_GT(theLine.myHeight, thePlain);
    // The tallest font on the line decides its ascent and height, although the words around "BIG"
    // keep the smaller font.
    EXPECT_EQ(theLine.myAscent, theBig->myMetrics[0]);
    EXPECT_EQ(theLine.myHeight, theBig->myMetrics[0] + theBig->myMetrics[1] + 4);
    EXPECT_EQ(theText.GetFontCount(), 2u) << "one font per distinct styling, cached";
    EXPECT_TRUE(theText.CheckConsistency());
}

TEST_F(StyledTextViewer, NamedStylesAreMadeOnceAndFoundAfterwards)
{
    zVWStyledText& theText = Updated(Show(zVWStyledText::kViewerType, "styled\r", {{kISEDITABLE, 1u}}));
    theText.ApplyTextStylingToRange(zTextStyling(0, nullptr, zTextStyling::Bold), zTextStyling::Toggle, 0, 3);
    const size_t theBefore = theText.Stylings().GetCount();
    theText.CreateNamedStyleStylings(301);
    // Counted against the earlier size of the set, because the bold run above has already added a
    // styling to the viewer's own two.
    EXPECT_EQ(theText.Stylings().GetCount(), theBefore + 2);
    // Applying number 0 gives the viewer's own text styling back.
    zTextStyling* theOwn = theText.GetTextStyling();
    // Replace takes over the style bits of the given styling instead of adding to them, so bold
    // goes away, which a merge could not do.
    theText.ApplyTextStylingToRange(*theOwn, zTextStyling::Replace, 0, 3);
    EXPECT_EQ(theText.StyledParagraphAt(0)->GetRun(0)->GetTextStyling()->GetStyleBits(), 0);
}

TEST_F(StyledTextViewer, TabAfterTheTabKeyIsATabAndItalicFromTheMenuSetsTheTypingStyling)
{
    zVWStyledText& theText = Updated(Show(zVWStyledText::kViewerType, "ab\r", {{kISEDITABLE, 1u}}));
    theText.SetCaretAtOffset(1);
    // The Tab key arrives as Italic's accelerator right after the key itself.
    theText.HandleKey(VK_TAB, 1, 0);
    // A copy, because the command below changes the viewer's characters and the old length is
    // needed for the comparison.
    const std::string theAfterKey(theText.GetCharacters());
    // The same command has two meanings, told apart by the last key. After VK_TAB it inserts one
    // tab at the caret, offset 1, and forgets the key, so the next Italic command counts as chosen
    // from the menu.
    ASSERT_EQ(theText.HandleCommand(zStyleCommands::ID_CMD_ITALIC, nullptr, 1), 1);
    EXPECT_EQ(theText.GetCharacters().size(), theAfterKey.size() + 1);
    EXPECT_EQ(theText.GetCharacters().find('\t'), 1u);
    EXPECT_EQ(theText.GetBaseStyling(), nullptr) << "no italic";
    EXPECT_EQ(theText.GetLastKey(), 0);

    // From the menu, at an empty selection: nothing restyled, the next characters typed italic;
    // an arrow key drops it.
    ASSERT_EQ(theText.HandleCommand(zStyleCommands::ID_CMD_ITALIC, nullptr, 1), 1);
    ASSERT_NE(theText.GetBaseStyling(), nullptr);
    EXPECT_EQ(theText.GetBaseStyling()->GetStyleBits(), zTextStyling::Italic);
    // Italic is held only in the typing styling so far; no run carries it until a character is
    // typed.
    EXPECT_EQ(theText.StyledParagraphAt(0)->GetRunCount(), 1u);
    theText.HandleChar('x', 1, 0);
    zStyledParagraph* theParagraph = theText.StyledParagraphAt(0);
    // The run that ends after the typed character.
    const zTextStyling* theTyped = theText.GetTextStylingAt(0, uint16_t(theText.GetCharacters().find('x') + 1));
    ASSERT_NE(theTyped, nullptr);
    EXPECT_EQ(theTyped->GetStyleBits(), zTextStyling::Italic);
    // The typed "x" cannot stay in the plain run around it, so at least one more run appears.
    EXPECT_GE(theParagraph->GetRunCount(), 2u);
    // Moving the caret ends the typing styling, so that italic does not follow it to another place
    // in the text.
    theText.HandleKey(VK_LEFT, 1, 0);
    EXPECT_EQ(theText.GetBaseStyling(), nullptr);
    EXPECT_TRUE(theText.CheckConsistency());
}

TEST_F(StyledTextViewer, StyleCommandsAreOfferedWhileEditableAndMarkTheSelection)
{
    zVWStyledText& theText = Updated(Show(zVWStyledText::kViewerType, "one two\r", {{kISEDITABLE, 1u}}));
    theText.ApplyTextStylingToRange(zTextStyling(0, nullptr, zTextStyling::Bold), zTextStyling::Toggle, 0, 3);
    zPosition theStart, theEnd;
    theText.OffsetToPosition(0, theStart, true);
    theText.OffsetToPosition(3, theEnd, false);
    // The selection covers exactly the bold run, so the mark for Bold comes from the selected
    // text.
    theText.SetSelection(theStart, theEnd, false, true);
    cCommandStatus theStatus;
    theText.UpdateCommandState(theStatus, 0);
    EXPECT_TRUE(theStatus.IsEnabled(zStyleCommands::ID_CMD_BOLD));
    EXPECT_TRUE(theStatus.IsChecked(zStyleCommands::ID_CMD_BOLD));
    EXPECT_FALSE(theStatus.IsChecked(zStyleCommands::ID_CMD_ITALIC));
    LetGo();

    // The key is set to 0 explicitly, and the status must then leave the style commands disabled.
    zVWStyledText& theReadOnly = Updated(Show(zVWStyledText::kViewerType, "one two\r", {{kISEDITABLE, 0u}}));
    cCommandStatus theOther;
    theReadOnly.UpdateCommandState(theOther, 0);
    EXPECT_FALSE(theOther.IsEnabled(zStyleCommands::ID_CMD_BOLD));
}

}   // namespace
