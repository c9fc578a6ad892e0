/*
 * Finds the list first, then the text in it; either one missing gives an empty string.
 */
#include "platform/core/dyn_string.h"

#include "platform/core/resource_templates.h"

cDynString cDynString::FromResource(uint16_t theList, uint16_t theIndex)
{
    auto list = cStringListResource::Find(theList);
    if (!list)
        return {};
    auto text = list->FindText(theIndex);
    return text ? cDynString(*text) : cDynString();
}
