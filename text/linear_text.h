#pragma once
// The linear form of a styled text: its stylings, its paragraphs and their runs, the form a text
// aggregate element stores and the text clipboard carries.
//
//   version (16) = 1
//   embedded table: count (32), object index (16) each
//   paragraph stylings: root count (32), roots; based count (32), based records
//   text stylings: the same
//   paragraph count (32)
//   paragraphs: short header 0x8000|length (+0x4000 and a styling number when the paragraph's
//     styling changes), runs 0x4000|length + number; or long: 0xFFFF, 0x8000 (+0x4000), length,
//     [number], runs 0x4000, length, number
//   end flag (16): 0 or 1, whether the last paragraph ends with a CR
//
// Styling numbers count from 1 across the three tables in that order; 0 is the reader's default
// of the kind. A paragraph with one run whose styling is the last one written has no run records.
//
// Every read is bounded: a stream cut short, a count the rest cannot hold, a base or styling
// number that names nothing of its kind, a run that reaches past its paragraph, all raise the
// program's error 13365 (13366 for a text that cannot be written).

#include "text/paragraph.h"

#include <cstdint>
#include <string_view>
#include <vector>

class zDecompressor;
class zLinearizer;

constexpr uint16_t kLinearTextReadError = 13365;
constexpr uint16_t kLinearTextWriteError = 13366;
constexpr uint16_t kLinearTextVersion = 1;

[[noreturn]] void RaiseLinearTextError(uint16_t theCode, std::string_view theWhat);

// The form goes into an element's content or a clipboard block, whose lengths are 32-bit, never
// into a record: the linearizer is given the content bounds.
void WriteLinearText(zLinearizer& theLinearizer, const zParagraphList& theParagraphs, zStylingSet& theSet);
// Numbers the set's counted stylings of theKind and writes their table; theCounter runs on
// across the three tables.
void WriteStyleTable(zLinearizer& theLinearizer, zStylingSet& theSet, uint16_t theKind, uint16_t& theCounter);

// Reads a whole text into the empty list, its stylings into the set. With theMerge (a scrap
// read for pasting) a styling equal to one the set holds is not added: the member is used.
// Paragraphs and stylings read before an error stay in the list and the set.
void ReadLinearText(zDecompressor& theSource, zParagraphList& theParagraphs, zStylingSet& theSet, bool theMerge,
                    zParagraphStyling* theDefaultParagraph, zTextStyling* theDefaultText);
void ReadStyleTable(zDecompressor& theSource, zStylingSet& theSet, uint16_t& theCounter, std::vector<zStyling*>& theNumbers,
                    uint16_t theKind, bool theMerge, zBasedStyling* theDefault);

zParagraphStyling* FindParagraphStyling(uint16_t theNumber, const std::vector<zStyling*>& theNumbers,
                                        zParagraphStyling* theDefault);
zTextStyling* FindTextStyling(uint16_t theNumber, const std::vector<zStyling*>& theNumbers, zTextStyling* theDefault);
zEmbeddedStyling* FindEmbeddedStyling(uint16_t theNumber, const std::vector<zStyling*>& theNumbers);
