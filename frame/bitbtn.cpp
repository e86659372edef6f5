#include "frame/bitbtn.h"

#include "frame/glyphs.h"
#include "frame/keys.h"
#include "frame/resourcebytes.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleHints>

#include <cstring>

namespace {

// The glyph as the build drew it (draw_glyphs), or a null image.
QImage drawnAtBuild(const QString &name, int side, QImage::Format format)
{
    const QByteArrayView bytes = UnpackedResource(QStringLiteral(":/frame/glyphs/") + name);
    if (bytes.size() != qsizetype(side) * side * 4)
        return {};
    QImage image(side, side, format);
    if (!image.isNull())
        std::memcpy(image.bits(), bytes.data(), std::size_t(bytes.size()));
    return image;
}

QIcon glyphIcon(TBitBtnKind kind)
{
    QIcon icon;
    for (int side : kGlyphSides) {
        const QString name = GlyphName(kind, side);
        TGlyphImages glyph{drawnAtBuild(name, side, QImage::Format_ARGB32_Premultiplied),
                           drawnAtBuild(name + QLatin1String("-disabled"), side, QImage::Format_ARGB32)};
        if (glyph.Normal.isNull() || glyph.Disabled.isNull())
            glyph = DrawGlyph(kind, side);
        icon.addPixmap(QPixmap::fromImage(glyph.Normal), QIcon::Normal);
        icon.addPixmap(QPixmap::fromImage(glyph.Disabled), QIcon::Disabled);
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
