/*
 * Keeps one process-wide list of modules and matches them by a normalized file name. Registering,
 * removing and looking up compare the same key, made afresh from each module's name, so different
 * spellings of a name meet. The list shares ownership with callers of Share, so removal drops only
 * the registry's own hold.
 */
#include "platform/frame/module_registry.h"

#include "platform/frame/module.h"

#include <algorithm>
#include <string>

namespace {

char Lower(char theChar)
{
    return theChar >= 'A' && theChar <= 'Z' ? char(theChar - 'A' + 'a') : theChar;
}

// The name as the registry compares it: lower case, with ".dll" when it has no extension. Only
// the file name counts, not a directory before it.
std::string Key(std::string_view theFileName)
{
    // The colon counts as a separator too, so "C:PANEDIT" and "bin/panedit.dll" both become
    // "panedit.dll".
    const size_t slash = theFileName.find_last_of("/\\:");
    if (slash != std::string_view::npos)
        theFileName.remove_prefix(slash + 1);
    std::string key(theFileName);
    std::transform(key.begin(), key.end(), key.begin(), Lower);
    if (!key.empty() && key.find('.') == std::string::npos)
        key += ".dll";
    return key;
}

} // namespace

cModuleRegistry::cModuleRegistry()
{
    Register(std::make_unique<cModule>(kFramingModule, std::initializer_list<cModule::NamedEntry>{}));
}

cModuleRegistry& cModuleRegistry::Get()
{
    static cModuleRegistry theRegistry;
    return theRegistry;
}

void cModuleRegistry::Register(std::unique_ptr<cModule> theModule)
{
    if (!theModule)
        return;
    // Removing the namesake first keeps names unique, so the first match in a search is the sole
    // one.
    Unregister(theModule->GetFileName());
    myModules.push_back(std::move(theModule));
}

bool cModuleRegistry::Unregister(std::string_view theFileName)
{
    const std::string key = Key(theFileName);
    auto it = std::find_if(myModules.begin(), myModules.end(),
                           [&](const auto& module) { return Key(module->GetFileName()) == key; });
    if (it == myModules.end())
        return false;
    myModules.erase(it);
    return true;
}

std::shared_ptr<const cModule> cModuleRegistry::Share(std::string_view theFileName) const
{
    const std::string key = Key(theFileName);
    if (key.empty())
        return nullptr;
    for (const auto& module : myModules)
        if (Key(module->GetFileName()) == key)
            return module;
    return nullptr;
}

const cModule* cModuleRegistry::Find(std::string_view theFileName) const
{
    // The temporary hold ends here, so the plain pointer is valid only while the registry or
    // another holder keeps the module.
    return Share(theFileName).get();
}
