#pragma once
// The data dictionary: the stored tree under "Data Dictionary Root" that says which item types
// exist, which attributes each carries and which book designs may show it; the operations that
// find and build its entries, and the bootstrap that builds it for the built-in types from the
// attribute table. Nothing here needs a window: the local service builds its dictionary too.

#include "items/oid.h"

#include <cstdint>
#include <string_view>

class zBookDesignID;

// The first type definition (in child order) present whose target transfer type is theType.
void FindItemTypeDefinition(uint16_t theType, zOID& theDefinition);
// theType's product definition for theProductFolder (null for the "Universal" one).
void FindProductDefinition(uint16_t theType, const zOID& theProductFolder, zOID& theDefinition);
// For a type definition: its only product definition, made first when it has none; the null id
// when it has several. For a product definition, itself; for anything else the null id.
void GetProductDefinition(const zOID& theDefinition, zOID& theProduct);

void CreateItemTypeDefinition(zOID& theDefinition, bool theWithUniversal, std::string_view theTitle, uint16_t theType);
// A product definition in theContainer; every one made here has catalog 4108, whatever
// theCatalog says.
void CreateProductDefinition(zOID& theProduct, uint16_t theCatalog, std::string_view theTitle, const zOID& theIgnored,
                             const zOID& theContainer);
void CreateUniversalProductDefinition(const zOID& theTypeDefinition, zOID& theProduct);
void AddProductDefinitionForType(uint16_t theType, uint16_t theCatalog, std::string_view theTitle,
                                 const zOID& theIgnored, zOID& theProduct);
// A new attribute description for theID in the product definition of theDefinition and in
// "Master Attribute List"; the null id when there is no single product definition.
void AddAttributeDescription(zOID& theDescription, const zOID& theDefinition, uint16_t theID);
void AddAttributeDescriptionForType(uint16_t theType, const zOID& theProductFolder, uint16_t theID,
                                    zOID& theDescription);
// The child's list takes (shares) the descriptions the parent's list holds now.
void InheritAttributeDescriptions(const zOID& theChild, const zOID& theParent);

// Builds the dictionary of the built-in types. The three dictionary folders are made once; the
// definitions only while the root is empty, so a second run duplicates nothing.
void BootstrapDataDictionary();

// The design of theItem's first legal book design; false, leaving theDesign, when any link of
// the chain is missing.
bool GetDefaultDesignID(const zOID& theItem, zBookDesignID& theDesign);
