#pragma once
// The style commands of the text viewers' Text menu: plain, bold, italic, underline and
// strikethrough, a font family, a size, a colour, and paragraph alignment. Each becomes a change
// of the viewer's stylings; the enabling follows the viewer's allowed modifications, and the
// check marks the stylings common to the selection. The styled viewers call these from their
// command and command-state handlers while they are editable.

#include <cstdint>

class cBureaucrat;
class cCommandStatus;
class cObject;
class zVWPlainText;

namespace zStyleCommands {

// Groups of the allowed modifications.
enum Group : uint16_t { StyleBits = 1, Family = 2, Size = 4, Color = 8, Alignment = 16 };
constexpr uint16_t ID_CMD_PLAIN = 4864, ID_CMD_BOLD = 4865, ID_CMD_ITALIC = 4866, ID_CMD_UNDERLINE = 4867,
                   ID_CMD_STRIKETHROUGH = 4870, ID_CMD_OTHER_SIZE = 5631;
constexpr uint16_t kFirstFamily = 4352, kLastFamily = 4360, kFamilyBase = 4312;
constexpr uint16_t kSizeBase = 5376, kLastSize = 5424;
constexpr uint16_t ID_CMD_ALIGN_LEFT = 8509, ID_CMD_ALIGN_CENTER = 8510, ID_CMD_ALIGN_RIGHT = 8511;

// The colour number of a colour command; 0 for any other command.
uint8_t ColorOf(uint16_t theCommand);
// Whether theCommand is one of the table (5631 "Other..." is not).
bool IsStyleCommand(uint16_t theCommand);

// 1 when the command was one of the table and was applied; 0 for "Other..."; otherwise the
// named-style dispatch's answer when it took the command, else the plain viewer's handling.
int HandleStyleCommand(zVWPlainText& theViewer, uint16_t theCommand, cObject* theArgument, uint16_t theWord);
// The plain viewer's states, the named-style states, every allowed group enabled, the marks.
void EnableStyleCommands(zVWPlainText& theViewer, cCommandStatus& theStatus, uint16_t theWord);
void CheckStyleCommands(zVWPlainText& theViewer, cCommandStatus& theStatus);

} // namespace zStyleCommands
