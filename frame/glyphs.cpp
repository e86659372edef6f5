/*
 * Strokes a glyph onto a transparent pixmap, then makes the grey version from the same pixels'
 * alpha, so both share one outline. Any kind other than bkOK gets the cross and the "abort-" name.
 * Nothing is kept between calls.
 */
#include "frame/glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

QString GlyphName(TBitBtnKind kind, int side)
{
    return QLatin1String(kind == TBitBtnKind::bkOK ? "ok-" : "abort-") + QString::number(side);
}

TGlyphImages DrawGlyph(TBitBtnKind kind, int side)
{
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    {
        // Scoped so that the painter has ended before toImage() reads the pixmap.
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // Coordinates lie on a 16-unit grid: side 32 scales by 2, making the 2.6 pen 5.2 pixels
        // wide.
        p.scale(side / 16.0, side / 16.0);
        QPainterPath path;
        if (kind == TBitBtnKind::bkOK) {
            path.moveTo(2.5, 8.5);
            path.lineTo(6.0, 12.0);
            path.lineTo(13.5, 3.5);
            p.setPen(QPen(QColor(0, 128, 0), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        } else {
            path.moveTo(3.5, 3.5);
            path.lineTo(12.5, 12.5);
            path.moveTo(12.5, 3.5);
            path.lineTo(3.5, 12.5);
            p.setPen(QPen(QColor(128, 0, 0), 2.6, Qt::SolidLine, Qt::RoundCap));
        }
        p.drawPath(path);
    }
    TGlyphImages images;
    images.Normal = pixmap.toImage();
    // Not premultiplied, so 150 can be written beside any alpha; premultiplied channels must not
    // exceed it.
    images.Disabled = images.Normal.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < images.Disabled.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(images.Disabled.scanLine(y));
        for (int x = 0; x < images.Disabled.width(); ++x)
            line[x] = qRgba(150, 150, 150, qAlpha(line[x]));
    }
    return images;
}
