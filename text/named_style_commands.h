#pragma once
// The named-style commands of the Text > Styles menu that editorial mode shows: one command per
// named style of the book design (4875 to 5119), "revert to the named styles" (4871) and "no
// named style" (4872). Outside editorial mode none of them is enabled.

#include "shell/command_dict.h"

#include <cstdint>

class cCommandStatus;
class cMenu;
class zVWPlainText;

namespace zNamedStyleCommands {

constexpr uint16_t ID_CMD_REVERT_NAMED_STYLES = 4871, ID_CMD_NO_NAMED_STYLE = 4872;
// The viewer type whose Styles menu the toggle adds and removes.
constexpr uint16_t kStyledTargetType = 430;

// 1 when handled, 0 when not (a named style the design does not define is not).
int HandleNamedStyleCommand(uint16_t theCommand, zVWPlainText& theViewer);
void ApplyNamedStyle(uint16_t theNumber, zVWPlainText& theViewer);
void UpdateNamedStyleCommands(cCommandStatus& theStatus, zVWPlainText& theViewer);

} // namespace zNamedStyleCommands

// Appends the named styles for theTargetType (kAllTargets: every style) to the Text > Styles menu
// of the main window and registers their commands for theTargetType with theHandler; once for a
// target type. Does nothing without that menu.
void NamedStyleMenuAdd(uint16_t theTargetType, zCommandHandlerValue::MethodHandler theHandler);
// Takes them out again.
void NamedStyleMenuRemove(uint16_t theTargetType);
// The Text > Styles menu of the main window, or null.
cMenu* FindStylesMenu();
