#pragma once
// The connection settings: how the modem dials the service (area code, access numbers, tone or
// pulse, the two prefixes, modem type, port, speed, speaker). The record is kept in the [COMM]
// section of the application's profile; the dial-up reads it and the Connection Settings dialog
// edits it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class cProfile;

class cCommSettings {
public:
    struct Record {
        std::string myAreaCode;               // AreaCode (up to 30 characters)
        std::string myPrimaryNumber;          // PrimaryNumber
        std::string myAlternateNumber;        // AlternateNumber
        uint16_t myToneDialing = 1;           // ToneDialing: non-zero dials with tones
        uint16_t myOutsideLinePrefixOn = 0;   // OutsideLinePrefixOn
        uint16_t myCallWaitingPrefixOn = 0;   // CallWaitingPrefixOn
        std::string myCallWaitingPrefix;      // CallWaitingPrefix
        std::string myOutsideLinePrefix;      // OutsideLinePrefix
        std::string myModemType;              // ModemType
        uint16_t myPort = 0;                  // Port: 1-4 for COM1-COM4, 0 not set
        std::string mySpeed = "14400";        // Speed: decimal bits per second
        uint16_t mySpeakerVolume = 1;         // SpeakerVolume: 0 off to 3 high
    };

    // Reads the record from the application's profile.
    cCommSettings();
    explicit cCommSettings(const cProfile* theProfile);

    Record& GetRecord() { return myRecord; }
    const Record& GetRecord() const { return myRecord; }

    // The dial command for the record: "ATDT" or "ATDP", the prefixes that are on, the primary number.
    std::string GetDialString() const;
    // The line speed in bits per second (19200 when the text holds no number).
    uint32_t GetSpeed() const;
    // The profile the record came from (null: none).
    const cProfile* GetProfile() const { return myProfile; }

private:
    Record myRecord;
    const cProfile* myProfile = nullptr;
};

// Keeps theRecord in the application's profile; false when it could not be written.
bool SaveCommSettings(const cCommSettings::Record& theRecord);
bool SaveCommSettings(const cCommSettings::Record& theRecord, cProfile& theProfile);

// The access numbers of theAreaCode, from the [AccessNumbers] section of the settings' profile
// (the key is the area code, the value its numbers separated by commas), in their order; false,
// and theNumbers untouched, when the area code has none.
bool GetAccessNumbers(std::vector<std::string>& theNumbers, std::string_view theAreaCode, const cCommSettings& theSettings);
// The names of the modem types the dial-up knows (string list 13746), in their order.
void GetModemTypes(std::vector<std::string>& theTypes, const cCommSettings& theSettings);
