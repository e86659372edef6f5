/*
 * Lays the report out on A4 pages and turns it into a PDF, in memory or in a file. PaintReport
 * runs the same layout twice, first without a painter to learn the number of pages, then with one
 * to draw them with "page N of M". The sections share a cursor, Y, which each moves down past what
 * it wrote, and Repeat, which newPage calls to head a continued page. Both passes must move Y
 * alike, so drawing depends on Painter but movement never does.
 */
#include "reports/report.h"

#include "reports/builder.h"
#include "reports/chart.h"
#include "reports/classtable.h"
#include "reports/render.h"
#include "reports/teacherfile.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QBuffer>
#include <QRegularExpression>

#include <functional>

namespace {

const QColor kFlagColour(0xb0, 0x00, 0x00);

QString dayText(const QDate &date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

QString rangeText(const QDate &from, const QDate &to)
{
    // An invalid `from` stands for no records at all, so `to` is not looked at then.
    if (!from.isValid())
        return QStringLiteral("записей нет");
    return from == to ? dayText(from) : QStringLiteral("с %1 по %2").arg(dayText(from), dayText(to));
}

// A table's column: its header, its width in millimetres (0: what the others leave) and its alignment.
struct TColumn {
    QString Header;
    double Width;
    bool Right;
};

// Lays the report out page by page; with no painter it only counts the pages.
class TReportLayout {
public:
    // Reads the device's size and resolution once, so the page layout and resolution must be set
    // before this object is made. A layout serves for one Run, as Number is never set back.
    TReportLayout(QPagedPaintDevice &device, QPainter *painter, int pages)
        : Device(device)
        , Painter(painter)
        , Pages(pages)
    {
        const double mm = device.logicalDpiY() / 25.4;
        // Device units in a millimetre: 300 dpi gives 300 / 25.4, about 11.8. Lengths given in
        // millimetres are multiplied by it.
        Mm = mm;
        Page = QRectF(0, 0, device.width(), device.height());
        // The lowest 8 mm of the page are kept for the footer; room() fills only down to here.
        Body = Page.adjusted(0, 0, 0, -8 * mm);
        Text = font(9);
        Small = font(8);
        Bold = font(9, true);
        SmallBold = font(8, true);
        Heading = font(13, true);
        Subheading = font(11, true);
    }

    int Run(const std::vector<TReportInput> &inputs)
    {
        Single = inputs.size() == 1;
        title(inputs);
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            Input = &inputs[i];
            if (i > 0)
                newPage();
            // Comes before the tables, because classes() and analysis() extend the Repeat it
            // installs and put it back when they are done.
            setHeading();
            classes();
            figures();
            analysis();
            skipped();
        }
        signature();
        // newPage writes the footer of the page it leaves, so the last page needs its own call.
        footer();
        return Number;
    }

private:
    QFont font(double points, bool bold = false) const
    {
        QFont f(QStringLiteral("Liberation Sans"));
        f.setPointSizeF(points);
        f.setBold(bold);
        return f;
    }
    // Measured for the device, so the result is in the same units as Y and is the same with and
    // without a painter.
    double lineOf(const QFont &f) const { return QFontMetricsF(f, &Device).height(); }

    void newPage()
    {
        // Has to come before Device.newPage() and ++Number, or the footer would land on the next
        // page with the wrong number.
        footer();
        if (Painter)
            Device.newPage();
        ++Number;
        // Reset before Repeat runs, as Repeat writes at Y and moves it down. Repeat must not call
        // room() or paragraph(): they could start another page from inside this one.
        Y = 0;
        if (Repeat)
            Repeat();
    }
    // Makes room for `height` on this page, or starts the next one.
    void room(double height)
    {
        // A4 with the margins set in PaintReport leaves 270 mm, 262 of them for the body, so a
        // block of 20 mm at 250 mm goes to the next page. Y > 0 stops a block taller than a page
        // from leaving an empty page before it.
        if (Y + height > Body.height() && Y > 0)
            newPage();
    }
    void text(const QRectF &where, const QFont &f, const QString &words, int flags = Qt::AlignLeft | Qt::AlignVCenter,
              const QColor &colour = Qt::black)
    {
        // Leaves Y alone in either pass; the caller moves it on, outside any test of Painter.
        if (!Painter)
            return;
        Painter->setFont(f);
        Painter->setPen(colour);
        // One line, shortened with an ellipsis to fit. Printable is applied here, so callers hand
        // over the text as it is.
        const QString shown = QFontMetricsF(f, &Device).elidedText(Printable(words), Qt::ElideRight, where.width());
        Painter->drawText(where, flags, shown);
    }
    // Wrapped at word boundaries, or anywhere where one word is wider than the column.
    int wrapFlags(const QFont &f, double width, const QString &words) const
    {
        const QFontMetricsF metrics(f, &Device);
        // Lines break at spaces and after hyphens; only a longer piece is broken anywhere.
        static const QRegularExpression breaks(QStringLiteral("[ \\-‐–—]"));
        // One piece that is too wide is enough to let the whole text break anywhere, not just that
        // piece.
        for (const QString &word : words.split(breaks, Qt::SkipEmptyParts))
            if (metrics.horizontalAdvance(word) > width)
                return Qt::TextWordWrap | Qt::TextWrapAnywhere;
        return Qt::TextWordWrap;
    }
    // Wrapped over as many lines as it takes, never cut.
    double wrappedHeight(const QFont &f, double width, const QString &words) const
    {
        // Must use the same font, width, flags and Printable text as the drawing, or the room set
        // aside would not match the lines drawn. The height of 1e6 only means "no limit".
        const QString shown = Printable(words);
        return QFontMetricsF(f, &Device)
            .boundingRect(QRectF(0, 0, width, 1e6), wrapFlags(f, width, shown), shown)
            .height();
    }
    // Measures, makes room, draws and moves Y, in that order. The paragraph is not split: if it
    // does not fit, the whole of it moves to the next page.
    double paragraph(const QFont &f, const QString &words, const QColor &colour = Qt::black, double indent = 0)
    {
        const double width = Page.width() - indent;
        const double height = wrappedHeight(f, width, words);
        room(height);
        if (Painter) {
            Painter->setFont(f);
            Painter->setPen(colour);
            Painter->drawText(QRectF(indent, Y, width, height),
                              wrapFlags(f, width, Printable(words)) | Qt::AlignLeft | Qt::AlignTop, Printable(words));
        }
        Y += height;
        return height;
    }
    void rule(double y, double weight = 0.2)
    {
        // Draws at the given height and takes no room of its own; the weight is in millimetres.
        if (Painter) {
            Painter->setPen(QPen(Qt::black, weight * Mm));
            Painter->drawLine(QPointF(0, y), QPointF(Page.width(), y));
        }
    }

    // The first page's title: every set, class and date the report holds.
    void title(const std::vector<TReportInput> &inputs)
    {
        QStringList sets, classes;
        QDate from, to;
        int records = 0;
        for (const TReportInput &input : inputs) {
            sets << QStringLiteral("«%1»").arg(input.Title);
            // Classes keep the order in which they first appear, and one that took several tests
            // is named once.
            for (const TClassFigures &figures : input.ByClass)
                if (!classes.contains(figures.Grade))
                    classes << figures.Grade;
            // A set without records has no valid dates and must not take part in the range; the
            // first set with dates starts it.
            if (input.From.isValid()) {
                from = from.isValid() ? std::min(from, input.From) : input.From;
                to = to.isValid() ? std::max(to, input.To) : input.To;
            }
            records += int(input.Rows.size());
        }
        const double line = lineOf(Heading);
        text(QRectF(0, Y, Page.width(), line), Heading,
             sets.size() > 1 ? QStringLiteral("Результаты тестов") : QStringLiteral("Результаты теста %1").arg(sets.value(0)));
        Y += line * 1.2;
        // One set: its own heading below says the rest.
        if (sets.size() > 1) {
            paragraph(Text, QStringLiteral("Тесты: %1.").arg(sets.join(QStringLiteral(", "))));
            paragraph(Text, QStringLiteral("Классы: %1. Даты: %2. Записей: %3.")
                                .arg(classes.isEmpty() ? QStringLiteral("—") : classes.join(QStringLiteral(", ")),
                                     rangeText(from, to))
                                .arg(records));
        }
        Y += lineOf(Text) * 0.6;
    }

    // The heading of one set, repeated at the top of each of its pages.
    void setHeading()
    {
        const TReportInput *input = Input;
        // Only stored here and run by newPage on later pages, so it has to move Y below the line
        // it writes, or the table would be drawn over it.
        Repeat = [this, input] {
            text(QRectF(0, Y, Page.width(), lineOf(Small)), Small,
                 QStringLiteral("Тест «%1», %2").arg(input->Title, rangeText(input->From, input->To)));
            Y += lineOf(Small) * 1.4;
        };
        // Asks for six lines, more than the heading itself, so that it does not stand alone at the
        // foot of a page.
        room(lineOf(Subheading) * 6);
        // With one set the report's title has already named it.
        if (!Single) {
            text(QRectF(0, Y, Page.width(), lineOf(Subheading)), Subheading,
                 QStringLiteral("Тест «%1»").arg(Input->Title));
            Y += lineOf(Subheading) * 1.2;
        }
        paragraph(Text, QStringLiteral("Классы: %1. Даты: %2. Записей: %3. Вопросов: %4. %5")
                            .arg(Input->Classes.isEmpty() ? QStringLiteral("—") : Input->Classes,
                                 rangeText(Input->From, Input->To))
                            .arg(Input->Rows.size())
                            .arg(Input->Set.Questions)
                            .arg(Input->Marks.Describe()));
        for (const QString &note : Input->Notes)
            paragraph(Small, QStringLiteral("⚠ ") + note, kFlagColour);
        Y += lineOf(Text) * 0.5;
    }

    // The class table's columns; the surname takes what the others leave.
    std::vector<TColumn> rowColumns() const
    {
        // The order must match the cells tableRow lists. The fixed widths add up to 124 mm, so on
        // the 180 mm between the margins the surname gets 56.
        return {{QStringLiteral("Фамилия"), 0, false},   {QStringLiteral("Баллы"), 17, true},
                {QStringLiteral("%"), 13, true},         {QStringLiteral("Отметка"), 15, true},
                {QStringLiteral("Окончание"), 21, false}, {QStringLiteral("Начало"), 29, false},
                {QStringLiteral("Время"), 12, true},     {QStringLiteral("Машина"), 17, false}};
    }
    std::vector<double> widthsOf(const std::vector<TColumn> &columns) const
    {
        // A column of width 0 takes all that the fixed ones leave, so a table can have one such
        // column; a second would be given the same rest again.
        double fixed = 0;
        for (const TColumn &c : columns)
            fixed += c.Width * Mm;
        std::vector<double> widths;
        for (const TColumn &c : columns)
            widths.push_back(c.Width > 0 ? c.Width * Mm : Page.width() - fixed);
        return widths;
    }
    // One row of cells; the cells of `wrap` wrap (never cut), the others are elided.
    double cellsHeight(const std::vector<TColumn> &columns, const QStringList &cells, const QFont &f, int wrap) const
    {
        // Only the column `wrap` can make a row higher than one line; an index outside the cells
        // leaves it at 1.25 lines. The 2 mm taken off are the gap cells() leaves after each
        // column, so both wrap alike.
        const std::vector<double> widths = widthsOf(columns);
        double height = lineOf(f) * 1.25;
        if (wrap >= 0 && wrap < cells.size())
            height = std::max(height, wrappedHeight(f, widths[std::size_t(wrap)] - 2 * Mm, cells[wrap]) + lineOf(f) * 0.25);
        return height;
    }
    void cells(const std::vector<TColumn> &columns, const QStringList &cells, const QFont &f, int wrap,
               const QColor &colour = Qt::black)
    {
        const std::vector<double> widths = widthsOf(columns);
        // Does not ask for room: the caller does that first, with cellsHeight and whatever has to
        // stay with the row.
        const double height = cellsHeight(columns, cells, f, wrap);
        double x = 0;
        for (qsizetype c = 0; c < cells.size() && std::size_t(c) < columns.size(); ++c) {
            const double width = widths[std::size_t(c)];
            const int align = (columns[std::size_t(c)].Right ? Qt::AlignRight : Qt::AlignLeft);
            const QRectF where(x, Y, width - 2 * Mm, height);
            if (c == wrap && Painter) {
                Painter->setFont(f);
                Painter->setPen(colour);
                // The small drop brings the first line level with the other cells in a row one
                // line high: those are centred in 1.25 lines and so start about an eighth of a
                // line down.
                Painter->drawText(where.adjusted(0, lineOf(f) * 0.12, 0, 0),
                                  align | Qt::AlignTop | wrapFlags(f, where.width(), Printable(cells[c])),
                                  Printable(cells[c]));
            } else {
                text(where, f, cells[c], align | Qt::AlignVCenter, colour);
            }
            x += width;
        }
        Y += height;
    }
    // A header that wraps its words over two lines rather than cutting them;
    // `group` names the columns from `first` to `last` together, above them.
    void header(const std::vector<TColumn> &columns, const QString &group = {}, std::size_t first = 0,
                std::size_t last = 0)
    {
        // Draws at Y without asking for room, which lets Repeat call it from newPage; other
        // callers make room beforehand.
        const std::vector<double> widths = widthsOf(columns);
        // `first` and `last` are both included and count only when there is a group name.
        if (!group.isEmpty()) {
            double x = 0;
            for (std::size_t c = 0; c < first; ++c)
                x += widths[c];
            double span = 0;
            for (std::size_t c = first; c <= last && c < widths.size(); ++c)
                span += widths[c];
            text(QRectF(x, Y, span, lineOf(SmallBold)), SmallBold, group, Qt::AlignRight | Qt::AlignVCenter);
            Y += lineOf(SmallBold);
        }
        double height = lineOf(SmallBold) * 1.25;
        // The tallest header sets the height for all; the shorter ones are aligned to the bottom,
        // next to the rule.
        for (std::size_t c = 0; c < columns.size(); ++c)
            height = std::max(height, wrappedHeight(SmallBold, widths[c] - 1 * Mm, columns[c].Header) + lineOf(Small) * 0.3);
        double x = 0;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            if (Painter) {
                Painter->setFont(SmallBold);
                Painter->setPen(Qt::black);
                Painter->drawText(QRectF(x, Y, widths[c] - 1 * Mm, height),
                                  (columns[c].Right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignBottom | Qt::TextWordWrap,
                                  columns[c].Header);
            }
            x += widths[c];
        }
        Y += height;
        rule(Y, 0.3);
    }

    // Per class a section: its table (the header on every page), its marks and its figures.
    void classes()
    {
        const std::vector<TColumn> columns = rowColumns();
        if (Input->Rows.empty()) {
            paragraph(Text, QStringLiteral("(записей нет)"));
            return;
        }
        for (const TClassFigures &figures : Input->ByClass) {
            const QString grade = figures.Grade;
            // Room for the class name, the table's header and the start of the rows, so that a
            // heading is not parted from its table.
            room(lineOf(Subheading) + lineOf(Bold) * 5);
            text(QRectF(0, Y, Page.width(), lineOf(Bold) * 1.3), Bold,
                 QStringLiteral("Класс %1").arg(grade.isEmpty() ? QStringLiteral("не указан") : grade));
            Y += lineOf(Bold) * 1.4;
            // Kept to be put back after the table. The new Repeat calls it first, so a continued
            // page shows the set, then the class, then the column headers. It is installed after
            // the class name is written, so only later pages say "продолжение".
            const auto before = Repeat;
            Repeat = [this, before, columns, grade] {
                before();
                text(QRectF(0, Y, Page.width(), lineOf(Bold) * 1.3), Bold,
                     QStringLiteral("Класс %1 (продолжение)").arg(grade));
                Y += lineOf(Bold) * 1.4;
                header(columns);
            };
            header(columns);
            for (const TReportRow &row : Input->Rows) {
                // figures.Grade is compared as it stands with the trimmed class of the record, so
                // it has to be trimmed already for its rows to be found. Rows keep the order of
                // Input->Rows.
                if (row.Found.Record.Grade.trimmed() != grade)
                    continue;
                tableRow(columns, row);
            }
            rule(Y);
            // Put back before the figures line: if that line moves to a new page, it comes under
            // the set's heading without column headers that have no rows.
            Repeat = before;
            Y += lineOf(Text) * 0.3;
            paragraph(Text, ClassFiguresLine(figures, Input->Set.Questions));
            Y += lineOf(Text) * 0.8;
        }
    }

    void tableRow(const std::vector<TColumn> &columns, const TReportRow &row)
    {
        const TQuizRecord &r = row.Found.Record;
        // One cell for each column of rowColumns, in the same order; the surname is cell 0, the
        // one that wraps.
        const QStringList list{r.Surname,         ScoreOutOf(row),       Share(row.Share()),           MarkText(row),
                               EndNameRu(r.End),  StartText(r.Started),  MinutesAndSeconds(r.Seconds), r.Machine};
        // The decision and the flags under the row, wrapped: they are never cut.
        QStringList under;
        if (!row.Decision.isEmpty())
            under << QStringLiteral("Решение учителя: %1").arg(row.Decision);
        for (const TFlag &flag : row.Flags)
            under << QStringLiteral("⚠ ") + flag.Text;
        const double indent = 6 * Mm;
        // Adds up just what the loop below will use, the 0.15 line after each paragraph included;
        // a change to one has to be made in the other.
        double underHeight = 0;
        for (const QString &each : under)
            underHeight += wrappedHeight(Small, Page.width() - indent, each) + lineOf(Small) * 0.15;
        // The row and its remarks are reserved as one block, so a page does not end between them.
        // Only a block taller than a page is divided, by the room() inside paragraph().
        room(cellsHeight(columns, list, Text, 0) + underHeight);
        // Records the teacher left out are still listed, in grey.
        const QColor colour = row.Excluded ? QColor(0x70, 0x70, 0x70) : QColor(Qt::black);
        cells(columns, list, Text, 0, colour);
        for (const QString &each : under) {
            paragraph(Small, each, kFlagColour, indent);
            Y += lineOf(Small) * 0.15;
        }
    }

    void figures()
    {
        // With one class its own line has given the figures already.
        if (Input->ByClass.size() > 1) {
            room(lineOf(Bold) * 3);
            paragraph(Bold, QStringLiteral("Итого по тесту"));
            paragraph(Text, ClassFiguresLine(Input->All, Input->Set.Questions));
            Y += lineOf(Text) * 0.5;
        }
        const double chartHeight = 55 * Mm;
        // The heading and the chart are reserved together, so the title cannot stay behind on the
        // page before.
        room(chartHeight + lineOf(Bold) * 1.5);
        paragraph(Bold, QStringLiteral("Распределение баллов"));
        if (Painter) {
            Painter->setFont(Small);
            Painter->setPen(Qt::black);
            PaintScoreHistogram(*Painter, QRectF(0, Y, Page.width(), chartHeight), Input->Histogram);
        }
        // Outside the test of Painter: the counting pass must leave the same space for the chart,
        // or the page total would be off.
        Y += chartHeight + lineOf(Text) * 0.5;
    }

    void analysis()
    {
        const TGroupStats &stats = Input->Stats;
        std::size_t options = 0;
        for (const TQuestionStats &q : stats.Questions)
            options = std::max(options, q.Chosen.size() - 1);
        std::vector<TColumn> columns{{QStringLiteral("№"), 8, true},
                                     {QStringLiteral("Вопрос"), 0, false},
                                     {QStringLiteral("Верно"), 13, true},
                                     {QStringLiteral("Верный ответ"), 14, true},
                                     {QStringLiteral("Без ответа"), 13, true}};
        // One 10 mm column per option, up to the most options a question of the set has. With four
        // of them the fixed columns take 66 + 40 = 106 mm, which leaves 74 mm of 180 for the
        // question's words.
        for (std::size_t o = 1; o <= options; ++o)
            columns.push_back({QString::number(o), 10, true});
        columns.push_back({QStringLiteral("Различение"), 18, true});

        room(lineOf(Subheading) + lineOf(Text) * 8);
        paragraph(Bold, QStringLiteral("Анализ вопросов"));
        const auto before = Repeat;
        const QString group = options ? QStringLiteral("Выбрали вариант") : QString();
        // Five columns stand before the options, numbered 0 to 4, so the group runs from 5 to 4 +
        // options: with four options that is 5 to 8, and column 9 is the discrimination.
        Repeat = [this, before, columns, group, options] {
            before();
            header(columns, group, 5, 4 + options);
        };
        header(columns, group, 5, 4 + options);
        for (const TQuestionStats &q : stats.Questions) {
            // The question's own number of options where it is known, otherwise as many as were
            // counted; element 0 of Chosen holds the answers left blank and is not an option.
            const int has = q.Options > 0 ? q.Options : int(q.Chosen.size()) - 1;
            const QString words = QuestionWords(Input->Set, q.Number);
            QStringList list{QString::number(q.Number), words.isEmpty() ? QStringLiteral("—") : words,
                             Share(q.Facility), q.CorrectOption ? QString::number(q.CorrectOption) : QStringLiteral("—"),
                             QString::number(q.Chosen.empty() ? 0 : q.Chosen[0])};
            // An option nobody chose shows 0, while one this question does not have is left empty:
            // a question with three options in a table with four gets an empty fourth cell.
            for (std::size_t o = 1; o <= options; ++o)
                list << (int(o) <= has ? QString::number(o < q.Chosen.size() ? q.Chosen[o] : 0) : QString());
            list << Figure(q.Discrimination) + (q.Weak ? QStringLiteral(" !") : QString());
            // Under the row: the options' words with their counts, and what to look at.
            QStringList optionWords;
            for (int o = 1; o <= has; ++o) {
                // Options without words are passed over, so a set that has no texts gets no line
                // here.
                const QString text = OptionWords(Input->Set, q.Number, o);
                if (!text.isEmpty())
                    optionWords << QStringLiteral("%1) %2 — %3%4")
                                       .arg(o)
                                       .arg(text)
                                       .arg(std::size_t(o) < q.Chosen.size() ? q.Chosen[std::size_t(o)] : 0)
                                       .arg(o == q.CorrectOption ? QStringLiteral(" ✓") : QString());
            }
            const QStringList notes =
                DistractorNotes(q, [&](int o) { return OptionWords(Input->Set, q.Number, o); });
            const double indent = 8 * Mm;
            // Joined and indented just as in the drawing below, so the measured height is the one
            // used. With the notes it makes one block with the row, and a question keeps its
            // explanation on its page.
            double under = optionWords.isEmpty() ? 0 : wrappedHeight(Small, Page.width() - indent, optionWords.join(QStringLiteral("   ")));
            for (const QString &note : notes)
                under += wrappedHeight(Small, Page.width() - indent, note);
            room(cellsHeight(columns, list, Text, 1) + under);
            // Cell 1, the question's words, is the one that wraps; a weak question is coloured as
            // a whole row.
            cells(columns, list, Text, 1, q.Weak ? kFlagColour : QColor(Qt::black));
            if (!optionWords.isEmpty())
                paragraph(Small, optionWords.join(QStringLiteral("   ")), QColor(0x30, 0x30, 0x30), indent);
            for (const QString &note : notes)
                paragraph(Small, note, kFlagColour, indent);
            Y += lineOf(Small) * 0.2;
        }
        rule(Y);
        // What follows is no longer part of the table, so new pages go back to the set's heading
        // alone.
        Repeat = before;
        Y += lineOf(Text) * 0.5;

        paragraph(Text, QStringLiteral("По ответам: средний балл %1 из %2, стандартное отклонение %3, надёжность "
                                       "(KR-20) %4.")
                            .arg(Figure(stats.Mean))
                            .arg(stats.Questions.size())
                            .arg(Figure(stats.StdDev), Figure(stats.Kr20)));
        if (const QString warning = TooSmallWarning(stats); !warning.isEmpty())
            paragraph(Text, warning, kFlagColour);
        Y += lineOf(Text) * 0.5;

        // As in figures(): the chart is drawn only with a painter, but its height is passed over
        // in both passes.
        const double chartHeight = 65 * Mm;
        room(chartHeight + lineOf(Bold) * 1.5);
        paragraph(Bold, QStringLiteral("Доля верных ответов по вопросам"));
        if (Painter) {
            Painter->setFont(Small);
            Painter->setPen(Qt::black);
            PaintFacilityChart(*Painter, QRectF(0, Y, Page.width(), chartHeight), stats);
        }
        Y += chartHeight + lineOf(Text);
    }

    // The files that are not records: named, never counted in.
    void skipped()
    {
        if (Input->Skipped.empty())
            return;
        QStringList names;
        for (const TSkippedFile &file : Input->Skipped)
            names << file.File;
        paragraph(Small,
                  QStringLiteral("Не прочитаны (не записи теста, повреждены или другой версии), файлов: %1 — %2.")
                      .arg(names.size())
                      .arg(names.join(QStringLiteral(", "))),
                  kFlagColour);
        Y += lineOf(Text);
    }

    // Lines for the teacher's name, subject and signature, filled where the settings give them.
    void signature()
    {
        // The signature belongs to the whole report, so a page begun for it carries no set's
        // heading.
        Repeat = nullptr;
        // Input is still the last set, whose teacher and subject are used; it is null when there
        // were no sets.
        const QString teacher = Input ? Input->Teacher : QString();
        const QString subject = Input ? Input->Subject : QString();
        const double line = lineOf(Text) * 2.2;
        room(line * 4);
        Y += line * 0.5;
        // An empty value leaves a bare line to fill in by hand. The value ends 0.8 mm above the
        // line so that they do not touch.
        const auto field = [&](const QString &label, const QString &value) {
            const double labelWidth = 38 * Mm;
            text(QRectF(0, Y, labelWidth, line), Text, label, Qt::AlignLeft | Qt::AlignBottom);
            text(QRectF(labelWidth, Y, 100 * Mm, line - 0.8 * Mm), Text, value, Qt::AlignLeft | Qt::AlignBottom);
            if (Painter) {
                Painter->setPen(QPen(Qt::black, 0.2 * Mm));
                Painter->drawLine(QPointF(labelWidth, Y + line), QPointF(labelWidth + 100 * Mm, Y + line));
            }
            Y += line;
        };
        field(QStringLiteral("Учитель:"), teacher);
        field(QStringLiteral("Предмет:"), subject);
        field(QStringLiteral("Подпись:"), QString());
        field(QStringLiteral("Дата:"), QString());
    }

    void footer()
    {
        // Written at the foot of the page, below the body, without touching Y. Pages is 0 in the
        // counting pass, where text() draws nothing.
        const double line = lineOf(Small);
        text(QRectF(0, Page.height() - line, Page.width(), line), Small,
             QStringLiteral("Страница %1 из %2").arg(Number).arg(Pages), Qt::AlignRight | Qt::AlignVCenter);
    }

    QPagedPaintDevice &Device;
    // Null in the pass that only counts pages.
    QPainter *Painter;
    int Pages;
    // The page being filled, from 1; at the end of Run it is the number of pages.
    int Number = 1;
    double Mm = 1;
    // The top of the free space on the page, in device units.
    double Y = 0;
    std::function<void()> Repeat; // what each new page starts with
    bool Single = true;           // one set: the report's title is the set's
    QRectF Page, Body;
    QFont Text, Small, Bold, SmallBold, Heading, Subheading;
    // Points into the vector given to Run, so that vector must stay as it is while Run works.
    const TReportInput *Input = nullptr;
};

} // namespace

void PaintReport(QPagedPaintDevice &device, const std::vector<TReportInput> &inputs)
{
    // Set before the layout object reads the page size and before the painter starts. It leaves
    // 180 by 270 mm inside the margins.
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 12),
                                     QPageLayout::Millimeter));
    const std::vector<TReportInput> &some = inputs;
    // Runs before there is a painter and starts no pages on the device. Each pass gets a new
    // layout object, because page number, cursor and Repeat have to start afresh.
    const int pages = TReportLayout(device, nullptr, 0).Run(some);
    QPainter painter(&device);
    painter.setRenderHint(QPainter::Antialiasing);
    TReportLayout(device, &painter, pages).Run(some);
}

void PaintReport(QPagedPaintDevice &device, const TReportInput &input)
{
    PaintReport(device, std::vector<TReportInput>{input});
}

QByteArray PdfReport(const std::vector<TReportInput> &inputs)
{
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&out);
        // Has to come before PaintReport, since the layout takes its units from the device's
        // resolution.
        pdf.setResolution(300);
        pdf.setCreator(QStringLiteral("arithquiz"));
        QStringList titles;
        for (const TReportInput &input : inputs)
            titles << QStringLiteral("«%1»").arg(input.Title);
        pdf.setTitle(QStringLiteral("Результаты: %1").arg(titles.join(QStringLiteral(", "))));
        // With no sets, one empty set is laid out instead, so the report says that there are no
        // records. The inner scope ends the writer before `bytes` is returned.
        PaintReport(pdf, inputs.empty() ? std::vector<TReportInput>{TReportInput{}} : inputs);
    }
    return bytes;
}

bool WritePdfReport(const QString &file, const std::vector<TReportInput> &inputs, QString *error)
{
    // The PDF is complete in memory before the file is touched. `error` may be null and is written
    // only on failure, so on success it keeps what it held.
    const TTeacherFileOutcome outcome = WriteTeacherFile(file, PdfReport(inputs));
    if (!outcome.Written() && error)
        *error = TeacherFileLineText(outcome);
    return outcome.Written();
}

bool WritePdfReport(const QString &file, const TReportInput &input, QString *error)
{
    return WritePdfReport(file, std::vector<TReportInput>{input}, error);
}
