/*
 * Holds the one global command dictionary and carries commands to the handlers registered in it.
 * Registration wraps a function or method in a value and inserts it under a key of command id and
 * target type; dispatch builds the same key, finds the value and calls it. A one-entry cache of
 * the unhandled flag, kept in the dictionary object, spares a walk over the entries when the same
 * command is asked about again. CreateCommandDict has to run before handlers are registered, since
 * registration without a dictionary is refused.
 */
#include "shell/command_dict.h"

#include "platform/core/dictionary_iterator.h"

#include <memory>

namespace {

zCommandDict* theCommandDict = nullptr;

}   // namespace

bool zCommandKey::IsEqual(const cObject& theOther) const
{
    const auto* theKey = dynamic_cast<const zCommandKey*>(&theOther);
    return theKey && theKey->myCommand == myCommand && theKey->myTargetType == myTargetType;
}

uint16_t zCommandHandlerValue::Call(cObject* theTarget, cObject* theArgument, uint16_t theCommand, uint16_t theQuery,
                                    uint16_t* theOut) const
{
    if (myKind == Function)
        return myFunction(theTarget, theArgument, theCommand, theQuery, theOut);
    if (!theTarget)
        return zCommandDict::kNoHandler;
    // The template RegisterMethod casts a method of a derived class to a cObject method, so
    // theTarget must be an object of the class the method came from; calling it on another class
    // is undefined.
    return (theTarget->*myMethod)(theArgument, theCommand, theQuery, theOut);
}

zCommandDict::~zCommandDict()
{
    DeleteAll();
}

zCommandDict* zCommandDict::Get()
{
    return theCommandDict;
}

void zCommandDict::CreateCommandDict()
{
    if (!theCommandDict)
        theCommandDict = new zCommandDict;
}

void zCommandDict::DeleteCommandDict()
{
    delete theCommandDict;
    theCommandDict = nullptr;
}

int zCommandDict::Register(uint16_t theCommand, uint16_t theTargetType, zCommandHandlerValue* theValue)
{
    // Register owns theValue from here on: a refusal below deletes it together with the new key,
    // so callers must not free it.
    std::unique_ptr<zCommandHandlerValue> theOwnedValue(theValue);
    auto theKey = std::make_unique<zCommandKey>(theCommand, theTargetType);
    if (!theCommandDict || theCommandDict->IncludesKey(*theKey))
        return 0;
    // The hash is taken before the release calls, because function arguments are evaluated in no
    // fixed order and theKey is null once released. Command 8468 at type 440 hashes to 0x211401B8.
    const uint32_t theHash = theKey->Hash();
    theCommandDict->Insert(theKey.release(), theOwnedValue.release(), theHash);
    return 1;
}

int zCommandDict::RegisterFunction(uint16_t theCommand, zCommandHandlerValue::FunctionHandler theHandler,
                                   uint16_t theTargetType, uint16_t theRouteFlag, uint16_t theUnhandledFlag)
{
    return Register(theCommand, theTargetType, new zCommandHandlerValue(theHandler, theRouteFlag, theUnhandledFlag));
}

int zCommandDict::RegisterMethod(uint16_t theCommand, zCommandHandlerValue::MethodHandler theHandler,
                                 uint16_t theTargetType, uint16_t theRouteFlag, uint16_t theUnhandledFlag)
{
    return Register(theCommand, theTargetType, new zCommandHandlerValue(theHandler, theRouteFlag, theUnhandledFlag));
}

int zCommandDict::Unregister(uint16_t theCommand, uint16_t theTargetType)
{
    if (!theCommandDict)
        return 0;
    const zCommandKey theKey(theCommand, theTargetType);
    if (!theCommandDict->Remove(theKey, kDeleteKeyAndValue))
        return 0;
    // The cached flag may have come from the value just removed.
    if (theCommandDict->myCachedCommand == theCommand)
        theCommandDict->myCachedCommand = 0;
    return 1;
}

const zCommandHandlerValue* zCommandDict::FindFirstValue(uint16_t theCommand)
{
    if (!theCommandDict)
        return nullptr;
    // The hash includes the target type, so a command id alone cannot be looked up and the entries
    // are walked instead.
    cDictionaryIterator theWalk(*theCommandDict);
    while (theWalk.Step()) {
        const auto* theKey = static_cast<const zCommandKey*>(theWalk.GetKey());
        if (theKey && theKey->GetCommand() == theCommand)
            return static_cast<const zCommandHandlerValue*>(theWalk.GetValue());
    }
    return nullptr;
}

int16_t zCommandDict::LookupRouteFlag(uint16_t theCommand)
{
    const zCommandHandlerValue* theValue = FindFirstValue(theCommand);
    if (!theValue)
        return NotRegistered;
    theCommandDict->myCachedCommand = theCommand;
    theCommandDict->myCachedUnhandledFlag = theValue->GetUnhandledFlag();
    return static_cast<int16_t>(theValue->GetRouteFlag());
}

uint16_t zCommandDict::LookupUnhandledFlag(uint16_t theCommand)
{
    if (!theCommandDict)
        return 0;
    // Id 0 marks an empty cache, so command 0 goes past it to the walk.
    if (theCommandDict->myCachedCommand == theCommand && theCommand != 0)
        return theCommandDict->myCachedUnhandledFlag;
    const zCommandHandlerValue* theValue = FindFirstValue(theCommand);
    theCommandDict->myCachedCommand = theCommand;
    theCommandDict->myCachedUnhandledFlag = theValue ? theValue->GetUnhandledFlag() : 0;
    return theCommandDict->myCachedUnhandledFlag;
}

uint16_t zCommandDict::Dispatch(uint16_t theCommand, uint16_t theTargetType, cObject* theTarget, cObject* theArgument,
                                uint16_t theQuery, uint16_t* theOut)
{
    if (!theCommandDict)
        return kNoHandler;
    const zCommandKey theKey(theCommand, theTargetType);
    if (const auto* theValue = static_cast<const zCommandHandlerValue*>(theCommandDict->Find(theKey)))
        return theValue->Call(theTarget, theArgument, theCommand, theQuery, theOut);
    // A command registered only at 445 with unhandled flag 1 and dispatched at 440 answers 2 with
    // the out word 0; with flag 0 it answers 3 and leaves the out word alone. Both answers have
    // the pass-on bit set.
    if (LookupUnhandledFlag(theCommand) == 1) {
        if (theOut)
            *theOut = 0;
        return kNotHandled;
    }
    return kNoHandler;
}
