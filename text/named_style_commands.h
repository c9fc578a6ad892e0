#pragma once
// The named-style commands of the Text > Styles menu that editorial mode shows: one command per
// named style of the book design (4875 to 5119), "revert to the named styles" (4871) and "no
// named style" (4872). Outside editorial mode none of them is enabled.

#include <cstdint>

class cCommandStatus;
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
