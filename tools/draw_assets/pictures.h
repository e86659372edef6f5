#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <array>

// One function per picture of the quiz. Each returns the finished picture at
// its final size; main.cpp decides the file names and formats.
namespace draw_assets {

inline constexpr QSize kEmblemSize{280, 170};
inline constexpr QSize kBannerSize{373, 40};
inline constexpr QSize kFormulasSize{171, 140};
inline constexpr std::array<int, 4> kIconSizes{16, 24, 32, 48};

// Green bevelled plate with the shaded disc, the root sign over i and «Алгебра».
QImage drawEmblem();

// "Арифметическая прогрессия" in sky-blue extruded letters.
QImage drawBanner();

// The four candidate formulas for the n-th term, one per row.
QImage drawFormulas();

// The program icon, a stopwatch in front of a rolled scroll, as SVG source.
QByteArray iconSvg();

// `svg` rendered into a transparent square of `size` pixels.
QImage renderIcon(const QByteArray& svg, int size);

} // namespace draw_assets
