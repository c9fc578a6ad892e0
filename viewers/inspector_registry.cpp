/*
 * Maps viewer type numbers to the factories that build them. Register fills one process-wide table
 * of nodes, completing missing parents from a built-in list, and FindCtor later hands out the
 * factory for a type. The first FindCtor also links the nodes to their parents, once, so
 * registrations belong before it. A type that can't be built ends in a message and an exception,
 * while HasFactory and FindNode answer quietly.
 */
#include "viewers/inspector_registry.h"

#include "bookdesign/consistency.h"
#include "platform/core/dyn_string.h"
#include "platform/ui/show_message.h"

#include <string>

namespace {

constexpr const char* kSource = "inspreg.cpp";

struct ParentEntry {
    uint16_t myType;
    uint16_t myParent;
};

// The parent of every type the program knows, registered or not; types outside it have none.
constexpr ParentEntry kParentTable[] = {
    {379, 443}, {380, 442}, {381, 442}, {382, 452}, {384, 379}, {388, 442}, {389, 442}, {390, 442},
    {391, 392}, {392, 442}, {393, 395}, {394, 446}, {395, 394}, {396, 442}, {397, 395}, {398, 447},
    {399, 443}, {400, 404}, {401, 406}, {402, 406}, {403, 406}, {404, 406}, {405, 407}, {406, 407},
    {407, 443}, {408, 442}, {409, 379}, {411, 407}, {412, 447}, {413, 395}, {414, 407}, {416, 443},
    {417, 448}, {419, 448}, {427, 452}, {429, 395}, {430, 431}, {431, 432}, {432, 443}, {433, 412},
    {434, 412}, {435, 451}, {436, 412}, {437, 427}, {438, 442}, {439, 406}, {443, 442}, {446, 442},
    {447, 443}, {448, 416}, {449, 448}, {450, 448}, {451, 380}, {452, 442}, {453, 442}, {454, 443},
};

// The link element viewer and the item viewer always let commands fall through to the item.
constexpr uint16_t kLinkDocElem = 380, kItemViewer = 407, kView = 442;

// Turned on by the first Get, which lets IsInitialized answer without creating the registry.
bool theIsInitialized = false;

}   // namespace

zViewClassNode::zViewClassNode(const char* theClassName, uint16_t theCtorType, zViewerFactory theFactory,
                               uint16_t theType, uint16_t theParentType, uint16_t theItemLevelFlag)
    : viewClassName(theClassName), ctorType(theCtorType), factory(theFactory), type(theType),
      parentType(theParentType), itemLevelFlag(theItemLevelFlag)
{
    BD_CHECK_POINTER(viewClassName, kSource);
    BD_CHECK(zInspectorRegistry::IsGoodCtorType(ctorType), kSource);
}

xInspectorNotFound::xInspectorNotFound(uint16_t theType)
    : xKesGeneral(kCode, KeepRunning, "Viewer type = " + std::to_string(theType)), myType(theType)
{
}

cDynString xInspectorNotFound::GetText() const
{
    return cDynString("xInspectorNotFound: Viewer type = " + std::to_string(myType));
}

zInspectorRegistry& zInspectorRegistry::Get()
{
    // Built on first use, so registrations made by static initialisers work in whatever order the
    // source files are initialised.
    static zInspectorRegistry theRegistry;
    theIsInitialized = true;
    return theRegistry;
}

bool zInspectorRegistry::IsInitialized()
{
    return theIsInitialized;
}

// Gives one step up the chain, and 0 when the table has no entry. From 384 repeated calls give
// 379, 443, 442 and then 0.
uint16_t zInspectorRegistry::GetBuiltInParentType(uint16_t theType)
{
    for (const ParentEntry& entry : kParentTable)
        if (entry.myType == theType)
            return entry.myParent;
    return 0;
}

void zInspectorRegistry::Register(const char* theClassName, uint16_t theType, zViewerFactory theFactory,
                                  uint16_t theCtorType, uint16_t theParentType, uint16_t theItemLevelFlag)
{
    zInspectorRegistry& registry = Get();
    // The first registration of a type stands: a second one, like the type 0xFFFF, fails the check
    // and is dropped.
    if (!BD_CHECK(theType != 0xFFFF, kSource) || !BD_CHECK(!registry.myNodes.contains(theType), kSource))
        return;
    if (!BD_CHECK_POINTER(theClassName, kSource) || !BD_CHECK(IsGoodCtorType(theCtorType), kSource))
        return;
    uint16_t parent = theParentType;
    // A parent of 0 means that the caller named none, so the table decides. Type 442 is the root
    // and keeps 0.
    if (parent == 0 && theType != kView)
        parent = GetBuiltInParentType(theType);
    const uint16_t itemLevel = (theType == kLinkDocElem || theType == kItemViewer) ? 1 : theItemLevelFlag;
    registry.myNodes.emplace(theType, std::make_unique<zViewClassNode>(theClassName, theCtorType, theFactory, theType,
                                                                       parent, itemLevel));
}

void zInspectorRegistry::ResolveParents()
{
    for (auto& [type, node] : myNodes) {
        if (node->parentType == 0)
            continue;
        auto parent = myNodes.find(node->parentType);
        // A parent type that nobody registered leaves a null link although parentType still holds
        // its number, so walks up the chain must test for null.
        node->parentNode = parent == myNodes.end() ? nullptr : parent->second.get();
    }
    // Register doesn't clear this flag, so a node added afterwards gets no parent link.
    myParentsResolved = true;
}

zViewerFactory zInspectorRegistry::FindCtor(uint16_t theType, int16_t& theCtorType)
{
    BD_CHECK(theIsInitialized, kSource);
    zInspectorRegistry& registry = Get();
    if (!registry.myParentsResolved)
        registry.ResolveParents();
    // Stays -1 when the lookup throws, so a caller never sees a constructor kind without a
    // factory.
    theCtorType = -1;
    auto found = registry.myNodes.find(theType);
    if (found != registry.myNodes.end() && found->second->factory) {
        theCtorType = int16_t(found->second->ctorType);
        return found->second->factory;
    }
    // A registered class without a factory is never built from a design: a design that names
    // one is as wrong as one naming a type nobody registered, and must not reach a null call.
    if (found != registry.myNodes.end()) {
        const zViewerFactory theCtor = found->second->factory;
        CheckConsistency(theCtor != nullptr, "theCtor IS A BAD POINTER!", kSource, __LINE__);
    }
    // The user is told before the throw, whatever the catcher does with the exception.
    ReportNotFound(theType);
    throw xInspectorNotFound(theType);
}

void zInspectorRegistry::ReportNotFound(uint16_t theType)
{
    MessageBox("A viewer of type #" + std::to_string(theType) + " for an element can't be found...", "Error!", 1);
}

// Lets a caller test a type without the message box and exception of FindCtor; an unknown type and
// one without a factory both give false.
bool zInspectorRegistry::HasFactory(uint16_t theType)
{
    const zViewClassNode* node = FindNode(theType);
    return node && node->factory;
}

// Doesn't resolve parents, so the parent links of the node returned can be relied on only after a
// FindCtor.
const zViewClassNode* zInspectorRegistry::FindNode(uint16_t theType)
{
    zInspectorRegistry& registry = Get();
    auto found = registry.myNodes.find(theType);
    return found == registry.myNodes.end() ? nullptr : found->second.get();
}
