#include "text/named_style_commands.h"

#include "bookdesign/edit_init.h"
#include "bookdesign/named_styles_table.h"
#include "platform/ui/command_status.h"
#include "text/paragraph_styling.h"
#include "text/plain_text_viewer.h"
#include "text/text_styling.h"

namespace zNamedStyleCommands {

namespace {
// The named-style attribute of GetStylings.
constexpr uint16_t kStyleIdAttribute = 0x20;
constexpr uint16_t kFirstNamedStyle = 300, kLastNamedStyle = 544;
} // namespace

void ApplyNamedStyle(uint16_t theNumber, zVWPlainText& theViewer)
{
    theViewer.ApplyNamedParagraphStyle(theNumber);
    theViewer.ApplyNamedTextStyle(theNumber);
}

int HandleNamedStyleCommand(uint16_t theCommand, zVWPlainText& theViewer)
{
    if (theCommand == ID_CMD_REVERT_NAMED_STYLES) {
        theViewer.RefreshFont();
        return 1;
    }
    if (theCommand == ID_CMD_NO_NAMED_STYLE) {
        ApplyNamedStyle(0, theViewer);
        return 1;
    }
    if (!IsNamedStyleCommand(theCommand))
        return 0;
    const uint16_t theNumber = NamedStyleIDFromCommand(theCommand);
    if (!theViewer.FindStyle(theNumber))
        return 0;
    ApplyNamedStyle(theNumber, theViewer);
    return 1;
}

void UpdateNamedStyleCommands(cCommandStatus& theStatus, zVWPlainText& theViewer)
{
    if (!zEditInit::GetEditorialModeFlag())
        return;
    theStatus.Enable(ID_CMD_REVERT_NAMED_STYLES);
    theStatus.Enable(ID_CMD_NO_NAMED_STYLE);
    for (uint16_t theNumber = kFirstNamedStyle; theNumber <= kLastNamedStyle; ++theNumber)
        if (theViewer.FindStyle(theNumber))
            theStatus.Enable(NamedStyleCommandFromID(theNumber));
    zPosition theStart, theEnd;
    theViewer.GetSelection(theStart, theEnd);
    zTextStyling theText;
    zParagraphStyling theParagraph;
    if (!theViewer.GetStylings(theStart, theEnd, kStyleIdAttribute, theText, theParagraph))
        return;
    const uint16_t theNumber = theText.GetStyleId();
    if (theNumber == 0)
        theStatus.Check(ID_CMD_NO_NAMED_STYLE);
    else if (IsNamedStyleID(theNumber))
        theStatus.Check(NamedStyleCommandFromID(theNumber));
}

} // namespace zNamedStyleCommands

uint16_t zVWPlainText::ToggleStyleMenuCommand(cObject*, uint16_t, uint16_t, uint16_t*)
{
    // Sent just before editorial mode switches: off now means it is about to go on.
    if (!zEditInit::GetEditorialModeFlag())
        NamedStyleMenuAdd(zNamedStyleCommands::kStyledTargetType,
                          static_cast<zCommandHandlerValue::MethodHandler>(&zVWPlainText::EnableStyleCommand));
    else
        NamedStyleMenuRemove(zNamedStyleCommands::kStyledTargetType);
    return 1;
}

uint16_t zVWPlainText::EnableStyleCommand(cObject*, uint16_t, uint16_t, uint16_t* theOut)
{
    // Handled, which also enables the entry.
    if (theOut)
        *theOut = 1;
    return 1;
}
