/*
 * Routes a search to the folder it belongs to or, when the id is null, to a newly created results
 * folder.
 */
#include "query/start_find.h"

#include "items/folder.h"
#include "items/item_locker.h"
#include "query/query_results_folder.h"

void StartFind(const zDomainList& theDomains, int32_t theFirstDomain, const zOID& theFolder)
{
    if (theFolder.IsNull()) {
        StartNewFind(theDomains, theFirstDomain);
        return;
    }
    // The folder stays locked while its search starts; an id that gives no zFolder starts nothing.
    zItemLocker theLocker(theFolder);
    if (auto* theSearched = theLocker.GetPtrAs<zFolder>())
        theSearched->StartSearch(theDomains, theFirstDomain);
}

void StartNewFind(const zDomainList& theDomains, int32_t theFirstDomain)
{
    const zOID theResults = zQueryResultsFolder::Create(zQueryResultsFolder::kNoBase, 0, kDefaultQueryManagerzOID);
    zItemLocker theLocker(theResults);
    if (theLocker.GetPtr())
        zQueryResultsFolder::OpenSearchDialog(theResults, zOID(), theDomains, theFirstDomain, false);
}
