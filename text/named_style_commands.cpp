/*
 * Carries out the named-style commands, keeps their menu entries enabled and checked, and adds or
 * removes those entries as editorial mode goes on or off. Adding pairs each menu item with a
 * handler registered in the command dictionary, and that dictionary is the sole record of what was
 * added: it blocks a second add and tells removal which items to delete. The handler registered
 * here just reports success; HandleNamedStyleCommand is what applies a style to the viewer's text.
 */
#include "text/named_style_commands.h"

#include "bookdesign/edit_init.h"
#include "bookdesign/named_styles_table.h"
#include "platform/core/dictionary_iterator.h"
#include "platform/core/dyn_string.h"
#include "platform/ui/application.h"
#include "platform/ui/command_status.h"
#include "platform/ui/mdi_frame.h"
#include "platform/ui/menu.h"
#include "text/paragraph_styling.h"
#include "text/plain_text_viewer.h"
#include "text/text_styling.h"

#include <utility>
#include <vector>

namespace zNamedStyleCommands {

namespace {
// The named-style attribute of GetStylings.
constexpr uint16_t kStyleIdAttribute = 0x20;
constexpr uint16_t kFirstNamedStyle = 300, kLastNamedStyle = 544;
} // namespace

void ApplyNamedStyle(uint16_t theNumber, zVWPlainText& theViewer)
{
    theViewer.ApplyNamedParagraphStyle(theNumber);
    theViewer.ApplyNamedTextStyle(theNumber);
}

// Answers 1 when the command was dealt with and 0 when it was not, which includes a style number
// the viewer does not have. Number 0 goes to ApplyNamedStyle without that lookup, as it stands for
// no style.
int HandleNamedStyleCommand(uint16_t theCommand, zVWPlainText& theViewer)
{
    if (theCommand == ID_CMD_REVERT_NAMED_STYLES) {
        theViewer.RefreshFont();
        return 1;
    }
    if (theCommand == ID_CMD_NO_NAMED_STYLE) {
        ApplyNamedStyle(0, theViewer);
        return 1;
    }
    if (!IsNamedStyleCommand(theCommand))
        return 0;
    const uint16_t theNumber = NamedStyleIDFromCommand(theCommand);
    if (!theViewer.FindStyle(theNumber))
        return 0;
    ApplyNamedStyle(theNumber, theViewer);
    return 1;
}

void UpdateNamedStyleCommands(cCommandStatus& theStatus, zVWPlainText& theViewer)
{
    // Outside editorial mode nothing is enabled or checked here.
    if (!zEditInit::GetEditorialModeFlag())
        return;
    theStatus.Enable(ID_CMD_REVERT_NAMED_STYLES);
    theStatus.Enable(ID_CMD_NO_NAMED_STYLE);
    // Both ends are included, so 245 numbers are tried and those the viewer knows are enabled.
    for (uint16_t theNumber = kFirstNamedStyle; theNumber <= kLastNamedStyle; ++theNumber)
        if (theViewer.FindStyle(theNumber))
            theStatus.Enable(NamedStyleCommandFromID(theNumber));
    zPosition theStart, theEnd;
    theViewer.GetSelection(theStart, theEnd);
    zTextStyling theText;
    zParagraphStyling theParagraph;
    // Without an answer for the selection no entry is checked, though the enabling above stands.
    if (!theViewer.GetStylings(theStart, theEnd, kStyleIdAttribute, theText, theParagraph))
        return;
    // The check mark follows the text styling alone; the paragraph styling is filled in but not
    // consulted.
    const uint16_t theNumber = theText.GetStyleId();
    if (theNumber == 0)
        theStatus.Check(ID_CMD_NO_NAMED_STYLE);
    else if (IsNamedStyleID(theNumber))
        theStatus.Check(NamedStyleCommandFromID(theNumber));
}

} // namespace zNamedStyleCommands

namespace {

// Adding asks for the registrations of one target type; removing for all types (-1) takes every one.
enum class Match { Exact, AllForMinusOne };

// Under Exact, kAllTargets matches just the registrations made with that very value. Under
// AllForMinusOne it matches every registration.
bool IsForTarget(uint16_t theRegistered, uint16_t theTargetType, Match theMatch)
{
    return theRegistered == theTargetType || (theMatch == Match::AllForMinusOne && theTargetType == zNamedStylesTable::kAllTargets);
}

// The named-style commands registered for theTargetType, as (command, target type).
std::vector<std::pair<uint16_t, uint16_t>> RegisteredStyleCommands(uint16_t theTargetType, Match theMatch)
{
    // Gathered into a list of its own because the removal unregisters as it goes, which would
    // change the dictionary during the walk.
    std::vector<std::pair<uint16_t, uint16_t>> commands;
    if (zCommandDict* dictionary = zCommandDict::Get())
        for (cDictionaryIterator walk(*dictionary); walk.Step();)
            if (auto* key = dynamic_cast<const zCommandKey*>(walk.GetKey()))
                if (IsNamedStyleCommand(key->GetCommand()) && IsForTarget(key->GetTargetType(), theTargetType, theMatch))
                    commands.emplace_back(key->GetCommand(), key->GetTargetType());
    return commands;
}

} // namespace

// Gives null as soon as one step is missing, from the application down to the submenu, so callers
// must test the result.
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
    // One existing registration for this target is enough to stop, which keeps a repeated call
    // from listing the styles twice.
    if (!RegisteredStyleCommands(theTargetType, Match::Exact).empty())
        return;
    cMenu* styles = FindStylesMenu();
    zNamedStylesTable* table = zNamedStylesTable::Get();
    if (!styles || !table)
        return;
    // Must come before the walk, so that the menu is filled from the current styles.
    if (table->IsStale())
        table->Rebuild();
    for (cDictionaryIterator walk(table->GetTable()); walk.Step();) {
        auto* style = static_cast<const zNamedStyleID*>(walk.GetValue());
        // With kAllTargets the styles of all viewer types go in; otherwise just those of the
        // requested type.
        if (theTargetType != zNamedStylesTable::kAllTargets && style->GetViewerType() != theTargetType)
            continue;
        // Command 0 means the style's number has no command, so the style gets no entry.
        const uint16_t command = NamedStyleCommandFromID(style->GetNumber());
        if (command == 0)
            continue;
        styles->AppendItem(static_cast<const cDynString*>(walk.GetKey())->View(), command);
        // Registered under theTargetType, not the style's viewer type, so a removal with the same
        // type finds it.
        zCommandDict::RegisterMethod(command, theHandler, theTargetType, 0, 1);
    }
}

void NamedStyleMenuRemove(uint16_t theTargetType)
{
    // The handlers go also when the menu went first (leaving editorial mode takes it away before
    // the viewers hear of it): left behind, they would keep the next add from filling the menu.
    cMenu* styles = FindStylesMenu();
    // The list holds the type each command was registered with, which Unregister needs when
    // theTargetType stands for all types.
    for (auto [command, type] : RegisteredStyleCommands(theTargetType, Match::AllForMinusOne)) {
        zCommandDict::Unregister(command, type);
        if (styles)
            styles->DeleteItem(command);
    }
}


// Adding and removing use the same target type, so going off undoes exactly what going on
// registered.
uint16_t zVWPlainText::ToggleStyleMenuCommand(cObject*, uint16_t, uint16_t, uint16_t*)
{
    // Sent as editorial mode switches, once the switch is made: on now means it has just gone on.
    if (zEditInit::GetEditorialModeFlag())
        NamedStyleMenuAdd(zNamedStyleCommands::kStyledTargetType,
                          static_cast<zCommandHandlerValue::MethodHandler>(&zVWPlainText::EnableStyleCommand));
    else
        NamedStyleMenuRemove(zNamedStyleCommands::kStyledTargetType);
    return 1;
}

uint16_t zVWPlainText::EnableStyleCommand(cObject*, uint16_t, uint16_t, uint16_t* theOut)
{
    // Handled, which also enables the entry.
    if (theOut)
        *theOut = 1;
    return 1;
}
