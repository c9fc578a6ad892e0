/*
 * Holds the connection counter in variables of this file instead of in the object, so the static
 * accessors answer without the record at hand. Reading a record fills both variables, Linearize
 * writes the current counter back, and the object itself mainly carries the changed mark.
 */
#include "store/global_data.h"

#include "items/db_constructors.h"
#include "store/decompressor.h"
#include "store/linearizer.h"

namespace {

uint16_t theConnectionCounter = 1;
uint32_t theCounterAtOpen = 0;

} // namespace

zGlobalData::zGlobalData() : zStorable(kGlobalDatazOID) {}

zGlobalData::zGlobalData(zDecompressor& theSource) : zStorable(theSource)
{
    theConnectionCounter = theSource.ReadUShort();
    theCounterAtOpen = theConnectionCounter;
}

void zGlobalData::Register() { RegisterStorableClass(zReadTransferable<zGlobalData>, kClassID); }

zOID zGlobalData::Create()
{
    zStorable* made = AddToStore(std::make_unique<zGlobalData>());
    theConnectionCounter = 1;
    made->Unlock();
    return made->GetzOID();
}

void zGlobalData::Linearize(zLinearizer& theLinearizer)
{
    zStorable::Linearize(theLinearizer);
    theLinearizer.WriteUShort(theConnectionCounter);
}

void zGlobalData::NewConnection()
{
    ++theConnectionCounter;
    SetStateFlags(kChanged, true);
}

uint16_t zGlobalData::GetConnectionCounter() { return theConnectionCounter; }

// Sets the variable alone and marks no record changed, so the value reaches the stored form only
// when Linearize next runs.
void zGlobalData::SetConnectionCounter(uint16_t theValue) { theConnectionCounter = theValue; }

uint32_t zGlobalData::GetCounterAtOpen() { return theCounterAtOpen; }

void zGlobalData::ResetCounters()
{
    theConnectionCounter = 1;
    theCounterAtOpen = 0;
}
