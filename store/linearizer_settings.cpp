/*
 * Holds the one set of buffer sizes that linearizers consult, taken from a profile and forced into
 * range after each reading.
 */
#include "store/linearizer_settings.h"

#include "platform/core/profile.h"
#include "platform/frame/app_holders.h"

#include <algorithm>

zLinearizerSettings& zLinearizerSettings::Get()
{
    static zLinearizerSettings theSettings;
    return theSettings;
}

void zLinearizerSettings::Read(const cProfile& theProfile)
{
    theProfile.ProfileReadInt("ObjectStore", "LinearizerDefaultSize", &myDefaultSize);
    theProfile.ProfileReadInt("ObjectStore", "LinearizerMaxSize", &myMaxSize);
    theProfile.ProfileReadInt("ObjectStore", "LinearizerDefaultIncrease", &myDefaultIncrease);
    theProfile.ProfileReadInt("ObjectStore", "PriorityTag", &myPriorityTag);
    Clamp();
}

void zLinearizerSettings::ReadAppProfile()
{
    // Without an application profile the settings stay as they are.
    if (const cProfile* profile = GetAppProfile())
        Read(*profile);
}

void zLinearizerSettings::Clamp()
{
    const int32_t hardMax = static_cast<int32_t>(kHardMaxSize);
    // The default size is settled first because it is the lower bound for the maximum below: with
    // a default of 4096, a maximum of 1000 is raised to at least 4096.
    myDefaultSize = std::clamp(myDefaultSize, 1, hardMax);
    myMaxSize = std::clamp(myMaxSize, std::max(myDefaultSize, static_cast<int32_t>(kMinMaxSize)), hardMax);
    myDefaultIncrease = std::clamp(myDefaultIncrease, 1, hardMax);
}
