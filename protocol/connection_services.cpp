/*
 * Default answers for a program that installs none: connecting is refused, the rest does nothing.
 */
#include "protocol/connection_services.h"

bool zConnectionServices::ConnectFor(cBureaucrat*) { return false; }

void zConnectionServices::ForgetRequester(const cBureaucrat*) {}

void zConnectionServices::ShowConnectionText(std::string_view) {}

void zConnectionServices::ShowConnectionBusy(bool) {}
