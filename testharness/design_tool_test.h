#pragma once
// The design-tool test: compiles a book design and makes the sample documents through the design
// tools' control tool. Its two sample entries are enabled only while the design tools are loaded.

#include "testharness/test_obj.h"

class zzDesignToolTest : public zzTestObj {
    OV_CLASS(zzDesignToolTest, zzTestObj)

    explicit zzDesignToolTest(cBureaucrat* theSuperior);
    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
    void UpdateCommandState(cCommandStatus& theStatus, uint16_t theWord) override;
};
