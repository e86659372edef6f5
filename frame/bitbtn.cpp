/*
 * Draws the stock glyphs in code and filters key and mouse presses before they can become clicks.
 * SetKind picks the icon, which buttons of the same kind share. Presses the overrides let through
 * end in QPushButton's clicked signal, which the constructor ties to OnClick.
 */
#include "frame/bitbtn.h"

#include "frame/keys.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleHints>

namespace {

QPixmap drawGlyph(TBitBtnKind kind, int side)
{
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Both paths are laid out on a 16-unit grid: at side 32 the scale is 2, so the 2.6 pen draws
    // 5.2 pixels wide.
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
    return pixmap;
}

QPixmap greyed(const QPixmap &pixmap)
{
    // This format is not premultiplied, so the colour can be replaced while alpha, and with it the
    // smooth edges, stays.
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgba(150, 150, 150, qAlpha(line[x]));
    }
    return QPixmap::fromImage(image);
}

QIcon glyphIcon(TBitBtnKind kind)
{
    QIcon icon;
    for (int side : {16, 32}) {
        const QPixmap pixmap = drawGlyph(kind, side);
        icon.addPixmap(pixmap, QIcon::Normal);
        icon.addPixmap(greyed(pixmap), QIcon::Disabled);
    }
    return icon;
}

} // namespace

TBitBtn::TBitBtn(QWidget *parent)
    : QPushButton(parent)
{
    setAutoDefault(false);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (OnClick)
            OnClick();
    });
}

void TBitBtn::SetKind(TBitBtnKind kind)
{
    m_kind = kind;
    if (kind == TBitBtnKind::bkCustom) {
        setIcon(QIcon());
        return;
    }
    // Built on the first call for a stock kind, not at program start, because a QPixmap needs the
    // application object.
    static const QIcon ok = glyphIcon(TBitBtnKind::bkOK);
    static const QIcon abort = glyphIcon(TBitBtnKind::bkAbort);
    setIcon(kind == TBitBtnKind::bkOK ? ok : abort);
    setIconSize(QSize(16, 16));
}

// Enter on a focused button presses that button; Enter held down, or with a
// modifier, presses nothing, here or on the window's default button. Space
// presses it on release (the button's own rule), never on a repeat.
void TBitBtn::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (IsFreshEnter(event))
            click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void TBitBtn::mousePressEvent(QMouseEvent *event)
{
    const quint64 time = event->timestamp();
    // With m_shownAt 1000 and an interval of 400, a press at 1399 is swallowed and one at 1400
    // counts. A swallowed press never puts the button down, so its release clicks nothing.
    if (m_shownAt != 0 && time >= m_shownAt
        && time - m_shownAt < quint64(QGuiApplication::styleHints()->mouseDoubleClickInterval())) {
        event->accept(); // taken, so that nothing under the button gets it either
        return;
    }
    QPushButton::mousePressEvent(event);
}
