/*
 * Maps sections to their book designs from link pairs in the documents of one source folder.
 * Lookup rebuilds a stale table before it searches, and a change command from the folder or from a
 * document already read only sets the stale mark. Rebuild ends at the first document whose body
 * cannot be opened or loaded; entries made so far stay and answer the current Lookup, and the next
 * rebuild clears them.
 */
#include "bookdesign/section_table.h"

#include "documents/document.h"
#include "documents/document_secondary.h"
#include "documents/link_element.h"
#include "documents/oid_object.h"
#include "items/folder.h"
#include "items/item_locker.h"
#include "items/registrar.h"

#include <vector>

namespace {

std::unique_ptr<zSectionTable> theTable;

// The target of link element theID of the body; null when it is missing or is no link.
const zOID* LinkTarget(const zDocumentSecondary& theBody, uint16_t theID, bool& theExists)
{
    const zElement* element = theBody.FindElement(theID);
    theExists = element != nullptr;
    // The cast of a null element gives null, so theExists is what tells a missing element from one
    // that is no link.
    auto* link = dynamic_cast<const zLinkElement*>(element);
    return link ? link->GetTargetzOID() : nullptr;
}

} // namespace

zSectionTable::zSectionTable() = default;

zSectionTable::~zSectionTable()
{
    zRegistrar::UnregisterAll(this);
    myTable.DeleteAll();
}

void zSectionTable::Create()
{
    if (!theTable)
        theTable = std::make_unique<zSectionTable>();
}

void zSectionTable::Destroy() { theTable.reset(); }

zSectionTable* zSectionTable::Get() { return theTable.get(); }

zOID zSectionTable::Lookup(const zOID& theSection)
{
    if (!theTable)
        return zOID();
    if (theTable->IsStale())
        theTable->Rebuild();
    const zOIDObject key(theSection);
    auto* design = static_cast<const zOIDObject*>(theTable->myTable.Find(key));
    // A null zOID can also mean that the section is listed without a design.
    return design ? design->GetzOID() : zOID();
}

int zSectionTable::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    if (theCommand != kChangedCommand)
        return cBureaucrat::HandleCommand(theCommand, theArgument, theWord);
    myStale = 1;
    return 1;
}

void zSectionTable::Rebuild()
{
    myTable.DeleteAll();
    zRegistrar::UnregisterAll(this);
    if (!kSourcezOID.IsInStore())
        return;
    // Registered before the folder is read, so its later changes are told even when this rebuild
    // ends early.
    zRegistrar::RegisterWindow(kSourcezOID, this, kChangedCommand);
    zItemLocker source(kSourcezOID);
    auto* folder = source.GetPtrAs<zFolder>();
    if (!folder)
        return;
    const std::span<const zOID> ids = folder->GetChildList().GetIDs();
    const std::vector<zOID> children(ids.begin(), ids.end());
    bool readToEnd = false;
    for (const zOID& child : children) {
        zItemLocker locker(child);
        auto* document = locker.GetPtrAs<zDocument>();
        zDocumentSecondary* body = document ? document->OpenSecondary() : nullptr;
        // A document without its body ends the rebuild: the table stays stale and tries again.
        if (!body)
            return;
        if (!body->LoadElements()) {
            document->CloseSecondary();
            return;
        }
        // Odd elements are sections, each followed by its design: 1 and 2, then 3 and 4. The first
        // missing odd element ends the document.
        for (uint16_t k = 1;; k += 2) {
            bool sectionExists = false, designExists = false;
            const zOID* section = LinkTarget(*body, k, sectionExists);
            if (!sectionExists)
                break;
            const zOID* design = LinkTarget(*body, uint16_t(k + 1), designExists);
            // A design element that is no link enters a null zOID; a missing one enters nothing.
            if (designExists && section && !section->IsNull())
                myTable.Insert(new zOIDObject(*section), new zOIDObject(design ? *design : zOID()));
            // At k 65535, adding 2 would wrap to 1 and start the document over.
            if (k > 0xFFFD)
                break;
        }
        zRegistrar::RegisterWindow(child, this, kChangedCommand);
        document->CloseSecondary();
        readToEnd = true;
    }
    if (readToEnd)
        myStale = 0;
}
