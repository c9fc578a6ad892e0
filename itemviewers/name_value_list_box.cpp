/*
 * Builds a combo box for a name/value viewer and reads the user's choice back out of it. ReadValue
 * keeps the VALUE text, CreateValuePane turns the design's settings into a box, and FillValuePane
 * loads LIST and looks the kept text up in it, so the text has to be read before the box is
 * filled. After that the box holds the current state, and GetValueForKey answers VALUE and LIST
 * from it. The list manager edits entries directly in the same box, so its changes come out
 * through the inherited LIST answer.
 */
#include "itemviewers/name_value_list_box.h"

#include "bookdesign/consistency.h"
#include "platform/ui/pane.h"
#include "platform/core/dyn_string.h"
#include "platform/core/dyn_string_list.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/win_constants.h"
#include "viewers/viewer_factory.h"

namespace {

constexpr const char* kSource = "vwnvlbox.cpp";
constexpr uint16_t kLISTBOXTYPE = 338, kSORTED = 344, kEXTENDEDHEIGHT = 339, kFONTFAMILY = 267;
constexpr uint32_t kBoxFrame = WS_BORDER | WS_VSCROLL | WS_HSCROLL;

}   // namespace

zVWNameValueListBox::zVWNameValueListBox(zVWCollection* theEnclosure, cBureaucrat* theSupervisor,
                                         const zBDElem* theElement, uint16_t* theIndex, uint16_t theViewerType)
    : zVWNameVal(theEnclosure, theSupervisor, theElement, theIndex, theViewerType)
{
}

zVWNameValueListBox::~zVWNameValueListBox()
{
    SetState(VW_PANE_CONSTRUCTED_STATE, false);
}

void zVWNameValueListBox::RegisterClass()
{
    static bool theIsRegistered = false;
    if (theIsRegistered)
        return;
    theIsRegistered = true;
    zInspectorRegistry::Register("zVWNameValueListBox", kViewerType, &CreateViewer<zVWNameValueListBox>,
                                 zViewClassNode::OneElement, 0, 0);
}

int zVWNameValueListBox::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    // Returning 1 ends the command here; the base class does not see these two notices.
    if (theCommand == kNotifyListTextEdited || theCommand == kNotifySelectionChanged) {
        SetChanged(true);
        return 1;
    }
    return zVWNameVal::HandleCommand(theCommand, theArgument, theWord);
}

bool zVWNameValueListBox::GetValueForKey(zBDKey theKey, uint16_t theAttribute, zAttributeValue& theValue)
{
    // Until CreateValuePane has run there is no box to read, so the base class answers.
    if (!myValuePane)
        return zVWNameVal::GetValueForKey(theKey, theAttribute, theValue);
    switch (theKey.GetID()) {
    case kVALUE: {
        // An editable box's value is what stands in its field, a choice or typed.
        const int32_t current = myValuePane->GetCurrent();
        if (myValuePane->IsEditable())
            mySavedValue = std::make_unique<cDynString>(myValuePane->GetEditText());
        else if (current >= 0)
            mySavedValue = std::make_unique<cDynString>(myValuePane->GetTextAt(current));
        else {
            // A box that takes no typing and has no choice answers null and false, which differs
            // from an empty string.
            theValue = nullptr;
            return false;
        }
        // The viewer keeps ownership of the string. The next VALUE request replaces it, so the
        // pointer must not be held beyond that.
        theValue = mySavedValue.get();
        return true;
    }
    case kLIST:
        mySavedList = std::make_unique<cDynStringList>();
        for (const cDynString& text : myValuePane->GetTexts())
            mySavedList->Add(text.View());
        theValue = mySavedList.get();
        return true;
    default: return zVWNameVal::GetValueForKey(theKey, theAttribute, theValue);
    }
}

void zVWNameValueListBox::MeasureValue(int32_t& theWidth, int32_t& theHeight)
{
    uint32_t width = kDefaultWidth, height = kDefaultHeight;
    GetULongOrDefault(zBDKey(kVALWIDTH), width, kDefaultWidth);
    GetULongOrDefault(zBDKey(kVALHEIGHT), height, kDefaultHeight);
    // Clamped while still unsigned, so a huge design width becomes kMaxExtent and not a negative
    // number.
    theWidth = int32_t(std::min<uint32_t>(width, kMaxExtent));
    // The box gets 4 more than VALHEIGHT: the default 100 measures as 104, within kMaxExtent.
    theHeight = int32_t(std::min<uint32_t>(height + 4, kMaxExtent));
}

cView* zVWNameValueListBox::GetValuePane() const
{
    return myValuePane;
}

void zVWNameValueListBox::ReadValue()
{
    myValueText.reset();
    // A failed read and a null result both end as an empty string, so HasValue is true once this
    // has run.
    if (!GetString(zBDKey(kVALUE), myValueText) || !myValueText)
        myValueText = std::make_unique<cDynString>();
    BD_CHECK_POINTER(myValueText.get(), kSource);
}

void zVWNameValueListBox::CreateValuePane(int32_t theWidth, int32_t theHeight, int32_t theX, int32_t theY, uint16_t,
                                          uint16_t)
{
    uint16_t kind = LBTYPE_LISTBOX;
    LookupOwnEnumOrDefault(zBDKey(kLISTBOXTYPE), kind, 0, LBTYPE_LISTBOX);
    uint16_t sorted = 0;
    GetEnumOrDefault(zBDKey(kSORTED), sorted, 0);
    uint16_t extended = kDefaultExtendedHeight;
    GetUShortOrDefault(zBDKey(kEXTENDEDHEIGHT), extended, kDefaultExtendedHeight);
    uint32_t style = kBoxFrame | (sorted ? CBS_SORT : 0);
    // The drop-down kinds take their height from EXTENDEDHEIGHT, since in Win32 a drop-down combo
    // box's height includes its opened list. CBS_SIMPLE shows its list all the time and takes the
    // measured height instead.
    int32_t height = extended;
    switch (kind) {
    case LBTYPE_LISTBOX:
        style |= CBS_SIMPLE;
        height = theHeight;
        break;
    // Of the two drop-down styles only CBS_DROPDOWN has a field to type in; CBS_DROPDOWNLIST
    // limits the user to the entries.
    case LBTYPE_ENTRYLISTBOX: style |= CBS_DROPDOWN; break;
    case LBTYPE_COMBO:
    case LBTYPE_COMBOSIMPLE:
    case LBTYPE_COMBOLIST: style |= CBS_DROPDOWNLIST; break;
    // An unknown kind still gets a box, but with no height, and with the frame and sort bits
    // dropped too.
    default:
        style = 0;
        height = 0;
        break;
    }
    // At theY 10 a drop-down kind with the default extended height of 40 ends at 50, whatever
    // theHeight says.
    myValuePane = new cComboBox(GetOwnPane(), cRect(theX, theY, theX + theWidth, theY + height), 0, style);
    myValuePane->SetOwner(this);
    FillValuePane();
}

void zVWNameValueListBox::FillValuePane()
{
    if (!myValuePane)
        return;
    // Emptied first, so that a second fill does not double the entries.
    myValuePane->Empty();
    std::unique_ptr<cDynStringList> list;
    if (GetStringList(zBDKey(kLIST), list) && list)
        for (int32_t index = 0; index < list->GetCount(); ++index)
            myValuePane->AddString(list->GetAt(index)->View());
    if (!myValueText)
        return;
    // The lookup has to follow the AddString loop, as it searches the entries just added. Text
    // that is not among them goes into the field of an editable box; in other boxes it is not
    // shown.
    if (const int32_t found = myValuePane->FindExact(myValueText->View()); found >= 0)
        myValuePane->SetCurrent(found);
    else if (myValuePane->IsEditable())
        myValuePane->SetEditText(myValueText->View());
}

void zVWNameValueListManager::RegisterClass()
{
    static bool theIsRegistered = false;
    if (theIsRegistered)
        return;
    theIsRegistered = true;
    zInspectorRegistry::Register("zVWNameValueListManager", kViewerType, &CreateViewer<zVWNameValueListManager>,
                                 zViewClassNode::OneElement, 0, 0);
}

int zVWNameValueListManager::QueryCommand(uint16_t theCommand)
{
    if (theCommand == ID_VIEW_ADD)
        return IsEditable() ? 1 : 0;
    // Remove is offered only while an entry is chosen, the same condition HandleCommand tests
    // before it deletes.
    if (theCommand == ID_VIEW_REMOVE)
        return IsEditable() && myValuePane && myValuePane->GetCurrent() >= 0 ? 1 : 0;
    return zVWNameValueListBox::QueryCommand(theCommand);
}

int zVWNameValueListManager::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    switch (theCommand) {
    case ID_VIEW_ADD: {
        const cDynString text = myValuePane ? myValuePane->GetEditText() : cDynString();
        // Empty text and text already in the list are not added, yet the command still counts as
        // handled.
        if (myValuePane && text.GetLength() > 0 && myValuePane->FindExact(text.View()) < 0)
            myValuePane->AddString(text.View());
        return 1;
    }
    case ID_VIEW_REMOVE:
        // The entry goes and the command stops here: passed on, REMOVE would reach the document
        // viewer above, which takes the document out of its folder and closes the window.
        if (myValuePane && myValuePane->GetCurrent() >= 0)
            myValuePane->DeleteEntry(myValuePane->GetCurrent());
        return 1;
    default: return zVWNameValueListBox::HandleCommand(theCommand, theArgument, theWord);
    }
}

cView* zVWNameValueListManager::GetValuePane() const
{
    // Unlike the inherited version, this one checks the pointer, so it expects CreateValuePane to
    // have run.
    BD_CHECK_POINTER(myValuePane, kSource);
    return myValuePane;
}
