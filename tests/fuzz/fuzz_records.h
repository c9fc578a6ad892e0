#pragma once
// The record round trip of the record fuzz targets: an object's bytes in one linear form, and an
// object read back from bytes of that form through the constructor table.

#include "items/db_constructors.h"
#include "store/decompressor.h"
#include "store/linearizer.h"

#include <cstddef>
#include <cstdint>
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
