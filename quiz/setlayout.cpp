#include "quiz/setlayout.h"

#include "frame/controls.h"
#include "frame/font.h"

#include <QFontMetrics>
#include <QRegularExpression>

#include <cmath>

namespace {

using TKind = TRun::TKind;

// An option is one line drawn by the option itself, so its scripts are
// written with the characters Unicode has for them; others cannot be.
QString scriptCharacters(const QString &text, bool super)
{
    // The three strings run in parallel: a character's position in kPlain picks its script form.
    // Hyphen and minus sign both have an entry and give the same result. Each character must stay
    // a single UTF-16 unit, or the positions drift apart.
    static const QString kPlain = QStringLiteral("0123456789+-−=()nikm");
    static const QString kSub = QStringLiteral("₀₁₂₃₄₅₆₇₈₉₊₋₋₌₍₎ₙᵢₖₘ");
    static const QString kSuper = QStringLiteral("⁰¹²³⁴⁵⁶⁷⁸⁹⁺⁻⁻⁼⁽⁾ⁿⁱᵏᵐ");
    QString out;
    for (const QChar c : text) {
        const qsizetype at = kPlain.indexOf(c);
        // One character without a script form empties the whole result, which the caller reads as
        // "cannot be written".
        if (at < 0)
            return {};
        out += (super ? kSuper : kSub)[at];
    }
    return out;
}

// The text with room left after each scripted character, and the scripts.
void layOutText(const TRichText &text, TSetLayout &layout)
{
    const QFontMetrics textFont(DesignFont(TSetLayout::TextFont));
    const QFontMetrics scriptFont(DesignFont(TSetLayout::ScriptFont));
    const int space = std::max(1, textFont.horizontalAdvance(QChar(0xa0)));
    for (const TRun &run : text) {
        switch (run.Kind) {
        case TKind::Text:
            layout.Spoken += run.Text;
            if (!run.Bold && !run.Italic) {
                layout.Text += run.Text;
                break;
            }
            // Each bold or italic word drawn over room left for it, as a
            // script is; the spaces between words stay spaces, where lines
            // may break.
            for (const QString &piece : run.Text.split(QRegularExpression(QStringLiteral("(?<= )|(?= )")))) {
                if (piece.isEmpty() || piece == u" ") {
                    layout.Text += piece;
                    continue;
                }
                QFont font = DesignFont(TSetLayout::TextFont);
                font.setBold(run.Bold);
                font.setItalic(run.Italic);
                const int room = int(std::ceil(double(QFontMetrics(font).horizontalAdvance(piece)) / space));
                layout.Styled.push_back({piece, run.Bold, run.Italic, int(layout.Text.size())});
                layout.Text += QString(std::max(1, room), QChar(0xa0));
            }
            break;
        case TKind::Break:
            layout.Text += u'\n';
            layout.Spoken += u' ';
            break;
        case TKind::Sub:
        case TKind::Sup: {
            if (layout.Text.isEmpty() || layout.Text.back() == u'\n')
                layout.Text += QChar(0xa0); // a script at the start of a line follows a space
            layout.Scripts.push_back({run.Text, run.Kind == TKind::Sup, int(layout.Text.size()) - 1});
            // No-break spaces: the room stays on the line of its character,
            // and a long run of them ends no line.
            const int room = int(std::ceil(double(scriptFont.horizontalAdvance(run.Text)) / space));
            layout.Text += QString(room, QChar(0xa0));
            layout.Spoken += u' ' + run.Text + u' ';
            break;
        }
        }
    }
    layout.Spoken = layout.Spoken.simplified();
}

// Measured with a real label given the font, width and word wrap of the window's own, so that both
// break lines alike. The caption has to be set before AdjustSize.
int textHeight(const QString &text)
{
    TLabel label(nullptr);
    label.setFont(DesignFont(TSetLayout::TextFont));
    label.SetWordWrap(true);
    label.resize(TSetLayout::TextWidth, 1);
    label.SetCaption(text);
    label.AdjustSize();
    return label.height();
}

int answerHeight()
{
    TEdit edit(nullptr);
    edit.setFont(DesignFont(TSetLayout::OptionFont));
    return edit.sizeHint().height();
}

int optionWidth(const QString &caption)
{
    TRadioButton option(nullptr);
    option.setFont(DesignFont(TSetLayout::OptionFont));
    option.SetCaption(caption);
    return option.sizeHint().width();
}

// The height a second line of an option adds.
int optionLine()
{
    return QFontMetrics(DesignFont(TSetLayout::OptionFont)).lineSpacing();
}

// The caption broken at the last space where its first line fits `room`;
// empty when no space does.
QString wrapOnce(const QString &caption, int room)
{
    for (qsizetype at = caption.lastIndexOf(u' '); at > 0; at = caption.lastIndexOf(u' ', at - 1)) {
        const QString first = caption.left(at);
        if (optionWidth(first) <= room)
            return first + u'\n' + caption.mid(at + 1);
    }
    return {};
}

QString quoted(const QString &text)
{
    return QStringLiteral("«%1»").arg(text);
}

} // namespace

TSetLayout LayOutSetQuestion(const TSetQuestion &question, QSize picture)
{
    using L = TSetLayout;
    TSetLayout layout;
    layOutText(question.Text, layout);
    layout.TextBox = QRect(L::TextLeft, L::TextTop, L::TextWidth, layout.Text.isEmpty() ? 0 : textHeight(layout.Text));
    // Lines break between words only: a word wider than the box would be cut.
    const QFontMetrics textFont(DesignFont(L::TextFont));
    for (const QString &word : layout.Text.split(QRegularExpression(QStringLiteral("[ \\n]")), Qt::SkipEmptyParts))
        if (const int over = textFont.horizontalAdvance(word) - L::TextWidth; over > 0)
            layout.Problems << QStringLiteral("слово %1 шире окна на %2 пикс.: разбейте его пробелом")
                                   .arg(quoted(QString(word).replace(QChar(0xa0), QString())))
                                   .arg(over);
    int top = std::max(L::FirstRow, layout.TextBox.bottom() + 1 + L::Gap);

    const bool rows = !question.Options.empty() && question.Options.front().empty();
    const int count = int(question.Options.size());
    if (!question.Picture.isEmpty()) {
        // The room left for the picture: the window's width, and its height
        // less what comes under the picture.
        const int below = rows ? 0 : L::Gap + (question.Typed() ? answerHeight() : (count - 1) * L::OptionPitch + L::OptionHeight);
        const QSize room(L::Right + 1 - L::PictureLeft, std::max(1, L::Bottom + 1 - top - below));
        QSize shown = picture;
        if (shown.width() > room.width() || shown.height() > room.height())
            shown = picture.scaled(room, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        layout.PictureBox = QRect(QPoint(L::PictureLeft, top), shown);
        if (!rows)
            top = layout.PictureBox.bottom() + 1 + L::Gap;
    }
    if (question.Typed())
        layout.AnswerBox = QRect(L::OptionLeft, top, L::AnswerWidth, answerHeight());
    int extra = 0; // the second lines of the options above
    for (int i = 0; i < count && !question.Typed(); ++i) {
        const TRichText &option = question.Options[std::size_t(i)];
        TSetLayout::TOption placed;
        if (rows) {
            // Beside the middle of its row of the picture, as in the designs.
            const int middle = layout.PictureBox.top() + (2 * i + 1) * layout.PictureBox.height() / (2 * count);
            placed.Box = QRect(L::RowOptionLeft, middle - L::OptionHeight / 2 - 1, L::RowOptionWidth, L::OptionHeight);
            layout.Options.push_back(placed);
            continue;
        }
        for (const TRun &run : option) {
            if (run.Kind == TKind::Text) {
                placed.Caption += QString(run.Text).replace(u'&', QStringLiteral("&&"));
                continue;
            }
            const QString script = scriptCharacters(run.Text, run.Kind == TKind::Sup);
            if (script.isEmpty())
                layout.Problems << QStringLiteral("индекс %1 в варианте %2 не записать: в вариантах индексы бывают "
                                                  "только из цифр, знаков + − = ( ) и букв n, i, k, m")
                                       .arg(quoted(run.Text))
                                       .arg(i + 1);
            placed.Caption += script;
        }
        // A long option wraps onto a second line, between words; the
        // options under it move down by the line.
        const int room = L::Right + 1 - L::OptionLeft;
        int width = optionWidth(placed.Caption);
        int lines = 1;
        if (width > room) {
            const QString wrapped = wrapOnce(placed.Caption, room);
            if (!wrapped.isEmpty()) {
                placed.Caption = wrapped;
                width = optionWidth(wrapped);
                lines = 2;
            }
        }
        placed.Box = QRect(L::OptionLeft, top + i * L::OptionPitch + extra, width,
                           L::OptionHeight + (lines - 1) * optionLine());
        extra += (lines - 1) * optionLine();
        if (placed.Box.right() > L::Right)
            layout.Problems << QStringLiteral("вариант %1 %2 не помещается в окно по ширине и в две строки: "
                                              "он шире на %3 пикс.; сократите его")
                                   .arg(i + 1)
                                   .arg(quoted(QString(placed.Caption).replace(QStringLiteral("&&"), QStringLiteral("&")).replace(u'\n', u' ')))
                                   .arg(placed.Box.right() - L::Right);
        layout.Options.push_back(placed);
    }

    int bottom = layout.TextBox.bottom();
    if (!layout.PictureBox.isNull())
        bottom = std::max(bottom, layout.PictureBox.bottom());
    if (!layout.Options.empty())
        bottom = std::max(bottom, layout.Options.back().Box.bottom());
    if (!layout.AnswerBox.isNull())
        bottom = std::max(bottom, layout.AnswerBox.bottom());
    if (bottom > L::Bottom)
        layout.Problems << QStringLiteral("вопрос не помещается в окно по высоте: не хватает %1 пикс.; "
                                          "сократите текст, варианты или картинку")
                               .arg(bottom - L::Bottom);
    return layout;
}
