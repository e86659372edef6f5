// Fonts and colours of the designs, mapped onto the fonts and palette of
// this system.
#pragma once

#include "frame/design.h"

#include <QColor>
#include <QFont>

#include <thread>

// The face that stands in for the designs' sans serif face: "Liberation Sans",
// or the system's sans face (with one warning) where it is missing.
QString StandInFamily();

// A font of the given design height (negative: character height in pixels,
// positive: cell height in pixels).
QFont DesignFont(int height);

QColor DesignColor(TColor color);

// The system's font configuration (fontconfig's: its files parsed, its
// caches opened), read on a thread of its own from construction on, while
// the caller goes on (the QApplication starts meanwhile): the program's first
// font then finds it read. Wait() waits for it; the destructor too.
class TFontConfigReader {
public:
    TFontConfigReader();
    ~TFontConfigReader() { Wait(); }
    TFontConfigReader(const TFontConfigReader &) = delete;
    TFontConfigReader &operator=(const TFontConfigReader &) = delete;

    void Wait();

private:
    std::thread m_thread;
};
