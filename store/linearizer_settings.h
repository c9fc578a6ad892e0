#pragma once
// The [ObjectStore] values that shape every linearizer: first size, largest size, growth step, and
// whether wire-form objects lead with their request code. Process-wide; the store's settings
// reader fills them when it opens, and tests set them directly.

#include <cstdint>

class cProfile;

class zLinearizerSettings {
public:
    // A buffer never holds more than one 16-bit length can count.
    static constexpr uint32_t kHardMaxSize = 65535;
    // The smallest largest size accepted: every object of a new store (the bookkeeping objects,
    // the system folders and their records, the translator with its kept pairs) fits in it.
    static constexpr uint32_t kMinMaxSize = 4096;

    int32_t myDefaultSize = 32;       // "LinearizerDefaultSize", bytes
    int32_t myMaxSize = 32768;        // "LinearizerMaxSize", bytes
    int32_t myDefaultIncrease = 1024; // "LinearizerDefaultIncrease", bytes
    int32_t myPriorityTag = 0;        // "PriorityTag": non-zero puts the request code first on the wire

    static zLinearizerSettings& Get();

    // Reads the four keys of [ObjectStore]; absent keys keep their values. Values out of range are
    // brought into it: sizes at least 1, the largest size from kMinMaxSize to 65535 and not below the first.
    void Read(const cProfile& theProfile);
    // Read from the application's profile, when there is one (a program without a store, such as a
    // peer that only reads and writes messages, calls it at start-up).
    void ReadAppProfile();
    void Clamp();

    uint32_t GetDefaultSize() const { return static_cast<uint32_t>(myDefaultSize); }
    uint32_t GetMaxSize() const { return static_cast<uint32_t>(myMaxSize); }
    uint32_t GetDefaultIncrease() const { return static_cast<uint32_t>(myDefaultIncrease); }
    bool HasPriorityTag() const { return myPriorityTag != 0; }
};
