#include "bookdesign/named_styles_table.h"

#include "bookdesign/bd_item.h"
#include "bookdesign/consistency.h"
#include "platform/core/dictionary_iterator.h"
#include "platform/core/dyn_string.h"
#include "platform/ui/application.h"
#include "platform/ui/mdi_frame.h"
#include "platform/ui/menu.h"
#include "items/folder.h"
#include "items/item_locker.h"
#include "items/registrar.h"

#include <vector>

namespace {

std::unique_ptr<zNamedStylesTable> theTable;

// REFSTYLE names a viewer type of the language or of the viewer framework.
constexpr uint16_t kFirstRefStyle = 378;
constexpr uint16_t kLastRefStyle = 487;

void EnterStyles(const zBDItem& theDesign, cHashDictionary& theTable)
{
    for (uint16_t i = 0; i < theDesign.GetLayouts().GetCount(); ++i)
        for (const zBDElem* e = theDesign.GetLayouts().Get(i)->GetFirstElement(); e; e = e->GetNext()) {
            if (e->GetViewerType() != BDLViewerType::NAMEVAL)
                continue;
            const zBDKeyValue* title = e->FindKeyValue(BDLKey::TITLE);
            const zBDKeyValue* value = e->FindKeyValue(BDLKey::VALUE);
            const zBDKeyValue* viewer = e->FindKeyValue(BDLKey::REFSTYLE);
            if (!title || !value || !viewer || title->GetKey().IsFlagged() || value->GetKey().IsFlagged())
                continue;
            const cDynString* name = title->GetWord().GetPointer<cDynString>();
            const cDynString* number = value->GetWord().GetPointer<cDynString>();
            const uint32_t type = viewer->GetWord().GetULong();
            if (!name || !number || type < kFirstRefStyle || type > kLastRefStyle)
                continue;
            const int16_t style = number->ToInt();
            if (style > 299)
                theTable.Insert(new cDynString(*name), new zNamedStyleID(uint16_t(style), uint16_t(type)));
            else
                ReportUnsupported();
        }
}

// Adding asks for the registrations of one target type; removing for all types (-1) takes every one.
enum class Match { Exact, AllForMinusOne };

bool IsForTarget(uint16_t theRegistered, uint16_t theTargetType, Match theMatch)
{
    return theRegistered == theTargetType || (theMatch == Match::AllForMinusOne && theTargetType == zNamedStylesTable::kAllTargets);
}

// The named-style commands registered for theTargetType, as (command, target type).
std::vector<std::pair<uint16_t, uint16_t>> RegisteredStyleCommands(uint16_t theTargetType, Match theMatch)
{
    std::vector<std::pair<uint16_t, uint16_t>> commands;
    if (zCommandDict* dictionary = zCommandDict::Get())
        for (cDictionaryIterator walk(*dictionary); walk.Step();)
            if (auto* key = dynamic_cast<const zCommandKey*>(walk.GetKey()))
                if (IsNamedStyleCommand(key->GetCommand()) && IsForTarget(key->GetTargetType(), theTargetType, theMatch))
                    commands.emplace_back(key->GetCommand(), key->GetTargetType());
    return commands;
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
    delete theArgument;
    myStale = 1;
    return 1;
}

void zNamedStylesTable::Rebuild()
{
    myTable.DeleteAll();
    zRegistrar::UnregisterAll(this);
    if (!kSourcezOID.IsInStore())
        return;
    zItemLocker source(kSourcezOID);
    auto* folder = source.GetPtrAs<zFolder>();
    if (!folder)
        return;
    const std::span<const zOID> ids = folder->GetChildList().GetIDs();
    const std::vector<zOID> children(ids.begin(), ids.end());
    for (const zOID& child : children) {
        zItemLocker locker(child);
        if (auto* design = locker.GetPtrAs<zBDItem>()) {
            zRegistrar::RegisterWindow(child, this, kChangedCommand);
            EnterStyles(*design, myTable);
        }
        myStale = 0;
    }
}

cMenu* FindStylesMenu()
{
    cApplication* application = cApplication::GetCurrent();
    auto* frame = application ? dynamic_cast<cMDIFrame*>(application->GetMainWindow()) : nullptr;
    cMenu* bar = frame ? frame->GetMenuBar() : nullptr;
    cMenu* text = bar ? bar->FindSubMenu("Text") : nullptr;
    return text ? text->FindSubMenu("Styles") : nullptr;
}

void NamedStyleMenuAdd(uint16_t theTargetType, zCommandHandlerValue::MethodHandler theHandler)
{
    if (!RegisteredStyleCommands(theTargetType, Match::Exact).empty())
        return;
    cMenu* styles = FindStylesMenu();
    zNamedStylesTable* table = zNamedStylesTable::Get();
    if (!styles || !table)
        return;
    if (table->IsStale())
        table->Rebuild();
    for (cDictionaryIterator walk(table->GetTable()); walk.Step();) {
        auto* style = static_cast<const zNamedStyleID*>(walk.GetValue());
        if (theTargetType != zNamedStylesTable::kAllTargets && style->GetViewerType() != theTargetType)
            continue;
        const uint16_t command = NamedStyleCommandFromID(style->GetNumber());
        if (command == 0)
            continue;
        styles->AppendItem(static_cast<const cDynString*>(walk.GetKey())->View(), command);
        zCommandDict::RegisterMethod(command, theHandler, theTargetType, 0, 1);
    }
}

void NamedStyleMenuRemove(uint16_t theTargetType)
{
    cMenu* styles = FindStylesMenu();
    if (!styles)
        return;
    for (auto [command, type] : RegisteredStyleCommands(theTargetType, Match::AllForMinusOne)) {
        zCommandDict::Unregister(command, type);
        styles->DeleteItem(command);
    }
}
