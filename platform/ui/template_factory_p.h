#pragma once
// The controls that the class library builds from window templates by class name, before a name
// is offered to the application's CreateControl. Private to platform/ui.

#include "platform/core/object.h"

#include <memory>

struct cTemplateItem;

// The library's control (or helper) for the item's class; null when the library does not know it.
std::unique_ptr<cObject> BuildLibraryControl(const cTemplateItem& theItem);
