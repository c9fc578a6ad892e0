#pragma once
// A font's Qt side: the QFont and its metrics. Private to platform/ui.

#include "platform/ui/font.h"

#include <QFont>
#include <QFontMetrics>

#include <array>
#include <cstdint>
#include <string_view>

class cFontPeer {
public:
    explicit cFontPeer(const QFont& theFont) : myFont(theFont), myMetrics(theFont) {}

    const QFont& GetFont() const { return myFont; }
    const QFontMetrics& GetMetrics() const { return myMetrics; }
    // The width of Windows-1252 text: the sum of its characters' advances, each measured once.
    // The font is laid out without kerning or shaping, so a text is exactly as wide as its
    // characters and is drawn where it was measured.
    int32_t GetTextWidth(std::string_view theText) const;

private:
    void MeasureCharacters() const;

    QFont myFont;
    QFontMetrics myMetrics;
    mutable std::array<int32_t, 256> myWidths{};
    mutable bool myHasWidths = false;
};
