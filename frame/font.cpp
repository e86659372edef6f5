#include "frame/font.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QPalette>
#include <QRawFont>

#include <cmath>
#include <cstdio>

namespace {
const QString kStandIn = QStringLiteral("Liberation Sans");
}

QString StandInFamily()
{
    static const QString family = [] {
        if (QFontDatabase::families().contains(kStandIn))
            return kStandIn;
        const QString fallback = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
        std::fprintf(stderr, "font \"%s\" is not installed; using \"%s\"\n",
                     qPrintable(kStandIn), qPrintable(fallback));
        return fallback;
    }();
    return family;
}

namespace {

QFont standIn(int pixelSize)
{
    QFont font(StandInFamily());
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    return font;
}

// The em, in pixels, of the face whose cell (ascent plus descent) is `cell`
// pixels. The proportions come from the face's own horizontal header, read
// from the font of that many pixels (a design size of its own where a
// negative height asks for it), so that measuring loads no other size.
int emForCell(int cell)
{
    const QFont font = standIn(cell);
    const QRawFont raw = QRawFont::fromFont(font);
    const QByteArray hhea = raw.fontTable("hhea");
    if (raw.isValid() && raw.unitsPerEm() > 0 && hhea.size() >= 8) {
        const auto at = [&hhea](int offset) {
            return qint16((uchar(hhea[offset]) << 8) | uchar(hhea[offset + 1]));
        };
        const int extent = at(4) - at(6); // ascender, and the descender below the baseline
        if (extent > 0)
            return std::max(1, int(std::lround(cell * raw.unitsPerEm() / extent)));
    }
    const QFontMetricsF metrics(font); // a face without the table
    return std::max(1, int(std::lround(cell * cell / (metrics.ascent() + metrics.descent()))));
}

} // namespace

QFont DesignFont(int height)
{
    // Resolved once for the program: every control of a design height shares
    // one font, so the system matches each design size once. The fonts stay
    // until the process ends: a font must not outlive Qt's font cache in a
    // static destructor.
    static auto *const fonts = new QHash<int, QFont>;
    if (const auto known = fonts->constFind(height); known != fonts->cend())
        return *known;
    QFont font(StandInFamily());
    font.setStyleHint(QFont::SansSerif);
    if (height < 0)
        font.setPixelSize(-height);
    else if (height > 0)
        font.setPixelSize(emForCell(height));
    fonts->insert(height, font);
    return font;
}

QColor DesignColor(TColor color)
{
    switch (color) {
    case TColor::clRed:
        return QColor(255, 0, 0);
    case TColor::clBlue:
        return QColor(0, 0, 255);
    case TColor::clBtnFace:
        return QApplication::palette().color(QPalette::Button);
    case TColor::clWindowText:
        break;
    }
    return QApplication::palette().color(QPalette::WindowText);
}
