#include "items/registrar.h"

#include "documents/oid_object.h"
#include "platform/ui/bureaucrat.h"
#include "shell/post_do_command.h"

#include <map>
#include <memory>
#include <vector>

namespace {

using Registrations = std::vector<std::unique_ptr<zRegistration>>;
using Dictionary = std::map<zOID, Registrations>;

Dictionary& TheDictionary(zRegistrar::Registry theRegistry)
{
    static Dictionary theWindows;
    static Dictionary theValues;
    return theRegistry == zRegistrar::Registry::Windows ? theWindows : theValues;
}

void Register(const zOID& theID, const cObject* theObject, uint16_t theCommand, uint16_t theValue,
              zRegistrar::Registry theRegistry)
{
    if (zRegistrar::Find(theID, theObject, theRegistry))
        return;
    TheDictionary(theRegistry)[theID].push_back(std::make_unique<zRegistration>(theObject, theID, theCommand, theValue));
}

} // namespace

void zRegistrar::RegisterWindow(const zOID& theID, const cObject* theObject, uint16_t theCommand)
{
    Register(theID, theObject, theCommand, 0, Registry::Windows);
}

void zRegistrar::RegisterWithValue(const zOID& theID, const cObject* theObject, uint16_t theCommand, uint16_t theAttribute)
{
    Register(theID, theObject, theCommand, theAttribute, Registry::Values);
}

const zRegistration* zRegistrar::Find(const zOID& theID, const cObject* theObject, Registry theRegistry)
{
    const Dictionary& dictionary = TheDictionary(theRegistry);
    const auto at = dictionary.find(theID);
    if (at == dictionary.end())
        return nullptr;
    for (const auto& registration : at->second)
        if (registration->GetObject() == theObject)
            return registration.get();
    return nullptr;
}

namespace {

// Whether theWindow encloses theObject: the chain of supervisors above the object (not the object
// itself) reaches it.
bool IsEnclosedBy(const cObject* theObject, const cObject* theWindow)
{
    const auto* bureaucrat = dynamic_cast<const cBureaucrat*>(theObject);
    for (const cBureaucrat* up = bureaucrat ? bureaucrat->GetSupervisor() : nullptr; up; up = up->GetSupervisor())
        if (up == theWindow)
            return true;
    return false;
}

template <class Predicate>
void RemoveWhere(Dictionary& theDictionary, Predicate theTest)
{
    for (auto at = theDictionary.begin(); at != theDictionary.end();) {
        std::erase_if(at->second, [&](const auto& registration) { return theTest(*registration); });
        at = at->second.empty() ? theDictionary.erase(at) : std::next(at);
    }
}

} // namespace

void zRegistrar::Unregister(const zOID& theID, const cObject* theObject, Registry theRegistry)
{
    Dictionary& dictionary = TheDictionary(theRegistry);
    const auto at = dictionary.find(theID);
    if (at == dictionary.end())
        return;
    std::erase_if(at->second, [&](const auto& registration) { return registration->GetObject() == theObject; });
    if (at->second.empty())
        dictionary.erase(at);
    // The attribute watchers inside a window go with the window.
    if (theRegistry == Registry::Windows)
        RemoveWhere(TheDictionary(Registry::Values),
                    [&](const zRegistration& theRegistration) { return IsEnclosedBy(theRegistration.GetObject(), theObject); });
}

void zRegistrar::UnregisterAll(const cObject* theObject)
{
    // Window by window, so that the watchers inside each go too.
    for (;;) {
        const zOID* id = nullptr;
        for (const auto& [key, registrations] : TheDictionary(Registry::Windows))
            for (const auto& registration : registrations)
                if (!id && registration->GetObject() == theObject)
                    id = &key;
        if (!id)
            break;
        Unregister(zOID(*id), theObject, Registry::Windows);
    }
    RemoveWhere(TheDictionary(Registry::Values),
                [&](const zRegistration& theRegistration) { return theRegistration.GetObject() == theObject; });
}

bool zRegistrar::IsObjectRegistered(const cObject* theObject)
{
    for (Registry registry : {Registry::Windows, Registry::Values})
        for (const auto& [id, registrations] : TheDictionary(registry))
            for (const auto& registration : registrations)
                if (registration->GetObject() == theObject)
                    return true;
    return false;
}

bool zRegistrar::IsTargetRegistered(const cObject* theTarget, const cObject* theRegistration)
{
    if (!theRegistration)
        return IsObjectRegistered(theTarget);
    // Compared by address only: a registration removed after the command was posted is gone.
    for (Registry registry : {Registry::Windows, Registry::Values})
        for (const auto& [id, registrations] : TheDictionary(registry))
            for (const auto& registration : registrations)
                if (registration.get() == theRegistration) {
                    // The command runs now, so the next change may post again.
                    registration->SetPending(nullptr);
                    return registration->GetObject() == theTarget;
                }
    return false;
}

void zRegistrar::PostToWindows(const zOID& theID)
{
    Dictionary& windows = TheDictionary(Registry::Windows);
    const auto at = windows.find(theID);
    if (at == windows.end())
        return;
    for (auto& registration : at->second) {
        if (registration->GetPending())
            continue;
        // Window registrations are made by bureaucrats, the only objects that take commands.
        auto* target = const_cast<cBureaucrat*>(dynamic_cast<const cBureaucrat*>(registration->GetObject()));
        if (!target)
            continue;
        registration->SetPending(new zPostDoCommand(registration.get(), target, registration->GetCommand(),
                                                    new zOIDObject(theID), 0));
    }
}

void zRegistrar::NotifyItemChanged(const zOID& theID, uint16_t)
{
    PostToWindows(theID);
}

uint32_t zRegistrar::CountRegistrations(const zOID& theID)
{
    const Dictionary& windows = TheDictionary(Registry::Windows);
    const auto at = windows.find(theID);
    return at == windows.end() ? 0 : uint32_t(at->second.size());
}
