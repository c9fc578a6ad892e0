/*
 * Supplies the search dialogs' list boxes with row text, row size and row equality, and fills and
 * reads the lists that hold attribute ids. The text and comparison methods cast a row to the
 * record type they expect; a row of another type keeps its text as it was or is compared by the
 * base class. FillList gives each row the id it stands for, and GetSelectedID reads that id back.
 * ShowSortKey joins such a list to its two direction buttons, whose state EnableDirection must
 * refresh when another attribute is chosen.
 */
#include "query/list_helpers.h"

#include "items/attribute_ids.h"
#include "platform/ui/list_box.h"
#include "platform/ui/radio_button.h"
#include "platform/ui/view.h"
#include "query/sort_criterion.h"

#include "query/attribute_manager.h"
#include "query/domain.h"

namespace {

constexpr int32_t kRowWidth = 150;

void MeasureRow(int32_t& theWidth, int32_t& theHeight)
{
    theWidth = kRowWidth;
    theHeight = 0;   // the list's text height
}

} // namespace

int zDomainHelper::CompareItems(const cObject* theLeft, const cObject* theRight)
{
    const auto* theFirst = dynamic_cast<const zDomain*>(theLeft);
    const auto* theSecond = dynamic_cast<const zDomain*>(theRight);
    if (!theFirst || !theSecond)
        return cItemHelper::CompareItems(theLeft, theRight);
    // Tells equality only: 0 for the same name, -1 for a different one, whichever would come
    // first. The result can't be used to put rows in order.
    return theFirst->GetName().CompareText(theSecond->GetName().View()) == 0 ? 0 : -1;
}

void zDomainHelper::GetItemText(const cObject* theItem, cString& theText)
{
    if (const auto* theDomain = dynamic_cast<const zDomain*>(theItem))
        theText = theDomain->GetName().View();
}

void zDomainHelper::MeasureItem(const cObject*, int32_t& theWidth, int32_t& theHeight) { MeasureRow(theWidth, theHeight); }

int zAttributeIDHelper::CompareItems(const cObject* theLeft, const cObject* theRight)
{
    const auto* theFirst = dynamic_cast<const zAidRecord*>(theLeft);
    const auto* theSecond = dynamic_cast<const zAidRecord*>(theRight);
    if (!theFirst || !theSecond)
        return cItemHelper::CompareItems(theLeft, theRight);
    return theFirst->GetAttributeID() == theSecond->GetAttributeID() ? 0 : -1;
}

void zAttributeIDHelper::GetItemText(const cObject* theItem, cString& theText)
{
    if (const auto* theRecord = dynamic_cast<const zAidRecord*>(theItem))
        theText = theRecord->GetName().View();
}

void zAttributeIDHelper::MeasureItem(const cObject*, int32_t& theWidth, int32_t& theHeight)
{
    MeasureRow(theWidth, theHeight);
}

void zAttributeIDHelper::FillList(cListBox& theList, Offer theOffer, uint16_t theSelected)
{
    // Past these the id table's names were never sound.
    constexpr size_t kSoundNames = 261;
    constexpr uint16_t kFirstUnsoundID = 261;
    constexpr size_t kShortestSoundName = 4;
    theList.Empty();
    // The rows are allocated in this method and no pointer to them is kept here, so the list has
    // to be the one that frees them.
    theList.SetOwnsLines(true);
    // Added to an emptied list, the blank row has index 0. The selection test in the loop relies
    // on this: 0 there means that no match has been found yet.
    int32_t theRow = theList.Add(new zAidRecord(" ", 0));
    int32_t theSelectedRow = theRow;
    const auto theNames = GetAttributeIDNames();
    for (size_t i = 0; i < theNames.size(); ++i) {
        const zAttributeIDName& theName = theNames[i];
        if (theName.myID == 0)
            continue;
        // Under Offer::Sound a three-letter name with id 12 is skipped, and so is a name at index
        // 261 whatever its id; Offer::Every keeps both.
        if (theOffer == Offer::Sound
            && (i >= kSoundNames || theName.myID >= kFirstUnsoundID || std::string_view(theName.myName).size() < kShortestSoundName))
            continue;
        theRow = theList.Add(new zAidRecord(theName.myName, theName.myID));
        // The first match wins, since theSelectedRow is no longer 0 after it. An id that the offer
        // left out matches no row, and the blank row stays selected.
        if (theName.myID == theSelected && theSelectedRow == 0)
            theSelectedRow = theRow;
    }
    theList.SelectRow(theSelectedRow);
}

uint16_t zAttributeIDHelper::GetSelectedID(const cListBox& theList)
{
    const auto* theRecord = dynamic_cast<const zAidRecord*>(theList.GetSelectedItem());
    return theRecord ? theRecord->GetAttributeID() : 0;
}

void zAttributeIDHelper::ShowSortKey(cView& theDialog, uint16_t theList, uint16_t theAscending,
                                     const zSortCriterion& theKey, Offer theOffer)
{
    if (cListBox* theKeys = theDialog.GetListBox(theList))
        FillList(*theKeys, theOffer, theKey.myAttribute);
    if (cRadioButton* theButton = theDialog.GetRadioButton(uint16_t(theKey.myDirection ? theAscending + 1 : theAscending)))
        theButton->SetCheck(true);
    EnableDirection(theDialog, theAscending, theKey.myAttribute != 0);
}

void zAttributeIDHelper::EnableDirection(cView& theDialog, uint16_t theAscending, bool theIsEnabled)
{
    theDialog.EnableCommand(theAscending, theIsEnabled ? 1 : 0);
    theDialog.EnableCommand(uint16_t(theAscending + 1), theIsEnabled ? 1 : 0);
}

void EnableMoveButtons(cView& theDialog, const cListBox* theList, uint16_t theUp, uint16_t theDown)
{
    // A null list counts as empty and disables both buttons. With three rows, row 0 enables Down
    // only, row 1 both and row 2 Up only.
    const int32_t theCount = theList ? theList->GetCount() : 0;
    const int32_t theSelected = theList ? theList->GetSelectedIndex() : cListBox::kNone;
    const bool isMovable = theCount > 1 && theSelected != cListBox::kNone;
    theDialog.EnableCommand(theUp, isMovable && theSelected != 0 ? 1 : 0);
    theDialog.EnableCommand(theDown, isMovable && theSelected != theCount - 1 ? 1 : 0);
}

void zAttributeListHelper::GetItemText(const cObject* theItem, cString& theText)
{
    if (const auto* theManager = dynamic_cast<const zAttributeManager*>(theItem))
        theText = theManager->GetLabel().View();
}

void zAttributeListHelper::MeasureItem(const cObject*, int32_t& theWidth, int32_t& theHeight)
{
    MeasureRow(theWidth, theHeight);
}
