#pragma once
// The payloads of the session frames, and the bounded reader and writer of their fields: u16, u32
// and strings (a u16 length, then Windows-1252 bytes). Both ends of the line build and read them
// here. A payload that is short, or has bytes left over, does not decode.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class cCommPayload {
public:
    // The longest text a payload string carries: HELLO with two of them stays within 1024 bytes.
    static constexpr size_t kMaxString = 500;

    class cWriter {
    public:
        cWriter& U16(uint16_t theValue);
        cWriter& U32(uint32_t theValue);
        cWriter& String(std::string_view theText);
        std::vector<uint8_t>& Bytes() { return myBytes; }
    private:
        std::vector<uint8_t> myBytes;
    };

    class cReader {
    public:
        explicit cReader(std::span<const uint8_t> theBytes) : myBytes(theBytes) {}
        bool U16(uint16_t& theValue);
        bool U32(uint32_t& theValue);
        bool String(std::string& theText);
        bool IsAtEnd() const { return myAt == myBytes.size(); }
    private:
        std::span<const uint8_t> myBytes;
        size_t myAt = 0;
    };

    struct Hello {
        static constexpr uint16_t kPriorityTag = 0x0001;   // flags: the client writes the request code first
        uint16_t myProtocolVersion = 1;
        uint16_t myProgramVersion = 0;
        uint16_t myFlags = 0;
        std::string myName;
        std::string myPassword;
    };
    struct Welcome {
        uint16_t myResultCode = 0;
        uint32_t myServiceTime = 0;
        std::string myServiceName;
    };
    // Refuse and Bye: a reason and a text.
    struct Reason {
        uint16_t myReason = 0;
        std::string myText;
    };

    static std::vector<uint8_t> Encode(const Hello& theHello);
    static std::vector<uint8_t> Encode(const Welcome& theWelcome);
    static std::vector<uint8_t> Encode(const Reason& theReason);
    static std::vector<uint8_t> EncodeStatus(uint16_t theStatus);

    static std::optional<Hello> DecodeHello(std::span<const uint8_t> theBytes);
    static std::optional<Welcome> DecodeWelcome(std::span<const uint8_t> theBytes);
    static std::optional<Reason> DecodeReason(std::span<const uint8_t> theBytes);
    static std::optional<uint16_t> DecodeStatus(std::span<const uint8_t> theBytes);
};
