#include "frame/controls.h"

#include "frame/convert.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleHints>
#include <QValidator>
#include <QTextLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>

#include <limits>

// --- keys ------------------------------------------------------------------

bool IsEnterKey(const QKeyEvent *event)
{
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
           && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool IsFreshEnter(const QKeyEvent *event)
{
    return IsEnterKey(event) && !event->isAutoRepeat();
}

// --- label -----------------------------------------------------------------

TLabel::TLabel(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText); // a pupil's "<b>" stays text
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setAutoFillBackground(true);  // opaque: covers what lies under it
    setFocusPolicy(Qt::NoFocus);
}

void TLabel::SetCaption(const QString &caption)
{
    setText(caption);
    AdjustSize();
}

void TLabel::SetWordWrap(bool wrap)
{
    setWordWrap(wrap);
    AdjustSize();
}

void TLabel::AdjustSize()
{
    if (wordWrap()) {
        resize(width(), heightForWidth(width()));
        return;
    }
    const QFontMetrics metrics(font());
    const QSize size = metrics.size(0, text());
    resize(size.width(), std::max(size.height(), metrics.height()));
}

QRect TLabel::CharacterRect(int position) const
{
    QTextLayout layout(text(), font());
    QTextOption option(alignment());
    option.setWrapMode(wordWrap() ? QTextOption::WordWrap : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(wordWrap() ? width() : 1e6);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    const QTextLine line = layout.lineForTextPosition(position);
    if (!line.isValid())
        return QRect();
    const qreal left = line.cursorToX(position);
    const qreal right = line.cursorToX(position + 1);
    return QRectF(QPointF(left, line.y()), QPointF(right, line.y() + line.height())).toAlignedRect();
}

// --- edit box --------------------------------------------------------------

namespace {

// Every change of an edit box's text passes here before it is taken (a
// validator may rewrite the text it is given): line and paragraph breaks
// become spaces, a CR LF pair one space, as a single-line box shows them.
class SingleLine : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString &text, int &cursor) const override
    {
        qsizetype i = 0;
        for (; i < text.size() && !isBreak(text[i]); ++i) {
        }
        if (i == text.size())
            return Acceptable;
        const int at = cursor;
        QString line;
        line.reserve(text.size());
        line.append(QStringView(text).left(i));
        for (; i < text.size(); ++i) {
            if (!isBreak(text[i])) {
                line.append(text[i]);
                continue;
            }
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
                if (i + 1 < at)
                    --cursor; // the LF taken out stood before the cursor
                ++i;
            }
            line.append(u' ');
        }
        text = line;
        return Acceptable;
    }

private:
    // The mandatory breaks of Unicode's line breaking rules.
    static bool isBreak(QChar c)
    {
        switch (c.unicode()) {
        case 0x000A: case 0x000B: case 0x000C: case 0x000D: case 0x0085: case 0x2028: case 0x2029:
            return true;
        default:
            return false;
        }
    }
};

} // namespace

TEdit::TEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setMaxLength(MaxLength);
    setValidator(new SingleLine(this));
    connect(this, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text == m_text)
            return; // an edit that changed nothing, such as pasting nothing
        m_text = text;
        if (OnChange)
            OnChange();
    });
}

// --- option ----------------------------------------------------------------

TRadioButton::TRadioButton(QWidget *parent)
    : QRadioButton(parent)
{
    connect(this, &QAbstractButton::toggled, this, [this](bool checked) {
        if (checked && OnClick)
            OnClick();
    });
}

bool TRadioButton::focusNextPrevChild(bool next)
{
    if (!isEnabled() && hasFocus()) {
        window()->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return QRadioButton::focusNextPrevChild(next);
}

bool TRadioButton::hitButton(const QPoint &pos) const
{
    return rect().contains(pos);
}

void TRadioButton::FitCaptionHeight()
{
    const int needed = fontMetrics().height();
    if (needed <= height())
        return;
    const int top = y() - (needed - height()) / 2;
    setGeometry(x(), top, width(), needed);
}

// --- bitmap button ---------------------------------------------------------

namespace {

QPixmap drawGlyph(TBitBtnKind kind, int side)
{
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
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
    if (m_shownAt != 0 && time >= m_shownAt
        && time - m_shownAt < quint64(QGuiApplication::styleHints()->mouseDoubleClickInterval())) {
        event->accept(); // taken, so that nothing under the button gets it either
        return;
    }
    QPushButton::mousePressEvent(event);
}

// --- picture ---------------------------------------------------------------

TImage::TImage(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void TImage::SetPicture(TJPEGImage picture)
{
    m_picture = std::move(picture);
    Prepare();
}

void TImage::SetStretch(bool stretch)
{
    m_stretch = stretch;
    Prepare();
}

void TImage::Prepare()
{
    const QImage &image = m_picture.Image();
    m_shown = (m_stretch && !image.isNull() && !size().isEmpty())
                  ? image.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                  : image;
    update();
}

void TImage::resizeEvent(QResizeEvent *)
{
    if (m_stretch)
        Prepare();
}

void TImage::paintEvent(QPaintEvent *)
{
    if (m_shown.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, m_shown);
}

// --- progress bar ----------------------------------------------------------

// The classic segmented bar, drawn by the plain "Windows" style: it looks like
// the bar the quiz was designed with, and it repaints several times faster
// than the default style's gradient bar on every tick of the clock.
namespace {
QStyle *barStyle()
{
    static QPointer<QStyle> style;
    if (!style) {
        style = QStyleFactory::create(QStringLiteral("Windows"));
        if (style)
            style->setParent(qApp);
    }
    return style;
}
} // namespace

TProgressBar::TProgressBar(QWidget *parent)
    : QProgressBar(parent)
{
    if (QStyle *style = barStyle())
        setStyle(style);
    setTextVisible(false);
    setMinimum(0);
}

void TProgressBar::SetPosition(int position)
{
    setValue(std::clamp(position, minimum(), maximum()));
}

// --- timer -----------------------------------------------------------------

TTimer::TTimer(QObject *parent)
    : QObject(parent)
{
}

void TTimer::SetInterval(int interval)
{
    if (interval == m_interval)
        return;
    m_interval = interval;
    if (interval <= 0)
        m_timer.stop();
    else
        m_timer.start(interval, Qt::PreciseTimer, this);
}

int TTimer::RemainingTime() const
{
    if (!m_timer.isActive())
        return -1;
    return QAbstractEventDispatcher::instance()->remainingTime(m_timer.timerId());
}

void TTimer::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    if (OnTimer)
        OnTimer();
}

// --- group box -------------------------------------------------------------

TGroupBox::TGroupBox(QWidget *parent)
    : QGroupBox(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

// --- text counters ---------------------------------------------------------

void Increment(TLabel *counter)
{
    counter->SetCaption(IntToStr(StrToInt(counter->Caption()) + 1));
}

void Decrement(TLabel *counter)
{
    counter->SetCaption(IntToStr(StrToInt(counter->Caption()) - 1));
}
