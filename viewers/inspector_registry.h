#pragma once
// The inspector registry: which viewer class shows a viewer type (379 to 456), how to build one
// from a book-design element, and the type's parent in the chain that command routing walks. The
// same numbers name viewers in designs and target types in the command dictionary. Filled once at
// start-up, before the first viewer is built; never emptied.

#include "platform/core/object.h"
#include "platform/frame/kes_general.h"
#include "viewers/forward.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

class cBureaucrat;
class zBDElem;

// Builds the viewer of theElement, or throws (having deleted what it made). Kinds 1 and 2 get no
// inspect parameters; kind 3 builds a whole item viewer from them.
using zViewerFactory = std::unique_ptr<zVWView> (*)(zVWCollection* theEnclosure, cBureaucrat* theSupervisor,
                                                    const zBDElem* theElement, uint16_t* theIndex,
                                                    uint16_t theViewerType, zInspectParameters* theParameters);

// The dictionary key of the registry: a viewer type, hashed sign-extended.
class zShortKey {
public:
    constexpr explicit zShortKey(uint16_t theValue) : myValue(theValue) {}
    constexpr uint16_t GetValue() const { return myValue; }
    constexpr uint32_t Hash() const { return uint32_t(int32_t(int16_t(myValue))); }
    friend constexpr bool operator==(zShortKey a, zShortKey b) { return a.myValue == b.myValue; }

private:
    uint16_t myValue;
};

class zViewClassNode : public cObject {
    OV_CLASS(zViewClassNode, cObject)

    enum CtorType : int16_t { OneElement = 1, Collection = 2, WholeItem = 3 };

    zViewClassNode(const char* theClassName, uint16_t theCtorType, zViewerFactory theFactory, uint16_t theType,
                   uint16_t theParentType, uint16_t theItemLevelFlag);

    const char* viewClassName;
    uint16_t ctorType;
    zViewerFactory factory;
    uint16_t type;
    uint16_t parentType;
    const zViewClassNode* parentNode = nullptr;   // resolved on the first FindCtor
    uint16_t itemLevelFlag;
};

// "A viewer of type #" ... was asked for and no class registered it.
class xInspectorNotFound : public xKesGeneral {
    OV_CLASS(xInspectorNotFound, xKesGeneral)
    static constexpr uint16_t kCode = 13495;
    explicit xInspectorNotFound(uint16_t theType);
    uint16_t GetType() const { return myType; }
    // "xInspectorNotFound: Viewer type = " and the type.
    cDynString GetText() const override;

private:
    uint16_t myType;
};

class zInspectorRegistry {
public:
    // Command target codes that are never viewer types.
    static constexpr uint16_t kApplicationTarget = 440, kItemTarget = 441, kDirectorTarget = 444,
                              kWindowTarget = 445;

    static bool IsGoodCtorType(int32_t theCtorType) { return theCtorType >= 1 && theCtorType <= 3; }

    // Registers one class; a parent type of 0 lets the built-in table give it. The class name
    // must live for the whole run. A second registration of a type is refused (a failed check).
    static void Register(const char* theClassName, uint16_t theType, zViewerFactory theFactory, uint16_t theCtorType,
                         uint16_t theParentType, uint16_t theItemLevelFlag);
    // The factory of theType and its kind. A registered type without a factory is refused like
    // an unregistered one: the "Error!" box, then xInspectorNotFound, so no caller calls null.
    static zViewerFactory FindCtor(uint16_t theType, int16_t& theCtorType);
    // The node of theType, or null.
    static const zViewClassNode* FindNode(uint16_t theType);
    // Whether FindCtor would find a factory for theType.
    static bool HasFactory(uint16_t theType);
    // The "Error!" box FindCtor shows for a type without a factory.
    static void ReportNotFound(uint16_t theType);
    // The parent type the built-in table gives theType; 0 outside it.
    static uint16_t GetBuiltInParentType(uint16_t theType);

    static bool IsInitialized();

private:
    zInspectorRegistry() = default;
    static zInspectorRegistry& Get();
    void ResolveParents();

    std::unordered_map<uint16_t, std::unique_ptr<zViewClassNode>> myNodes;
    bool myParentsResolved = false;
};
