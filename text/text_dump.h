#pragma once
// The text engine's developer dump: the model's objects as indented lines, each marked "VWText:",
// on trace channel 100. Nothing in the program turns it on; a developer calls SetTextDump and the
// printers while debugging. The lines go to a sink (standard error by default, or a function a
// test installs), which stands for the trace window.

#include "text/forward.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class cPoint;
class cRect;

namespace TextDump {
constexpr uint16_t kChannel = 100;
constexpr const char* kPrefix = "VWText:";
} // namespace TextDump

void SetTextDump(uint32_t theContext, bool theOn);
bool IsTextDumpOn();
// Where the dump's lines go; an empty function restores the default (standard error).
void SetTextDumpSink(std::function<void(const std::string&)> theSink);
// The small table of values beside the dump state; the printers do not read it.
void SetTextDumpValue(uint16_t theIndex, uint16_t theValue);
uint16_t GetTextDumpValue(uint16_t theIndex);

// Layout: one indentation step, whether or not the dump is on; a nested group.
void DumpIndent();
void DumpBegin();
void DumpEnd();

void DumpText(std::string_view theText, int theIndent = 0);
void DumpBool(bool theValue, int theIndent = 0);
void DumpWord(uint16_t theValue, int theIndent = 0);
void DumpShort(int16_t theValue, int theIndent = 0);
void DumpLong(uint32_t theValue, int theIndent = 0);
// A 32-bit reference, in the second number style (hexadecimal).
void DumpReference(uint32_t theValue, int theIndent = 0);
void DumpPoint(const cPoint& thePoint, int theIndent = 0);
void DumpRect(const cRect& theRect, int theIndent = 0);
void DumpEnum(int theIndent = 0);

void DumpFont(const zFont& theFont, int theIndent = 0);
void DumpPosition(const zPosition& thePosition, int theIndent = 0);
void DumpRun(const zRun& theRun, int theIndent = 0);
void DumpStyling(const zStyling& theStyling, int theIndent = 0);
