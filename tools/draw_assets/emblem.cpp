// The emblem of the quiz's title window: a raised green plate on silver-grey
// with a shaded "sun" disc, a big root sign over an italic i, an orbit around
// the disc, the word «Алгебра» and a faint integral in the corner.

#include "tools/draw_assets/drawing.h"
#include "tools/draw_assets/pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QTransform>

namespace draw_assets {
namespace {

// Plate.
constexpr QRectF kPlate{8.0, 7.0, 262.0, 152.0};
constexpr qreal kBevel = 4.0;
constexpr QPointF kDropShadowOffset{3.0, 3.0};
const QColor kPlateTop{0x2f, 0xa3, 0x52};
const QColor kPlateBottom{0x17, 0x73, 0x33};
const QColor kBevelLight{0xa8, 0xe6, 0xb5};
const QColor kBevelDark{0x0a, 0x40, 0x1a};

// Disc, root sign and orbit.
constexpr QPointF kDiscCentre{98.0, 67.0};
constexpr qreal kDiscRadius = 40.0;
const QColor kSunYellow{0xff, 0xf0, 0x20};
const QColor kSunOrange{0xff, 0x96, 0x10};
const QColor kSunRed{0xe0, 0x1a, 0x10};
const QColor kInk{0x10, 0x10, 0x10};
constexpr qreal kOrbitRadiusX = 64.0;
constexpr qreal kOrbitRadiusY = 15.0;
constexpr qreal kOrbitTiltDegrees = -22.0;
const QColor kOrbit{0xf4, 0xf4, 0xd0};

// Captions.
const QColor kCaptionYellow{0xff, 0xf2, 0x3a};
constexpr qreal kCaptionBaseline = 148.0;
constexpr QPointF kIntegralCentre{228.0, 44.0};
constexpr qreal kIntegralTurnDegrees = -45.0;
const QColor kIntegralGrey{0xd6, 0xd6, 0xd6, 120};

void drawPlate(QPainter& p)
{
    // Soft shadow of the raised plate falling on the grey ground.
    for (int i = 3; i >= 1; --i) {
        const qreal grow = i - 1;
        p.fillRect(kPlate.translated(kDropShadowOffset).adjusted(-grow, -grow, grow, grow),
                   QColor(0, 0, 0, 26 + 12 * (3 - i)));
    }

    QLinearGradient face(kPlate.topLeft(), kPlate.bottomLeft());
    face.setColorAt(0.0, kPlateTop);
    face.setColorAt(1.0, kPlateBottom);
    p.fillRect(kPlate, face);

    const QRectF inner = kPlate.adjusted(kBevel, kBevel, -kBevel, -kBevel);
    const QPolygonF lit{kPlate.topLeft(), kPlate.topRight(), inner.topRight(),
                        inner.topLeft(), inner.bottomLeft(), kPlate.bottomLeft()};
    const QPolygonF shaded{kPlate.topRight(), kPlate.bottomRight(), kPlate.bottomLeft(),
                           inner.bottomLeft(), inner.bottomRight(), inner.topRight()};
    p.setPen(Qt::NoPen);
    p.setBrush(kBevelLight);
    p.drawPolygon(lit);
    p.setBrush(kBevelDark);
    p.drawPolygon(shaded);
}

// The half of the orbit that passes behind the disc is drawn first, the near
// half after the disc, so the ring seems to go round it.
void drawOrbitHalf(QPainter& p, bool nearHalf)
{
    QPainterPath half;
    const QRectF box(-kOrbitRadiusX, -kOrbitRadiusY, 2 * kOrbitRadiusX, 2 * kOrbitRadiusY);
    half.arcMoveTo(box, nearHalf ? 180.0 : 0.0);
    half.arcTo(box, nearHalf ? 180.0 : 0.0, 180.0);
    QTransform place;
    place.translate(kDiscCentre.x(), kDiscCentre.y());
    place.rotate(kOrbitTiltDegrees);

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0, 0, 0, 90), 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(place.map(half));
    p.setPen(QPen(kOrbit, 1.2, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(place.map(half));
}

void drawDisc(QPainter& p)
{
    const QRectF box(kDiscCentre - QPointF(kDiscRadius, kDiscRadius),
                     QSizeF(2 * kDiscRadius, 2 * kDiscRadius));
    QLinearGradient shade(box.topLeft(), box.bottomLeft());
    shade.setColorAt(0.00, kSunYellow);
    shade.setColorAt(0.28, kSunOrange);
    shade.setColorAt(0.42, kSunRed);
    shade.setColorAt(0.58, kSunRed);
    shade.setColorAt(0.72, kSunOrange);
    shade.setColorAt(1.00, kSunYellow);
    p.setBrush(shade);
    p.setPen(QPen(Qt::black, 1.6));
    p.drawEllipse(box);
}

void drawRootOverI(QPainter& p)
{
    const QPointF c = kDiscCentre;
    // A typographic radical: hairline tick, heavy down-stroke, hairline rise,
    // then the bar that covers the radicand.
    const QPointF tickStart = c + QPointF(-37, 4);
    const QPointF tickTop = c + QPointF(-29, -3);
    const QPointF bottom = c + QPointF(-16, 31);
    const QPointF riseTop = c + QPointF(2, -35);
    const QPointF barEnd = c + QPointF(38, -35);

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kInk, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(tickStart, tickTop);
    p.setPen(QPen(kInk, 5.0, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    p.drawLine(tickTop, bottom - QPointF(0.6, 1.6));
    p.setPen(QPen(kInk, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
    p.drawPolyline(QPolygonF{bottom, riseTop, barEnd, barEnd + QPointF(0, 5)});

    const QFont italic = requireFont(QStringLiteral("Liberation Serif"), 66, Weight::Bold,
                                     Slant::Italic);
    QPainterPath letter = textPath(QStringLiteral("i"), italic);
    const QRectF ink = letter.boundingRect();
    // Centre the letter under the bar, resting a little above the root's foot.
    letter.translate(c.x() + 20 - ink.center().x(), c.y() + 28 - ink.bottom());
    p.setPen(QPen(QColor(0xff, 0xf6, 0x9a), 1.0));
    p.setBrush(kInk);
    p.drawPath(letter);
}

void drawCaption(QPainter& p)
{
    const QFont font = requireFont(QStringLiteral("Liberation Serif"), 30, Weight::Bold,
                                   Slant::Italic);
    requireGlyphs(font, QStringLiteral("Алгебра"));
    QPainterPath word = textPath(QStringLiteral("Алгебра"), font);
    word.translate(kDiscCentre.x() - word.boundingRect().center().x(), kCaptionBaseline);

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 110));
    p.drawPath(word.translated(1.5, 1.5));
    p.setPen(QPen(QColor(0x5a, 0x40, 0x00), 0.9));
    p.setBrush(kCaptionYellow);
    p.drawPath(word);
}

void drawIntegral(QPainter& p)
{
    const QFont sign = requireFont(QStringLiteral("Liberation Serif"), 34);
    const QFont letters = requireFont(QStringLiteral("Liberation Serif"), 19, Weight::Regular,
                                      Slant::Italic);
    requireGlyphs(sign, QStringLiteral("∫"));
    QPainterPath formula = textPath(QStringLiteral("∫"), sign);
    const QRectF signInk = formula.boundingRect();
    // The integrand sits on the sign's middle, as in print.
    QPainterPath integrand = textPath(QStringLiteral("x dx"), letters);
    const QRectF integrandInk = integrand.boundingRect();
    integrand.translate(signInk.right() + 3 - integrandInk.left(),
                        signInk.center().y() - integrandInk.center().y());
    formula.addPath(integrand);

    QTransform place;
    place.translate(kIntegralCentre.x(), kIntegralCentre.y());
    place.rotate(kIntegralTurnDegrees);
    place.translate(-formula.boundingRect().center().x(), -formula.boundingRect().center().y());

    p.setPen(Qt::NoPen);
    p.setBrush(kIntegralGrey);
    p.drawPath(place.map(formula));
}

} // namespace

QImage drawEmblem()
{
    QImage image = blankPicture(kEmblemSize, kSilverGround);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    drawPlate(p);
    drawIntegral(p);
    drawOrbitHalf(p, false);
    drawDisc(p);
    drawRootOverI(p);
    drawOrbitHalf(p, true);
    drawCaption(p);
    return image;
}

} // namespace draw_assets
