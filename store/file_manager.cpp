/*
 * Keeps open store files in a fixed number of slots and closes a file whenever its slot is given
 * up. Add, CloseAll and the destructor all close through Remove, so a slot is emptied in one way
 * only.
 */
#include "store/file_manager.h"

#include "store/kestrin_file.h"

#include <exception>

zFileManager::zFileManager(uint16_t theCapacity) : mySlots(theCapacity) {}

zFileManager::~zFileManager()
{
    try {
        CloseAll();
    } catch (...) {
        // Closing at program end has nobody to tell.
    }
}

uint16_t zFileManager::Add(std::unique_ptr<zKestrinFile> theFile)
{
    uint16_t oldest = 0;
    for (uint16_t slot = 0; slot < mySlots.size(); ++slot) {
        if (!mySlots[slot]) {
            mySlots[slot] = std::move(theFile);
            return slot;
        }
        // Safe to dereference: a free slot would have ended the loop, so the slots up to here are
        // occupied.
        if (mySlots[slot]->GetLastUse() < mySlots[oldest]->GetLastUse())
            oldest = slot;
    }
    Remove(oldest);
    mySlots[oldest] = std::move(theFile);
    return oldest;
}

zKestrinFile* zFileManager::Find(uint8_t theFileNumber) const
{
    for (const auto& file : mySlots)
        if (file && file->GetFileNumber() == theFileNumber)
            return file.get();
    return nullptr;
}

void zFileManager::Remove(uint16_t theSlot)
{
    // Moved out before Close, so the slot is already free if Close throws.
    std::unique_ptr<zKestrinFile> file = std::move(mySlots[theSlot]);
    if (file)
        file->Close();
}

void zFileManager::CloseAll()
{
    std::exception_ptr first;
    for (uint16_t slot = 0; slot < mySlots.size(); ++slot) {
        try {
            Remove(slot);
        } catch (...) {
            // Later failures are dropped, and the loop still closes the remaining files.
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
}

zFileManager& zFileManager::GetRecordFiles()
{
    static zFileManager theTable;
    return theTable;
}

zFileManager& zFileManager::GetIndexFiles()
{
    static zFileManager theTable;
    return theTable;
}
