/*
 * Keeps one shared opener pointer, null until Install sets it; a later Install replaces it.
 */
#include "query/search_dialog_opener.h"

namespace {

zSearchDialogOpener* theInstalledOpener = nullptr;

} // namespace

void zSearchDialogOpener::Install(zSearchDialogOpener* theOpener) { theInstalledOpener = theOpener; }

zSearchDialogOpener* zSearchDialogOpener::Get() { return theInstalledOpener; }
