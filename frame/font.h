// Fonts and colours of the designs, mapped onto the fonts and palette of
// this system.
#pragma once

#include "frame/design.h"

#include <QColor>
#include <QFont>

// The face that stands in for the designs' sans serif face: "Liberation Sans",
// or the system's sans face (with one warning) where it is missing.
QString StandInFamily();

// A font of the given design height (negative: character height in pixels,
// positive: cell height in pixels).
QFont DesignFont(int height);

QColor DesignColor(TColor color);
