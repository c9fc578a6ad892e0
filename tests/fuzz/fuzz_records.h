#pragma once
// The record round trip of the record fuzz targets: an object's bytes in one linear form, and an
// object read back from bytes of that form through the constructor table.

#include "items/db_constructors.h"
#include "platform/core/error.h"
#include "store/decompressor.h"
#include "store/linearizer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

inline std::vector<uint8_t> FuzzRecordBytes(zTransferable& theObject, uint16_t theForm)
{
    zLinearizer out(0, theForm);
    theObject.Linearize(out);
    return std::vector<uint8_t>(out.GetBuffer(), out.GetBuffer() + out.GetLength());
}

inline std::unique_ptr<zTransferable> FuzzReadRecord(const uint8_t* theBytes, size_t theSize, uint16_t theForm)
{
    zDecompressor source(theBytes, uint32_t(theSize), theForm);
    return CreateStorable(source);
}

// Reads one record of theForm; what reads is written again in that form and must read back to the
// same bytes. Bytes that do not read are no fault: the reader's error is the expected answer.
inline void FuzzRecordRoundTrip(const uint8_t* theBytes, size_t theSize, uint16_t theForm)
{
    std::unique_ptr<zTransferable> read;
    try {
        read = FuzzReadRecord(theBytes, theSize, theForm);
    } catch (const cError&) {
        return;
    }
    if (!read)
        return;
    const std::vector<uint8_t> once = FuzzRecordBytes(*read, theForm);
    const std::vector<uint8_t> twice = FuzzRecordBytes(*FuzzReadRecord(once.data(), once.size(), theForm), theForm);
    if (once != twice)
        std::abort();
}
