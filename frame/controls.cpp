#include "frame/controls.h"

#include "frame/convert.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleHints>
#include <QThreadPool>
#include <QValidator>

#include <cmath>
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

namespace {

// A run of this many spaces in a word-wrapping caption ends its line: the
// designs push a sentence onto a line of its own with such a run, sized for
// the designed face; spacing inside a line (room left for an index) is never
// longer than two spaces.
constexpr int kLineEndingRun = 8;

// Of a one-line caption, at most this much is laid out: many times what any
// window can show, so that a caption of any length costs the same to draw.
constexpr qsizetype kLaidOutLength = 4096;

// Layouts a label keeps of the captions it showed lately: a minute's worth
// of a counter's seconds.
constexpr std::size_t kRecentLayouts = 64;

constexpr QChar kFirstStrongIsolate(0x2068);
constexpr QChar kPopDirectionalIsolate(0x2069);
constexpr QChar kEllipsis(0x2026);
constexpr QChar kZeroWidthSpace(0x200b);

// The mandatory breaks of Unicode's line breaking rules.
bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == QChar(0x85) || c == QChar::LineSeparator
        || c == QChar::ParagraphSeparator;
}

// The caption of a word-wrapping label as laid out, position for position:
// a line break ends a line, and so does a long run of spaces, which becomes a
// line separator and zero-width spaces (no gap on either line).
QString wrappedText(const QString &caption)
{
    QString drawn = caption;
    qsizetype run = 0;
    for (qsizetype i = 0; i <= drawn.size(); ++i) {
        if (i < drawn.size() && drawn[i] == u' ') {
            ++run;
            continue;
        }
        if (run >= kLineEndingRun) {
            for (qsizetype j = i - run; j < i; ++j)
                drawn[j] = kZeroWidthSpace;
            if (i < drawn.size()) // at the very end it ends nothing
                drawn[i - run] = QChar::LineSeparator;
        }
        run = 0;
        if (i == drawn.size())
            break;
        if (isLineBreak(drawn[i]))
            drawn[i] = (drawn[i] == u'\r' && i + 1 < drawn.size() && drawn[i + 1] == u'\n') ? QChar(u' ')
                                                                                            : QChar::LineSeparator;
    }
    return drawn;
}

bool isIsolateInitiator(QChar c)
{
    return c == QChar(0x2066) || c == QChar(0x2067) || c == kFirstStrongIsolate;
}

// How many isolates `text` opens and leaves open.
int openIsolates(const QString &text)
{
    int open = 0;
    for (QChar c : text) {
        if (isIsolateInitiator(c))
            ++open;
        else if (c == kPopDirectionalIsolate && open > 0)
            --open;
    }
    return open;
}

// The caption of a one-line label as laid out: its beginning, with line breaks
// and other control characters as spaces, and with no isolate closed that the
// text did not open (the label closes those it leaves open). `cut` tells whether some was left off.
QString lineText(const QString &caption, bool *cut)
{
    qsizetype length = caption.size();
    *cut = length > kLaidOutLength;
    if (*cut) {
        length = kLaidOutLength;
        if (caption[length - 1].isHighSurrogate())
            --length;
    }
    QString drawn = caption.left(length);
    int isolates = 0; // open isolates of the text's own
    for (QChar &c : drawn) {
        if (c.category() == QChar::Other_Control || isLineBreak(c))
            c = u' ';
        else if (isIsolateInitiator(c))
            ++isolates;
        else if (c == kPopDirectionalIsolate && isolates-- == 0) {
            // It would close the run the label isolates the text in.
            isolates = 0;
            c = kZeroWidthSpace;
        }
    }
    return drawn;
}

// Whether the text has anything the bidirectional algorithm orders other than
// left to right: right-to-left letters, Arabic digits, or direction controls.
// Without any, the text reads left to right alone as it would in an isolated
// run, and needs no isolate characters around it. No font has those, so each
// of them makes Qt look for it in every fallback font, once per font used.
bool needsIsolating(const QString &text)
{
    for (const char32_t c : text.toUcs4()) {
        switch (QChar::direction(c)) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirAN:
        case QChar::DirLRE:
        case QChar::DirLRO:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirPDF:
        case QChar::DirLRI:
        case QChar::DirRLI:
        case QChar::DirFSI:
        case QChar::DirPDI:
            return true;
        default:
            break;
        }
    }
    return false;
}

} // namespace

TLabel::TLabel(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText); // a pupil's "<b>" stays text
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setAutoFillBackground(true); // opaque: covers what lies under it
    setFocusPolicy(Qt::NoFocus);
    m_layout = std::make_unique<QTextLayout>();
    m_layout->setCacheEnabled(true);
}

void TLabel::SetCaption(const QString &caption)
{
    if (caption == text())
        return; // laid out and drawn already
    setText(caption);
    AdjustSize();
}

void TLabel::SetWordWrap(bool wrap)
{
    setWordWrap(wrap);
    AdjustSize();
}

// Lines lie one font cell (ascent and descent) apart, as the form library
// draws them: a font of cell height 20 gives lines 20 pixels apart.
int TLabel::LineStep() const
{
    return QFontMetrics(font()).height();
}

// The width up to the right edge of what holds the label: the inside of a
// group box's frame, or the window's client area.
int TLabel::Room() const
{
    const QWidget *holder = parentWidget();
    return holder ? std::max(0, holder->contentsRect().right() + 1 - x()) : std::numeric_limits<int>::max();
}

void TLabel::Layout()
{
    LaidOutFor wanted{text(), font(), wordWrap(), wordWrap() ? width() : Room()};
    if (wanted == m_laidOutFor)
        return; // laid out and drawn as it is
    // The layout in use joins the recent ones; one of those may be the one wanted.
    m_recent.emplace_back(std::move(m_laidOutFor), std::move(m_layout));
    const auto known = std::find_if(m_recent.begin(), m_recent.end(),
                                    [&wanted](const auto &recent) { return recent.first == wanted; });
    if (known != m_recent.end()) {
        m_laidOutFor = std::move(known->first);
        m_layout = std::move(known->second);
        m_recent.erase(known);
        m_offset = !m_laidOutFor.Wrap && m_layout->text().startsWith(kFirstStrongIsolate) ? 1 : 0;
        update();
        return;
    }
    if (m_recent.size() > kRecentLayouts)
        m_recent.erase(m_recent.begin());
    m_laidOutFor = std::move(wanted);
    m_layout = std::make_unique<QTextLayout>();
    m_layout->setCacheEnabled(true);
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setTextDirection(Qt::LeftToRight);
    const int step = LineStep();
    const auto layOut = [&](const QString &drawn) {
        m_layout->setText(drawn);
        m_layout->setFont(font());
        m_layout->setTextOption(option);
        m_layout->beginLayout();
        int top = 0;
        for (QTextLine line = m_layout->createLine(); line.isValid(); line = m_layout->createLine()) {
            line.setLineWidth(wordWrap() ? width() : std::numeric_limits<int>::max() / 256);
            line.setPosition(QPointF(0, top));
            top += step;
        }
        m_layout->endLayout();
    };
    if (wordWrap()) {
        option.setWrapMode(QTextOption::WordWrap);
        m_offset = 0;
        layOut(wrappedText(text()));
        update();
        return;
    }
    option.setWrapMode(QTextOption::NoWrap);
    m_offset = 1;
    bool cut = false;
    QString drawn = lineText(text(), &cut);
    const auto isolated = [](const QString &run) {
        return kFirstStrongIsolate + run + QString(openIsolates(run), kPopDirectionalIsolate) + kPopDirectionalIsolate;
    };
    const int room = m_laidOutFor.Room;
    // The whole caption first: it nearly always fits, and is then shaped once.
    if (!cut) {
        const bool plain = !needsIsolating(drawn);
        m_offset = plain ? 0 : 1;
        layOut(plain ? drawn : isolated(drawn));
        if (m_layout->lineCount() == 0 || m_layout->lineAt(0).naturalTextWidth() <= room) {
            update();
            return;
        }
        m_offset = 1;
    }
    // The ellipsis of a cut text stands outside the isolated run, so it is
    // always at the right edge, whatever the text's direction.
    QString elided = QFontMetricsF(font()).elidedText(drawn, Qt::ElideRight, room);
    if (elided.endsWith(kEllipsis))
        elided.chop(1);
    layOut(isolated(elided) + kEllipsis);
    update();
}

void TLabel::AdjustSize()
{
    Layout();
    const int lines = std::max(1, m_layout->lineCount());
    if (wordWrap()) {
        resize(width(), lines * LineStep());
        return;
    }
    const int natural = m_layout->lineCount() > 0 ? std::ceil(m_layout->lineAt(0).naturalTextWidth()) : 0;
    resize(std::min(natural, Room()), LineStep());
}

void TLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        AdjustSize();
}

void TLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    if (wordWrap() && event->size().width() != event->oldSize().width())
        Layout();
}

void TLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    m_layout->draw(&painter, QPointF(0, 0));
}

QRect TLabel::CharacterRect(int position) const
{
    const int drawn = position + m_offset;
    const QTextLine line = m_layout->lineForTextPosition(drawn);
    if (!line.isValid() || drawn >= m_layout->text().size())
        return QRect();
    const qreal left = line.cursorToX(drawn);
    const qreal right = line.cursorToX(drawn + 1);
    return QRectF(QPointF(left, line.y()), QPointF(right, line.y() + LineStep())).toAlignedRect();
}

QList<TLabel::DrawnLine> TLabel::DrawnLines() const
{
    QList<DrawnLine> lines;
    const QString drawn = m_layout->text();
    for (int i = 0; i < m_layout->lineCount(); ++i) {
        const QTextLine line = m_layout->lineAt(i);
        const int start = std::max(line.textStart(), m_offset);
        const int end = line.textStart() + line.textLength();
        const QString text = drawn.mid(start, end - start);
        lines.append({start - m_offset, qRound(line.y()), text});
    }
    return lines;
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
        for (; i < text.size() && !isLineBreak(text[i]); ++i) { }
        if (i == text.size())
            return Acceptable;
        const int at = cursor;
        QString line;
        line.reserve(text.size());
        line.append(QStringView(text).left(i));
        for (; i < text.size(); ++i) {
            if (!isLineBreak(text[i])) {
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
    if (stretch == m_stretch)
        return;
    m_stretch = stretch;
    Prepare();
}

// Scales a stretched picture to the control's size on the picture worker, off
// the path of the window's first paint, where the picture is still decoding
// or large; the control takes the result when it is first drawn. Nothing to
// scale (no picture yet, no size) starts no task.
void TImage::Prepare()
{
    m_ready = false;
    m_scaling = {};
    m_preparedFor = size();
    if (m_stretch && !size().isEmpty() && !m_picture.Unset()) {
        auto promise = std::make_shared<std::promise<QImage>>();
        m_scaling = promise->get_future().share();
        PictureWorker()->start([promise, picture = m_picture, size = size()] {
            const QImage &image = picture.Image();
            promise->set_value(image.isNull() ? image
                                              : image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        });
    }
    update();
}

const QImage &TImage::Shown()
{
    if (!m_ready) {
        m_shown = m_scaling.valid() ? m_scaling.get() : m_picture.Image();
        m_scaling = {};
        m_ready = true;
    }
    return m_shown;
}

void TImage::resizeEvent(QResizeEvent *event)
{
    // A window's first show delivers the size set while it was built, which
    // the picture is already being scaled to.
    if (m_stretch && event->size() != m_preparedFor)
        Prepare();
}

void TImage::paintEvent(QPaintEvent *)
{
    const QImage &shown = Shown();
    if (shown.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, shown);
}

// --- progress bar ----------------------------------------------------------

// The classic segmented bar, drawn by the plain "Windows" style: it looks like
// the bar the quiz was designed with, and it repaints several times faster
// than the default style's gradient bar on every tick of the clock. The group
// box takes the same style (see there).
namespace {
QStyle *classicStyle()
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
    if (QStyle *style = classicStyle())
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

// Drawn the classic way, by the plain "Windows" style: an etched frame with
// its title on the top line, and nothing filled inside, so the controls in it
// stand on the window's own face colour, as their opaque labels do.
TGroupBox::TGroupBox(QWidget *parent)
    : QGroupBox(parent)
{
    if (QStyle *style = classicStyle())
        setStyle(style);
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
