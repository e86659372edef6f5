#pragma once

#include <QString>

class QImage;

namespace draw_assets {

// Quality used for every picture of the quiz; high enough that the thin
// outlines of the banner and the formula glyphs stay clean.
inline constexpr int kJpegQuality = 92;

// Encodes `image` as a progressive 8-bit YCbCr JPEG (JFIF, no chroma
// subsampling) and writes it to `path`. Throws std::runtime_error on failure.
void writeProgressiveJpeg(const QImage& image, const QString& path,
                          int quality = kJpegQuality);

} // namespace draw_assets
