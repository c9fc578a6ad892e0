/*
 * Keeps the one program-wide router pointer, without owning what it points to.
 */
#include "protocol/circuit_port.h"

namespace {

zCircuitRouter* theRouter = nullptr;

} // namespace

zCircuitRouter* zCircuitRouter::Get() { return theRouter; }

void zCircuitRouter::Install(zCircuitRouter* theNewRouter) { theRouter = theNewRouter; }
