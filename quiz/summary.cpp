/*
 * Turns a folder of quiz records into one report, as a table for a terminal or as CSV. The records
 * are sorted by grade, surname, start and file name, right answers are counted per question, and
 * then one of two branches writes the rows and the shares of right answers. Table cells pass
 * through Printable and are cut and padded by terminal columns, while CSV fields carry the full
 * text in quotes. Report and messages are appended to separate buffers, so the caller decides
 * where each goes.
 */
#include "quiz/summary.h"

#include "quiz/record.h"
#include "results/folder.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <vector>

namespace {

constexpr int kCellWidth = 32;

// The sort keys are made once per record, so the comparisons need not collate the same strings
// again and again.
struct Row {
    TQuizRecord Record;
    QString File;
    QCollatorSortKey Grade;
    QCollatorSortKey Surname;
};

QString endWords(TQuizEnd end)
{
    switch (end) {
    case TQuizEnd::Finished:
        return QStringLiteral("завершён");
    case TQuizEnd::TimeOut:
        return QStringLiteral("время истекло");
    case TQuizEnd::EndedEarly:
        // Leaves the switch for the last return, which also covers a value outside the
        // enumeration.
        break;
    }
    return QStringLiteral("прерван");
}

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

// Goes through UTF-32, so a character stored as a surrogate pair is counted once and by its real
// code.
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
    // Made printable first, so that the width is counted on the characters that will be shown.
    const QString printable = Printable(text);
    if (columnsOf(printable) <= kCellWidth)
        return printable;
    QString cut;
    int columns = 0;
    for (char32_t c : printable.toUcs4()) {
        // One column is held back for the ellipsis. Seventeen wide characters (34 columns) are cut
        // after fifteen: 30 + 2 would pass 31, so the cell ends up 31 columns wide. A combining
        // mark takes 0 and stays with its letter.
        if (columns + columnsOf(c) > kCellWidth - 1)
            break;
        columns += columnsOf(c);
        cut += QString::fromUcs4(&c, 1);
    }
    return cut + QChar(u'…');
}

// Pads by terminal columns, not by string length, which would misalign rows holding wide
// characters or combining marks.
QString padded(const QString &text, int width)
{
    return text + QString(std::max(0, width - columnsOf(text)), QChar(u' '));
}

// Quotes let a field hold commas and line breaks; a quote inside is doubled, so A"B becomes
// "A""B".
QString csvField(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// 125 seconds give 2:05. Hours are not split off: 3725 gives 62:05.
QString minutes(int seconds)
{
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QChar(u'0'));
}

// With no records there is nothing to divide by, and a dash is shown. 2 of 3 gives 67%.
QString percent(int right, int all)
{
    return all ? QStringLiteral("%1%").arg(qRound(100.0 * right / all)) : QStringLiteral("-");
}

} // namespace

// Replaces, rather than drops, what could disturb a line of output: control characters (tabs and
// line ends among them), invisible format characters such as those that change text direction,
// line and paragraph separators, and unpaired surrogates. The replacement mark shows that
// something stood there.
QString Printable(const QString &text)
{
    QString printable;
    printable.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A valid pair is judged as one character; taken singly, each half has the surrogate
        // category and would be replaced. The extra step of `i` passes over the second half.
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

// Returns 1, with `out` untouched, only when the folder cannot be read. Skipped files are named in
// `errors` but leave the result at 0, as does a folder without records.
int PrintSummary(const QString &folder, TSummaryFormat format, QByteArray &out, QByteArray &errors)
{
    const TFolderContents contents = ReadResultsFolder(folder);
    if (!contents.Readable) {
        errors += QStringLiteral("arithquiz: %1\n").arg(Printable(contents.Error)).toUtf8();
        return 1;
    }

    QCollator collator{QLocale(QLocale::Russian, QLocale::Russia)};
    collator.setNumericMode(true); // "5 Б" before "10 А"
    collator.setCaseSensitivity(Qt::CaseInsensitive);

    for (const TSkippedFile &skipped : contents.Skipped)
        errors += QStringLiteral("arithquiz: skipped %1: %2\n").arg(Printable(skipped.File), skipped.Why).toUtf8();
    std::vector<Row> rows;
    for (const TFoundRecord &found : contents.Records)
        rows.push_back({found.Record, found.File, collator.sortKey(found.Record.Grade),
                        collator.sortKey(found.Record.Surname)});
    // Each key is used only when those before it are equal. Case is ignored for grade and surname,
    // so "Иванов" and "иванов" tie and go by start time. The file name comes last, so records
    // alike in the rest do not depend on the order in which they were found.
    std::sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
        if (const int c = a.Grade.compare(b.Grade))
            return c < 0;
        if (const int c = a.Surname.compare(b.Surname))
            return c < 0;
        if (a.Record.Started != b.Record.Started)
            return a.Record.Started < b.Record.Started;
        return a.File < b.File;
    });

    // Index q stands for question q + 1 in both formats. `all` is the number of records and the
    // base of each percentage.
    std::array<int, 10> right{};
    for (const Row &row : rows)
        for (std::size_t q = 0; q < right.size(); ++q)
            right[q] += row.Record.Answers[q].Right ? 1 : 0;
    const int all = int(rows.size());

    QString text;
    if (format == TSummaryFormat::Csv) {
        const QString eol = QStringLiteral("\r\n");
        text += QChar(0xFEFF); // so that a spreadsheet takes it as UTF-8
        text += QStringLiteral("Класс,Фамилия,Баллы,Окончание,Начало,Секунд,Машина") + eol;
        for (const Row &row : rows) {
            const TQuizRecord &r = row.Record;
            text += QStringList{csvField(r.Grade),
                                csvField(r.Surname),
                                QString::number(r.Score),
                                csvField(endWords(r.End)),
                                r.Started.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                QString::number(r.Seconds),
                                csvField(r.Machine)}
                        .join(QLatin1Char(','))
                + eol;
        }
        // An empty line parts the records from the second table, which has its own heading row and
        // a different number of columns.
        text += eol + QStringLiteral("Вопрос");
        for (std::size_t q = 0; q < right.size(); ++q)
            text += QStringLiteral(",%1").arg(q + 1);
        text += eol + QStringLiteral("Верно");
        for (int count : right)
            text += QLatin1Char(',') + percent(count, all);
        text += eol;
        out += text.toUtf8();
        return 0;
    }

    const QStringList header{QStringLiteral("Класс"),     QStringLiteral("Фамилия"), QStringLiteral("Баллы"),
                             QStringLiteral("Окончание"), QStringLiteral("Начало"),  QStringLiteral("Время"),
                             QStringLiteral("Машина")};
    // The heading is the first line, so its words count in the column widths as well.
    std::vector<QStringList> lines{header};
    for (const Row &row : rows) {
        const TQuizRecord &r = row.Record;
        lines.push_back({cell(r.Grade), cell(r.Surname), QString::number(r.Score), endWords(r.End),
                         r.Started.toString(QStringLiteral("yyyy-MM-dd HH:mm")), minutes(r.Seconds), cell(r.Machine)});
    }
    std::vector<int> widths(header.size(), 0);
    for (const QStringList &line : lines)
        for (qsizetype c = 0; c < line.size(); ++c)
            widths[std::size_t(c)] = std::max(widths[std::size_t(c)], columnsOf(line[c]));
    // Uses `widths`, so it may be called only after they are final. Columns are two spaces apart;
    // the last is not padded, which avoids trailing spaces.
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
    if (rows.empty())
        text += QStringLiteral("(записей нет)\n");

    text += QStringLiteral("\nВерные ответы по вопросам, из %1:\n").arg(all);
    QString numbers = QStringLiteral("Вопрос");
    QString shares = QStringLiteral("Верно ");
    // Both row titles are six characters long (the second by its trailing space) and each value is
    // right-aligned in six, so a share stands under its question number.
    for (std::size_t q = 0; q < right.size(); ++q) {
        numbers += QStringLiteral("%1").arg(q + 1, 6);
        shares += QStringLiteral("%1").arg(percent(right[q], all), 6);
    }
    text += numbers + QLatin1Char('\n') + shares + QLatin1Char('\n');
    out += text.toUtf8();
    return 0;
}
