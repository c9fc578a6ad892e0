#pragma once
// What the framing library holds for the whole program: the application, its profile, its user,
// its current connection and the program directory. A program without windows has no application
// object but fills the other holders the same way.

#include "platform/core/object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class cCommConnection;
class cDynString;
class cFrameApp;
class cProfile;

// The base of the program's user object (zUser); one user, owned by the holder.
class cAppUser : public cObject {
    OV_CLASS(cAppUser, cObject)

    // The member name the user logs in with; empty in the base.
    virtual const std::string& GetUserName() const;
};

// The running application; null until a cFrameApp exists (and in a program without windows).
cFrameApp* GetApplication();

// The profile object every profile read and write goes through (not owned); may be null.
cProfile* GetAppProfile();
// An integer of the program's profile; theDefault when the key is absent or there is no profile.
int32_t ReadAppProfileInt(std::string_view theSection, std::string_view theKey, int32_t theDefault);
void SetAppProfileObject(cProfile* theProfile);

// The program's user; setting another (or null) deletes the one before.
cAppUser* GetAppUser();
void SetAppUser(std::unique_ptr<cAppUser> theUser);

// The current connection (not owned); null when none.
cCommConnection* GetAppConnection();
void SetAppConnection(cCommConnection* theConnection);

// The string that the program fills with its directory: the program home, ending in a separator.
// Empty until filled.
cDynString& GetProgramDirectory();

// The program version: major in the high byte, minor in the low byte.
uint16_t GetProgramVersion();

// The frame-start entry: the framing library notes that the frame has started.
void FramingStartNotify(cFrameApp* theApplication);
bool IsFramingStarted();
