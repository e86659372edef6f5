/*
 * Supplies the font, text and canvas helpers that the picture code draws with. Fonts and glyphs
 * are verified before use, and a missing one ends in an exception rather than a substitute face.
 * Text is then turned into an outline, which callers can measure, fit and paint like any other
 * shape.
 */
#include "tools/draw_assets/drawing.h"

#include <QFontMetricsF>
#include <QFontInfo>

#include <stdexcept>

namespace draw_assets {
namespace {

// Only supplies the install hint in requireFont's error. Matching by prefix lets "Nimbus Sans
// Narrow" and its relatives share one entry; an unknown family gets a general phrase.
QString debianPackageFor(const QString& family)
{
    if (family.startsWith(QLatin1String("Liberation")))
        return QStringLiteral("fonts-liberation2");
    if (family.startsWith(QLatin1String("DejaVu")))
        return QStringLiteral("fonts-dejavu-core fonts-dejavu-extra");
    if (family.startsWith(QLatin1String("Nimbus")))
        return QStringLiteral("fonts-urw-base35");
    return QStringLiteral("a package providing it");
}

} // namespace

QFont requireFont(const QString& family, int pixelSize, Weight weight, Slant slant)
{
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setWeight(weight == Weight::Bold ? QFont::Bold : QFont::Normal);
    font.setItalic(slant == Slant::Italic);
    font.setStyleStrategy(QFont::PreferAntialias);
    // Hinting would bend the outlines towards the pixel grid, while the callers scale, turn and
    // shift them afterwards.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);

    // Fontconfig may offer one family from several foundries (OpenType and
    // Type 1 copies of the URW fonts); Qt then names it "Family [foundry]".
    const QFontInfo resolved(font);
    // Keeps the part before " [", so "Family [foundry]" compares as "Family"; a name without a
    // bracket stays whole.
    const QString resolvedFamily = resolved.family().section(QLatin1String(" ["), 0, 0);
    if (resolvedFamily != family || resolved.italic() != font.italic()) {
        throw std::runtime_error("font \"" + family.toStdString() + "\" ("
                                 + (slant == Slant::Italic ? "italic" : "upright")
                                 + ") is not installed; install "
                                 + debianPackageFor(family).toStdString());
    }
    return font;
}

void requireGlyphs(const QFont& font, const QString& text)
{
    const QFontMetricsF metrics(font);
    // Goes through whole code points, so a character stored as a surrogate pair is looked up once.
    // Spaces are exempt.
    for (char32_t c : text.toUcs4()) {
        if (c != U' ' && !metrics.inFontUcs4(c))
            throw std::runtime_error("font \"" + QFontInfo(font).family().toStdString()
                                     + "\" has no glyph U+"
                                     + QString::number(c, 16).toUpper().toStdString());
    }
}

QImage blankPicture(QSize size, const QColor& ground)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(ground);
    return image;
}

QPainterPath textPath(const QString& text, const QFont& font, QPointF origin)
{
    QPainterPath path;
    // The origin lies on the baseline, so most letter ink has negative y at the default origin;
    // callers position it using boundingRect().
    path.addText(origin, font, text);
    return path;
}

} // namespace draw_assets
