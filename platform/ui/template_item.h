#pragma once
// One control of a window template as the library hands it to a control's constructor and to the
// control factories (cApplication::CreateControl and the start-up objects): the template's item
// with its parent view, its owner and its rectangle in pixels. A control takes all four; a helper
// object (a list's item helper) needs only the item, the parent and the owner.

#include "platform/core/rect.h"
#include "platform/core/resource_templates.h"
#include "platform/ui/forward.h"

#include <cstdint>
#include <string_view>

struct cTemplateItem {
    const cWindowTemplate* myTemplate = nullptr;
    const cWindowTemplate::Control* myControl = nullptr;
    uint16_t myTemplateId = 0;
    cView* myParent = nullptr;       // the view the control goes into
    cBureaucrat* myOwner = nullptr;  // receives the control's notifications and commands
    cRect myRect;                    // in pixels, relative to the parent's client area

    // The library's name test on the item's class name: exact, as the templates spell them.
    bool IsClass(std::string_view theClassName) const { return myControl && myControl->myClassName == theClassName; }
    std::string_view GetClassName() const { return myControl ? std::string_view(myControl->myClassName) : std::string_view(); }
    // The text without the default-button mark "@".
    std::string_view GetText() const;
    // "@" before a push button's text marks the dialog's default button.
    bool IsDefault() const;
    uint16_t GetId() const { return myControl ? myControl->myId : 0; }
    uint32_t GetStyle() const { return myControl ? myControl->myStyle : 0; }
    uint16_t GetResourceId() const { return myControl ? myControl->myResourceId : 0; }
};
