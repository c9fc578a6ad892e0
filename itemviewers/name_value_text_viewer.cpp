/*
 * Shows a name/value viewer's text in an edit pane and hands the edited text back on saving.
 * ReadValue loads VALUE, MeasureValue sizes it with room for a border, and CreateValuePane makes
 * the pane and has FillValuePane put the text in. FillValuePane may pad the text with blanks and
 * records this in myIsFiller and myFill; GetValueForKey relies on that record to take them off
 * again, so the two must change together.
 */
#include "itemviewers/name_value_text_viewer.h"

#include "platform/ui/pane.h"
#include "platform/core/dyn_string.h"
#include "platform/ui/win_constants.h"
#include "viewers/name_pane.h"
#include "viewers/value_pane.h"
#include "viewers/viewer_factory.h"

namespace {

constexpr uint16_t kBORDERWIDTH = 263, kTEXTVALUESTYLE = 314, kISEDITABLE = 280, kHAS_HSCROLL = 274,
                   kHAS_VSCROLL = 275, kFONTFAMILY = 267;
constexpr uint32_t kDefaultValueStyle = 0x000000C0;   // ES_AUTOVSCROLL | ES_AUTOHSCROLL
constexpr int32_t kInset = 3;

}   // namespace

zVWNameValueText::zVWNameValueText(zVWCollection* theEnclosure, cBureaucrat* theSupervisor, const zBDElem* theElement,
                                   uint16_t* theIndex, uint16_t theViewerType)
    : zVWNameVal(theEnclosure, theSupervisor, theElement, theIndex, theViewerType)
{
    SetState(VW_BORDER_ADDED_STATE, true);
    // The flag comes from what GetLong returns, not from the width it reads.
    myIsBordered = GetLong(zBDKey(kBORDERWIDTH), myBorderWidth) != 0;
}

zVWNameValueText::~zVWNameValueText()
{
    SetState(VW_PANE_CONSTRUCTED_STATE, false);
}

void zVWNameValueText::RegisterClass()
{
    static bool theIsRegistered = false;
    if (theIsRegistered)
        return;
    theIsRegistered = true;
    zInspectorRegistry::Register("zVWNameValueText", kViewerType, &CreateViewer<zVWNameValueText>,
                                 zViewClassNode::OneElement, 0, 0);
}

// The insets are for one side. With a border width of 2, an editable viewer gets 3 and 3, a
// read-only one 3 and 5; without a border both are 0.
void zVWNameValueText::GetBorderInsets(int32_t& theHorizontal, int32_t& theVertical) const
{
    theHorizontal = theVertical = 0;
    if (!myIsBordered)
        return;
    theHorizontal = theVertical = kInset;
    if (!IsEditable())
        theVertical += myBorderWidth;
}

void zVWNameValueText::ConstructPane()
{
    // The base class goes first because the name pane it leaves is what gets moved below.
    zVWNameVal::ConstructPane();
    int32_t horizontal = 0, vertical = 0;
    GetBorderInsets(horizontal, vertical);
    zNamePane* name = GetNamePane();
    if ((horizontal == 0 && vertical == 0) || !name)
        return;
    cRect rect = name->GetRect();
    switch (GetNamePosition()) {
    case NTOR_BOTTOM:
    case NTOR_TOP:
    // A name above or below the value moves right by the horizontal inset and keeps its size.
    case NTOR_DONTCARE: rect = cRect(rect.GetLeft() + horizontal, rect.GetTop(), rect.GetRight() + horizontal, rect.GetBottom()); break;
    case NTOR_LEFT:
    // A name beside the value moves by 1 - vertical: an inset of 3 gives -2, which is 2 up.
    case NTOR_RIGHT: rect = cRect(rect.GetLeft(), rect.GetTop() + 1 - vertical, rect.GetRight(), rect.GetBottom() + 1 - vertical); break;
    default: return;
    }
    name->SetRect(rect);
}

void zVWNameValueText::Update()
{
    uint16_t snaps = 0;
    if (GetEnum(zBDKey(kSNAPTOHEIGHT), snaps) && snaps)
        Refresh();
    zVWNameVal::Update();
}

void zVWNameValueText::MeasureName(int32_t& theWidth, int32_t& theHeight)
{
    zVWNameVal::MeasureName(theWidth, theHeight);
    if (myIsBordered)
        theWidth += 2;
}

void zVWNameValueText::MeasureValue(int32_t& theWidth, int32_t& theHeight)
{
    MeasureExtent(myValueText.get(), theWidth, theHeight, kFONTFAMILY, kVALWIDTH, kVALHEIGHT);
    uint16_t snaps = 0;
    // Snapping needs a finished pane, because the line count is the pane's own. Until then the
    // height from MeasureExtent stands, as it does when the count is 0.
    if (myValueText && GetEnum(zBDKey(kSNAPTOHEIGHT), snaps) && snaps && !IsState(VW_BEING_BUILT_STATE) && myValuePane) {
        int32_t lineHeight = 0, lineWidth = 0;
        MeasureText(*myValueText, *GetPane(), lineHeight, lineWidth, kFONTFAMILY);
        if (const uint32_t lines = myValuePane->GetLineCount(); lines > 0)
            theHeight = std::min<int32_t>(int32_t(lines) * lineHeight, kMaxExtent);
    }
    int32_t horizontal = 0, vertical = 0;
    GetBorderInsets(horizontal, vertical);
    // Added after snapping, so the border comes on top of the text: 3 lines of 16 make 48, and
    // insets of 3 bring it to 54.
    theWidth += 2 * horizontal;
    theHeight += 2 * vertical;
}

cView* zVWNameValueText::GetValuePane() const
{
    return myValuePane;
}

void zVWNameValueText::ReadValue()
{
    // Cleared first, so a value that can't be read leaves null and not the old text. FillValuePane
    // takes null to mean no value.
    myValueText.reset();
    GetString(zBDKey(kVALUE), myValueText);
}

void zVWNameValueText::CreateValuePane(int32_t theWidth, int32_t theHeight, int32_t theX, int32_t theY, uint16_t,
                                       uint16_t)
{
    uint32_t style = kDefaultValueStyle;
    GetULongOrDefault(zBDKey(kTEXTVALUESTYLE), style, kDefaultValueStyle);
    if (myIsBordered)
        style |= WS_BORDER;
    // The read-only bit is taken out of the style and kept aside, because ISEDITABLE may overrule
    // it further down.
    bool isReadOnly = (style & ES_READONLY) != 0;
    style &= ~ES_READONLY;
    uint16_t editable = 0;
    const bool hasEditable = GetInheritedEnum(zBDKey(kISEDITABLE), editable) != 0;
    // Only an ISEDITABLE that is found and not zero gives a single-line field.
    if (!hasEditable || editable == 0)
        style |= ES_MULTILINE;
    uint16_t scroll = 0;
    if (GetEnum(zBDKey(kHAS_HSCROLL), scroll) && scroll)
        style |= WS_HSCROLL;
    // The variable may still hold the horizontal answer, so it counts only when this GetEnum
    // succeeds.
    if (GetEnum(zBDKey(kHAS_VSCROLL), scroll) && scroll)
        style |= WS_VSCROLL;
    myValuePane = new zValuePane(GetOwnPane(), cRect(theX, theY, theX + theWidth, theY + theHeight), 0, *this, style);
    FillValuePane();
    // ISEDITABLE, when found, replaces the style's read-only bit in both directions. A viewer that
    // is not editable itself stays read-only regardless.
    if (hasEditable)
        isReadOnly = editable == 0;
    myValuePane->SetReadOnly(isReadOnly || !IsEditable());
}

void zVWNameValueText::FillValuePane()
{
    if (!myValuePane)
        return;
    // Null alone counts as filler; a value that was read but is empty does not.
    myIsFiller = !myValueText;
    myFill = 0;
    std::string text;
    if (!myValueText) {
        text.assign(kEmptyFill, ' ');
    } else {
        text = myValueText->View();
        if (!IsEditable()) {
            // A read-only "abc" is shown as 6 characters, with myFill at 3 to tell how many to
            // take off.
            myFill = kReadOnlyFill;
            text.append(kReadOnlyFill, ' ');
        }
    }
    myValuePane->SetText(text);
}

bool zVWNameValueText::GetValueForKey(zBDKey theKey, uint16_t theAttribute, zAttributeValue& theValue)
{
    if (theKey.GetID() != kVALUE || !myValuePane)
        return zVWNameVal::GetValueForKey(theKey, theAttribute, theValue);
    // The blanks the viewer put there are no part of the value: an untouched empty field saves
    // as empty, not as 30 blanks.
    std::string text(myValuePane->GetText().View());
    // Only a field still holding exactly the 30 blanks is saved as empty; any other text there is
    // kept as it stands.
    if (myIsFiller && text == std::string(kEmptyFill, ' '))
        text.clear();
    else if (myFill > 0 && text.size() >= myFill && text.compare(text.size() - myFill, myFill, std::string(myFill, ' ')) == 0)
        text.resize(text.size() - myFill);
    // The member keeps the string alive after the return, until the next VALUE request replaces
    // it.
    mySavedValue = std::make_unique<cDynString>(text);
    theValue = mySavedValue.get();
    return true;
}
