#pragma once
// The style-folder test: on the first state query of the run it registers two handlers in the
// command dictionary, one that opens the service's section-table and named-styles folders, one
// that adds a book design shown in a viewer to the named-styles folder.

#include "testharness/test_obj.h"

class zzStyleFolderTest : public zzTestObj {
    OV_CLASS(zzStyleFolderTest, zzTestObj)

    static constexpr uint16_t kOpenStyleFolders = 8865;
    static constexpr uint16_t kAddToNamedStyles = 8866;

    explicit zzStyleFolderTest(cBureaucrat* theSuperior);
    void UpdateCommandState(cCommandStatus& theStatus, uint16_t theWord) override;

    // Whether the two handlers are registered in this run.
    bool AreHandlersRegistered() const { return myHandlersRegistered != 0; }

private:
    uint16_t myHandlersRegistered = 0;
};
