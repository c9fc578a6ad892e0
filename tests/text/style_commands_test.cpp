// The style and named-style commands on a plain text viewer, whose single text and paragraph
// stylings every command changes; the styled viewers apply the same commands to the selection.

#include "tests/text/plain_text_fixture.h"

#include "bookdesign/edit_init.h"
#include "platform/ui/command_status.h"
#include "text/named_style_commands.h"
#include "text/style_commands.h"

namespace {

using namespace zStyleCommands;

// Shows one editable plain text for each test and puts back the editorial mode, which is set
// through a static call and would otherwise carry over into later tests.
class StyleCommandsTest : public PlainTextViewerTest {
protected:
    zVWPlainText& Viewer()
    {
        // The updated viewer has text styling of size 12 and colour 8 and a left margin of 9,
        // values the tests below take as their starting point.
        TopViewer& theTop = Show("Plain words\r", {{kISEDITABLE, 1u}});
        theTop.Update();
        return *theTop.Text();
    }
    void TearDown() override
    {
        zEditInit::SetEditorialModeFlag(0);
        PlainTextViewerTest::TearDown();
    }
};

TEST_F(StyleCommandsTest, EachCommandChangesOneAttribute)
{
    zVWPlainText& theViewer = Viewer();
    // Taken once and read after each command, so the test relies on commands changing this styling
    // in place and not putting another object in the viewer.
    const zTextStyling& theText = *theViewer.GetTextStyling();
    ASSERT_EQ(HandleStyleCommand(theViewer, ID_CMD_BOLD, nullptr, 1), 1);
    EXPECT_EQ(theText.GetStyleBits(), zTextStyling::Bold);
    EXPECT_EQ(theViewer.GetFont()->GetStyle(), zTextStyling::Bold) << "the font follows";
    // Style commands add up: Underline joins Bold, and only Plain takes both away again.
    ASSERT_EQ(HandleStyleCommand(theViewer, ID_CMD_UNDERLINE, nullptr, 1), 1);
    EXPECT_EQ(theText.GetStyleBits(), zTextStyling::Bold | zTextStyling::Underline);
    ASSERT_EQ(HandleStyleCommand(theViewer, ID_CMD_PLAIN, nullptr, 1), 1);
    EXPECT_EQ(theText.GetStyleBits(), 0);

    struct Case { uint16_t myCommand; uint8_t myFamily, mySize, myColor; };
    // The cases build on one another, so their order matters: 5382 changes only the size and still
    // expects the family 46 left by 4358. Family commands are 4312 above their code (4358 - 4312 =
    // 46) and size commands 5376 above the points (5424 - 5376 = 48). Colours follow no such
    // offset, as 5123 gives 19 and 5128 gives 32.
    const Case kCases[] = {
        {4352, 40, 12, 8},    // no menu entry: family code 40, number 1040
        {4358, 46, 12, 8},
        {5382, 46, 6, 8},     // no menu entry: 6 points
        {5424, 46, 48, 8},
        {5123, 46, 48, 19},   // "&Red"
        {5128, 46, 48, 32},   // "&Gold"
    };
    for (const Case& theCase : kCases) {
        SCOPED_TRACE(theCase.myCommand);
        EXPECT_EQ(HandleStyleCommand(theViewer, theCase.myCommand, nullptr, 1), 1);
        EXPECT_EQ(theText.GetFamily(), theCase.myFamily);
        EXPECT_EQ(theText.GetSize(), theCase.mySize);
        EXPECT_EQ(theText.GetColor(), theCase.myColor);
    }
    // Family code 46 reaches the font as number 1046, which is 1000 higher.
    EXPECT_EQ(theViewer.GetFont()->GetFamilyId(), 1046);
    EXPECT_TRUE(theViewer.CheckConsistency()) << "laid out again for the new font";

    ASSERT_EQ(HandleStyleCommand(theViewer, ID_CMD_ALIGN_CENTER, nullptr, 1), 1);
    EXPECT_EQ(theViewer.GetParagraphStyling()->GetAlignment(), zParagraphStyling::Centre);
    EXPECT_EQ(theViewer.GetParagraphStyling()->GetLeftMargin(), 9) << "the rest of the styling stays";
}

TEST_F(StyleCommandsTest, CommandsOutsideTheTableAreNotStyleCommands)
{
    zVWPlainText& theViewer = Viewer();
    EXPECT_EQ(HandleStyleCommand(theViewer, ID_CMD_OTHER_SIZE, nullptr, 1), 0) << "\"Other...\"";
    // 5126 lies between the colour commands 5125 and 5127, so a command is recognised by its own
    // entry and not by falling within a range.
    for (uint16_t theCommand : {4868, 4869, 5126}) {
        SCOPED_TRACE(theCommand);
        EXPECT_FALSE(IsStyleCommand(theCommand));
        EXPECT_EQ(HandleStyleCommand(theViewer, theCommand, nullptr, 1), 0) << "passed to the viewer, which has no use for it";
    }
    EXPECT_EQ(theViewer.GetTextStyling()->GetStyleBits(), 0);
}

TEST_F(StyleCommandsTest, OnlyTheAllowedGroupsAreEnabledAndTheMarksFollowTheStylings)
{
    zVWPlainText& theViewer = Viewer();
    // With only the colour group allowed, style bits, families, sizes and alignments must all stay
    // disabled, even where the viewer could carry them out.
    theViewer.SetAllowedModifications(Color);
    {
        // Each pass fills a status object of its own, because marks left over from the colour pass
        // would blur the checks of the second one.
        cCommandStatus theStatus;
        EnableStyleCommands(theViewer, theStatus, 0);
        for (uint16_t theCommand : {5120, 5122, 5123, 5124, 5125, 5127, 5128})
            EXPECT_TRUE(theStatus.IsEnabled(theCommand)) << theCommand;
        for (uint16_t theCommand : {4864, 4865, 4352, 5386, 8509, 5631})
            EXPECT_FALSE(theStatus.IsEnabled(theCommand)) << theCommand;
        EXPECT_TRUE(theStatus.IsChecked(5120)) << "\"Blac&k\": colour 8";
        EXPECT_FALSE(theStatus.IsChecked(5123));
    }
    theViewer.SetAllowedModifications(StyleBits | Size | Alignment);
    // Bold is applied before the status is filled, since the marks are read from the stylings at
    // that moment. Plain then stays unmarked because a style bit is set.
    HandleStyleCommand(theViewer, ID_CMD_BOLD, nullptr, 1);
    cCommandStatus theStatus;
    EnableStyleCommands(theViewer, theStatus, 0);
    EXPECT_TRUE(theStatus.IsChecked(ID_CMD_BOLD));
    for (uint16_t theCommand : {ID_CMD_PLAIN, ID_CMD_ITALIC, ID_CMD_UNDERLINE, ID_CMD_STRIKETHROUGH}) {
        EXPECT_TRUE(theStatus.IsEnabled(theCommand));
        EXPECT_FALSE(theStatus.IsChecked(theCommand)) << theCommand;
    }
    // The size mark follows the same numbering as the command: 5376 + 12 = 5388.
    EXPECT_TRUE(theStatus.IsChecked(5388)) << "12 points";
    EXPECT_TRUE(theStatus.IsChecked(ID_CMD_ALIGN_LEFT));
    EXPECT_FALSE(theStatus.IsChecked(ID_CMD_ALIGN_RIGHT));
    // Allowing sizes does not enable this entry, in step with HandleStyleCommand answering 0 for
    // it.
    EXPECT_FALSE(theStatus.IsEnabled(ID_CMD_OTHER_SIZE));
}

TEST_F(StyleCommandsTest, NamedStyleCommandsOnlyInEditorialMode)
{
    zVWPlainText& theViewer = Viewer();
    using namespace zNamedStyleCommands;
    {
        cCommandStatus theStatus;
        UpdateNamedStyleCommands(theStatus, theViewer);
        EXPECT_FALSE(theStatus.IsEnabled(ID_CMD_REVERT_NAMED_STYLES));
        EXPECT_FALSE(theStatus.IsEnabled(ID_CMD_NO_NAMED_STYLE));
    }
    // The flag is read whenever the status is updated, so the viewer already on show picks up the
    // change without being shown again.
    zEditInit::SetEditorialModeFlag(1);
    cCommandStatus theStatus;
    UpdateNamedStyleCommands(theStatus, theViewer);
    EXPECT_TRUE(theStatus.IsEnabled(ID_CMD_REVERT_NAMED_STYLES));
    EXPECT_TRUE(theStatus.IsChecked(ID_CMD_NO_NAMED_STYLE)) << "the text has no named style";
    EXPECT_FALSE(theStatus.IsEnabled(4875)) << "the design defines no style 300";
    EXPECT_EQ(HandleNamedStyleCommand(4875, theViewer), 0);
    // Named-style commands are also reached through HandleStyleCommand, so a caller needs only
    // that one entry point.
    EXPECT_EQ(HandleStyleCommand(theViewer, ID_CMD_NO_NAMED_STYLE, nullptr, 1), 1);

    // The menu toggle answers handled whichever way it goes.
    uint16_t theOut = 0;
    // The return value says whether the command was handled; theOut is a separate result that this
    // test does not look at.
    EXPECT_EQ(zCommandDict::Dispatch(zVWPlainText::ID_CMD_TOGGLE_STYLE_MENU, zVWPlainText::kViewerType, &theViewer, nullptr,
                                     0, &theOut),
              1);
}

}   // namespace
