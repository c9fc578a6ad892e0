#pragma once
// The program's own resources, compiled from the scripts in resources/ at build time.

// Installs every script's table into the program's resource store (cResourceStore::Program()).
// main calls it before anything loads a resource, and test fixtures call it too; calling it again
// changes nothing. No resource is installed by a static constructor.
void InstallProgramResources();
