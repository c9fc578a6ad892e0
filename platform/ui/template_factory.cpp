/*
 * Turns a dialog template item into the library control whose class name it carries. The names are
 * plain literals tested one after another, so a new or renamed control class has to be entered
 * here by hand before templates can use it.
 */
#include "platform/ui/template_factory_p.h"

#include "platform/ui/check_box.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/draw_line.h"
#include "platform/ui/draw_text.h"
#include "platform/ui/edit_control.h"
#include "platform/ui/entry_list_box.h"
#include "platform/ui/list_box.h"
#include "platform/ui/pane.h"
#include "platform/ui/picture_button.h"
#include "platform/ui/push_button.h"
#include "platform/ui/radio_button.h"
#include "platform/ui/radio_group.h"
#include "platform/ui/template_item.h"
#include "platform/ui/text_item_helper.h"

// The first matching name decides, and the caller owns the result.
std::unique_ptr<cObject> BuildLibraryControl(const cTemplateItem& theItem)
{
    if (theItem.IsClass("cPushButton"))
        return std::make_unique<cPushButton>(theItem);
    if (theItem.IsClass("cPictureButton"))
        return std::make_unique<cPictureButton>(theItem);
    if (theItem.IsClass("cCheckBox"))
        return std::make_unique<cCheckBox>(theItem);
    if (theItem.IsClass("cRadioGroup"))
        return std::make_unique<cRadioGroup>(theItem);
    if (theItem.IsClass("cRadioButton"))
        return std::make_unique<cRadioButton>(theItem);
    if (theItem.IsClass("cEditControl"))
        return std::make_unique<cEditControl>(theItem);
    if (theItem.IsClass("cEntryListBox"))
        return std::make_unique<cEntryListBox>(theItem);
    if (theItem.IsClass("cListBox"))
        return std::make_unique<cListBox>(theItem);
    if (theItem.IsClass("cComboBox"))
        return std::make_unique<cComboBox>(theItem);
    if (theItem.IsClass("cDrawText"))
        return std::make_unique<cDrawText>(theItem);
    if (theItem.IsClass("cDrawLine"))
        return std::make_unique<cDrawLine>(theItem);
    // Built without the item, so nothing from the template reaches it here. It shares only the
    // cObject return type with the controls.
    if (theItem.IsClass("cTextItemHelper"))
        return std::make_unique<cTextItemHelper>();
    if (theItem.IsClass("cPane"))
        return std::make_unique<cPane>(theItem);
    // A plain view gets its parent, rectangle and id from the item, but its style is fixed: a
    // visible child.
    if (theItem.IsClass("cView"))
        return std::make_unique<cView>(theItem.myParent, theItem.myRect, theItem.GetId(), WS_CHILD | WS_VISIBLE);
    // Null means the class is not one of the library's, and the caller has to be ready for it.
    return nullptr;
}
