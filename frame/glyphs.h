// The stock glyphs of the bitmap buttons, a tick for OK and a cross for
// Abort, drawn for a side in pixels: as shown (premultiplied ARGB32) and as
// shown on a disabled button (grey, ARGB32). The program is built with them
// drawn already (draw_glyphs), and draws them itself only where they are not.
#pragma once

#include "frame/design.h"

#include <QImage>

struct TGlyphImages {
    QImage Normal;
    QImage Disabled;
};

TGlyphImages DrawGlyph(TBitBtnKind kind, int side);

// The name the build draws a glyph under ("ok-16"); "-disabled" follows it
// for the disabled one.
QString GlyphName(TBitBtnKind kind, int side);

// The sides the buttons' icons carry.
constexpr int kGlyphSides[] = {16, 32};
