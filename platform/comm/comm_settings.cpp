/*
 * Moves the connection settings between the profile and a Record, and derives the dial command,
 * line speed and access numbers from them. Two tables pair each profile key with a member of the
 * Record; loading and saving both walk these tables, so a field added there is read and written
 * alike. Loading replaces values that are out of range, while saving writes the record as it is
 * given.
 */
#include "platform/comm/comm_settings.h"

#include "platform/comm/comm_config.h"
#include "platform/core/dyn_string.h"
#include "platform/core/profile.h"
#include "platform/core/resource_templates.h"
#include "platform/frame/app_holders.h"

#include <algorithm>

namespace {

// The record's fields and their keys, in record order.
struct TextField {
    const char* myKey;
    std::string cCommSettings::Record::*myField;
};
struct WordField {
    const char* myKey;
    uint16_t cCommSettings::Record::*myField;
};

constexpr TextField kTextFields[] = {
    {"AreaCode", &cCommSettings::Record::myAreaCode},
    {"PrimaryNumber", &cCommSettings::Record::myPrimaryNumber},
    {"AlternateNumber", &cCommSettings::Record::myAlternateNumber},
    {"CallWaitingPrefix", &cCommSettings::Record::myCallWaitingPrefix},
    {"OutsideLinePrefix", &cCommSettings::Record::myOutsideLinePrefix},
    {"ModemType", &cCommSettings::Record::myModemType},
    {"Speed", &cCommSettings::Record::mySpeed},
};
constexpr WordField kWordFields[] = {
    {"ToneDialing", &cCommSettings::Record::myToneDialing},
    {"OutsideLinePrefixOn", &cCommSettings::Record::myOutsideLinePrefixOn},
    {"CallWaitingPrefixOn", &cCommSettings::Record::myCallWaitingPrefixOn},
    {"Port", &cCommSettings::Record::myPort},
    {"SpeakerVolume", &cCommSettings::Record::mySpeakerVolume},
};

// What a dial string may hold: a number from the profile must not smuggle in a second command.
std::string DialDigits(const std::string& theText)
{
    // Characters outside the set are dropped and the rest keep their order: "1-800 555;H0" becomes
    // "18005550".
    std::string out;
    for (char c : theText)
        if ((c >= '0' && c <= '9') || c == '*' || c == '#' || c == ',' || c == 'W' || c == 'w')
            out += c;
    return out;
}

}   // namespace

cCommSettings::cCommSettings() : cCommSettings(GetAppProfile()) {}

cCommSettings::cCommSettings(const cProfile* theProfile) : myProfile(theProfile)
{
    // Without a profile the record keeps the defaults its members are declared with.
    if (!theProfile)
        return;
    for (const TextField& f : kTextFields) {
        cDynString text;
        // The field is assigned only when the read succeeds, so a missing key leaves the default
        // in place.
        if (theProfile->ProfileReadString(cCommConfig::kSection, f.myKey, text))
            myRecord.*f.myField = std::string(text.View());
    }
    // The cast to 16 bits comes before the range checks below: a stored port of -1 becomes 65535
    // and then 0, not set.
    for (const WordField& f : kWordFields)
        myRecord.*f.myField = uint16_t(theProfile->ProfileReadInt(cCommConfig::kSection, f.myKey, int32_t(myRecord.*f.myField)));
    if (myRecord.myAreaCode.size() > 30)
        myRecord.myAreaCode.resize(30);
    if (myRecord.myPort > 4)
        myRecord.myPort = 0;
    // A volume out of range goes back to the default and is not cut to the nearest bound: 7 gives
    // 1, not 3.
    if (myRecord.mySpeakerVolume > 3)
        myRecord.mySpeakerVolume = 1;
}

std::string cCommSettings::GetDialString() const
{
    // The outside line prefix comes first because the line must be obtained before the exchange
    // can hear the rest. With tones, the prefixes "9," and "*70," both on and the number
    // "555-0100", the result is "ATDT9,*70,5550100".
    std::string dial = myRecord.myToneDialing ? "ATDT" : "ATDP";
    if (myRecord.myOutsideLinePrefixOn)
        dial += DialDigits(myRecord.myOutsideLinePrefix);
    if (myRecord.myCallWaitingPrefixOn)
        dial += DialDigits(myRecord.myCallWaitingPrefix);
    return dial + DialDigits(myRecord.myPrimaryNumber);
}

uint32_t cCommSettings::GetSpeed() const
{
    // Reads the leading digits and stops at the first other character, so "14400 bps" gives 14400,
    // while "", "fast" and "0" give 19200. Capping at each digit keeps the multiplication within
    // 32 bits however long the text is.
    uint32_t speed = 0;
    for (char c : myRecord.mySpeed) {
        if (c < '0' || c > '9')
            break;
        speed = std::min<uint32_t>(speed * 10 + uint32_t(c - '0'), 1000000);
    }
    return speed ? speed : 19200;
}

bool SaveCommSettings(const cCommSettings::Record& theRecord)
{
    cProfile* profile = GetAppProfile();
    return profile && SaveCommSettings(theRecord, *profile);
}

bool SaveCommSettings(const cCommSettings::Record& theRecord, cProfile& theProfile)
{
    bool ok = true;
    // The write stands before "&& ok" so that it still runs after an earlier one failed; the other
    // way round, one failure would skip all later keys.
    for (const TextField& f : kTextFields)
        ok = theProfile.ProfileWriteString(cCommConfig::kSection, f.myKey, theRecord.*f.myField) && ok;
    for (const WordField& f : kWordFields)
        ok = theProfile.ProfileWriteInt(cCommConfig::kSection, f.myKey, theRecord.*f.myField) && ok;
    return ok;
}

bool GetAccessNumbers(std::vector<std::string>& theNumbers, std::string_view theAreaCode, const cCommSettings& theSettings)
{
    const cProfile* profile = theSettings.GetProfile();
    cDynString text;
    if (!profile || theAreaCode.empty() || !profile->ProfileReadString("AccessNumbers", theAreaCode, text))
        return false;
    std::vector<std::string> found;
    const std::string_view all = text.View();
    // An end at the text's size puts at one past it, which ends the loop. Blanks around a number
    // and empty pieces are dropped: "555-0100, 555-0101,," gives two numbers.
    for (size_t at = 0; at <= all.size();) {
        size_t end = all.find(',', at);
        if (end == std::string_view::npos)
            end = all.size();
        std::string_view number = all.substr(at, end - at);
        while (!number.empty() && number.front() == ' ')
            number.remove_prefix(1);
        while (!number.empty() && number.back() == ' ')
            number.remove_suffix(1);
        if (!number.empty())
            found.emplace_back(number);
        at = end + 1;
    }
    if (found.empty())
        return false;
    theNumbers = std::move(found);
    return true;
}

void GetModemTypes(std::vector<std::string>& theTypes, const cCommSettings&)
{
    // Cleared first, so the result is empty when the string list is not found.
    theTypes.clear();
    if (std::optional<cStringListResource> list = cStringListResource::Find(13746))
        for (const cStringListResource::Entry& entry : list->GetEntries()) {
            // The profile does not keep a trailing blank ("Non Hayes "): a name chosen must be
            // found again when it is read back.
            std::string_view name = entry.myText;
            while (!name.empty() && name.back() == ' ')
                name.remove_suffix(1);
            theTypes.emplace_back(name);
        }
}
