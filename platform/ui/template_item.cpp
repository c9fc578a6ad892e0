/*
 * Treats a leading "@" in a control's text as a mark: GetText cuts off one, so "@@OK" gives "@OK",
 * and IsDefault tests for it.
 */
#include "platform/ui/template_item.h"

std::string_view cTemplateItem::GetText() const
{
    if (!myControl)
        return {};
    std::string_view theText = myControl->myText;
    if (!theText.empty() && theText.front() == '@')
        theText.remove_prefix(1);
    return theText;
}

bool cTemplateItem::IsDefault() const
{
    return myControl && ((!myControl->myText.empty() && myControl->myText.front() == '@')
                         || (myControl->myStyle & cWindowTemplate::BS_DEFPUSHBUTTON) != 0);
}
