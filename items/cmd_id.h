#pragma once
// A command id within a range: the argument object of a command whose handler serves a range of
// ids (a base id and the actual id's offset from it).

#include "platform/core/object.h"

#include <cstdint>

class zCmdId : public cObject {
    OV_CLASS(zCmdId, cObject)

    // Stores the base; an actual id other than 0 goes through SetActual.
    explicit zCmdId(uint16_t theBase, uint16_t theActual = 0);

    // The offset becomes actual - base (0 for an actual id of 0). Answers 1 when stored; an
    // actual id below the base stores nothing and answers 0.
    int SetActual(uint16_t theActual);

    uint16_t GetBase() const { return myBase; }
    uint16_t GetOffset() const { return myOffset; }
    uint16_t GetActual() const { return uint16_t(myBase + myOffset); }
    uint16_t GetThirdWord() const { return myThirdWord; }
    void SetThirdWord(uint16_t theWord) { myThirdWord = theWord; }

    // By base, then offset, unsigned: -1, 0 or 1.
    int Compare(const cObject& theOther) const override;
    // The same base, offset and third word.
    bool IsEqual(const cObject& theOther) const override;

private:
    uint16_t myBase;
    uint16_t myOffset = 0;
    uint16_t myThirdWord = 0;
};
