/*
 * Decides from profile settings whether a timed update should start, and stamps the profile for
 * one that has. IsDue gives up at the first test that fails, ending with the date of the last run.
 * RecordRun writes the text that IsDue later cuts at the "@", so both must format the date alike
 * or the same day's run would come due again.
 */
#include "shell/auto_schedule.h"

#include "platform/core/dyn_string.h"
#include "platform/core/profile.h"

#include <array>

namespace {

constexpr std::string_view kSection = "AutoSchedule";

}   // namespace

uint8_t zAutoSchedule::DayBit(const cTimeStamp& theTime)
{
    // tm_wday counts from Sunday.
    static constexpr std::array<uint8_t, 7> kBits = {Sunday, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday};
    return kBits[static_cast<size_t>(theTime.GetLocalTime().tm_wday) % 7];
}

std::string zAutoSchedule::LastUpdateText(const cTimeStamp& theTime)
{
    return std::string(theTime.GetDateText(true).View()) + "@" + std::string(theTime.GetTimeText(true, false).View());
}

bool zAutoSchedule::IsDue(const cTimeStamp& theNow) const
{
    if (myProfile.ProfileReadInt(kSection, "AutoConnect", 0) == 0)
        return false;
    if ((myProfile.ProfileReadInt(kSection, "DOW", 0) & DayBit(theNow)) == 0)
        return false;
    cDynString theTimeText;
    if (!myProfile.ProfileReadString(kSection, "TOD", theTimeText))
        return false;
    const std::optional<cTimeStamp::TimeOfDay> theTime = cTimeStamp::ParseTime(theTimeText.View());
    if (!theTime)
        return false;
    const std::tm theParts = theNow.GetLocalTime();
    // Both times become minutes since midnight: with a TOD of 14:30 (870), 14:29 (869) is too
    // early, while 14:30 and later minutes of that day pass.
    if (theParts.tm_hour * 60 + theParts.tm_min < theTime->myHour * 60 + theTime->myMinute)
        return false;
    cDynString theLast;
    if (myProfile.ProfileReadString(kSection, "LastUpdate", theLast)) {
        const std::string_view theText = theLast.View();
        const std::string_view theDate = theText.substr(0, theText.find('@'));
        if (theDate == theNow.GetDateText(true).View())
            return false;
    }
    return true;
}

void zAutoSchedule::RecordRun(const cTimeStamp& theNow)
{
    myProfile.ProfileWriteString(kSection, "LastUpdate", LastUpdateText(theNow));
}
