#include "frame/label.h"

#include "frame/convert.h"

#include <QPainter>
#include <cmath>
#include <limits>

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
        if (IsLineBreak(drawn[i]))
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
        if (c.category() == QChar::Other_Control || IsLineBreak(c))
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
    PlaceUnit();
}

void TLabel::SetUnit(TLabel *unit)
{
    m_unit = unit;
    m_unitLeft = unit->x();
    PlaceUnit();
}

void TLabel::PlaceUnit()
{
    if (!m_unit)
        return;
    const int spaced = x() + width() + fontMetrics().horizontalAdvance(QLatin1Char(' '));
    m_unit->move(std::max(m_unitLeft, spaced), m_unit->y());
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
