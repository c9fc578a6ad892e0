#pragma once
// Declarations that other subsystems need to hand search domains to the query subsystem.

#include <memory>
#include <vector>

class zDomain;
// The domains offered to a search, in the order they are shown; the list owns them.
using zDomainList = std::vector<std::unique_ptr<zDomain>>;
