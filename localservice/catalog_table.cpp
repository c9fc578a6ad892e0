#include "localservice/catalog_table.h"

lsCatalogTable::lsCatalogTable(const std::map<uint16_t, uint16_t>& theOverrides)
    : myMap{
          {4097, 4097},   // mail
          {4105, 4101},   // book designs: an existing circuit, so the client moves its entries
          {4107, 4101},   // query managers
          {4108, 4101},   // the data dictionary's product definitions
          {4110, 4110},   // discussions and their notes
          {4112, 4112},   // library messages
          {4113, 4101},   // member-directory entries
          {4118, 4115},   // query results folders: their listing is the query, on the query circuit
      }
{
    for (const auto& [catalog, application] : theOverrides)
        myMap[catalog] = application;
}

uint16_t lsCatalogTable::GetApplicationID(uint16_t theCatalog) const
{
    const auto found = myMap.find(theCatalog);
    return found == myMap.end() ? 0 : found->second;
}

bool lsCatalogTable::IsOpenable(uint16_t theChannel) const
{
    if (theChannel == kCatalogCircuit || theChannel == kPasswordCircuit || theChannel == kHomeCircuit
        || theChannel == kQueryCircuit)
        return true;
    for (const auto& [catalog, application] : myMap)
        if (application != 0 && application == theChannel)
            return true;
    return false;
}
