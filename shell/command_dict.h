#pragma once
// The command dictionary: every subsystem registers its command handlers here under (command id,
// target type code), and the application, the inspector director, the viewer windows and the
// viewers dispatch through it. One global dictionary lives from the main window's creation to the
// application's destructor.
//
// Results (the program's own codes, whatever the window layer's handlers answer): a handler's result with the bit of value 2 set passes
// the command on to the next level; Dispatch answers 3 when no handler is registered, and 2 (with
// the out word 0) for a command registered with the unhandled flag 1 that has no handler at this
// level. The query word is 0 to carry the command out and 1 to ask its state, which the handler
// writes into the out word (0 off or disabled, non-zero on or enabled).

#include "platform/core/hash_dictionary.h"
#include "platform/core/object.h"

#include <cstdint>

// The dictionary key: hash = command id in the high word, type code in the low word.
class zCommandKey : public cObject {
    OV_CLASS(zCommandKey, cObject)

    zCommandKey(uint16_t theCommand, uint16_t theTargetType) : myCommand(theCommand), myTargetType(theTargetType) {}

    uint16_t GetCommand() const { return myCommand; }
    uint16_t GetTargetType() const { return myTargetType; }
    uint32_t Hash() const override { return (uint32_t(myCommand) << 16) | myTargetType; }
    bool IsEqual(const cObject& theOther) const override;

private:
    uint16_t myCommand;
    uint16_t myTargetType;
};

// The dictionary value: a plain function or a method of the target's class.
class zCommandHandlerValue : public cObject {
    OV_CLASS(zCommandHandlerValue, cObject)

    enum Kind : uint16_t { Function = 0, Method = 1 };
    using FunctionHandler = uint16_t (*)(cObject* theTarget, cObject* theArgument, uint16_t theCommand,
                                         uint16_t theQuery, uint16_t* theOut);
    using MethodHandler = uint16_t (cObject::*)(cObject* theArgument, uint16_t theCommand, uint16_t theQuery,
                                                uint16_t* theOut);

    zCommandHandlerValue(FunctionHandler theHandler, uint16_t theRouteFlag, uint16_t theUnhandledFlag)
        : myKind(Function), myRouteFlag(theRouteFlag), myUnhandledFlag(theUnhandledFlag), myFunction(theHandler) {}
    zCommandHandlerValue(MethodHandler theHandler, uint16_t theRouteFlag, uint16_t theUnhandledFlag)
        : myKind(Method), myRouteFlag(theRouteFlag), myUnhandledFlag(theUnhandledFlag), myMethod(theHandler) {}

    Kind GetKind() const { return myKind; }
    uint16_t GetRouteFlag() const { return myRouteFlag; }
    uint16_t GetUnhandledFlag() const { return myUnhandledFlag; }
    // Calls the handler; a method handler without a target is not called and answers 3.
    uint16_t Call(cObject* theTarget, cObject* theArgument, uint16_t theCommand, uint16_t theQuery, uint16_t* theOut) const;

private:
    Kind myKind;
    uint16_t myRouteFlag;
    uint16_t myUnhandledFlag;
    FunctionHandler myFunction = nullptr;
    MethodHandler myMethod = nullptr;
};

class zCommandDict : public cHashDictionary {
    OV_CLASS(zCommandDict, cHashDictionary)

    // Target type codes of the levels the application knows.
    enum TargetType : uint16_t { Application = 440, ItemTarget = 441, InspectorDirector = 444, ViewerWindow = 445 };
    // Route flags.
    enum Route : int16_t { NotRegistered = -1, InnermostFirst = 0, ApplicationFirst = 1 };
    // Dispatch answers and the pass-on bit.
    static constexpr uint16_t kPassOn = 2;
    static constexpr uint16_t kNotHandled = 2;
    static constexpr uint16_t kNoHandler = 3;
    static bool IsPassedOn(uint16_t theResult) { return (theResult & kPassOn) != 0; }

    zCommandDict() : cHashDictionary(17) {}
    // Deletes the keys and the values.
    ~zCommandDict() override;

    // The global dictionary; null outside its lifetime.
    static zCommandDict* Get();
    static void CreateCommandDict();
    static void DeleteCommandDict();

    // 1 when inserted; 0 when (command, type) is registered already (nothing changes). Without a
    // dictionary nothing is registered and 0 is answered.
    static int RegisterFunction(uint16_t theCommand, zCommandHandlerValue::FunctionHandler theHandler,
                                uint16_t theTargetType, uint16_t theRouteFlag, uint16_t theUnhandledFlag);
    static int RegisterMethod(uint16_t theCommand, zCommandHandlerValue::MethodHandler theHandler,
                              uint16_t theTargetType, uint16_t theRouteFlag, uint16_t theUnhandledFlag);
    // A member of the target's own class: zCommandDict::RegisterMethod(8468, &zFoo::OnConnect, ...).
    template <class Target>
    static int RegisterMethod(uint16_t theCommand,
                              uint16_t (Target::*theHandler)(cObject*, uint16_t, uint16_t, uint16_t*),
                              uint16_t theTargetType, uint16_t theRouteFlag, uint16_t theUnhandledFlag)
    {
        return RegisterMethod(theCommand, static_cast<zCommandHandlerValue::MethodHandler>(theHandler),
                              theTargetType, theRouteFlag, theUnhandledFlag);
    }
    // 1 when the key was registered (key and value are deleted); 0 otherwise.
    static int Unregister(uint16_t theCommand, uint16_t theTargetType);

    // The route flag of the command's first value in iteration order; -1 when it has none.
    static int16_t LookupRouteFlag(uint16_t theCommand);
    // The unhandled flag of the command's first value; 0 when it has none. Cached for one id.
    static uint16_t LookupUnhandledFlag(uint16_t theCommand);
    static uint16_t Dispatch(uint16_t theCommand, uint16_t theTargetType, cObject* theTarget, cObject* theArgument,
                             uint16_t theQuery, uint16_t* theOut);
    static const zCommandHandlerValue* FindFirstValue(uint16_t theCommand);

private:
    static int Register(uint16_t theCommand, uint16_t theTargetType, zCommandHandlerValue* theValue);

    uint16_t myCachedCommand = 0;
    uint16_t myCachedUnhandledFlag = 0;
};
