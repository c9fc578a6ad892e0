/*
 * Builds and searches the data dictionary, a tree of folders. The root holds item type
 * definitions, a type definition holds product definitions, and a product definition has a list of
 * attribute descriptions, which are also entered in the master list. BootstrapDataDictionary fills
 * an empty root from the BuiltInTypes table; the other functions find or add single nodes. Objects
 * are reached by locking their ids, and several functions end a locker's scope before calling one
 * that locks the same object again.
 */
#include "items/data_dictionary.h"

#include "bookdesign/bd_item.h"
#include "bookdesign/book_design_id.h"
#include "items/attribute_description_item.h"
#include "items/data_dictionary_p.h"
#include "items/folder.h"
#include "items/item_locker.h"
#include "items/item_product_definition_folder.h"
#include "items/item_type_definition_folder.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace {

// The bootstrap appends, so that the root lists the types in the order of the table and a type's
// list holds its inherited descriptions before its own.
bool Append(const zOID& theFolder, const zOID& theChild)
{
    zItemLocker locker(theFolder);
    auto* folder = locker.GetPtrAs<zFolder>();
    return folder && folder->AddChild(theChild, kEndPositionzOID, 1);
}

bool IsPresent(const zOID& theID)
{
    zItemLocker locker(theID);
    return locker.GetPtrAs<zItem>() != nullptr;
}

// Answers a copy of the ids, so callers can lock the children or append to folders while they walk
// it. An id that is not a folder gives an empty list.
std::vector<zOID> ChildrenOf(const zOID& theFolder)
{
    zItemLocker locker(theFolder);
    auto* folder = locker.GetPtrAs<zFolder>();
    return folder ? folder->GetChildIDs() : std::vector<zOID>();
}

zOID DescriptionListOf(const zOID& theProduct)
{
    zItemLocker locker(theProduct);
    auto* product = locker.GetPtrAs<zItemProductDefinitionFolder>();
    return product ? product->GetAttributeDescriptionList() : kNullzOID;
}

void MakeDictionaryFolder(const zOID& theID, std::string_view theTitle)
{
    zFolder::CreateWithzOID(zItem::Secondary::With, theID);
    zItemLocker locker(theID);
    if (auto* folder = locker.GetPtrAs<zItem>())
        SetTitleWhileBusy(*folder, theTitle);
}

// Stands for the attributes with no id of their own in the table; nothing registers it.
constexpr uint16_t kUnnamed = 240;

// One built-in type. myOwn lists only the attributes the type adds to those of its parent, and a
// parent row must stand before its children, because the bootstrap looks it up among the
// definitions already made.
struct TypeRow {
    const char* myTitle;
    uint16_t myType;
    bool myWithUniversal;
    int myParent;   // the index of the parent row, -1 for none
    std::vector<uint16_t> myOwn;
};

// Both ends are included: Range(73, 82) gives ten ids.
std::vector<uint16_t> Range(uint16_t theFirst, uint16_t theLast, std::initializer_list<uint16_t> theAfter = {})
{
    std::vector<uint16_t> ids;
    for (uint16_t id = theFirst; id <= theLast; ++id)
        ids.push_back(id);
    ids.insert(ids.end(), theAfter);
    return ids;
}

// The order of the rows matters twice: myParent is an index into them, and FindItemTypeDefinition
// takes the first match. Two rows have type 6, so a search for 6 finds the earlier one, which has
// a parent and attributes.
const std::vector<TypeRow>& BuiltInTypes()
{
    static const std::vector<TypeRow> rows = {
        {"Item", 2, true, -1, {3, 4, 5, 6, 7, 9, 11, 12, 13, 15, 16, 17, 18, 21, 27, 31, 32, 33, 34, 36, 37, 38, 39, 40}},
        {"Folder", 67, true, 0, {42, 43, 44, 45, 46, 47, 48, 49, 50, 53, 221, 223, kUnnamed}},
        {"Address Book", 122, true, 1, {}},
        {"Query Results Folder", 73, true, 1, Range(228, 239)},
        {"Discussion Folder", 69, true, 1, Range(65, 71)},
        {"Document", 4, true, 0, Range(73, 82)},
        {"Discussion Note", 59, true, 5, Range(86, 90)},
        {"Mail Message", 61, true, 5, {96, 97, 98, 99, 100, 101, 102, 103, kUnnamed, 105, 106, 107, 108, 109, 110, 111}},
        {"Library Entry", 65, true, 5, [] {
             // Joins 112 to 124 and 126 to 133, leaving out 125, which gives 21 ids.
             auto ids = Range(112, 124);
             auto more = Range(126, 133);
             ids.insert(ids.end(), more.begin(), more.end());
             return ids;
         }()},
        {"Article", 6, true, 5, Range(134, 138)},
        {"Periox Article", 6, false, -1, {}},
        {"Personal Info Entry", 123, true, 0, {162, 163, 164, 165, 166, 167, kUnnamed, 169, 170}},
        {"Address Book Entry", 125, true, 11, {174, 175}},
        {"Member Directory Entry", 63, true, 11, {kUnnamed, kUnnamed, kUnnamed}},
        {"Query Manager", 118, true, 0, Range(185, 188)},
        {"Attribute Description Item", 127, true, 0, Range(207, 216)},
        {"Item Type Definition", 78, true, 1, {217}},
        {"Item Product Definition", 79, true, 1, {218, 219}},
    };
    return rows;
}

} // namespace

// Scans the root's children in order and stops at the first definition for the type; theDefinition
// is null when none matches.
void FindItemTypeDefinition(uint16_t theType, zOID& theDefinition)
{
    theDefinition = kNullzOID;
    for (const zOID& child : ChildrenOf(kDDRootzOID)) {
        zItemLocker locker(child);
        auto* definition = locker.GetPtrAs<zItemTypeDefinitionFolder>();
        if (definition && definition->GetTargetTransferType() == theType) {
            theDefinition = child;
            return;
        }
    }
}

// Goes from the type to its definition, then lets that definition pick the product for
// theProductFolder. Null when the type has no definition.
void FindProductDefinition(uint16_t theType, const zOID& theProductFolder, zOID& theDefinition)
{
    zOID type;
    FindItemTypeDefinition(theType, type);
    theDefinition = kNullzOID;
    if (type.IsNull())
        return;
    zItemLocker locker(type);
    if (auto* definition = locker.GetPtrAs<zItemTypeDefinitionFolder>())
        theDefinition = definition->FindProductDefinition(theProductFolder);
}

// Accepts a product definition, which is answered as it is, or a type definition. For a type, the
// number of children decides: none creates the universal product, one answers that child, and two
// or more leave theProduct null because the choice would be ambiguous.
void GetProductDefinition(const zOID& theDefinition, zOID& theProduct)
{
    theProduct = kNullzOID;
    uint16_t childCount = 0;
    zOID onlyChild;
    {
        zItemLocker locker(theDefinition);
        auto* item = locker.GetPtrAs<zItem>();
        if (!item)
            return;
        if (dynamic_cast<zItemProductDefinitionFolder*>(item)) {
            theProduct = theDefinition;
            return;
        }
        auto* type = dynamic_cast<zItemTypeDefinitionFolder*>(item);
        if (!type)
            return;
        childCount = type->GetChildCount();
        // Copied out while the locker is still in scope; theProduct is set from it after the
        // block.
        if (childCount == 1)
            onlyChild = type->GetChildList().GetIDs()[0];
    }
    // Runs after the locker's block has ended, since the call locks this definition again and
    // appends a child to it. A mere lookup can therefore add to the dictionary.
    if (childCount == 0)
        CreateUniversalProductDefinition(theDefinition, theProduct);
    else if (childCount == 1)
        theProduct = onlyChild;
}

void CreateItemTypeDefinition(zOID& theDefinition, bool theWithUniversal, std::string_view theTitle, uint16_t theType)
{
    theDefinition = zItemTypeDefinitionFolder::CreateNew();
    if (theDefinition.IsNull())
        return;
    Append(kDDRootzOID, theDefinition);
    {
        zItemLocker locker(theDefinition);
        auto* definition = locker.GetPtrAs<zItemTypeDefinitionFolder>();
        if (!definition)
            return;
        const bool marked = definition->SetBusy();
        definition->SetTitle(theTitle);
        definition->SetTargetTransferType(theType);
        // Cleared only if SetBusy answered true above, so a busy mark that this call did not make
        // is left in place.
        if (marked)
            definition->ClearBusy();
    }
    // Has to come after the title is set, because the universal product's title is built from it.
    if (theWithUniversal) {
        zOID universal;
        CreateUniversalProductDefinition(theDefinition, universal);
    }
}

void CreateProductDefinition(zOID& theProduct, uint16_t, std::string_view theTitle, const zOID&,
                             const zOID& theContainer)
{
    theProduct = zItemProductDefinitionFolder::CreateNew();
    if (theProduct.IsNull())
        return;
    Append(theContainer, theProduct);
    zItemLocker locker(theProduct);
    auto* product = locker.GetPtrAs<zItemProductDefinitionFolder>();
    if (!product)
        return;
    const bool marked = product->SetBusy();
    product->SetTitle(theTitle);
    product->SetTargetDBCatID(zItemProductDefinitionFolder::kUniversalCatalog);
    if (marked)
        product->ClearBusy();
}

// Names the product after its type, so the type titled "Document" gets "Universal Document".
// Without a type definition to read, theProduct is null and nothing is created.
void CreateUniversalProductDefinition(const zOID& theTypeDefinition, zOID& theProduct)
{
    std::string title = "Universal ";
    {
        zItemLocker locker(theTypeDefinition);
        auto* definition = locker.GetPtrAs<zItem>();
        if (!definition) {
            theProduct = kNullzOID;
            return;
        }
        title += definition->GetTitle().View();
    }
    CreateProductDefinition(theProduct, zItemProductDefinitionFolder::kUniversalCatalog, title, kNullzOID,
                            theTypeDefinition);
}

void AddProductDefinitionForType(uint16_t theType, uint16_t theCatalog, std::string_view theTitle,
                                 const zOID& theIgnored, zOID& theProduct)
{
    zOID definition;
    FindItemTypeDefinition(theType, definition);
    theProduct = kNullzOID;
    if (!definition.IsNull())
        CreateProductDefinition(theProduct, theCatalog, theTitle, theIgnored, definition);
}

// The product is settled first, so that no description is created when there is nowhere to list
// it. Given a type definition without products, this creates its universal one.
void AddAttributeDescription(zOID& theDescription, const zOID& theDefinition, uint16_t theID)
{
    theDescription = kNullzOID;
    zOID product;
    GetProductDefinition(theDefinition, product);
    if (product.IsNull())
        return;
    theDescription = zAttributeDescriptionItem::CreateNew();
    if (theDescription.IsNull())
        return;
    // The same description item goes into both lists, so a change to it shows in the product and
    // in the master list.
    Append(DescriptionListOf(product), theDescription);
    Append(kDDMasterAttributeszOID, theDescription);
    // With id 0 the new description is listed but not filled from the attribute table.
    if (theID == 0)
        return;
    zItemLocker locker(theDescription);
    if (auto* description = locker.GetPtrAs<zAttributeDescriptionItem>())
        description->InitFromTable(theID);
}

void AddAttributeDescriptionForType(uint16_t theType, const zOID& theProductFolder, uint16_t theID,
                                    zOID& theDescription)
{
    zOID definition;
    FindProductDefinition(theType, theProductFolder, definition);
    // Without a product definition for the folder, the type definition is passed on, and
    // AddAttributeDescription then uses its only product or creates the universal one.
    if (definition.IsNull())
        FindItemTypeDefinition(theType, definition);
    AddAttributeDescription(theDescription, definition, theID);
}

// Appends the ids of the parent's descriptions to the child's list; the items themselves are
// shared, not copied. One level is enough, because the parent's list already holds what it
// inherited: a Discussion Note gets Item's descriptions through Document.
void InheritAttributeDescriptions(const zOID& theChild, const zOID& theParent)
{
    zOID child;
    zOID parent;
    GetProductDefinition(theChild, child);
    GetProductDefinition(theParent, parent);
    if (child.IsNull() || parent.IsNull())
        return;
    const zOID childList = DescriptionListOf(child);
    for (const zOID& description : ChildrenOf(DescriptionListOf(parent)))
        Append(childList, description);
}

void BootstrapDataDictionary()
{
    // The root stands for all three folders here: if it is present, none of them is created.
    if (!IsPresent(kDDRootzOID)) {
        MakeDictionaryFolder(kDDRootzOID, "Data Dictionary Root");
        MakeDictionaryFolder(kDDMasterAttributeszOID, "Master Attribute List");
        MakeDictionaryFolder(kDDExtendedAttributeszOID, "Extended Attribute List");
        if (IsPresent(kTopzOID)) {
            for (const zOID& folder : {kDDRootzOID, kDDMasterAttributeszOID, kDDExtendedAttributeszOID})
                Append(kTopzOID, folder);
        }
    }
    for (const zOID& folder : {kDDRootzOID, kDDMasterAttributeszOID, kDDExtendedAttributeszOID}) {
        if (!IsPresent(folder))
            return;
    }
    // A root with any child counts as filled, so running the bootstrap again adds no second set of
    // types.
    if (!ChildrenOf(kDDRootzOID).empty())
        return;

    std::vector<zOID> made;
    for (const TypeRow& row : BuiltInTypes()) {
        zOID definition;
        CreateItemTypeDefinition(definition, row.myWithUniversal, row.myTitle, row.myType);
        // Added even when the definition is null, so that positions in made keep matching the row
        // numbers that myParent uses.
        made.push_back(definition);
        if (row.myParent >= 0)
            InheritAttributeDescriptions(definition, made[size_t(row.myParent)]);
        for (uint16_t id : row.myOwn) {
            zOID description;
            AddAttributeDescription(description, definition, id);
        }
    }
}

// Goes from the item's class and product to a product definition, and from there to its list of
// legal designs. A false answer leaves theDesign as it was.
bool GetDefaultDesignID(const zOID& theItem, zBookDesignID& theDesign)
{
    if (!IsPresent(kDDRootzOID))
        return false;
    uint16_t type = 0;
    zOID productFolder;
    {
        zItemLocker locker(theItem);
        auto* item = locker.GetPtrAs<zItem>();
        if (!item)
            return false;
        type = item->GetClassID();
        productFolder = item->GetProduct();
    }
    zOID product;
    FindProductDefinition(type, productFolder, product);
    zOID designs;
    {
        zItemLocker locker(product);
        auto* definition = locker.GetPtrAs<zItemProductDefinitionFolder>();
        if (!definition)
            return false;
        designs = definition->GetLegalBookDesignList();
    }
    const std::vector<zOID> legal = ChildrenOf(designs);
    if (legal.empty())
        return false;
    // Only the first legal design is considered; if it is not a zBDItem with a service id, the
    // later ones are not tried.
    zItemLocker locker(legal.front());
    if (!locker.GetPtrAs<zBDItem>() || legal.front().GetKind() != zOID::kServiceKind)
        return false;
    theDesign = zBookDesignID(legal.front());
    return true;
}
