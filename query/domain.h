#pragma once
// zDomain: where a search looks, a named set of folders. A domain of one folder is named after
// its title; a domain of several after the titles of those that the store holds, joined by ", ".
// The name is only what the user is shown, so a caller may replace it.
//
// Linear form: the name (16-bit length and bytes), then the folders as an id list.

#include "items/oid.h"
#include "items/simple_oid_list.h"
#include "platform/core/dyn_string.h"
#include "platform/core/object.h"
#include "store/forward.h"

#include <string_view>

class zDomain : public cObject {
    OV_CLASS(zDomain, cObject)

    explicit zDomain(const zOID& theFolder);
    // Every id of theFolders from its first on, in order; folders the store lacks stay in the
    // domain but add nothing to its name.
    explicit zDomain(zSimplezOIDListIterator& theFolders);
    // A domain of theFolders named theName, as given.
    zDomain(std::string_view theName, const zSimplezOIDList& theFolders) : myName(theName), myFolders(theFolders) {}
    // A domain from its linear form.
    explicit zDomain(zDecompressor& theSource);

    void Write(zLinearizer& theLinearizer) const;

    const cDynString& GetName() const { return myName; }
    void SetName(std::string_view theName) { myName = theName; }
    const zSimplezOIDList& GetFolders() const { return myFolders; }

private:
    cDynString myName;
    zSimplezOIDList myFolders;
};
