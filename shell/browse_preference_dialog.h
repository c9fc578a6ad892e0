#pragma once
// The download-directory chooser of the preferences: the program's directory chooser titled
// "Browse Directories", starting in the caller's directory, with the file name and the file list
// hidden. Run answers 2 with the chosen directory in the caller's string, or 3 and leaves it.

#include <cstdint>

class cBureaucrat;
class cString;

class zBrowsePreferenceDialog {
public:
    zBrowsePreferenceDialog(cString* theDirectory, cBureaucrat* theOwner) : myDirectory(theDirectory), myOwner(theOwner) {}
    int Run();

private:
    cString* myDirectory;   // not owned
    cBureaucrat* myOwner;   // not owned
};
