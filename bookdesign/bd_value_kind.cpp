/*
 * Turns attribute values that need more than a cast into value words for the integer, yes/no,
 * string, id, rectangle and string-list kinds. The small helpers at the top decide when a text,
 * date or link counts as present, and the integer and yes/no kinds share them. The other kinds
 * answer with newly allocated objects, which pass to the caller as plain words and have to be
 * freed there. Missing input is mostly answered with an empty or null-id object and not with 0, so
 * a caller cannot take 0 as the sign of an absent attribute.
 */
#include "bookdesign/bd_value_kind.h"

#include "bookdesign/consistency.h"
#include "platform/bdlc/bdl_vocabulary.h"
#include "platform/core/dyn_string.h"
#include "platform/core/dyn_string_list.h"
#include "platform/core/file_spec.h"
#include "platform/core/rect.h"
#include "platform/frame/time_stamp.h"
#include "items/oid.h"
#include "items/pointer_list.h"

#include <cctype>
#include <cstdlib>

namespace {

constexpr const char* kSource = "bdctype";

bool HasText(const cString* theText) { return theText && !theText->IsEmpty(); }
bool HasDate(const cTimeStamp* theDate) { return theDate && !theDate->IsZero(); }
// A link counts only by its target: one with a title but a missing or null target id is treated as
// no link.
bool HasTarget(const zBDCType::Link* theLink) { return theLink && theLink->myTarget && !theLink->myTarget->IsNull(); }

// The time form's two options, (first, second) as they are passed, by format 817 to 820.
struct TimeOptions {
    bool myFirst;
    bool mySecond;
};
// theFormat must lie in FirstTime to LastTime, as the index is not checked here; FromDate tests
// the range first. Format 819 gives index 2, so both options are true.
TimeOptions GetTimeOptions(uint16_t theFormat)
{
    static constexpr TimeOptions kOptions[] = {{true, false}, {false, false}, {true, true}, {false, true}};
    return kOptions[theFormat - BDLFormat::FirstTime];
}

zAttributeValue NewString(std::string_view theText) { return new cDynString(theText); }

zAttributeValue NewzOID(const zOID& theID)
{
    auto* id = new zOID(theID);
    BD_CHECK_POINTER(id, kSource);
    return id;
}

// The text of an element of a list attribute.
cDynString ElementText(const cObject* theElement)
{
    // The casts also accept a null element: both then fail, and the last line gives an empty
    // string. An object that is neither a string nor a file spec is shown by its class name.
    if (auto* text = dynamic_cast<const cString*>(theElement))
        return cDynString(*text);
    if (auto* spec = dynamic_cast<const cFileSpec*>(theElement))
        return cDynString(spec->GetFullPath());
    return theElement ? cDynString(theElement->GetClassName()) : cDynString();
}

} // namespace

// A text object, a date and a link give only 1 or 0 for present or absent. FromString differs: it
// reads the number in the text.
zAttributeValue zBDCTypeInteger::FromTextObject(const cString* theText, uint16_t) const { return HasText(theText) ? 1 : 0; }
zAttributeValue zBDCTypeInteger::FromDate(const cTimeStamp* theDate, uint16_t) const { return HasDate(theDate) ? 1 : 0; }
// Keeps just the low word of the id, so ids that differ elsewhere give the same number.
zAttributeValue zBDCTypeInteger::FromzOID(const zOID* theID, uint16_t) const { return theID ? uint32_t(theID->GetLowWord()) : 0u; }
zAttributeValue zBDCTypeInteger::FromLink(const Link* theLink, uint16_t) const { return HasTarget(theLink) ? 1 : 0; }
zAttributeValue zBDCTypeInteger::FromString(const cString* theText, uint16_t) const { return theText ? theText->ToLong() : 0; }

// Negation comes after the presence test, so with Negate a missing text, date, id or link answers
// 1.
zAttributeValue zBDCTypeBool::Answer(bool theValue, uint16_t theFormat)
{
    if (theFormat == BDLFormat::Negate)
        theValue = !theValue;
    return theValue ? 1 : 0;
}

zAttributeValue zBDCTypeBool::FromTextObject(const cString* theText, uint16_t f) const { return Answer(HasText(theText), f); }
zAttributeValue zBDCTypeBool::FromDate(const cTimeStamp* theDate, uint16_t f) const { return Answer(HasDate(theDate), f); }
zAttributeValue zBDCTypeBool::FromzOID(const zOID* theID, uint16_t f) const { return Answer(theID && !theID->IsNull(), f); }
zAttributeValue zBDCTypeBool::FromLink(const Link* theLink, uint16_t f) const { return Answer(HasTarget(theLink), f); }
// Tests for presence, not for a number: the text "0" answers 1 here, while the integer kind gives
// 0.
zAttributeValue zBDCTypeBool::FromString(const cString* theText, uint16_t f) const { return Answer(HasText(theText), f); }

// The 64-bit parameter holds both signed and unsigned 32-bit input, so 4294967295 does not print
// as -1.
zAttributeValue zBDCTypeDynString::Number(int64_t theValue)
{
    cDynString text;
    text.Format("%lld", static_cast<long long>(theValue));
    return new cDynString(std::move(text));
}

zAttributeValue zBDCTypeDynString::FromTextObject(const cString* theText, uint16_t) const
{
    return NewString(theText ? theText->View() : std::string_view());
}

// Always answers a string: it stays empty for a missing or zero date and for a format that is
// neither a date nor a time form.
zAttributeValue zBDCTypeDynString::FromDate(const cTimeStamp* theDate, uint16_t theFormat) const
{
    auto* text = new cDynString(cDynString::WithRoom(32));
    if (HasDate(theDate)) {
        if (theFormat == BDLFormat::DT_SHORT || theFormat == BDLFormat::DT_LONG) {
            text->Append(theDate->GetDateText(theFormat == BDLFormat::DT_SHORT));
        } else if (theFormat >= BDLFormat::FirstTime && theFormat <= BDLFormat::LastTime) {
            // The range test just above is what keeps this table lookup within its four entries.
            const TimeOptions options = GetTimeOptions(theFormat);
            text->Append(theDate->GetTimeText(options.myFirst, options.mySecond));
        }
    }
    return text;
}

zAttributeValue zBDCTypeDynString::FromzOID(const zOID* theID, uint16_t) const
{
    return theID ? NewString(theID->FormatHex()) : NewString({});
}

zAttributeValue zBDCTypeDynString::FromLink(const Link* theLink, uint16_t) const
{
    if (!theLink)
        return NewString({});
    // A missing target is written as the null id, so the title follows an id and "; " in either
    // case. Only a null link gives an empty string.
    cDynString text = theLink->myTarget ? theLink->myTarget->FormatHex() : zOID().FormatHex();
    text.Append("; ");
    if (theLink->myTitle)
        text.Append(theLink->myTitle->View());
    return new cDynString(std::move(text));
}

zAttributeValue zBDCTypeDynString::FromString(const cString* theText, uint16_t) const
{
    return NewString(theText ? theText->View() : std::string_view());
}

// Reading stops at the first group that fails, and later groups are not tried. "01 02" sets byte 7
// to 1 and byte 6 to 2, leaving the second half 0x01020000 and the first half 0.
zOID zBDCTypezOID::ParseHex(const cString& theText)
{
    uint8_t bytes[8] = {};
    std::string_view text = theText.View();
    size_t at = 0;
    for (int index = 7; index >= 0; --index) {
        // Blanks are optional, so "0102" reads the same as "01 02".
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
            ++at;
        // The length test has to come first, as it keeps both character reads inside the text. The
        // uint8_t casts matter because isxdigit does not accept negative values.
        if (at + 2 > text.size() || !std::isxdigit(uint8_t(text[at])) || !std::isxdigit(uint8_t(text[at + 1])))
            break;
        // strtoul needs a terminated string, which a view is not; copying just two characters also
        // stops it from running on into the next digits.
        bytes[index] = uint8_t(std::strtoul(std::string(text.substr(at, 2)).c_str(), nullptr, 16));
        at += 2;
    }
    zOID id;
    // Byte 0 is the lowest byte of the first half and byte 4 that of the second. Widening before
    // the shift keeps the top byte out of a sign bit.
    id.SetHalves(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24,
                 uint32_t(bytes[4]) | uint32_t(bytes[5]) << 8 | uint32_t(bytes[6]) << 16 | uint32_t(bytes[7]) << 24);
    return id;
}

// A null pointer still gives a new object holding the null id, which the caller must free like any
// other.
zAttributeValue zBDCTypezOID::FromzOID(const zOID* theID, uint16_t) const { return NewzOID(theID ? *theID : zOID()); }

zAttributeValue zBDCTypezOID::FromLink(const Link* theLink, uint16_t) const
{
    return NewzOID(theLink && theLink->myTarget ? *theLink->myTarget : zOID());
}

zAttributeValue zBDCTypezOID::FromString(const cString* theText, uint16_t) const
{
    return NewzOID(theText ? ParseHex(*theText) : zOID());
}

zAttributeValue zBDCTypeRect::FromString(const cString* theText, uint16_t) const
{
    int32_t parts[4] = {};
    if (theText) {
        const char* at = theText->GetText();
        for (int32_t& part : parts) {
            char* end = nullptr;
            // strtol skips leading white space but no other separator: "10 20 30" gives 10, 20, 30
            // and 0, while "10,20" stops at the comma and gives 10 and three zeros.
            const long value = std::strtol(at, &end, 10);
            if (end == at)
                break;
            part = int32_t(value);
            at = end;
        }
    }
    auto* rect = new cRect(parts[0], parts[1], parts[2], parts[3]);
    BD_CHECK_POINTER(rect, kSource);
    return rect;
}

// For other types this returns before taking theRaw, so whatever it holds stays with the caller.
zAttributeValue zBDCTypeCollectionDynString::FromOther(uint16_t theType, zAttributeValue theRaw) const
{
    if (theType != 33 && theType != 35 && theType != 37)
        return 0;
    // The iterator is the item's gift to us: destroyed here whatever happens.
    std::unique_ptr<zPointerListIterator> cursor = theRaw.TakeObject<zPointerListIterator>();
    auto list = std::make_unique<cDynStringList>();
    if (cursor) {
        // Type 35's elements are the attribute's own; the list gets copies, so each is freed once.
        for (cursor->First(); !cursor->IsDone(); cursor->Next())
            list->Add(std::make_unique<cDynString>(ElementText(cursor->GetCurrent())));
    }
    // Without an iterator, or with an empty one, the answer is an empty list and not 0. Until this
    // release the list is owned locally.
    return list.release();
}
