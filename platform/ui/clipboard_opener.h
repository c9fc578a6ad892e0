#pragma once
// Keeps the clipboard open while it lives: open for reading or writing, closed at the end, also
// when an exception leaves the scope.

#include "platform/ui/clipboard.h"

class cClipboardOpener {
public:
    explicit cClipboardOpener(cClipboard& theClipboard = cClipboard::Get()) : myClipboard(theClipboard) { myClipboard.Open(); }
    ~cClipboardOpener() { myClipboard.Close(); }
    cClipboardOpener(const cClipboardOpener&) = delete;
    cClipboardOpener& operator=(const cClipboardOpener&) = delete;

    cClipboard& GetClipboard() const { return myClipboard; }

private:
    cClipboard& myClipboard;
};
