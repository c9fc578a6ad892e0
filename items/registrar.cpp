#include "items/registrar.h"

#include "documents/oid_object.h"
#include "shell/post_do_command.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace {

struct cRegistration : cObject {
    cRegistration(cBureaucrat* theObject, uint16_t theCommand) : myObject(theObject), myCommand(theCommand) {}
    cBureaucrat* myObject;
    uint16_t myCommand;
    const zPostDoCommand* myPending = nullptr;
};

using cRegistrations = std::vector<std::unique_ptr<cRegistration>>;

std::map<zOID, cRegistrations>& Windows()
{
    static std::map<zOID, cRegistrations> theWindows;
    return theWindows;
}

// The check a posted command makes before it runs: its registration must still be there.
bool IsTargetRegistered(const cBureaucrat* theTarget, const cObject* theRegistration)
{
    if (!theRegistration)
        return zRegistrar::IsObjectRegistered(theTarget);
    for (auto& [id, registrations] : Windows())
        for (auto& registration : registrations)
            if (registration.get() == theRegistration) {
                registration->myPending = nullptr;
                return registration->myObject == theTarget;
            }
    return false;
}

void InstallCheck()
{
    static const bool theInstalled = [] {
        zPostDoCommand::SetTargetCheck(&IsTargetRegistered);
        return true;
    }();
    (void)theInstalled;
}

} // namespace

void zRegistrar::RegisterWindow(const zOID& theID, cBureaucrat* theObject, uint16_t theCommand)
{
    InstallCheck();
    cRegistrations& registrations = Windows()[theID];
    for (const auto& registration : registrations)
        if (registration->myObject == theObject)
            return;
    registrations.push_back(std::make_unique<cRegistration>(theObject, theCommand));
}

void zRegistrar::Unregister(const zOID& theID, const cBureaucrat* theObject)
{
    const auto found = Windows().find(theID);
    if (found == Windows().end())
        return;
    std::erase_if(found->second, [&](const auto& registration) { return registration->myObject == theObject; });
    if (found->second.empty())
        Windows().erase(found);
}

void zRegistrar::UnregisterAll(const cBureaucrat* theObject)
{
    for (auto at = Windows().begin(); at != Windows().end();) {
        std::erase_if(at->second, [&](const auto& registration) { return registration->myObject == theObject; });
        at = at->second.empty() ? Windows().erase(at) : std::next(at);
    }
}

void zRegistrar::PostToWindows(const zOID& theID)
{
    const auto found = Windows().find(theID);
    if (found == Windows().end())
        return;
    for (auto& registration : found->second) {
        if (registration->myPending)
            continue;
        registration->myPending = new zPostDoCommand(registration.get(), registration->myObject, registration->myCommand,
                                                     new zOIDObject(theID), 0);
    }
}

void zRegistrar::NotifyItemChanged(const zOID& theID, uint16_t)
{
    PostToWindows(theID);
}

bool zRegistrar::IsObjectRegistered(const cBureaucrat* theObject)
{
    for (const auto& [id, registrations] : Windows())
        for (const auto& registration : registrations)
            if (registration->myObject == theObject)
                return true;
    return false;
}

uint32_t zRegistrar::CountRegistrations(const zOID& theID)
{
    const auto found = Windows().find(theID);
    return found == Windows().end() ? 0 : uint32_t(found->second.size());
}
