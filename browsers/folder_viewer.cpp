/*
 * Shows a folder as a viewer and passes commands on to the active browser among its inner viewers.
 * QueryCommand, HandleCommand and both HandleOwnCommand methods look that browser up afresh
 * through FindActiveBrowser and fall back to zVWItem when there is none. Besides this it redraws
 * the fields that show certain folder attributes, on each update and when loading ends, and
 * decides while building its pane whether an alternate layout is available.
 */
#include "browsers/folder_viewer.h"

#include "bookdesign/bd_item.h"
#include "browsers/browser_keys_p.h"
#include "browsers/browser_viewer.h"
#include "items/attribute_ids.h"
#include "items/package.h"
#include "platform/ui/pane.h"
#include "viewers/inspector_registry.h"
#include "viewers/property_lookup.h"

using namespace zBrowserKeys;

namespace {

// Fields showing other attributes are not redrawn by RefreshAttributeFields; an attribute that
// must follow folder changes has to be listed here.
constexpr uint16_t kRefreshedAttributes[] = {aidLastModifiedDate, aidChildNamePlural, aidLastUpdateDate, aidNumBranches};

}   // namespace

zVWFolder::~zVWFolder() = default;

void zVWFolder::RegisterClass()
{
    // Repeated calls do nothing, so each class that depends on this viewer may ask for its
    // registration. The browser viewer is registered along with it.
    static bool theIsRegistered = false;
    if (theIsRegistered)
        return;
    theIsRegistered = true;
    zInspectorRegistry::Register("zVWFolder", kViewerType, &zVWFolder::Create, zViewClassNode::WholeItem, 0, 1);
    zVWBrowser::RegisterClass();
}

std::unique_ptr<zVWView> zVWFolder::Create(zVWCollection* theEnclosure, cBureaucrat* theSupervisor,
                                           const zBDElem* theElement, uint16_t* theIndex, uint16_t theViewerType,
                                           zInspectParameters* theRecord)
{
    zInspectParameters empty;
    const zInspectParameters& record = theRecord ? *theRecord : empty;
    auto viewer = std::make_unique<zVWFolder>(theEnclosure, theSupervisor, theElement, theIndex, theViewerType, record);
    // The viewer is built from an empty record when none is given, but FinishCreate receives the
    // caller's pointer, which may then be null.
    return FinishCreate(std::move(viewer), theRecord, theIndex);
}

zVWItem::ReplicateRequest zVWFolder::GetReplicateRequest()
{
    ReplicateRequest request = zVWItem::GetReplicateRequest();
    request.myFlags = 0x1040;
    request.mySecond = 1;
    request.myPriority = 6;
    request.myMode = 3;
    return request;
}

void zVWFolder::ConstructPane()
{
    zVWItem::ConstructPane();
    // Cleared first, so that the early return leaves no answer from an earlier construction. The
    // layout counts only for a viewer without an enclosure whose design has layout (1, 4), and not
    // for a package whose design asks for the service layout.
    myHasAlternateLayout = false;
    zItemLocker design(GetBookDesignID().GetzOID());
    auto* designItem = design.GetPtrAs<zBDItem>();
    if (!designItem || GetEnclosure() || !designItem->FindLayout(1, 4))
        return;
    zItemLocker locker(GetItemzOID());
    const bool isPackage = locker.GetPtrAs<zPackage>() != nullptr;
    myHasAlternateLayout = !(UsesServiceLayout() && isPackage);
}

bool zVWFolder::UsesServiceLayout()
{
    uint16_t criteria = 0;
    GetInheritedEnumOrDefault(zBDKey(kCRITERIA), criteria, 0);
    // Only this one bit matters: criteria of 5 answer true, 3 answer false, and so does the
    // default 0 when nothing is set.
    return (criteria & 0x4) != 0;
}

void zVWFolder::Update()
{
    RefreshAttributeFields(0);
    zVWItem::Update();
}

void zVWFolder::RefreshAttributeFields(uint16_t theMode)
{
    // The fields are collected first and refreshed afterwards, because a refresh may alter the
    // viewers that ForEachViewer is still walking through.
    std::vector<zVWView*> fields;
    ForEachViewer([&fields](zVWView& theViewer) {
        const zBDKeyValue* value = FindKeyValueInElementOrStyle(theViewer, zBDKey(kVALUE));
        if (!value || !value->GetKey().IsFlagged())
            return 0;
        const uint16_t attribute = value->GetWord().GetUShort();
        if (std::find(std::begin(kRefreshedAttributes), std::end(kRefreshedAttributes), attribute)
            != std::end(kRefreshedAttributes))
            fields.push_back(&theViewer);
        return 0;
    });
    for (zVWView* field : fields) {
        cPane* pane = field->GetOwnPane();
        if (!pane)
            continue;
        // Mode 1, used when loading ends, refreshes the field and its enclosure before the redraw;
        // mode 0, used by Update, only redraws. A field without a pane is skipped in both.
        if (theMode == 1) {
            field->Refresh();
            if (zVWCollection* enclosure = field->GetEnclosure())
                enclosure->Refresh();
        }
        pane->InvalidateAll(true);
    }
}

zVWBrowser* zVWFolder::FindActiveBrowser()
{
    zVWBrowser* found = nullptr;
    ForEachViewer([&found](zVWView& theViewer) {
        auto* browser = dynamic_cast<zVWBrowser*>(&theViewer);
        if (!browser || !browser->IsActive())
            return 0;
        found = browser;
        // A result of 1 ends the walk, so the first active browser wins; 0 goes on to the next
        // viewer.
        return 1;
    });
    return found;
}

int zVWFolder::QueryCommand(uint16_t theCommand)
{
    // Makes the same choice as HandleOwnCommand, so the browser that answers whether a command is
    // available is also the one that carries it out.
    if (zVWBrowser::IsBrowserCommand(theCommand))
        if (zVWBrowser* browser = FindActiveBrowser())
            return browser->QueryCommand(theCommand);
    return zVWItem::QueryCommand(theCommand);
}

int zVWFolder::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    switch (theCommand) {
    case kCmdLoadEnded:
        RefreshAttributeFields(1);
        return 1;
    case kCmdBrowserUpdated:
        // The browser that reports its update becomes active, which is what lets FindActiveBrowser
        // find it for later commands. The command counts as handled even if the argument is no
        // browser.
        if (auto* browser = dynamic_cast<zVWBrowser*>(theArgument))
            browser->Activate();
        return 1;
    default:
        break;
    }
    // A button of the folder's design gives its browser's command here, as the menu gives it to
    // the browser: the browser commands and those its kind adds.
    if (zVWBrowser* browser = FindActiveBrowser(); browser && browser->IsOwnCommand(theCommand)) {
        // The command counts as handled whatever the browser answers, so it does not go on to
        // zVWItem.
        browser->DoBrowserCommand(theCommand, theArgument, 0, nullptr);
        return 1;
    }
    return zVWItem::HandleCommand(theCommand, theArgument, theWord);
}

// The browser's commands reach it also while nothing in it is selected, when the framework
// would pass it by.
uint16_t zVWFolder::HandleOwnCommand(uint16_t theCommand, cObject* theArgument, uint16_t thePhase, uint16_t* theOut)
{
    if (zVWBrowser::IsBrowserCommand(theCommand))
        if (zVWBrowser* browser = FindActiveBrowser())
            return browser->DoBrowserCommand(theCommand, theArgument, thePhase, theOut);
    return zVWItem::HandleOwnCommand(theCommand, theArgument, thePhase, theOut);
}

uint16_t zVWFolder::HandleOwnCommandLast(uint16_t theCommand, cObject* theArgument, uint16_t thePhase,
                                         uint16_t* theOut)
{
    // Resync is the editor's: its handler sits in the dictionary at the browser's type.
    if (theCommand == zVWBrowser::kCmdResync)
        if (zVWBrowser* browser = FindActiveBrowser())
            return browser->DoCommandDictionaryFirst(theCommand, theArgument, thePhase, theOut);
    if (zVWBrowser::IsBrowserCommand(theCommand))
        if (zVWBrowser* browser = FindActiveBrowser())
            return browser->DoBrowserCommand(theCommand, theArgument, thePhase, theOut);
    return zVWItem::HandleOwnCommandLast(theCommand, theArgument, thePhase, theOut);
}
