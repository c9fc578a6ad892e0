#pragma once
// zGlobalData: the store's one global record, under a well-known local id: the number of times the
// connection to the service has come up (16 bits, wrapping). The value read at open decides
// whether the store is backed up when it closes.
//
// Stored form after the storable part: the connection counter (16).

#include "items/storable.h"

#include <cstdint>

class zGlobalData : public zStorable {
    OV_CLASS(zGlobalData, zStorable)

    static constexpr uint16_t kClassID = 2091;

    zGlobalData();
    // Reads the counter and takes it as the counter at open.
    explicit zGlobalData(zDecompressor& theSource);
    static void Register();

    // Makes the record in the store (counter 1) and releases the lock that entering it took;
    // answers its id.
    static zOID Create();

    uint32_t GetSize() const override { return sizeof(zGlobalData); }
    uint16_t GetClassID() const override { return kClassID; }
    uint16_t GetPartNumber() const override { return kPrimaryIndex; }
    void Linearize(zLinearizer& theLinearizer) override;

    // One more connection; marks the record changed.
    void NewConnection();
    // The hooks run at open and when the connection goes down; they do nothing.
    void OnStoreOpened() {}
    void OnConnectionEnded() {}

    static uint16_t GetConnectionCounter();
    static void SetConnectionCounter(uint16_t theValue);
    // The counter as last read from the store; 0 until then.
    static uint32_t GetCounterAtOpen();
    static void ResetCounters();
};
