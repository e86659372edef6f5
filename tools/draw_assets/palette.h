#pragma once

#include <QImage>

namespace draw_assets {

// `image` as an 8-bit indexed picture of at most 256 colours, each with its own
// alpha, so that a PNG written from it keeps soft edges through its
// transparency table. Fully transparent pixels share one entry; the other
// colours are kept exactly when there are few enough, and otherwise reduced by
// median cut in RGBA space (weighted by how many pixels have each colour).
QImage toPalette256(const QImage& image);

} // namespace draw_assets
