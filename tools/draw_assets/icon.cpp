// The program icon: a stopwatch with a white dial and a red hand standing in
// front of a rolled blue scroll. The SVG below is the one source; the PNGs
// are rendered from it.

#include "tools/draw_assets/pictures.h"

#include <QPainter>
#include <QSvgRenderer>

#include <stdexcept>

namespace draw_assets {
namespace {

// Drawn on a 48 x 48 grid. Strokes are kept at 1.5 units or more and the
// shapes few and large so that the 16 px rendering still reads.
constexpr char kIconSvg[] = R"svg(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" version="1.2" baseProfile="tiny"
     width="48" height="48" viewBox="0 0 48 48">
  <title>Stopwatch in front of a scroll</title>
  <defs>
    <linearGradient id="sheet" x1="0" y1="0" x2="1" y2="0">
      <stop offset="0" stop-color="#a9d0f5"/>
      <stop offset="1" stop-color="#6aa6e6"/>
    </linearGradient>
    <linearGradient id="roll" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#8ec2f7"/>
      <stop offset="0.45" stop-color="#2f74cf"/>
      <stop offset="1" stop-color="#163d8c"/>
    </linearGradient>
    <linearGradient id="case" x1="0" y1="0" x2="1" y2="1">
      <stop offset="0" stop-color="#c4c4c4"/>
      <stop offset="0.5" stop-color="#6e6e6e"/>
      <stop offset="1" stop-color="#2e2e2e"/>
    </linearGradient>
    <radialGradient id="dial" cx="0.4" cy="0.35" r="0.75">
      <stop offset="0.6" stop-color="#ffffff"/>
      <stop offset="1" stop-color="#e6e6e6"/>
    </radialGradient>
  </defs>

  <!-- scroll: a sheet between two rolls, each roll showing its curled end -->
  <rect x="7" y="6" width="24" height="34" fill="url(#sheet)" stroke="#143a80" stroke-width="1.5"/>
  <path d="M11 16.5h15M11 22.5h15M11 28.5h9" fill="none" stroke="#1f56aa" stroke-width="2.5"
        stroke-linecap="round"/>
  <rect x="3.75" y="2.75" width="30.5" height="7" rx="3.5" fill="url(#roll)" stroke="#0f2c66"
        stroke-width="1.5"/>
  <rect x="3.75" y="36.25" width="30.5" height="7" rx="3.5" fill="url(#roll)" stroke="#0f2c66"
        stroke-width="1.5"/>
  <ellipse cx="7.25" cy="6.25" rx="2" ry="2.5" fill="#bcdcfb" stroke="#0f2c66" stroke-width="1"/>
  <ellipse cx="7.25" cy="39.75" rx="2" ry="2.5" fill="#bcdcfb" stroke="#0f2c66" stroke-width="1"/>

  <!-- stopwatch: crown button and stem on top, a side button, the case, the dial -->
  <rect x="31" y="12" width="4" height="6" fill="#5a5a5a" stroke="#1e1e1e" stroke-width="1"/>
  <rect x="28.5" y="7.75" width="9" height="5" rx="1.5" fill="#7a7a7a" stroke="#1e1e1e"
        stroke-width="1.5"/>
  <rect x="41.75" y="15.5" width="4" height="5.5" rx="1" fill="#6a6a6a" stroke="#1e1e1e"
        stroke-width="1.25" transform="rotate(45 43.75 18.25)"/>
  <circle cx="33" cy="31" r="13.5" fill="url(#case)" stroke="#1e1e1e" stroke-width="2"/>
  <circle cx="33" cy="31" r="10.5" fill="url(#dial)"/>
  <path d="M33 21.75v2M42.25 31h-2M33 40.25v-2M23.75 31h2" fill="none" stroke="#404040"
        stroke-width="1.5" stroke-linecap="round"/>
  <path d="M33 31L38.25 23.25" fill="none" stroke="#e01818" stroke-width="3" stroke-linecap="round"/>
  <circle cx="33" cy="31" r="2.5" fill="#b80000"/>
</svg>
)svg";

} // namespace

// Makes an owning copy of the literal, up to its terminating zero. The caller in main.cpp saves
// these bytes as icon.svg and passes the same ones to renderIcon, so the SVG file and the bitmaps
// cannot drift apart.
QByteArray iconSvg()
{
    return QByteArray(kIconSvg);
}

// Each size is drawn afresh from the vectors instead of being scaled down from a larger bitmap.
// Throws std::runtime_error when `svg` cannot be parsed; `size` must be positive, since a QImage
// without pixels cannot be painted on.
QImage renderIcon(const QByteArray& svg, int size)
{
    QSvgRenderer renderer(svg);
    // QSvgRenderer parses in its constructor and reports failure only through isValid(); without
    // this check a broken source would give a blank icon and no error.
    if (!renderer.isValid())
        throw std::runtime_error("the icon's SVG does not parse");

    // Premultiplied alpha is the form in which QPainter blends antialiased edges most directly;
    // the result is converted back at the end.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, so the ground must be cleared before anything is
    // blended onto it.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The target rectangle stretches the whole viewBox over the square: at 16 px one grid unit is
    // a third of a pixel, so a stroke of 1.5 units comes out half a pixel wide.
    renderer.render(&p, QRectF(0, 0, size, size));
    // Painting has to be finished before the pixels are read below.
    p.end();
    // Back to straight alpha: a half-transparent red held as (128, 0, 0, 128) becomes (255, 0, 0,
    // 128).
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace draw_assets
