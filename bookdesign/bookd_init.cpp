/*
 * Creates the section and named-style tables before registering the item's class and attributes;
 * stopping destroys both tables but undoes no registration.
 */
#include "bookdesign/bookd_init.h"

#include "bookdesign/bd_item.h"
#include "bookdesign/named_styles_table.h"
#include "bookdesign/section_table.h"

zBookdInit::~zBookdInit() = default;

void zBookdInit::Start()
{
    zSectionTable::Create();
    zNamedStylesTable::Create();
    zBDItem::RegisterClass();
    zBDItem::RegisterAttributes();
}

void zBookdInit::Stop()
{
    zSectionTable::Destroy();
    zNamedStylesTable::Destroy();
}
