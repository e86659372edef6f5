/*
 * Lays out records, in the order given, and the right answers per question as an aligned text
 * table or as CSV. For the table, free text goes through cell(), which cleans it and then cuts it,
 * and widths are counted in terminal columns rather than UTF-16 units. The CSV keeps the text
 * uncut and quoted. Both end with a block of shares, taken over the number of records passed in.
 */
#include "results/render.h"

#include "results/classtable.h"

#include <QStringList>

#include <algorithm>

namespace {

// In terminal columns, the ellipsis of a cut cell included.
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

// toUcs4 joins surrogate pairs first, so an emoji counts once as 2 columns and not as two halves.
int columnsOf(const QString &text)
{
    int columns = 0;
    for (char32_t c : text.toUcs4())
        columns += columnsOf(c);
    return columns;
}

// At most kCellWidth columns, cut with an ellipsis.
QString cell(const QString &text)
{
    // Cleaned before measuring, so that the width is that of the text really printed.
    const QString printable = Printable(text);
    if (columnsOf(printable) <= kCellWidth)
        return printable;
    QString cut;
    int columns = 0;
    for (char32_t c : printable.toUcs4()) {
        // One column is kept back for the ellipsis: 40 Cyrillic letters become 31 and the
        // ellipsis, 32 in all. Of 20 wide characters 15 stay (30 columns), as a sixteenth would
        // reach 32. Combining marks add 0, so those of the last kept letter stay with it.
        if (columns + columnsOf(c) > kCellWidth - 1)
            break;
        columns += columnsOf(c);
        cut += QString::fromUcs4(&c, 1);
    }
    return cut + QChar(u'…');
}

// Used instead of QString::leftJustified, which counts UTF-16 units and would put wide or
// combining text out of line.
QString padded(const QString &text, int width)
{
    return text + QString(std::max(0, width - columnsOf(text)), QChar(u' '));
}

QString csvField(const QString &text)
{
    QString quoted = text;
    // Inner quotes are doubled before the outer ones are added, or the outer ones would be doubled
    // too: a"b becomes "a""b". Commas and line breaks then stay inside their field.
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

const QStringList &header()
{
    // The order must match the cells RenderTable puts in each line.
    static const QStringList words{QStringLiteral("Класс"),     QStringLiteral("Фамилия"), QStringLiteral("Баллы"),
                                   QStringLiteral("Окончание"), QStringLiteral("Начало"),  QStringLiteral("Время"),
                                   QStringLiteral("Машина")};
    return words;
}

} // namespace

QString Printable(const QString &text)
{
    QString printable;
    printable.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A whole pair is judged as one code point. Taken singly, each half has the category
        // Other_Surrogate and would be replaced below, and no emoji would survive. The extra ++i
        // steps over the second half.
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

QString RenderCsv(const std::vector<TFoundRecord> &records, const std::vector<int> &right)
{
    const int all = int(records.size());
    const QString eol = QStringLiteral("\r\n");
    QString text = QChar(0xFEFF); // so that a spreadsheet takes it as UTF-8
    text += QStringLiteral("Класс,Фамилия,Баллы,Окончание,Начало,Секунд,Машина") + eol;
    for (const TFoundRecord &found : records) {
        const TQuizRecord &r = found.Record;
        // Numbers and the start time go unquoted, as their formats hold no comma or quote. Time is
        // given in plain seconds, unlike the table's minutes and seconds, so a spreadsheet can
        // calculate with it.
        text += QStringList{csvField(r.Grade),
                            csvField(r.Surname),
                            QString::number(r.Score),
                            csvField(EndNameRu(r.End)),
                            r.Started.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                            QString::number(r.Seconds),
                            csvField(r.Machine)}
                    .join(QLatin1Char(','))
            + eol;
    }
    // The last row has already ended its line, so this eol leaves an empty one between the records
    // and the shares. Labels fill the first column, which puts question 1 in the second.
    text += eol + QStringLiteral("Вопрос");
    for (std::size_t q = 0; q < right.size(); ++q)
        text += QStringLiteral(",%1").arg(q + 1);
    text += eol + QStringLiteral("Верно");
    for (int count : right)
        text += QLatin1Char(',') + Percent(count, all);
    return text + eol;
}

QString RenderTable(const std::vector<TFoundRecord> &records, const std::vector<int> &right)
{
    const int all = int(records.size());
    std::vector<QStringList> lines{header()};
    for (const TFoundRecord &found : records) {
        const TQuizRecord &r = found.Record;
        lines.push_back({cell(r.Grade), cell(r.Surname), QString::number(r.Score), EndNameRu(r.End),
                         r.Started.toString(QStringLiteral("yyyy-MM-dd HH:mm")), MinutesAndSeconds(r.Seconds),
                         cell(r.Machine)});
    }
    // All lines must exist before this: a column is as wide as its widest cell, known only at the
    // end.
    std::vector<int> widths(header().size(), 0);
    for (const QStringList &line : lines)
        for (qsizetype c = 0; c < line.size(); ++c)
            widths[std::size_t(c)] = std::max(widths[std::size_t(c)], columnsOf(line[c]));
    QString text;
    const auto printLine = [&](const QStringList &line) {
        QString joined;
        // Two spaces part the columns; the last one is not padded, so lines carry no trailing
        // blanks.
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
    if (records.empty())
        text += QStringLiteral("(записей нет)\n");

    text += QStringLiteral("\nВерные ответы по вопросам, из %1:\n").arg(all);
    QString numbers = QStringLiteral("Вопрос");
    // The trailing space makes this label six characters, like the one above. With every figure
    // right-aligned in six, the shares stand under their question numbers.
    QString shares = QStringLiteral("Верно ");
    for (std::size_t q = 0; q < right.size(); ++q) {
        numbers += QStringLiteral("%1").arg(q + 1, 6);
        shares += QStringLiteral("%1").arg(Percent(right[q], all), 6);
    }
    return text + numbers + QLatin1Char('\n') + shares + QLatin1Char('\n');
}
