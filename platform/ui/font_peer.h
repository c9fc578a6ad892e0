#pragma once
// A font's Qt side: the QFont and its metrics. Private to platform/ui.

#include "platform/ui/font.h"

#include <QFont>
#include <QFontMetrics>

class cFontPeer {
public:
    explicit cFontPeer(const QFont& theFont) : myFont(theFont), myMetrics(theFont) {}

    const QFont& GetFont() const { return myFont; }
    const QFontMetrics& GetMetrics() const { return myMetrics; }

private:
    QFont myFont;
    QFontMetrics myMetrics;
};
