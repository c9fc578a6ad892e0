/*
 * Keeps the program-wide objects in one static Holders, reached through TheHolders(), and gives
 * them out through free functions. Only the user is owned; the application, profile and connection
 * are plain pointers, so whoever sets one must clear or replace it before the object goes. Getters
 * return null until the matching setter has run, and callers have to allow for that.
 */
#include "platform/frame/app_holders.h"

#include "platform/frame/app_holders_p.h"

#include "platform/core/dyn_string.h"
#include "platform/core/profile.h"

#include <string>

namespace {

struct Holders {
    cFrameApp* myApplication = nullptr;
    cProfile* myProfile = nullptr;
    std::unique_ptr<cAppUser> myUser;
    cCommConnection* myConnection = nullptr;
    cDynString myProgramDirectory;
    bool myIsFramingStarted = false;
};

Holders& TheHolders()
{
    // Built on first use, so a call from another file's static initialiser still finds it ready.
    static Holders theHolders;
    return theHolders;
}

// "major.minor[.patch]" from the build.
uint16_t ParseVersion(std::string_view theText)
{
    unsigned major = 0, minor = 0;
    size_t i = 0;
    while (i < theText.size() && theText[i] >= '0' && theText[i] <= '9')
        major = major * 10 + unsigned(theText[i++] - '0');
    if (i < theText.size() && theText[i] == '.')
        ++i;
    while (i < theText.size() && theText[i] >= '0' && theText[i] <= '9')
        minor = minor * 10 + unsigned(theText[i++] - '0');
    // Each part keeps its low 8 bits and reading stops after the minor number: "2.7.3" gives
    // 0x0207.
    return uint16_t((major & 0xFF) << 8 | (minor & 0xFF));
}

} // namespace

void SetFrameApplication(cFrameApp* theApplication)
{
    TheHolders().myApplication = theApplication;
    // Leaving clears the started mark too, so a later application does not begin as already
    // started.
    if (!theApplication)
        TheHolders().myIsFramingStarted = false;
}

cFrameApp* GetApplication()
{
    return TheHolders().myApplication;
}

cProfile* GetAppProfile()
{
    return TheHolders().myProfile;
}

int32_t ReadAppProfileInt(std::string_view theSection, std::string_view theKey, int32_t theDefault)
{
    const cProfile* theProfile = GetAppProfile();
    return theProfile ? theProfile->ProfileReadInt(theSection, theKey, theDefault) : theDefault;
}

void SetAppProfileObject(cProfile* theProfile)
{
    TheHolders().myProfile = theProfile;
}

const std::string& cAppUser::GetUserName() const
{
    // Static because the caller receives a reference, which must outlive this call.
    static const std::string theNone;
    return theNone;
}

cAppUser* GetAppUser()
{
    return TheHolders().myUser.get();
}

void SetAppUser(std::unique_ptr<cAppUser> theUser)
{
    // The new user is in place before the old one's destructor runs.
    std::unique_ptr<cAppUser> before = std::move(TheHolders().myUser);
    TheHolders().myUser = std::move(theUser);
}

cCommConnection* GetAppConnection()
{
    return TheHolders().myConnection;
}

void SetAppConnection(cCommConnection* theConnection)
{
    TheHolders().myConnection = theConnection;
}

cDynString& GetProgramDirectory()
{
    return TheHolders().myProgramDirectory;
}

uint16_t GetProgramVersion()
{
#ifdef ORVANE_VERSION
    return ParseVersion(ORVANE_VERSION);
#else
    return ParseVersion("1.0");
#endif
}

void FramingStartNotify(cFrameApp*)
{
    TheHolders().myIsFramingStarted = true;
}

bool IsFramingStarted()
{
    return TheHolders().myIsFramingStarted;
}
