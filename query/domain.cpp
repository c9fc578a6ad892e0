/*
 * Collects a search's folders and makes their display name from the titles in the store, or reads
 * both back from the linear form.
 */
#include "query/domain.h"

#include "items/item.h"
#include "items/item_locker.h"
#include "store/decompressor.h"
#include "store/linearizer.h"

namespace {

// The folder's title, or nothing when the store does not hold it.
const cDynString* TitleOf(const zItemLocker& theLocker)
{
    // The pointer leads into the item, so use it only while theLocker lives.
    const auto* theFolder = theLocker.GetPtrAs<zItem>();
    return theFolder ? &theFolder->GetTitle() : nullptr;
}

}   // namespace

zDomain::zDomain(const zOID& theFolder) : myFolders(1)
{
    myFolders.Append(theFolder);
    zItemLocker theLocker(theFolder);
    if (const cDynString* theTitle = TitleOf(theLocker))
        myName = *theTitle;
}

zDomain::zDomain(zSimplezOIDListIterator& theFolders) : myFolders(theFolders.GetCount())
{
    bool theIsFirst = true;
    // First restarts the walk wherever the iterator stood, and the loop leaves it at the end.
    for (theFolders.First(); !theFolders.IsDone(); theFolders.Next()) {
        const zOID theFolder = *theFolders.GetCurrent();
        myFolders.Append(theFolder);
        zItemLocker theLocker(theFolder);
        const cDynString* theTitle = TitleOf(theLocker);
        if (!theTitle)
            continue;
        if (!theIsFirst)
            myName.Append(", ");
        myName.Append(theTitle->View());
        // Cleared only after a title was added, so titles A, none, B give "A, B", and a missing
        // first folder leaves no leading comma.
        theIsFirst = false;
    }
}

zDomain::zDomain(zDecompressor& theSource)
{
    theSource.ReadString(myName);
    theSource.ReadzOIDList(myFolders);
}

void zDomain::Write(zLinearizer& theLinearizer) const
{
    theLinearizer.WriteString(myName.View());
    theLinearizer.WritezOIDList(myFolders);
}
