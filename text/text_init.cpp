#include "text/text_init.h"

#include "items/db_constructors.h"
#include "text/plain_text_viewer.h"
#include "text/text_aggregate_element.h"

zTextInit::~zTextInit() = default;

void zTextInit::Start()
{
    RegisterClasses();
    zVWPlainText::RegisterClass();
}

void zTextInit::RegisterClasses()
{
    RegisterStorableClass(zReadTransferable<zTextAggregateElement>, zTextAggregateElement::kClassID);
}
