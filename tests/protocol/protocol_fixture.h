#pragma once
// Helpers of the protocol tests: a message's wire bytes in either priority-tag form, and reading
// bytes back through the constructor table as an arrival is read.

#include "items/db_constructors.h"
#include "items/transferable.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "tests/fixtures/client/linear_bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

inline std::vector<uint8_t> WireBytes(zTransferable& theMessage, bool thePriorityTag = false)
{
    zLinearizer target(0, zLinearizer::WireForm);
    target.SetPriorityTag(thePriorityTag);
    theMessage.Linearize(target);
    return std::vector<uint8_t>(target.GetBuffer(), target.GetBuffer() + target.GetLength());
}

// The bytes after the first theHeader bytes, as hex.
inline std::string FieldsHex(const std::vector<uint8_t>& theBytes, size_t theHeader)
{
    return theBytes.size() < theHeader ? "(short)" : ToHex(theBytes.data() + theHeader, theBytes.size() - theHeader);
}

// Builds one object from theBytes through the constructor table; theConsumed receives the bytes
// the reader used. Raises what the table raises.
inline std::unique_ptr<zTransferable> ReadWire(const std::vector<uint8_t>& theBytes, bool thePriorityTag = false,
                                               uint32_t* theConsumed = nullptr)
{
    zDecompressor source(theBytes.data(), uint32_t(theBytes.size()), zLinearizer::WireForm);
    source.SetPriorityTag(thePriorityTag);
    std::unique_ptr<zTransferable> made = CreateStorable(source);
    if (theConsumed)
        *theConsumed = source.GetPosition();
    return made;
}

template <class T>
std::unique_ptr<T> ReadWireAs(const std::vector<uint8_t>& theBytes, bool thePriorityTag = false)
{
    uint32_t consumed = 0;
    std::unique_ptr<zTransferable> made = ReadWire(theBytes, thePriorityTag, &consumed);
    EXPECT_EQ(consumed, theBytes.size()) << "the reader must use every byte the writer wrote";
    T* typed = dynamic_cast<T*>(made.get());
    EXPECT_NE(typed, nullptr) << "built " << (made ? made->GetClassName() : "nothing");
    if (!typed)
        return nullptr;
    made.release();
    return std::unique_ptr<T>(typed);
}
