// Title banner: "Арифметическая прогрессия" in heavy narrow sky-blue letters
// with a navy outline and a navy block extrusion rising up and to the right.

#include "tools/draw_assets/drawing.h"
#include "tools/draw_assets/pictures.h"

#include <QPainter>
#include <QPen>
#include <QTransform>

#include <algorithm>

namespace draw_assets {
namespace {

const QString kTitle = QStringLiteral("\"Арифметическая прогрессия\"");
const QColor kLetterFill{0x87, 0xce, 0xfa}; // light sky blue
const QColor kNavy{0x00, 0x00, 0x80};
constexpr int kExtrusionDepth = 3;   // px up and right
constexpr int kExtrusionStepsPerPx = 2;
constexpr int kDesignPixels = 40;    // the lettering is laid out at this size, then fitted
// A little air between letters, or the extrusion of one runs into the next.
constexpr qreal kDesignLetterSpacing = 2.5;
constexpr qreal kOutlineWidth = 1.0;
constexpr qreal kMargin = 2.0;       // clear ground kept around the lettering
// Narrow Bold is a little too wide for the banner at a readable height, so the
// letters are squeezed horizontally, but never below this share of their height
// scale, or they stop reading as letters.
constexpr qreal kMinWidthShare = 0.78;

QPainterPath fittedTitle()
{
    QFont font = requireFont(QStringLiteral("Nimbus Sans Narrow"), kDesignPixels, Weight::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, kDesignLetterSpacing);
    requireGlyphs(font, kTitle);
    QPainterPath title = textPath(kTitle, font);
    const QRectF ink = title.boundingRect();

    // Room left once the outline, the extrusion and a margin are accounted for.
    const qreal roomW = kBannerSize.width() - 2 * kMargin - kExtrusionDepth - kOutlineWidth;
    const qreal roomH = kBannerSize.height() - 2 * kMargin - kExtrusionDepth - kOutlineWidth;
    const qreal scaleY = roomH / ink.height();
    const qreal scaleX = std::min(roomW / ink.width(), scaleY);
    const qreal sy = std::min(scaleY, scaleX / kMinWidthShare);

    QTransform fit;
    fit.scale(scaleX, sy);
    fit.translate(-ink.left(), -ink.top());
    title = fit.map(title);

    // Centre the letters together with their extrusion.
    const QRectF placed = title.boundingRect().adjusted(0, -kExtrusionDepth, kExtrusionDepth, 0);
    title.translate((kBannerSize.width() - placed.width()) / 2 - placed.left(),
                    (kBannerSize.height() - placed.height()) / 2 - placed.top());
    return title;
}

} // namespace

QImage drawBanner()
{
    QImage image = blankPicture(kBannerSize, kSilverGround);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    const QPainterPath title = fittedTitle();

    // The extrusion: solid navy copies stepping up-right, farthest first.
    p.setPen(QPen(kNavy, kOutlineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(kNavy);
    for (int step = kExtrusionDepth * kExtrusionStepsPerPx; step >= 1; --step) {
        const qreal d = qreal(step) / kExtrusionStepsPerPx;
        p.drawPath(title.translated(d, -d));
    }

    // The letter faces on top.
    p.setBrush(kLetterFill);
    p.drawPath(title);
    return image;
}

} // namespace draw_assets
