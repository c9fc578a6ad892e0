#pragma once
// The resources of the editorial modules, compiled from editorial/panres.ovr. The resource module
// holds the table itself; nothing installs it into the program's store.

#include "platform/core/resource_store.h"

#include <span>

std::span<const cResourceStore::Entry> ResourceTable_orvane_editorial_resources_panres();
// Generated with the table; the modules do not call it.
void InstallEditorialModuleResources();
