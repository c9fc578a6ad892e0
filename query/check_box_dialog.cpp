/*
 * Builds a modal dialog whose height follows the number of values, runs it, and turns the boxes
 * into a choice mask and a short label. Bit k of the mask stands for value k of the widget
 * manager, counted from 0. The constructor fills myBoxes before the dialog runs; clicks leave the
 * mask alone, and GetChosenText writes it afterwards. The static LabelOf builds the same label
 * from a recorded mask, without a dialog.
 */
#include "query/check_box_dialog.h"

#include "platform/ui/check_box.h"
#include "platform/ui/pane.h"
#include "query/list_box_widget_manager.h"

namespace {

// Layout units: the dialog's rectangle for no values, and the height of one value's row.
constexpr int32_t kLeft = 40, kTop = 20, kRight = 190, kBottom = 51, kRowHeight = 12;
// Where the inner pane and the buttons go, under the rows.
constexpr int32_t kPaneTop = 4, kButtonGap = 6, kButtonHeight = 14;

}   // namespace

zCheckBoxDialogDirector::zCheckBoxDialogDirector(cBureaucrat* theOwner, zCheckBoxWidgetManager& theManager)
    : cDialogBox(theOwner, kTemplateID), myWidgetManager(theManager)
{
    AddCheckBoxes();
    RunModal();
}

zCheckBoxDialogDirector::~zCheckBoxDialogDirector() = default;

void zCheckBoxDialogDirector::AddCheckBoxes()
{
    const ListOfcDynString& values = myWidgetManager.GetValues();
    const int32_t count = values.GetCount();
    // With 3 values the rows take 36 units: the dialog's bottom moves from 51 to 87, the inner
    // pane spans 4 to 40, and the buttons run from 46 to 60.
    SetLayoutRect(cRect(kLeft, kTop, kRight, kBottom + kRowHeight * count));
    const int32_t width = kRight - kLeft;
    const int32_t rows = kRowHeight * count;
    SetControlLayoutRect(kInnerPane, cRect(0, kPaneTop, width, kPaneTop + rows));
    const int32_t buttonTop = kPaneTop + rows + kButtonGap;
    SetControlLayoutRect(kOk, cRect(20, buttonTop, 70, buttonTop + kButtonHeight));
    SetControlLayoutRect(kCancel, cRect(80, buttonTop, 130, buttonTop + kButtonHeight));
    auto* pane = dynamic_cast<cPane*>(FindSubview(kInnerPane));
    if (!pane)
        return;
    const uint32_t mask = myWidgetManager.GetChoiceMask();
    for (int32_t k = 1; k <= count; ++k) {
        const cRect place = DialogUnitsToPixels(cRect(10, kRowHeight * (k - 1), 100, kRowHeight * k));
        auto* row = new cPane(pane, kRowTemplateID, this, place);
        auto* box = dynamic_cast<cCheckBox*>(row->FindSubview(kCheckBox));
        if (!box)
            continue;
        box->SetLabel(values.Get(uint16_t(k - 1))->View());
        box->SetCheck((mask & (uint32_t(1) << (k - 1))) ? 1 : 0);
        myBoxes.push_back(box);
    }
    pane->InvalidateAll();
}

int zCheckBoxDialogDirector::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    // A box's click is its own: the choices are read at Ok.
    if (theCommand == kCheckBox)
        return 1;
    return cDialogBox::HandleCommand(theCommand, theArgument, theWord);
}

std::string zCheckBoxDialogDirector::GetChosenText()
{
    // Starts from the recorded mask so that bits without a box on show keep their value.
    uint32_t mask = myWidgetManager.GetChoiceMask();
    std::vector<std::string_view> chosen;
    const ListOfcDynString& values = myWidgetManager.GetValues();
    for (size_t k = 0; k < myBoxes.size() && k < 32; ++k) {
        const uint32_t bit = uint32_t(1) << k;
        if (myBoxes[k]->IsChecked()) {
            mask |= bit;
            chosen.push_back(values.Get(uint16_t(k))->View());
        } else {
            mask &= ~bit;
        }
    }
    myWidgetManager.SetChoiceMask(mask);
    return LabelOf(chosen);
}

std::string zCheckBoxDialogDirector::LabelOf(const zCheckBoxWidgetManager& theManager)
{
    std::vector<std::string_view> chosen;
    const ListOfcDynString& values = theManager.GetValues();
    // A 32-bit mask has no bit for a value past the 32nd, and a shift by 32 or more is undefined.
    for (uint16_t k = 0; k < values.GetCount() && k < 32; ++k)
        if (theManager.GetChoiceMask() & (uint32_t(1) << k))
            chosen.push_back(values.Get(k)->View());
    return LabelOf(chosen);
}

std::string zCheckBoxDialogDirector::LabelOf(const std::vector<std::string_view>& theChosen)
{
    // Each label counts before the test and its separator after it, as the row has always shown.
    std::string text;
    size_t total = 0;
    for (size_t i = 0; i < theChosen.size(); ++i) {
        // Labels of 10 and 12 characters bring the total to 22, and to 24 with the separator; a
        // third of 3 makes 27, past 25, so the result is the first two and "...". A first label
        // over 25 characters gives "..." alone.
        total += theChosen[i].size();
        if (total > kLabelLimit)
            return text + "...";
        if (i > 0) {
            text += ", ";
            total += 2;
        }
        text += theChosen[i];
    }
    return text;
}
