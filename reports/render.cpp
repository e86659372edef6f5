/*
 * Writes the class report as plain text, once as a lined-up terminal table with its analysis and
 * once as CSV. For the terminal, text from records and sets goes through Printable, and table
 * cells are also cut to a width counted in terminal columns; for CSV it goes through CsvField
 * instead. RenderTable builds its lines first, measures them and only then prints, because a
 * column's width depends on its widest cell. ClassFiguresLine and Printable also serve the other
 * reports.
 */
#include "reports/render.h"

#include "reports/classtable.h"
#include "reports/builder.h"
#include "reports/flags.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// Counted in terminal columns, not characters, with the ellipsis included.
constexpr int kCellWidth = 32;

// Columns a character takes on a terminal: 0 for combining marks, 2 for the
// wide East Asian ranges and emoji, 1 otherwise.
int columnsOf(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    if (category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing)
        return 0;
    const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3)
        || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60)
        || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1FAFF) || (c >= 0x20000 && c <= 0x3FFFD);
    return wide ? 2 : 1;
}

int columnsOf(const QString &text)
{
    int columns = 0;
    // Goes by code point, so a surrogate pair is one character and not two.
    for (char32_t c : text.toUcs4())
        columns += columnsOf(c);
    return columns;
}

// At most kCellWidth columns, cut with an ellipsis.
QString cell(const QString &text)
{
    // Replaced first and measured after, as a replacement can change the width.
    const QString printable = Printable(text);
    if (columnsOf(printable) <= kCellWidth)
        return printable;
    QString cut;
    int columns = 0;
    for (char32_t c : printable.toUcs4()) {
        // One column is held back for the ellipsis. With 30 columns filled, a wide character would
        // make 32, over the 31 allowed, so the cut falls before it and the cell ends up 31 wide.
        if (columns + columnsOf(c) > kCellWidth - 1)
            break;
        columns += columnsOf(c);
        cut += QString::fromUcs4(&c, 1);
    }
    return cut + QChar(u'…');
}

QString padded(const QString &text, int width)
{
    // Filled by columns and not by QString length, as the two differ for wide and combining
    // characters. Text that is already too wide gets no blanks.
    return text + QString(std::max(0, width - columnsOf(text)), QChar(u' '));
}

} // namespace

// Meant for one field or line at a time: newlines and tabs are replaced too, so line ends and
// separators have to be added after the call.
QString Printable(const QString &text)
{
    QString printable;
    printable.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A whole pair is judged by its code point and taken in one step, hence the extra ++i. A
        // half without its partner falls through to the switch, where Other_Surrogate replaces it.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            const char32_t code = QChar::surrogateToUcs4(c, text[i + 1]);
            const QChar::Category category = QChar::category(code);
            if (category == QChar::Other_Format || QChar::isNonCharacter(code))
                printable += QChar(QChar::ReplacementCharacter);
            else
                printable += QStringView(text).mid(i, 2);
            ++i;
            continue;
        }
        switch (c.category()) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            printable += QChar(QChar::ReplacementCharacter);
            break;
        default:
            printable += c;
        }
    }
    return printable;
}

QString CsvField(const QString &text)
{
    static const QString kFormulaStarts = QStringLiteral("=+-@\t\r");
    QString quoted = text;
    // Only the first character decides. The apostrophe lands inside the quotes: =1+1 is written as
    // "'=1+1".
    if (!quoted.isEmpty() && kFormulaStarts.contains(quoted.front()))
        quoted.prepend(QLatin1Char('\''));
    // Doubled before the outer quotes go on, which must stay single: a"b is written as "a""b".
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString RenderCsv(const std::vector<TReportInput> &inputs)
{
    const QString eol = QStringLiteral("\r\n");
    QString text = QChar(0xFEFF); // so that a spreadsheet takes it as UTF-8
    text += QStringLiteral("Класс,Фамилия,Тест,Баллы,Из,%,Отметка,Окончание,Начало,Секунд,Машина,Замечания,Решение")
        + eol;
    for (const TReportInput &input : inputs)
        for (const TReportRow &row : input.Rows) {
            const TQuizRecord &r = row.Found.Record;
            // The fields follow the order of the thirteen names in the header line, so a new
            // column has to go into both. The per cent is rounded and can read higher than the
            // exact share MarkOf compares: 6 of 7 prints 86. A maximum of 0 is divided as 1, and a
            // mark of 0 leaves its field empty.
            text += QStringList{CsvField(r.Grade),
                                CsvField(r.Surname),
                                CsvField(input.Title),
                                QString::number(row.Score),
                                QString::number(row.Max),
                                QString::number(qRound(100.0 * row.Score / std::max(1, row.Max))),
                                row.Mark ? QString::number(row.Mark) : QString(),
                                CsvField(EndNameRu(r.End)),
                                r.Started.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                QString::number(r.Seconds),
                                CsvField(r.Machine),
                                CsvField(FlagLine(row.Flags)),
                                CsvField(row.Decision)}
                        .join(QLatin1Char(','))
                + eol;
        }
    // The text so far ends with a line end, so the leading eol leaves a blank line before each
    // set's block: its title, the question numbers, and the shares under them.
    for (const TReportInput &input : inputs) {
        text += eol + QStringLiteral("Тест,") + CsvField(input.Title) + eol + QStringLiteral("Вопрос");
        for (const TQuestionStats &q : input.Stats.Questions)
            text += QStringLiteral(",%1").arg(q.Number);
        text += eol + QStringLiteral("Верно");
        for (const TQuestionStats &q : input.Stats.Questions)
            text += QLatin1Char(',') + Percent(q.Right, input.Stats.Records);
        text += eol;
    }
    return text;
}

QString ClassFiguresLine(const TClassFigures &figures, int max)
{
    QString line = QStringLiteral("%1: записей %2, средний балл %3 из %4 (%5)")
                       .arg(figures.Grade.isEmpty() ? QStringLiteral("Всего") : figures.Grade)
                       .arg(figures.Counted)
                       .arg(Figure(figures.MeanScore, 1))
                       .arg(max)
                       .arg(Share(figures.MeanShare));
    // Marks is indexed by the mark itself, 2 to 5; when the four counts are all zero this part is
    // left out.
    if (figures.Marks[2] + figures.Marks[3] + figures.Marks[4] + figures.Marks[5] > 0)
        line += QStringLiteral(", отметки: «5» — %1, «4» — %2, «3» — %3, «2» — %4")
                    .arg(figures.Marks[5])
                    .arg(figures.Marks[4])
                    .arg(figures.Marks[3])
                    .arg(figures.Marks[2]);
    if (figures.Excluded > 0)
        line += QStringLiteral("; не учтено (исключено учителем): %1").arg(figures.Excluded);
    return line + u'.';
}

QString RenderTable(const TReportInput &input)
{
    QString text = QStringLiteral("Тест «%1»\n\n").arg(Printable(input.Title));
    // The header is the first line, so it counts towards the widths like a row.
    std::vector<QStringList> lines{ClassTableHeader()};
    for (const TReportRow &row : input.Rows) {
        const TQuizRecord &r = row.Found.Record;
        lines.push_back({cell(r.Grade), cell(r.Surname), ScoreOutOf(row), Share(row.Share()), MarkText(row),
                         EndNameRu(r.End), StartText(r.Started), MinutesAndSeconds(r.Seconds), cell(r.Machine)});
    }
    // Sized from the header but indexed by each row's cells, so a row must not have more cells
    // than ClassTableHeader gives.
    std::vector<int> widths(ClassTableHeader().size(), 0);
    for (const QStringList &line : lines)
        for (qsizetype c = 0; c < line.size(); ++c)
            widths[std::size_t(c)] = std::max(widths[std::size_t(c)], columnsOf(line[c]));
    // Two blanks part the columns; the last cell is not padded, as nothing follows it.
    const auto printLine = [&](const QStringList &line) {
        QString joined;
        for (qsizetype c = 0; c < line.size(); ++c)
            joined += c + 1 < line.size() ? padded(line[c], widths[std::size_t(c)] + 2) : line[c];
        text += joined + QLatin1Char('\n');
    };
    printLine(lines.front());
    QStringList rule;
    for (int width : widths)
        rule << QString(width, QChar(u'-'));
    printLine(rule);
    for (std::size_t i = 1; i < lines.size(); ++i)
        printLine(lines[i]);
    if (input.Rows.empty())
        text += QStringLiteral("(записей нет)\n");

    // What looks wrong and what the teacher decided: one line per record, under the table.
    bool any = false;
    // The heading waits for the first record that has something to say, so it is missing when none
    // has.
    for (const TReportRow &row : input.Rows) {
        if (row.Flags.empty() && row.Decision.isEmpty())
            continue;
        if (!any)
            text += QStringLiteral("\nЗамечания и решения:\n");
        any = true;
        const TQuizRecord &r = row.Found.Record;
        QStringList said;
        if (!row.Decision.isEmpty())
            said << QStringLiteral("Решение учителя: %1.").arg(Printable(row.Decision));
        if (!row.Flags.empty())
            said << FlagLine(row.Flags);
        text += QStringLiteral("! %1, %2, %3: %4\n")
                    .arg(cell(r.Grade), cell(r.Surname), StartText(r.Started), said.join(u' '));
    }

    text += QStringLiteral("\nПо классам:\n");
    // Printable covers the class name inside the line; the newline is added afterwards, or it
    // would be replaced as well.
    for (const TClassFigures &figures : input.ByClass)
        text += Printable(ClassFiguresLine(figures, input.Set.Questions)) + u'\n';
    if (input.ByClass.size() > 1)
        text += Printable(ClassFiguresLine(input.All, input.Set.Questions)) + u'\n';
    text += input.Marks.Describe() + u'\n';
    for (const QString &note : input.Notes)
        text += QStringLiteral("! %1\n").arg(Printable(note));

    const TGroupStats &stats = input.Stats;
    text += QStringLiteral("\nВерные ответы по вопросам, из %1:\n").arg(stats.Records);
    // The three labels are ten characters each, so the figures after them start at the same place.
    QString numbers = QStringLiteral("Вопрос    ");
    QString shares = QStringLiteral("Верно     ");
    QString discrimination = QStringLiteral("Различение");
    for (const TQuestionStats &q : stats.Questions) {
        // Right-aligned in seven places, the last of them a blank: question 3 becomes five blanks,
        // the digit and a blank.
        numbers += QStringLiteral("%1").arg(QString::number(q.Number) + u' ', 7);
        shares += QStringLiteral("%1").arg(Percent(q.Right, stats.Records) + u' ', 7);
        // The "!" of a weak question takes the place of that last blank, so the figures still line
        // up.
        discrimination += QStringLiteral("%1").arg(Figure(q.Discrimination) + (q.Weak ? u'!' : u' '), 7);
    }
    // A column of each row is the figure and a place for the "!" after it.
    for (QString *line : {&numbers, &shares, &discrimination}) {
        // Drops the blank kept after the last figure; a "!" there stays.
        while (line->endsWith(u' '))
            line->chop(1);
        text += *line + QLatin1Char('\n');
    }
    text += QStringLiteral("Средний балл по ответам: %1 из %2. Стандартное отклонение: %3. Надёжность (KR-20): %4.\n")
                .arg(Figure(stats.Mean))
                .arg(stats.Questions.size())
                .arg(Figure(stats.StdDev), Figure(stats.Kr20));
    // The legend is printed only if a "!" stands in the row above.
    if (std::any_of(stats.Questions.begin(), stats.Questions.end(), [](const TQuestionStats &q) { return q.Weak; }))
        text += QStringLiteral("! — вопрос с различением около нуля или ниже: проверьте его формулировку и ключ.\n");
    // DistractorNotes gets an option's words through the callback, which is bound to this set and
    // question.
    for (const TQuestionStats &q : stats.Questions)
        for (const QString &note : DistractorNotes(q, [&](int option) { return OptionWords(input.Set, q.Number, option); }))
            text += QStringLiteral("Вопрос %1. %2\n").arg(q.Number).arg(Printable(note));
    if (const QString warning = TooSmallWarning(stats); !warning.isEmpty())
        text += warning + QLatin1Char('\n');
    return text;
}
