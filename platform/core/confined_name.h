#pragma once
// Names that come from outside (the service, a file: attachment, download and pod file names)
// confined to their target directory: a name is one plain entry of that directory, never a path.

#include "platform/core/file_spec.h"

#include <string_view>

// Why theName (Windows-1252) cannot name an entry of a directory, or null when it can: it is empty
// or too long, "." or "..", holds a separator ('/' or '\'), a drive colon, a control character,
// or is a device name ("con", "nul", "com1", "lpt1.txt", ... in any case).
const char* WhyNotConfinedName(std::string_view theName);
inline bool IsConfinedName(std::string_view theName) { return WhyNotConfinedName(theName) == nullptr; }

// The spec of theName inside theDirectory; raises xBadFileName naming the reason when
// theName is not a confined name.
cFileSpec ConfineName(const cFileSpec& theDirectory, std::string_view theName);
