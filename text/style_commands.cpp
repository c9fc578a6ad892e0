/*
 * Translates menu command numbers into changes of text and paragraph styling, and the selection's
 * stylings back into check marks. A command is tried as a style bit, then as a family, size or
 * colour, then as an alignment; what is left goes to the named styles and at last to the plain
 * viewer. For the menu state the order is the plain viewer, the named styles, the allowed groups
 * and then the marks. The same tables and number ranges serve both directions, so a changed number
 * affects handling, enabling and marking together.
 */
#include "text/style_commands.h"

#include "platform/ui/command_status.h"
#include "text/named_style_commands.h"
#include "text/paragraph_styling.h"
#include "text/plain_text_viewer.h"
#include "text/text_styling.h"

#include <array>
#include <utility>

namespace zStyleCommands {

namespace {

// The colour commands with their colour numbers.
constexpr std::array<std::pair<uint16_t, uint8_t>, 7> kColors = {{
    {5120, 8}, {5122, 1}, {5123, 19}, {5124, 44}, {5125, 67}, {5127, 68}, {5128, 32},
}};
// Each entry is kSizeBase plus the size: 5388 is 5376 + 12.
constexpr std::array<uint16_t, 12> kSizes = {5382, 5384, 5386, 5387, 5388, 5390, 5392, 5394, 5396, 5400, 5408, 5424};
constexpr std::array<std::pair<uint16_t, uint8_t>, 5> kStyleBits = {{
    {ID_CMD_PLAIN, 0}, {ID_CMD_BOLD, 1}, {ID_CMD_ITALIC, 2}, {ID_CMD_UNDERLINE, 4}, {ID_CMD_STRIKETHROUGH, 8},
}};
// The attribute of GetStylings that each group asks about.
enum Attribute : uint16_t { FamilyAttribute = 1, SizeAttribute = 2, ColorAttribute = 4, StyleAttribute = 8, AlignmentAttribute = 16 };

bool IsSize(uint16_t theCommand)
{
    for (uint16_t theSize : kSizes)
        if (theSize == theCommand)
            return true;
    return false;
}

int StyleBitsOf(uint16_t theCommand)
{
    for (const auto& [theId, theBits] : kStyleBits)
        if (theId == theCommand)
            return theBits;
    // The answer for no match is -1 because 0 is already the answer for plain.
    return -1;
}

uint16_t AlignmentOf(uint16_t theCommand)
{
    switch (theCommand) {
    case ID_CMD_ALIGN_LEFT: return zParagraphStyling::Left;
    case ID_CMD_ALIGN_CENTER: return zParagraphStyling::Centre;
    case ID_CMD_ALIGN_RIGHT: return zParagraphStyling::Right;
    // Callers read 0 as "not an alignment command", so none of the three alignment constants may
    // be 0.
    default: return 0;
    }
}

void EnableGroup(cCommandStatus& theStatus, uint16_t theGroup)
{
    switch (theGroup) {
    case StyleBits:
        for (const auto& theEntry : kStyleBits)
            theStatus.Enable(theEntry.first);
        break;
    case Family:
        for (uint16_t theId = kFirstFamily; theId <= kLastFamily; ++theId)
            theStatus.Enable(theId);
        break;
    case Size:
        for (uint16_t theId = kSizeBase; theId <= kLastSize; ++theId)
            theStatus.Enable(theId);
        break;
    case Color:
        for (const auto& theEntry : kColors)
            theStatus.Enable(theEntry.first);
        break;
    case Alignment:
        theStatus.Enable(ID_CMD_ALIGN_LEFT);
        theStatus.Enable(ID_CMD_ALIGN_CENTER);
        theStatus.Enable(ID_CMD_ALIGN_RIGHT);
        break;
    default: break;
    }
}

} // namespace

uint8_t ColorOf(uint16_t theCommand)
{
    for (const auto& [theId, theColor] : kColors)
        if (theId == theCommand)
            return theColor;
    // 0 can mean "no colour command" because no entry of kColors has colour 0.
    return 0;
}

bool IsStyleCommand(uint16_t theCommand)
{
    return StyleBitsOf(theCommand) >= 0 || (theCommand >= kFirstFamily && theCommand <= kLastFamily) || IsSize(theCommand) ||
           ColorOf(theCommand) != 0 || AlignmentOf(theCommand) != 0;
}

int HandleStyleCommand(zVWPlainText& theViewer, uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    // Answered before the other tests, so this command reaches neither the named styles nor the
    // plain viewer.
    if (theCommand == ID_CMD_OTHER_SIZE)
        return 0;
    // The test is >= 0, not a plain truth test, because plain gives 0: it clears the style, while
    // the other four each toggle their own bit.
    if (const int theBits = StyleBitsOf(theCommand); theBits >= 0) {
        if (theBits == 0)
            theViewer.ClearTextStyle();
        else
            theViewer.ToggleTextStyle(uint8_t(theBits));
        return 1;
    }
    if ((theCommand >= kFirstFamily && theCommand <= kLastFamily) || IsSize(theCommand) || ColorOf(theCommand)) {
        // The change carries just the one attribute the command sets. 4360 gives family 4360 -
        // 4312 = 48, and 5390 gives size 14, its low byte, since kSizeBase is a multiple of 256.
        zTextStyling theChange;
        if (theCommand >= kFirstFamily && theCommand <= kLastFamily)
            theChange.SetFamily(uint8_t(theCommand - kFamilyBase));
        else if (IsSize(theCommand))
            theChange.SetSize(uint8_t(theCommand & 0xFF));
        else
            theChange.SetColor(ColorOf(theCommand));
        theViewer.SetTextStyling(theChange);
        return 1;
    }
    if (const uint16_t theAlignment = AlignmentOf(theCommand)) {
        zParagraphStyling theChange;
        theChange.SetAlignment(theAlignment);
        theViewer.SetParagraphStyling(theChange);
        return 1;
    }
    if (const int theNamed = zNamedStyleCommands::HandleNamedStyleCommand(theCommand, theViewer))
        return theNamed;
    // Naming the class calls the plain viewer's own handler, so a styled viewer whose override
    // calls this function is not entered again.
    return theViewer.zVWPlainText::HandleCommand(theCommand, theArgument, theWord);
}

void EnableStyleCommands(zVWPlainText& theViewer, cCommandStatus& theStatus, uint16_t theWord)
{
    // Called by class name for the same reason as in HandleStyleCommand: an override that leads
    // here must not be entered a second time.
    theViewer.zVWPlainText::UpdateCommandState(theStatus, theWord);
    zNamedStyleCommands::UpdateNamedStyleCommands(theStatus, theViewer);
    const uint16_t theAllowed = theViewer.GetAllowedModifications();
    // The allowed modifications are a sum of group bits: 5 enables the style bits and the sizes
    // and leaves the other three groups as they were.
    for (uint16_t theGroup : {StyleBits, Family, Size, Color, Alignment})
        if (theAllowed & theGroup)
            EnableGroup(theStatus, theGroup);
    CheckStyleCommands(theViewer, theStatus);
}

void CheckStyleCommands(zVWPlainText& theViewer, cCommandStatus& theStatus)
{
    zPosition theStart, theEnd;
    theViewer.GetSelection(theStart, theEnd);
    const uint16_t theAllowed = theViewer.GetAllowedModifications();
    // theAttribute uses the numbering of Attribute, not of Group: family is 1 there but 2 in
    // Group, so the two cannot be exchanged.
    auto theCommon = [&](uint16_t theAttribute, zTextStyling& theText, zParagraphStyling& theParagraph) {
        return theViewer.GetStylings(theStart, theEnd, theAttribute, theText, theParagraph);
    };
    if (theAllowed & StyleBits) {
        zTextStyling theText;
        zParagraphStyling theParagraph;
        if (theCommon(StyleAttribute, theText, theParagraph)) {
            const uint8_t theBits = theText.GetStyleBits();
            // Plain has no bit to test and is marked when no bit is set. Style bits of 3 mark bold
            // and italic but not plain.
            for (const auto& [theId, theBit] : kStyleBits)
                theStatus.Check(theId, theBit == 0 ? theBits == 0 : (theBits & theBit) != 0);
        }
    }
    if (theAllowed & Family) {
        zTextStyling theText;
        zParagraphStyling theParagraph;
        if (theCommon(FamilyAttribute, theText, theParagraph)) {
            const uint16_t theId = uint16_t(theText.GetFamily() + kFamilyBase);
            // Families 40 to 48 have a menu item; any other family leaves the group without a new
            // mark.
            if (theId >= kFirstFamily && theId <= kLastFamily)
                theStatus.Check(theId);
        }
    }
    if (theAllowed & Size) {
        zTextStyling theText;
        zParagraphStyling theParagraph;
        if (theCommon(SizeAttribute, theText, theParagraph)) {
            // The reverse of taking the low byte: size 12 gives 5376 + 12 = 5388. A size above 48
            // lies past kLastSize and gets no mark.
            const uint16_t theId = uint16_t(kSizeBase + theText.GetSize());
            if (theId <= kLastSize)
                theStatus.Check(theId);
        }
    }
    if (theAllowed & Color) {
        zTextStyling theText;
        zParagraphStyling theParagraph;
        if (theCommon(ColorAttribute, theText, theParagraph))
            for (const auto& [theId, theColor] : kColors)
                theStatus.Check(theId, theText.GetColor() == theColor);
    }
    if (theAllowed & Alignment) {
        zTextStyling theText;
        zParagraphStyling theParagraph;
        if (theCommon(AlignmentAttribute, theText, theParagraph)) {
            const uint16_t theAlignment = theParagraph.GetAlignment();
            theStatus.Check(ID_CMD_ALIGN_LEFT, theAlignment == zParagraphStyling::Left);
            theStatus.Check(ID_CMD_ALIGN_CENTER, theAlignment == zParagraphStyling::Centre);
            theStatus.Check(ID_CMD_ALIGN_RIGHT, theAlignment == zParagraphStyling::Right);
        }
    }
}

} // namespace zStyleCommands
