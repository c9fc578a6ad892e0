/*
 * Stamps files from one shared counter, whose first stamp, 0, equals that of an untouched file.
 */
#include "store/kestrin_file.h"

namespace {

uint32_t theAccessCounter = 0;

} // namespace

void zKestrinFile::Touch() { myLastUse = theAccessCounter++; }
