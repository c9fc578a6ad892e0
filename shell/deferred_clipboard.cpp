/*
 * Releases the clipboard's owned objects, data first; a second Clear changes nothing.
 */
#include "shell/deferred_clipboard.h"

zDeferredClipboard::~zDeferredClipboard() = default;

void zDeferredClipboard::Clear()
{
    myData.reset();
    mySecond.reset();
    myFirstWord = 0;
    mySecondWord = 0;
}
