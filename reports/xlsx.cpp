#include "reports/xlsx.h"

#include "frame/texts.h"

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
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            cell += c;
            cell += text[++i];
            continue;
        }
        const bool control = c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r';
        const bool bad = control || c.isSurrogate() || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF;
        cell += bad ? QChar(QChar::ReplacementCharacter) : c;
    }
    if (cell.size() < text.size())
        cell += QChar(u'…');
    static const QRegularExpression escaped(QStringLiteral("_(x[0-9A-Fa-f]{4}_)"));
    cell.replace(escaped, QStringLiteral("_x005F_\\1"));
    return cell;
}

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
        format_set_num_format(Time, "yyyy-mm-dd hh:mm");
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
    bool Ok() const { return Book != nullptr && Error == LXW_NO_ERROR; }
    QString Why() const
    {
        return Book ? QString::fromUtf8(lxw_strerror(Error)) : Say("TXlsx", "cannot create the file");
    }
    lxw_worksheet *Sheet(const char *name) { return workbook_add_worksheet(Book, name); }
    bool Close()
    {
        const lxw_error error = workbook_close(Book);
        Book = nullptr;
        if (Error == LXW_NO_ERROR)
            Error = error;
        return Error == LXW_NO_ERROR;
    }

    void Text(lxw_worksheet *sheet, int row, int column, const QString &text, lxw_format *format = nullptr)
    {
        const QString cell = cellText(text);
        if (cell.isEmpty())
            return;
        keep(worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(column), cell.toUtf8().constData(), format));
    }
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
        lxw_datetime at{shown.date().year(), shown.date().month(),  shown.date().day(),
                        shown.time().hour(), shown.time().minute(), double(shown.time().second())};
        keep(worksheet_write_datetime(sheet, lxw_row_t(row), lxw_col_t(column), &at, Time));
    }

    lxw_format *Header = nullptr, *Heading = nullptr, *Time = nullptr, *Share = nullptr, *Decimal = nullptr,
               *Flag = nullptr;

private:
    void keep(lxw_error error)
    {
        if (Error == LXW_NO_ERROR)
            Error = error;
    }
    lxw_workbook *Book;
    lxw_error Error = LXW_NO_ERROR;
};

void classSheet(TBook &book, const std::vector<TReportInput> &inputs)
{
    lxw_worksheet *sheet = book.Sheet("Класс");
    const QStringList header{QStringLiteral("Класс"),     QStringLiteral("Фамилия"), QStringLiteral("Баллы"),
                             QStringLiteral("Окончание"), QStringLiteral("Начало"),  QStringLiteral("Секунд"),
                             QStringLiteral("Машина"),    QStringLiteral("Тест"),    QStringLiteral("Отметки")};
    const double widths[] = {8, 28, 7, 15, 17, 8, 12, 28, 80};
    for (qsizetype c = 0; c < header.size(); ++c) {
        book.Text(sheet, 0, int(c), header[c], book.Header);
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), widths[c], nullptr);
    }
    worksheet_freeze_panes(sheet, 1, 0);
    int row = 1;
    for (const TReportInput &input : inputs)
        for (std::size_t i = 0; i < input.Records.size(); ++i, ++row) {
            const TQuizRecord &r = input.Records[i].Record;
            book.Text(sheet, row, 0, r.Grade);
            book.Text(sheet, row, 1, r.Surname);
            book.Number(sheet, row, 2, r.Score);
            book.Text(sheet, row, 3, EndNameRu(r.End));
            book.When(sheet, row, 4, r.Started);
            book.Number(sheet, row, 5, r.Seconds);
            book.Text(sheet, row, 6, r.Machine);
            book.Text(sheet, row, 7, input.Title);
            if (i < input.Flags.size())
                book.Text(sheet, row, 8, FlagLine(input.Flags[i]), book.Flag);
        }
}

void questionSheet(TBook &book, const std::vector<TReportInput> &inputs)
{
    lxw_worksheet *sheet = book.Sheet("Вопросы");
    worksheet_set_column(sheet, 0, 0, 24, nullptr);
    worksheet_set_column(sheet, 1, 30, 11, nullptr);
    int row = 0;
    for (const TReportInput &input : inputs) {
        const TGroupStats &stats = input.Stats;
        book.Text(sheet, row++, 0, QStringLiteral("Тест «%1»").arg(input.Title), book.Heading);
        const std::size_t options = stats.Questions.empty() ? 0 : stats.Questions.front().Chosen.size() - 1;
        QStringList header{QStringLiteral("Вопрос"), QStringLiteral("Верно, доля"), QStringLiteral("Верных"),
                           QStringLiteral("Верный ответ"), QStringLiteral("Без ответа")};
        for (std::size_t o = 1; o <= options; ++o)
            header << QStringLiteral("Выбрали %1").arg(o);
        header << QStringLiteral("Различение") << QStringLiteral("Слабый");
        for (qsizetype c = 0; c < header.size(); ++c)
            book.Text(sheet, row, int(c), header[c], book.Header);
        ++row;
        for (const TQuestionStats &q : stats.Questions) {
            int c = 0;
            book.Number(sheet, row, c++, q.Number);
            book.Number(sheet, row, c++, q.Facility, book.Share);
            book.Number(sheet, row, c++, q.Right);
            if (q.CorrectOption)
                book.Number(sheet, row, c, q.CorrectOption);
            ++c;
            for (std::size_t o = 0; o <= options; ++o)
                book.Number(sheet, row, c++, o < q.Chosen.size() ? q.Chosen[o] : 0);
            book.Number(sheet, row, c++, q.Discrimination, book.Decimal);
            if (q.Weak)
                book.Text(sheet, row, c, QStringLiteral("да"), book.Flag);
            ++row;
        }
        ++row;
        const struct {
            const char *Name;
            double Value;
        } group[] = {{"Записей", double(stats.Records)},
                     {"Средний балл", stats.Mean},
                     {"Стандартное отклонение", stats.StdDev},
                     {"Надёжность (KR-20)", stats.Kr20}};
        for (const auto &each : group) {
            book.Text(sheet, row, 0, QString::fromUtf8(each.Name));
            book.Number(sheet, row++, 1, each.Value, each.Value == std::floor(each.Value) ? nullptr : book.Decimal);
        }
        if (const QString warning = TooSmallWarning(stats); !warning.isEmpty())
            book.Text(sheet, row++, 0, warning, book.Flag);
        row += 2;
    }
}

// Sheet three, only when there are any: the files that are not records.
void skippedSheet(TBook &book, const std::vector<TReportInput> &inputs)
{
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

bool WriteXlsxAt(const QString &path, const std::vector<TReportInput> &inputs, QString *error)
{
    TBook book(path);
    if (!book.Ok()) {
        if (error)
            *error = book.Why();
        return false;
    }
    classSheet(book, inputs);
    questionSheet(book, inputs);
    skippedSheet(book, inputs);
    if (!book.Close()) {
        if (error)
            *error = book.Why();
        return false;
    }
    return true;
}

bool WriteXlsx(const QString &file, const std::vector<TReportInput> &inputs, QString *error)
{
    const TTeacherFileOutcome outcome = WriteTeacherFile(
        file, [&inputs](const QString &path, QString *why) { return WriteXlsxAt(path, inputs, why); });
    if (!outcome.Written() && error)
        *error = TeacherFileLineText(outcome);
    return outcome.Written();
}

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
