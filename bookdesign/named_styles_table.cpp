/*
 * Collects style definitions from the designs in one source folder into a dictionary from title to
 * zNamedStyleID. Lookup rebuilds a stale table first, then searches it. Rebuild registers the
 * table with each design it reads, and the command that arrives on a change only marks the table
 * stale. The table exists between Create and Destroy; outside that, Lookup answers 0.
 */
#include "bookdesign/named_styles_table.h"

#include "bookdesign/bd_item.h"
#include "bookdesign/consistency.h"
#include "platform/core/dyn_string.h"
#include "items/folder.h"
#include "items/item_locker.h"
#include "items/registrar.h"

#include <vector>

namespace {

std::unique_ptr<zNamedStylesTable> theTable;

// REFSTYLE names a viewer type of the language or of the viewer framework.
constexpr uint16_t kFirstRefStyle = 378;
constexpr uint16_t kLastRefStyle = 487;

// The parameter theTable hides the file's own table pointer here.
void EnterStyles(const zBDItem& theDesign, cHashDictionary& theTable)
{
    for (uint16_t i = 0; i < theDesign.GetLayouts().GetCount(); ++i)
        for (const zBDElem* e = theDesign.GetLayouts().Get(i)->GetFirstElement(); e; e = e->GetNext()) {
            if (e->GetViewerType() != BDLViewerType::NAMEVAL)
                continue;
            const zBDKeyValue* title = e->FindKeyValue(BDLKey::TITLE);
            const zBDKeyValue* value = e->FindKeyValue(BDLKey::VALUE);
            const zBDKeyValue* viewer = e->FindKeyValue(BDLKey::REFSTYLE);
            // The TITLE and VALUE words are read as string pointers below, which is done only for
            // keys that are not flagged.
            if (!title || !value || !viewer || title->GetKey().IsFlagged() || value->GetKey().IsFlagged())
                continue;
            const cDynString* name = title->GetWord().GetPointer<cDynString>();
            const cDynString* number = value->GetWord().GetPointer<cDynString>();
            const uint32_t type = viewer->GetWord().GetULong();
            if (!name || !number || type < kFirstRefStyle || type > kLastRefStyle)
                continue;
            const int16_t style = number->ToInt();
            // Entered numbers start at 300: the text 300 makes an entry, the text 299 brings the
            // unsupported notice and no entry.
            if (style > 299)
                theTable.Insert(new cDynString(*name), new zNamedStyleID(uint16_t(style), uint16_t(type)));
            else
                ReportUnsupported();
        }
}

} // namespace

zNamedStylesTable::zNamedStylesTable() = default;

zNamedStylesTable::~zNamedStylesTable()
{
    zRegistrar::UnregisterAll(this);
    myTable.DeleteAll();
}

void zNamedStylesTable::Create()
{
    if (!theTable)
        theTable = std::make_unique<zNamedStylesTable>();
}

void zNamedStylesTable::Destroy() { theTable.reset(); }

zNamedStylesTable* zNamedStylesTable::Get() { return theTable.get(); }

uint16_t zNamedStylesTable::Lookup(std::string_view theTitle)
{
    if (!theTable)
        return 0;
    if (theTable->IsStale())
        theTable->Rebuild();
    const cDynString key(theTitle);
    auto* style = static_cast<const zNamedStyleID*>(theTable->myTable.Find(key));
    return style ? style->GetNumber() : 0;
}

int zNamedStylesTable::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    if (theCommand != kChangedCommand)
        return cBureaucrat::HandleCommand(theCommand, theArgument, theWord);
    // Several changes in a row cost one rebuild, at the next Lookup.
    myStale = 1;
    return 1;
}

void zNamedStylesTable::Rebuild()
{
    myTable.DeleteAll();
    zRegistrar::UnregisterAll(this);
    // A stale table that returns here stays stale, so the next Lookup tries again.
    if (!kSourcezOID.IsInStore())
        return;
    zItemLocker source(kSourcezOID);
    auto* folder = source.GetPtrAs<zFolder>();
    if (!folder)
        return;
    const std::span<const zOID> ids = folder->GetChildList().GetIDs();
    // A copy, so the loop does not read the folder's own list while it locks the children.
    const std::vector<zOID> children(ids.begin(), ids.end());
    for (const zOID& child : children) {
        zItemLocker locker(child);
        if (auto* design = locker.GetPtrAs<zBDItem>()) {
            zRegistrar::RegisterWindow(child, this, kChangedCommand);
            EnterStyles(*design, myTable);
        }
        // An empty folder never gets here, so a stale table stays stale.
        myStale = 0;
    }
}
