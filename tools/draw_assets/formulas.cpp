// The four candidate formulas of the n-th term, typeset by hand: italic serif
// letters, upright digits and operators, lowered smaller indices.

#include "tools/draw_assets/drawing.h"
#include "tools/draw_assets/pictures.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPen>

#include <array>
#include <vector>

namespace draw_assets {
namespace {

const QColor kFormulaGround{0xef, 0xef, 0xef}; // the windows' face, so the rows sit on the window itself
const QColor kFormulaInk{Qt::black};
const QString kFace = QStringLiteral("Liberation Serif");
constexpr int kMainPixels = 18;
constexpr int kIndexPixels = 11;
constexpr qreal kIndexDrop = 4.5;     // how far an index sits below the baseline
constexpr qreal kLeftEdge = 4.0;
// Regular serif stems come out about 1.3 px wide at this size and look grey on
// the grey ground; a hairline stroke round every glyph makes them read black.
constexpr qreal kInkSpread = 0.45;
constexpr std::array<qreal, 4> kRowCentres{13.0, 50.0, 87.0, 124.0};

// Spacing, in px, as a typesetter would put it: a medium space around binary
// operators, a thicker one around "=", a hair after an italic letter that is
// followed by an upright glyph so the slant does not touch it.
constexpr qreal kRelationSpace = 4.0;
constexpr qreal kOperatorSpace = 3.0;
constexpr qreal kItalicCorrection = 1.0;

enum class Kind { Letter, Upright, Index, Space };

struct Piece {
    Kind kind;
    QString text; // for Space: unused
    qreal space = 0;
};

Piece letter(const char* s) { return {Kind::Letter, QString::fromUtf8(s)}; }
Piece upright(const char* s) { return {Kind::Upright, QString::fromUtf8(s)}; }
Piece index(const char* s) { return {Kind::Index, QString::fromUtf8(s)}; }
Piece space(qreal px) { return {Kind::Space, {}, px}; }

using Formula = std::vector<Piece>;

// a_n = a_1 <op> d(n − 1)
Formula termTimesDifference(const char* op)
{
    return {letter("a"), index("n"), space(kRelationSpace), upright("="), space(kRelationSpace),
            letter("a"), index("1"), space(kOperatorSpace), upright(op), space(kOperatorSpace),
            letter("d"), space(kItalicCorrection), upright("("), letter("n"),
            space(kOperatorSpace), upright("−"), space(kOperatorSpace), upright("1"),
            upright(")")};
}

// a_n = d + a_1(n − 1)
Formula differencePlusTerm()
{
    return {letter("a"), index("n"), space(kRelationSpace), upright("="), space(kRelationSpace),
            letter("d"), space(kOperatorSpace), upright("+"), space(kOperatorSpace),
            letter("a"), index("1"), space(kItalicCorrection), upright("("), letter("n"),
            space(kOperatorSpace), upright("−"), space(kOperatorSpace), upright("1"),
            upright(")")};
}

struct Faces {
    QFont letter = requireFont(kFace, kMainPixels, Weight::Regular, Slant::Italic);
    QFont upright = requireFont(kFace, kMainPixels);
    QFont index = requireFont(kFace, kIndexPixels, Weight::Regular, Slant::Italic);
    QFont indexDigit = requireFont(kFace, kIndexPixels);
};

bool isDigit(const QString& s) { return !s.isEmpty() && s.at(0).isDigit(); }

void typeset(QPainter& p, const Faces& faces, const Formula& formula, qreal centreY)
{
    // Row centre = middle of the digits' height, so rows line up by eye.
    const qreal digitHeight = QFontMetricsF(faces.upright).tightBoundingRect(QStringLiteral("1")).height();
    const qreal baseline = centreY + digitHeight / 2;

    QPainterPath ink;
    qreal x = kLeftEdge;
    for (const Piece& piece : formula) {
        if (piece.kind == Kind::Space) {
            x += piece.space;
            continue;
        }
        const QFont& font = piece.kind == Kind::Letter  ? faces.letter
                            : piece.kind == Kind::Upright ? faces.upright
                            : isDigit(piece.text)         ? faces.indexDigit
                                                          : faces.index;
        requireGlyphs(font, piece.text);
        const qreal y = piece.kind == Kind::Index ? baseline + kIndexDrop : baseline;
        ink.addPath(textPath(piece.text, font, QPointF(x, y)));
        x += QFontMetricsF(font).horizontalAdvance(piece.text);
    }
    p.setPen(QPen(kFormulaInk, kInkSpread, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(kFormulaInk);
    p.drawPath(ink);
}

} // namespace

QImage drawFormulas()
{
    QImage image = blankPicture(kFormulasSize, kFormulaGround);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    const Faces faces;
    const std::array<Formula, 4> rows{termTimesDifference("·"), termTimesDifference("+"),
                                      termTimesDifference("÷"), differencePlusTerm()};
    for (std::size_t i = 0; i < rows.size(); ++i)
        typeset(p, faces, rows[i], kRowCentres[i]);
    return image;
}

} // namespace draw_assets
