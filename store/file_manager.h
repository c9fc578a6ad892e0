#pragma once
// zFileManager: a table of open store files that owns them. Two exist, each of 10 slots: the record
// files and the index files. When every slot is taken, adding a file closes the one used least
// recently (the lowest stamp; the lower slot on a tie).

#include "platform/core/object.h"

#include <cstdint>
#include <memory>
#include <vector>

class zKestrinFile;

class zFileManager : public cObject {
    OV_CLASS(zFileManager, cObject)

    static constexpr uint16_t kCapacity = 10;

    explicit zFileManager(uint16_t theCapacity = kCapacity);
    ~zFileManager() override;   // closes every file, quietly

    // Stores the file in the first free slot, or in place of the least recently used one (closed
    // first). Answers the slot.
    uint16_t Add(std::unique_ptr<zKestrinFile> theFile);
    // The first file of that number, or null.
    zKestrinFile* Find(uint8_t theFileNumber) const;
    zKestrinFile* Get(uint16_t theSlot) const { return mySlots[theSlot].get(); }
    uint16_t GetCapacity() const { return uint16_t(mySlots.size()); }
    // Closes the file of the slot and frees the slot; the file object is gone even when its close
    // failed (the failure is passed on).
    void Remove(uint16_t theSlot);
    // Remove for every occupied slot, in slot order; the first failure is passed on after all.
    void CloseAll();

    static zFileManager& GetRecordFiles();
    static zFileManager& GetIndexFiles();

private:
    std::vector<std::unique_ptr<zKestrinFile>> mySlots;
};
