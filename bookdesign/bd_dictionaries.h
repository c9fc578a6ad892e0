#pragma once
// The name dictionaries the book-design compiler asks while it compiles: attribute names (both the
// upper-case design name and the aid name) to attribute ids, command names to command ids, and
// well-known object names to their zOIDs; besides them the named styles by title and the items of
// the home catalog's title folder by title. Each dictionary is built on its first lookup and kept
// until the program ends. An unknown name is reported in a box and answered with 0 or the null id.

#include "platform/core/hash_dictionary.h"

#include <cstdint>

class zOID;

// A hashed dictionary that owns its keys and values: emptying it deletes both.
class zSelfDestructDict : public cHashDictionary {
    OV_CLASS(zSelfDestructDict, cHashDictionary)
    explicit zSelfDestructDict(uint32_t theBuckets) : cHashDictionary(theBuckets) {}
    ~zSelfDestructDict() override { DeleteAll(); }
};

// The folder whose children ItemIDFromTitle searches: service id 21 of the home catalog.
extern const zOID kTitledItemsFolderzOID;
inline constexpr uint16_t kTitledItemsFolderMissingNotice = 13136;
// The attribute id that stands for every obsolete attribute.
inline constexpr uint16_t kObsoleteAttributeID = 240;

// The compiler's callbacks. Each takes a NUL-terminated name; a null name answers 0 or the null id.
uint16_t AttributeIDFromName(const char* theName);
uint16_t CommandIDFromName(const char* theName);
uint16_t StyleNumberFromName(const char* theName);
// The 8 bytes of the id, valid for the rest of the run (they live in the dictionary).
const uint8_t* ObjectIDFromName(const char* theName);
// The 8 bytes of the id of the titled folder's first child with that title, or of the null id;
// kept until the next call.
const uint8_t* ItemIDFromTitle(const char* theTitle);
// The first child of theFolder whose title equals theTitle; the null id when none or no folder.
zOID FindChildByTitle(const char* theTitle, const zOID& theFolder);

// The number of entries of each dictionary once built (for the checks of the start-up tests).
uint32_t CountAttributeNames();
uint32_t CountCommandNames();
uint32_t CountObjectNames();
