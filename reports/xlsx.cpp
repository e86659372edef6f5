/*
 * Turns report inputs into an XLSX workbook through libxlsxwriter, either placed at a target the
 * teacher names or returned as bytes. Both ways end in WriteXlsxAt, which opens a TBook on a path,
 * lets the sheet functions fill it one after another and then closes it. TBook is the state they
 * share: it holds the workbook, the cell formats and the first error met, so the sheet functions
 * return nothing and a failed cell shows up only when the book is closed. The order of the sheet
 * calls is the order of the tabs.
 */
#include "reports/xlsx.h"

#include "frame/texts.h"

#include "reports/builder.h"
#include "reports/classtable.h"
#include "reports/teacherfile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The longest text a cell holds is 32,767 characters; a longer one is cut.
constexpr qsizetype kLongestCell = 32000;

// Text as a cell can hold it and a spreadsheet shows it: a character XML
// cannot carry (controls other than tab and line breaks, NUL among them, which
// would also end the C string; broken surrogates) becomes U+FFFD; a literal
// "_xHHHH_", which a spreadsheet reads as an escaped character, is escaped
// itself; a text too long for a cell is cut.
QString cellText(const QString &text)
{
    QString cell;
    cell.reserve(std::min(text.size(), kLongestCell + 1));
    for (qsizetype i = 0; i < text.size() && cell.size() < kLongestCell; ++i) {
        const QChar c = text[i];
        // A valid pair is taken whole, so the cut never falls between its halves; the result may
        // then be one unit over the limit. A high half at the end of the text, or with no low half
        // after it, falls through and counts as bad below.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            cell += c;
            cell += text[++i];
            continue;
        }
        const bool control = c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r';
        const bool bad = control || c.isSurrogate() || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF;
        cell += bad ? QChar(QChar::ReplacementCharacter) : c;
    }
    // Each unit of the text gives exactly one unit of the cell, replaced or not, so a shorter cell
    // can only mean that the loop stopped at the limit. This has to be asked before the escaping
    // below, which makes the cell longer.
    if (cell.size() < text.size())
        cell += QChar(u'…');
    // The underscore that opens the sequence is itself written as an escape: "_x0041_" becomes
    // "_x005F_x0041_", which a spreadsheet shows as the literal "_x0041_" and not as "A".
    static const QRegularExpression escaped(QStringLiteral("_(x[0-9A-Fa-f]{4}_)"));
    cell.replace(escaped, QStringLiteral("_x005F_\\1"));
    return cell;
}

// One workbook being written. Cells go through Text, Number and When, which clean or skip values a
// cell cannot hold and remember the first error. The object owns the workbook and ends it once, in
// Close() or in the destructor, so the sheet functions take it by reference.
class TBook {
public:
    explicit TBook(const QString &file)
        : Book(workbook_new(QFile::encodeName(file).constData()))
    {
        if (!Book)
            return;
        Header = workbook_add_format(Book);
        format_set_bold(Header);
        format_set_bottom(Header, LXW_BORDER_THIN);
        Heading = workbook_add_format(Book);
        format_set_bold(Heading);
        format_set_font_size(Heading, 13);
        Time = workbook_add_format(Book);
        format_set_num_format(Time, "dd.mm.yyyy hh:mm");
        Share = workbook_add_format(Book);
        format_set_num_format(Share, "0%");
        Decimal = workbook_add_format(Book);
        format_set_num_format(Decimal, "0.00");
        Flag = workbook_add_format(Book);
        format_set_font_color(Flag, 0xB00000);
    }
    ~TBook()
    {
        if (Book)
            workbook_close(Book); // only after a failure: Close() clears Book
    }
    // True while the workbook is open and no write has failed. After Close() it is false even on
    // success, because Book is cleared; the result of Close() is what tells how the book ended.
    bool Ok() const { return Book != nullptr && Error == LXW_NO_ERROR; }
    QString Why() const
    {
        return Book ? QString::fromUtf8(lxw_strerror(Error)) : Say("TXlsx", "cannot create the file");
    }
    lxw_worksheet *Sheet(const char *name) { return workbook_add_worksheet(Book, name); }
    // The library assembles and writes the file here, so a full disk or a bad path is reported now
    // and not by the cell writes. workbook_close frees the workbook even when it fails, so Book is
    // cleared at once to keep the destructor from closing it again. An error kept from an earlier
    // cell wins over the one from closing, and either makes the result false. Needs an open book.
    bool Close()
    {
        const lxw_error error = workbook_close(Book);
        Book = nullptr;
        if (Error == LXW_NO_ERROR)
            Error = error;
        return Error == LXW_NO_ERROR;
    }

    // Rows and columns count from 0. Empty text writes no cell at all, so its format is not
    // applied either.
    void Text(lxw_worksheet *sheet, int row, int column, const QString &text, lxw_format *format = nullptr)
    {
        const QString cell = cellText(text);
        if (cell.isEmpty())
            return;
        keep(worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(column), cell.toUtf8().constData(), format));
    }
    // NaN stands for a figure that could not be computed and leaves the cell empty; zero is
    // written as a number.
    void Number(lxw_worksheet *sheet, int row, int column, double value, lxw_format *format = nullptr)
    {
        if (!std::isnan(value))
            keep(worksheet_write_number(sheet, lxw_row_t(row), lxw_col_t(column), value, format));
    }
    void When(lxw_worksheet *sheet, int row, int column, const QDateTime &time)
    {
        if (!time.isValid())
            return;
        // The time as the record's machine showed it, in its own offset.
        const QDateTime shown = time.toOffsetFromUtc(time.offsetFromUtc());
        // A spreadsheet date has no time zone, so the wall-clock fields are stored as they are: a
        // start at 10:05 with offset +03:00 reads 10:05 on whatever computer opens the book. The
        // seconds are stored too, though the Time format shows only hours and minutes.
        lxw_datetime at{shown.date().year(), shown.date().month(),  shown.date().day(),
                        shown.time().hour(), shown.time().minute(), double(shown.time().second())};
        keep(worksheet_write_datetime(sheet, lxw_row_t(row), lxw_col_t(column), &at, Time));
    }

    // Made once for the whole book and owned by it: workbook_close frees them, so they must not be
    // used after Close(). They stay null when the workbook could not be created.
    lxw_format *Header = nullptr, *Heading = nullptr, *Time = nullptr, *Share = nullptr, *Decimal = nullptr,
               *Flag = nullptr;

private:
    // Only the first error is kept, since later ones may merely follow from it. Writing goes on
    // after an error; Close() then reports the failure.
    void keep(lxw_error error)
    {
        if (Error == LXW_NO_ERROR)
            Error = error;
    }
    lxw_workbook *Book;
    lxw_error Error = LXW_NO_ERROR;
};

// One row for each record, all sets in a single table, with the set's title in the third column
// telling them apart.
void classSheet(TBook &book, const std::vector<TReportInput> &inputs)
{
    lxw_worksheet *sheet = book.Sheet("Класс");
    const QStringList header{QStringLiteral("Класс"),     QStringLiteral("Фамилия"),   QStringLiteral("Тест"),
                             QStringLiteral("Баллы"),     QStringLiteral("Из"),        QStringLiteral("%"),
                             QStringLiteral("Отметка"),   QStringLiteral("Окончание"), QStringLiteral("Начало"),
                             QStringLiteral("Секунд"),    QStringLiteral("Машина"),    QStringLiteral("Замечания"),
                             QStringLiteral("Решение учителя")};
    // One width for each heading, 13 of each: the loop below indexes this array by the heading's
    // number, so a new column needs a heading, a width and a write at the same position.
    const double widths[] = {8, 28, 28, 7, 5, 6, 8, 15, 17, 8, 12, 80, 40};
    for (qsizetype c = 0; c < header.size(); ++c) {
        book.Text(sheet, 0, int(c), header[c], book.Header);
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), widths[c], nullptr);
    }
    worksheet_freeze_panes(sheet, 1, 0);
    // Row 0 holds the headings. The counter runs on across the inputs, so the sets follow each
    // other without a gap and the table can be sorted or filtered as one.
    int line = 1;
    for (const TReportInput &input : inputs)
        for (const TReportRow &row : input.Rows) {
            const TQuizRecord &r = row.Found.Record;
            book.Text(sheet, line, 0, r.Grade);
            book.Text(sheet, line, 1, r.Surname);
            book.Text(sheet, line, 2, input.Title);
            book.Number(sheet, line, 3, row.Score);
            book.Number(sheet, line, 4, row.Max);
            book.Number(sheet, line, 5, row.Share(), book.Share);
            // Mark 0 means that there is no mark; the cell stays empty rather than showing a zero
            // that would pull down an average.
            if (row.Mark)
                book.Number(sheet, line, 6, row.Mark);
            book.Text(sheet, line, 7, EndNameRu(r.End));
            book.When(sheet, line, 8, r.Started);
            book.Number(sheet, line, 9, r.Seconds);
            book.Text(sheet, line, 10, r.Machine);
            book.Text(sheet, line, 11, FlagLine(row.Flags), book.Flag);
            book.Text(sheet, line, 12, row.Decision, book.Flag);
            ++line;
        }
}

// Per set and class: the count, the mean score and share, the marks' counts.
void figuresSheet(TBook &book, const std::vector<TReportInput> &inputs)
{
    lxw_worksheet *sheet = book.Sheet("По классам");
    const QStringList header{QStringLiteral("Тест"),          QStringLiteral("Класс"),  QStringLiteral("Записей"),
                             QStringLiteral("Средний балл"),  QStringLiteral("Из"),     QStringLiteral("Средняя доля"),
                             QStringLiteral("«5»"),           QStringLiteral("«4»"),    QStringLiteral("«3»"),
                             QStringLiteral("«2»"),           QStringLiteral("Исключено учителем")};
    const double widths[] = {28, 10, 9, 13, 5, 13, 6, 6, 6, 6, 18};
    for (qsizetype c = 0; c < header.size(); ++c) {
        book.Text(sheet, 0, int(c), header[c], book.Header);
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), widths[c], nullptr);
    }
    int line = 1;
    for (const TReportInput &input : inputs) {
        // A copy, so that the set's total can follow its classes through the same loop. The total
        // is recognised by its empty Grade and labelled in bold.
        std::vector<TClassFigures> all = input.ByClass;
        all.push_back(input.All);
        for (const TClassFigures &f : all) {
            book.Text(sheet, line, 0, input.Title);
            book.Text(sheet, line, 1, f.Grade.isEmpty() ? QStringLiteral("Всего") : f.Grade,
                      f.Grade.isEmpty() ? book.Header : nullptr);
            book.Number(sheet, line, 2, f.Counted);
            book.Number(sheet, line, 3, f.MeanScore, book.Decimal);
            book.Number(sheet, line, 4, input.Set.Questions);
            book.Number(sheet, line, 5, f.MeanShare, book.Share);
            // The columns run from the best mark down: mark 5 goes to column 6 and mark 2 to
            // column 6 + (5 - 2) = 9. With marks switched off the four columns stay empty under
            // their headings, and the excluded count keeps its place in column 10.
            if (input.Marks.On)
                for (int mark = 5; mark >= 2; --mark)
                    book.Number(sheet, line, 6 + (5 - mark), f.Marks[std::size_t(mark)]);
            book.Number(sheet, line, 10, f.Excluded);
            ++line;
        }
        // Under each set's figures come the description of its marks and its notes, a row each,
        // then an empty row before the next set.
        book.Text(sheet, line++, 0, input.Marks.Describe());
        for (const QString &note : input.Notes)
            book.Text(sheet, line++, 0, note, book.Flag);
        ++line;
    }
}

// A block for each set, one below the other: title, headings, a row for each question, the figures
// of the whole group and a warning when there is one. The number of option columns differs from
// set to set, so each block writes its own headings.
void questionSheet(TBook &book, const std::vector<TReportInput> &inputs)
{
    lxw_worksheet *sheet = book.Sheet("Вопросы");
    worksheet_set_column(sheet, 0, 0, 24, nullptr);
    worksheet_set_column(sheet, 1, 1, 50, nullptr);
    worksheet_set_column(sheet, 2, 30, 11, nullptr);
    int row = 0;
    for (const TReportInput &input : inputs) {
        const TGroupStats &stats = input.Stats;
        book.Text(sheet, row++, 0, QStringLiteral("Тест «%1»").arg(input.Title), book.Heading);
        std::size_t options = 0;
        for (const TQuestionStats &q : stats.Questions)
            options = std::max(options, q.Chosen.size() - 1);
        QStringList header{QStringLiteral("Вопрос"),       QStringLiteral("Текст вопроса"), QStringLiteral("Верно, доля"),
                           QStringLiteral("Верных"),       QStringLiteral("Верный ответ"),  QStringLiteral("Без ответа")};
        // The option columns start at column 6 and there are as many as the set's widest question
        // needs. With 5 options they take columns 6 to 10, and the discrimination stands in column
        // 11 for every question of the block.
        for (std::size_t o = 1; o <= options; ++o)
            header << QStringLiteral("Выбрали %1").arg(o);
        header << QStringLiteral("Различение") << QStringLiteral("Слабый") << QStringLiteral("Варианты ответа")
               << QStringLiteral("Обратите внимание");
        for (qsizetype c = 0; c < header.size(); ++c)
            book.Text(sheet, row, int(c), header[c], book.Header);
        ++row;
        for (const TQuestionStats &q : stats.Questions) {
            int c = 0;
            // Without a stated number of options it is taken from the counts; Chosen[0] holds
            // those who gave no answer, hence the one less.
            const int has = q.Options > 0 ? q.Options : int(q.Chosen.size()) - 1;
            book.Number(sheet, row, c++, q.Number);
            book.Text(sheet, row, c++, QuestionWords(input.Set, q.Number));
            book.Number(sheet, row, c++, q.Facility, book.Share);
            book.Number(sheet, row, c++, q.Right);
            // An unknown right answer (0) leaves the cell empty. The column is advanced outside
            // the condition, here and for the weak mark below, so that the cells after it stay
            // under their headings.
            if (q.CorrectOption)
                book.Number(sheet, row, c, q.CorrectOption);
            ++c;
            book.Number(sheet, row, c++, q.Chosen.empty() ? 0 : q.Chosen[0]);
            // Steps through the block's full width, also past the question's own options. In a
            // block of 5, a question with 4 options leaves the fifth cell empty, while an option
            // it does have but nobody chose gets a 0.
            for (std::size_t o = 1; o <= options; ++o, ++c)
                if (int(o) <= has)
                    book.Number(sheet, row, c, o < q.Chosen.size() ? q.Chosen[o] : 0);
            book.Number(sheet, row, c++, q.Discrimination, book.Decimal);
            if (q.Weak)
                book.Text(sheet, row, c, QStringLiteral("да"), book.Flag);
            ++c;
            // All options in one cell with their counts: option 2 reading 15, chosen 4 times and
            // right, gives "2) 15 — 4 (верный)". An option without text shows a dash in its place.
            QStringList words;
            for (int o = 1; o <= has; ++o) {
                const QString text = OptionWords(input.Set, q.Number, o);
                words << QStringLiteral("%1) %2 — %3%4")
                             .arg(o)
                             .arg(text.isEmpty() ? QStringLiteral("—") : text)
                             .arg(std::size_t(o) < q.Chosen.size() ? q.Chosen[std::size_t(o)] : 0)
                             .arg(o == q.CorrectOption ? QStringLiteral(" (верный)") : QString());
            }
            book.Text(sheet, row, c++, words.join(QStringLiteral("; ")));
            book.Text(sheet, row, c++,
                      DistractorNotes(q, [&](int o) { return OptionWords(input.Set, q.Number, o); }).join(u' '),
                      book.Flag);
            ++row;
        }
        ++row;
        const struct {
            const char *Name;
            double Value;
        } group[] = {{"Записей", double(stats.Records)},
                     {"Средний балл по ответам", stats.Mean},
                     {"Стандартное отклонение", stats.StdDev},
                     {"Надёжность (KR-20)", stats.Kr20}};
        for (const auto &each : group) {
            book.Text(sheet, row, 0, QString::fromUtf8(each.Name));
            // Whole values go without the decimal format, so a count of 12 shows as 12 and a mean
            // of 7.5 as 7.50. A figure that is NaN keeps its label with an empty cell beside it.
            book.Number(sheet, row++, 2, each.Value, each.Value == std::floor(each.Value) ? nullptr : book.Decimal);
        }
        if (const QString warning = TooSmallWarning(stats); !warning.isEmpty())
            book.Text(sheet, row++, 0, warning, book.Flag);
        row += 2;
    }
}

// Sheet three, only when there are any: the files that are not records.
void skippedSheet(TBook &book, const std::vector<TReportInput> &inputs)
{
    // Gathered from all inputs, whichever of them carries the files. The check for none comes
    // before the sheet is added, because the library has no call to take a sheet out again.
    std::vector<TSkippedFile> files;
    for (const TReportInput &input : inputs)
        files.insert(files.end(), input.Skipped.begin(), input.Skipped.end());
    if (files.empty())
        return;
    lxw_worksheet *sheet = book.Sheet("Не прочитаны");
    worksheet_set_column(sheet, 0, 0, 60, nullptr);
    book.Text(sheet, 0, 0, QStringLiteral("Файл (не запись теста, повреждён или другой версии)"), book.Header);
    for (std::size_t i = 0; i < files.size(); ++i)
        book.Text(sheet, int(i) + 1, 0, files[i].File);
}

} // namespace

// Writes straight to `path`, with none of the checks on what stands there. After a false result a
// partial file may be left, which the callers discard: WriteTeacherFile removes its temporary
// file, and XlsxBytes its whole folder. `error` may be null.
bool WriteXlsxAt(const QString &path, const std::vector<TReportInput> &inputs, QString *error)
{
    TBook book(path);
    if (!book.Ok()) {
        if (error)
            *error = book.Why();
        return false;
    }
    classSheet(book, inputs);
    figuresSheet(book, inputs);
    questionSheet(book, inputs);
    skippedSheet(book, inputs);
    if (!book.Close()) {
        if (error)
            *error = book.Why();
        return false;
    }
    return true;
}

// The workbook is built in the temporary file that WriteTeacherFile opens and reaches `file` only
// when WriteXlsxAt returned true; until then an older workbook there stays as it was. `error` is
// set only on failure, either to the workbook's own reason or to why the target was refused.
bool WriteXlsx(const QString &file, const std::vector<TReportInput> &inputs, QString *error)
{
    const TTeacherFileOutcome outcome = WriteTeacherFile(
        file, [&inputs](const QString &path, QString *why) { return WriteXlsxAt(path, inputs, why); });
    if (!outcome.Written() && error)
        *error = TeacherFileLineText(outcome);
    return outcome.Written();
}

// The library is given a path to write to, so the bytes take a detour through a file. No value
// means failure, with the reason in `error` when that is not null.
std::optional<QByteArray> XlsxBytes(const std::vector<TReportInput> &inputs, QString *error)
{
    // Made in a folder of this user's own on this machine, read back and removed.
    QTemporaryDir folder;
    if (!folder.isValid()) {
        if (error)
            *error = folder.errorString();
        return std::nullopt;
    }
    const QString path = folder.filePath(QStringLiteral("book.xlsx"));
    if (!WriteXlsxAt(path, inputs, error))
        return std::nullopt;
    // Declared after the folder and so destroyed before it: the file is closed by the time the
    // folder is removed.
    QFile book(path);
    if (!book.open(QIODevice::ReadOnly)) {
        if (error)
            *error = book.errorString();
        return std::nullopt;
    }
    return book.readAll();
}

bool WriteXlsx(const QString &file, const TReportInput &input, QString *error)
{
    return WriteXlsx(file, std::vector<TReportInput>{input}, error);
}
