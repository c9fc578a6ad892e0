#pragma once
// zTranslatingLinearizer: a linearizer that replaces temporary ids (kind 4) by the permanent ids the
// translator has learned, in the caller's ids and lists, and records what it met: an id translated,
// an id it could not translate, a single temporary id written. Records and messages that still hold
// temporary ids are known by these flags (rewritten later, or not sent).
// zLinearizerForHost is the wire-form one that every message to the service goes through.

#include "items/oid.h"
#include "store/linearizer.h"

#include <cstdint>

class zTranslatingLinearizer : public zLinearizer {
    OV_CLASS(zTranslatingLinearizer, zLinearizer)

    zTranslatingLinearizer() = default;
    // theOwnID: the id of the object whose record is written, which its header carries first.
    zTranslatingLinearizer(uint32_t theSize, uint16_t theOption, const zOID& theOwnID = zOID())
        : zLinearizer(theSize, theOption), myOwnID(theOwnID) {}

    // A single temporary id that cannot be translated marks the record untranslated, unless it is
    // the object's own id as the first one written: that one is re-keyed, not rewritten. Any other
    // (a task's item, say, in a record whose own id is local) must be rewritten once it is known.
    void WritezOID(const zOID& theID) override;
    // A list whose flag word says it may hold temporary ids is translated in place; its flag word
    // ends as 1 when one could not be.
    void WritezOIDList(const zSimplezOIDList& theList) override;

    bool HasTranslated() const { return myTranslated != 0; }
    bool HasUntranslated() const { return myUntranslated != 0; }
    bool HasSeenTemporary() const { return myTemporarySeen != 0; }

private:
    zOID myOwnID;
    uint16_t myTranslated = 0;
    uint16_t myUntranslated = 0;
    uint16_t myTemporarySeen = 0;
};

class zLinearizerForHost : public zTranslatingLinearizer {
    OV_CLASS(zLinearizerForHost, zTranslatingLinearizer)

    zLinearizerForHost(uint32_t theSize, uint16_t theOption, intptr_t theValue)
        : zTranslatingLinearizer(theSize, theOption), myValue(theValue) {}

    intptr_t GetValue() const { return myValue; }

private:
    intptr_t myValue;
};
