#pragma once
// The object-store creation test. Its own entry, by the keys held: Shift and Ctrl open the local
// top folder, Alt the hidden root folder; the data dictionary (Ctrl), the uploads of its trees
// (Shift) and the creation run itself (no key) fill a store and so need a scratch store of their
// own, which the harness does not have yet: they say that they are not available.

#include "items/oid.h"
#include "testharness/test_obj.h"

#include <string_view>

class zzStoreCreationTest : public zzTestObj {
    OV_CLASS(zzStoreCreationTest, zzTestObj)

    static constexpr uint16_t kCreateStore = 8216;

    explicit zzStoreCreationTest(cBureaucrat* theSuperior);
    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;

private:
    static void OpenFolder(const zOID& theFolder, std::string_view theName);
};
