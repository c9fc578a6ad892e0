/*
 * Start registers the storable text aggregate element and then the viewer classes, through two
 * static methods that can also be called on their own, without a zTextInit object.
 */
#include "text/text_init.h"

#include "items/db_constructors.h"
#include "text/plain_text_viewer.h"
#include "text/styled_text_viewer.h"
#include "text/text_aggregate_element.h"
#include "text/text_aggregate_viewer.h"

zTextInit::~zTextInit() = default;

void zTextInit::Start()
{
    RegisterClasses();
    RegisterViewerClasses();
}

void zTextInit::RegisterClasses()
{
    RegisterStorableClass(zReadTransferable<zTextAggregateElement>, zTextAggregateElement::kClassID);
}

void zTextInit::RegisterViewerClasses()
{
    zVWPlainText::RegisterClass();
    zVWStyledText::RegisterClass();
    zVWTextAggregate::RegisterClass();
}
