#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QSize>
#include <QString>

namespace draw_assets {

// The silver-grey ground of the emblem and the banner.
inline const QColor kSilverGround{0xc0, 0xc0, 0xc0};

enum class Slant { Upright, Italic };
enum class Weight { Regular, Bold };

// Returns a font of exactly the given family at a pixel size. The pictures are
// committed, so a silent fallback to another face would change them without
// anyone noticing: throws std::runtime_error naming the Debian package instead.
QFont requireFont(const QString& family, int pixelSize, Weight weight = Weight::Regular,
                  Slant slant = Slant::Upright);

// Throws std::runtime_error unless `font` itself has a glyph for every
// character of `text` (no borrowing from fallback fonts).
void requireGlyphs(const QFont& font, const QString& text);

// An opaque RGB picture of the given size filled with `ground`.
QImage blankPicture(QSize size, const QColor& ground);

// Outline of `text` with its baseline starting at `origin`.
QPainterPath textPath(const QString& text, const QFont& font, QPointF origin = {});

} // namespace draw_assets
