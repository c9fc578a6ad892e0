#pragma once
// zDragObject: the payload that carries two object ids through drag and drop; its subclass
// zChildListChangeObject carries a third id and a code in the item model's child-list notices.
// The meaning of the ids is their makers' and readers'; only their order is fixed here.

#include "platform/core/object.h"
#include "items/oid.h"

#include <cstdint>
#include <memory>

class zDragObject : public cObject {
    OV_CLASS(zDragObject, cObject)

    zDragObject(const zOID& theFirst, const zOID& theSecond) : myFirst(theFirst), mySecond(theSecond) {}
    zDragObject(const zDragObject&) = default;

    const zOID& GetFirstzOID() const { return myFirst; }
    const zOID& GetSecondzOID() const { return mySecond; }
    // A new copy on the heap.
    virtual std::unique_ptr<zDragObject> Copy() const { return std::make_unique<zDragObject>(*this); }

private:
    zOID myFirst;
    zOID mySecond;
};

class zChildListChangeObject : public zDragObject {
    OV_CLASS(zChildListChangeObject, zDragObject)

    // The drag part takes theB first and theA second.
    zChildListChangeObject(const zOID& theA, const zOID& theB, const zOID& theC, uint16_t theCode)
        : zDragObject(theB, theA), myThird(theC), myCode(theCode)
    {
    }
    zChildListChangeObject(const zChildListChangeObject&) = default;

    const zOID& GetThirdzOID() const { return myThird; }
    uint16_t GetCode() const { return myCode; }
    std::unique_ptr<zDragObject> Copy() const override { return std::make_unique<zChildListChangeObject>(*this); }

private:
    zOID myThird;
    uint16_t myCode;
};
