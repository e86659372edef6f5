#include "frame/font.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPalette>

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

QFont DesignFont(int height)
{
    QFont font(StandInFamily());
    font.setStyleHint(QFont::SansSerif);
    if (height < 0) {
        font.setPixelSize(-height);
    } else if (height > 0) {
        // The cell is ascent plus descent: scale the em to make it that tall.
        font.setPixelSize(100);
        const qreal cell = QFontMetricsF(font).ascent() + QFontMetricsF(font).descent();
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(height * 100.0 / cell))));
    }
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
