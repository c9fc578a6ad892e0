#include "text/text_init.h"

#include "items/db_constructors.h"
#include "text/text_aggregate_element.h"

zTextInit::~zTextInit() = default;

void zTextInit::Start()
{
    RegisterClasses();
}

void zTextInit::RegisterClasses()
{
    RegisterStorableClass(zReadTransferable<zTextAggregateElement>, zTextAggregateElement::kClassID);
}
