#pragma once
// One frame of the line protocol between the client and the service, and its encoder. Both ends
// use this codec, over TCP and over a serial line after the dial-up.
//
// Layout, little-endian, no padding:
//   0  2  magic 0x4F 0x56
//   2  1  type (Type)
//   3  1  flags, 0
//   4  2  channel: the low 16 bits of the circuit id; 0 for session frames
//   6  2  payload length n: 1-4096 for DATA, at most 1024 for the others
//   8  n  payload
//   8+n 4 CRC-32 (IEEE) of bytes 0 to 8+n-1

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class cCommFrame {
public:
    enum Type : uint8_t {
        Hello = 0x01,     // client: u16 protocol version, u16 program version, u16 flags, name, password
        Welcome = 0x02,   // service: u16 result code, u32 service time, service name
        Refuse = 0x03,    // service: u16 reason, text; the service closes afterwards
        Open = 0x10,      // client: opens the channel of the header
        Opened = 0x11,    // service: u16 status (OpenStatus)
        Close = 0x12,     // either side; answered with Closed
        Closed = 0x13,
        Data = 0x20,      // exactly one linearized message
        Bye = 0x30,       // either side: u16 reason (ByeReason), text; the sender closes
    };
    enum OpenStatus : uint16_t { OpenOk = 0, UnknownCircuit = 1, TooManyChannels = 2, NoSession = 3 };
    enum ByeReason : uint16_t { ByeNormal = 0, ByeIdle = 1, ByeProtocolError = 2, ByeShutdown = 3, ByeReplaced = 4 };

    static constexpr uint8_t kMagic0 = 0x4F;
    static constexpr uint8_t kMagic1 = 0x56;
    static constexpr size_t kHeaderSize = 8;
    static constexpr size_t kTrailerSize = 4;
    static constexpr size_t kMaxData = 4096;
    static constexpr size_t kMaxControl = 1024;
    static constexpr size_t kMaxFrame = kHeaderSize + kMaxData + kTrailerSize;
    static constexpr uint16_t kProtocolVersion = 1;

    static bool IsKnownType(uint8_t theType);
    // The largest payload a frame of theType may carry, and the smallest.
    static size_t GetMaxPayload(uint8_t theType) { return theType == Data ? kMaxData : kMaxControl; }
    static size_t GetMinPayload(uint8_t theType) { return theType == Data ? 1 : 0; }

    // Appends the frame to theOut. The payload must fit its type (a broken invariant otherwise).
    static void Encode(uint8_t theType, uint16_t theChannel, std::span<const uint8_t> thePayload, std::vector<uint8_t>& theOut);
    static std::vector<uint8_t> Encode(uint8_t theType, uint16_t theChannel, std::span<const uint8_t> thePayload);

    // theCrc continues a checksum begun on the bytes before. The processor's carry-less multiply
    // does the bulk where there is one; the table form is the same function without it.
    static uint32_t Crc32(std::span<const uint8_t> theBytes, uint32_t theCrc = 0);
    static uint32_t Crc32ByTable(std::span<const uint8_t> theBytes, uint32_t theCrc = 0);
    // Crc32 of theBytes while they are copied to theTo (room for all of them, not overlapping).
    static uint32_t Crc32Copy(uint8_t* theTo, std::span<const uint8_t> theBytes, uint32_t theCrc = 0);

    uint8_t myType = 0;
    uint16_t myChannel = 0;
    std::vector<uint8_t> myPayload;
};
