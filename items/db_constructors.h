#pragma once
// zDBConstructors: the constructor table. Every persistent class registers a factory under its
// 16-bit class id; CreateStorable reads the class id that leads a linearized object and lets the
// factory build the object from the rest of the stream.
//
// There is one table, shared by every zDBConstructors object; it works without a store and without
// windows. Each class is marked store-only or allowed from the service, and a wire-form stream can
// build only the latter: bytes from the service never make the store's own records, tasks or
// local folders.
//
// Layout: the id's bits under CtorTableMask, shifted right by CtorBitShift, choose a sub-table;
// its bits under CtorOffsetMask the slot. A sub-table holds slots only up to its highest
// registered offset.

#include "platform/core/object.h"
#include "items/forward.h"
#include "store/forward.h"

#include <cstdint>
#include <memory>

using zStorableFactory = std::unique_ptr<zTransferable> (*)(zDecompressor& theSource);

// The factory of a class whose reading constructor takes the decompressor.
template <class T>
std::unique_ptr<zTransferable> zReadTransferable(zDecompressor& theSource)
{
    return std::make_unique<T>(theSource);
}

class zDBConstructors : public cObject {
    OV_CLASS(zDBConstructors, cObject)

    enum class Origin : uint8_t { StoreOnly, FromService };

    // The table's shape; "InitialCtorArrraySize" and "CtorReallocIncrement" have no meaning here,
    // as the slots grow as a vector.
    struct Geometry {
        uint16_t myTableMask = 64512;   // "CtorTableMask"
        uint16_t myOffsetMask = 1023;   // "CtorOffsetMask"
        uint16_t myBitShift = 10;       // "CtorBitShift"
        uint16_t myNumTables = 64;      // "CtorNumTables"
    };

    // Joins the one table; the first user sets its geometry (masks that overlap, or a shift that
    // is not the number of offset bits, fall back to the defaults).
    zDBConstructors();
    explicit zDBConstructors(const Geometry& theGeometry);
    // The last user releases the table's registrations.
    ~zDBConstructors() override;
    zDBConstructors(const zDBConstructors&) = delete;
    zDBConstructors& operator=(const zDBConstructors&) = delete;

    static uint16_t GetUserCount();

    // Registers theFactory under theID, replacing an earlier one; false when the id's sub-table
    // lies outside the table.
    static bool Register(zStorableFactory theFactory, uint16_t theID, Origin theOrigin);
    // The factory of theID, or null; theOrigin is set when there is one.
    static zStorableFactory Find(uint16_t theID, Origin* theOrigin = nullptr);
    // Reads the class id into the decompressor and builds the object; null when no factory is
    // registered. Raises the program's error when a wire-form stream names a store-only class.
    static std::unique_ptr<zTransferable> Create(zDecompressor& theSource);
};

bool RegisterStorableClass(zStorableFactory theFactory, uint16_t theID,
                           zDBConstructors::Origin theOrigin = zDBConstructors::Origin::StoreOnly);

// zDBConstructors::Create; an id without a factory is the program's decoding error (message code
// zDecompressor::kMalformed), so the reader that called it survives.
std::unique_ptr<zTransferable> CreateStorable(zDecompressor& theSource);
