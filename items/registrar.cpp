#include "items/registrar.h"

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

void zRegistrar::Unregister(const zOID& theID, const cObject* theObject, Registry theRegistry)
{
    Dictionary& dictionary = TheDictionary(theRegistry);
    const auto at = dictionary.find(theID);
    if (at == dictionary.end())
        return;
    std::erase_if(at->second, [&](const auto& registration) { return registration->GetObject() == theObject; });
    if (at->second.empty())
        dictionary.erase(at);
}

void zRegistrar::UnregisterAll(const cObject* theObject)
{
    for (Registry registry : {Registry::Windows, Registry::Values}) {
        Dictionary& dictionary = TheDictionary(registry);
        for (auto at = dictionary.begin(); at != dictionary.end();) {
            std::erase_if(at->second, [&](const auto& registration) { return registration->GetObject() == theObject; });
            at = at->second.empty() ? dictionary.erase(at) : std::next(at);
        }
    }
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
                if (registration.get() == theRegistration)
                    return registration->GetObject() == theTarget;
    return false;
}
