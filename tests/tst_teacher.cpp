// The teacher's window below its widgets: the class table's model (cells,
// merging a folder's new contents), the filter and sort of the table, the
// folder read again only where it changed, and the watch that keeps it up to
// date off the main thread and tells when the folder does not answer.
#include "teacher/answersmodel.h"
#include "teacher/classfilter.h"
#include "teacher/classmodel.h"
#include "reports/folderscan.h"
#include "teacher/folderwatch.h"
#include "teacher/questionsmodel.h"
#include "teacher/teacherwindow.h"

#include <QComboBox>
#include <QProcess>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QElapsedTimer>
#include <QMutex>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Options are numbered from 1, with the first question first. The built-in pupil string 1422342314
// repeats this key digit for digit, so a record made without an explicit answer string scores 10
// of 10. Changing a digit here shifts the scores that the sort, filter and stats tests expect.
const std::vector<int> kKey{1, 4, 2, 2, 3, 4, 2, 3, 1, 4};

// A record as a pupil's machine writes it; `chosen` one digit a question
// ('0' for none), scored with the built-in key.
TQuizRecord record(const QString &grade, const QString &surname, const QString &started,
                   const char *chosen = "1422342314", TQuizEnd end = TQuizEnd::Finished, int seconds = 362)
{
    // Score is counted up from its default, one point for each answer equal to the key, so the
    // record agrees with itself. For 1422300000 the first five digits match and the rest are 0,
    // which gives 5. The string must hold at least as many digits as the key, because the loop
    // reads one for each question.
    TQuizRecord r;
    r.Grade = grade;
    r.Surname = surname;
    r.Answers.resize(kKey.size());
    for (std::size_t q = 0; q < r.Answers.size(); ++q) {
        // The digit becomes the option number: '3' gives 3, and '0' gives 0, which stands for no
        // choice. Since no key entry is 0, an unanswered question is never counted as right.
        r.Answers[q].Chosen = chosen[q] - '0';
        r.Answers[q].Right = r.Answers[q].Chosen == kKey[q];
        r.Score += r.Answers[q].Right ? 1 : 0;
    }
    r.End = end;
    r.Started = QDateTime::fromString(started, Qt::ISODate);
    // The end is derived from the start, so the two times and the length agree. The default of 362
    // seconds is 6 minutes and 2 seconds, shown as 6:02 in the cells test.
    r.Ended = r.Started.addSecs(seconds);
    r.Seconds = seconds;
    r.Machine = QStringLiteral("lab-03");
    r.Version = QStringLiteral("1.0.0");
    return r;
}

// Wraps a record with the file name it would have been read from and leaves the other four fields
// empty. The name matters beyond display: the model merges new contents by it, so two records in
// one test need different names.
TFoundRecord found(const QString &file, const TQuizRecord &r)
{
    return {r, file, {}, {}, {}, {}};
}

// A file that can't be opened gives an empty array, the same as an empty file. Callers compare the
// result with content they expect to be non-empty, so a missing file fails their check.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The status bar's line for the saves.
QString saveStatus(const TTeacherWindow &window)
{
    // The label is found by its accessible description, as it has no other handle here. Renaming
    // that description in the window makes this return the fallback text, which then shows up in
    // the failure message of the caller's check.
    for (QLabel *label : window.findChildren<QLabel *>())
        if (label->accessibleDescription() == QStringLiteral("Сохранение"))
            return label->text();
    return QStringLiteral("(no save status line)");
}

// Opening with WriteOnly truncates, so a second call replaces the content of the same file. A
// failed QVERIFY2 marks the running test as failed but returns from this helper alone, so the
// caller still goes on to its next line.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size(), qPrintable(path));
}

// The fixture class: two classes, two days, surnames that sort by the Russian alphabet.
std::vector<TFoundRecord> fixtureClass()
{
    // Against the key the scores from a.json to f.json are 10, 5, 0, 2, 10 and 2. The two ties, at
    // 10 and at 2, exercise the second sort criteria, and the two Ivanovs differ in the case of
    // the first letter and in the day. The sort, filter and report tests rely on these exact
    // values.
    return {
        found("a.json", record("7 А", "Петрова", "2026-12-20T12:12:00+03:00")),
        found("b.json", record("7 А", "Иванов", "2026-12-20T12:10:00+03:00", "1422300000")),
        found("c.json", record("10 А", "Иванова", "2026-12-20T09:00:00+03:00", "0000000000")),
        found("d.json", record("5 Б", "Смирнов", "2026-12-19T10:00:00+03:00", "1111111111")),
        found("e.json", record("7 А", "Кузнецова", "2026-12-19T12:19:00+03:00", "1422342314", TQuizEnd::EndedEarly)),
        found("f.json", record("7 А", "иванов", "2026-12-19T12:00:00+03:00", "1400000000")),
    };
}

// Reads through the abstract model interface, so it works for the filter as well as the source
// model. Given the filter, it returns the rows left after filtering, in their sorted order.
QStringList shownSurnames(const QAbstractItemModel &model)
{
    QStringList surnames;
    for (int row = 0; row < model.rowCount(); ++row)
        surnames << model.index(row, TClassModel::Surname).data().toString();
    return surnames;
}

// Gives the files in the source model's own row order, before any proxy sorts them. This is what
// the merge test needs, since it checks where the model puts a new row.
QStringList modelFiles(const TClassModel &model)
{
    QStringList files;
    for (int row = 0; row < model.rowCount(); ++row)
        files << model.Record(row).File;
    return files;
}

} // namespace

// Qt Test runs each private slot as one test. A slot whose name ends in _data fills a table first,
// and the test of the same name without the suffix then runs once for each row, taking its values
// with QFETCH. Each test builds its own models, folders and windows, so no state passes from one
// to the next and the order does not matter.
class TestTeacher : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cells_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addRow("class as typed") << int(TClassModel::Grade) << "7 А";
        QTest::addRow("surname as typed") << int(TClassModel::Surname) << "Кузнецова";
        QTest::addRow("score of the set's maximum") << int(TClassModel::Score) << "10 из 10";
        QTest::addRow("share") << int(TClassModel::Percent) << "100 %";
        QTest::addRow("the school's mark") << int(TClassModel::Mark) << "5";
        QTest::addRow("the set") << int(TClassModel::Set) << "Арифметическая прогрессия";
        QTest::addRow("how it ended, in Russian") << int(TClassModel::End) << "прерван";
        QTest::addRow("start in the Russian date format") << int(TClassModel::Started) << "19.12.2026 12:19";
        QTest::addRow("time used in minutes and seconds") << int(TClassModel::Time) << "6:02";
        QTest::addRow("machine") << int(TClassModel::Machine) << "lab-03";
        QTest::addRow("flags in a word each") << int(TClassModel::Flags) << "повтор, прерван";
    }
    void cells()
    {
        QFETCH(int, column);
        QFETCH(QString, text);
        TClassModel model;
        const TQuizRecord r =
            record("7 А", "Кузнецова", "2026-12-19T12:19:00+03:00", "1422342314", TQuizEnd::EndedEarly);
        // The second argument runs parallel to the records: one list of flags for each record,
        // matched by position. Other tests pass it empty, which means no flags. The Flags cell
        // joins one word for each flag in the order given, here повтор and then прерван.
        model.SetContents({found("e.json", r)},
                          {{{TFlagKind::SamePupilAgain, "Этот ученик в папке не один раз."},
                            {TFlagKind::EndedEarly, "Тест прерван до конца."}}});
        QCOMPARE(model.index(0, column).data().toString(), text);
    }

    void flagLinesAsTooltip()
    {
        TClassModel model;
        model.SetContents({found("a.json", record("7 А", "Петрова", "2026-12-20T12:12:00+03:00"))},
                          {{{TFlagKind::ScoreMismatch, "По выбранным ответам баллов 3, а в записи 10."},
                            {TFlagKind::SamePupilAgain, "Этот ученик в папке не один раз."}}});
        // The cell and its tooltip come from the same flags: the cell shows the short word for
        // each kind, the tooltip the full texts, one on each line. The order of the flags is kept
        // in both.
        QCOMPARE(model.index(0, TClassModel::Flags).data(Qt::ToolTipRole).toString(),
                 "По выбранным ответам баллов 3, а в записи 10.\nЭтот ученик в папке не один раз.");
        // A surname the column cuts is whole on hover; a score needs no hover.
        QCOMPARE(model.index(0, TClassModel::Surname).data(Qt::ToolTipRole).toString(), "Петрова");
        // An invalid QVariant means there is no tooltip at all. An empty string would compare as
        // different here, so the model must return nothing for such columns.
        QCOMPARE(model.index(0, TClassModel::Score).data(Qt::ToolTipRole), QVariant());
        QCOMPARE(model.index(0, TClassModel::Flags).data().toString(), "баллы, повтор");
    }

    // New contents are merged by file name: the teacher's selection and the
    // rows before stay, a new record is one inserted row.
    void merge_data()
    {
        // The rows column is the order expected inside the model. Rows that stay keep their places
        // and a new one goes to the end, whatever its name: b, c followed by a, b, c gives b, c,
        // a. Putting it in sorted place is the proxy's work.
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("inserted");
        QTest::addColumn<int>("removed");
        QTest::addRow("a record written")
            << QStringList{"a", "b"} << QStringList{"a", "b", "c"} << QStringList{"a", "b", "c"} << 1 << 0;
        QTest::addRow("a record written with a name sorting first")
            << QStringList{"b", "c"} << QStringList{"a", "b", "c"} << QStringList{"b", "c", "a"} << 1 << 0;
        QTest::addRow("a record removed")
            << QStringList{"a", "b", "c"} << QStringList{"a", "c"} << QStringList{"a", "c"} << 0 << 1;
        // Counts are of signals, not of rows. Here a and c are not neighbours, so they leave in
        // two removals, while a and b in the next case lie together and leave in one.
        QTest::addRow("two apart removed, one added")
            << QStringList{"a", "b", "c", "d"} << QStringList{"b", "d", "e"} << QStringList{"b", "d", "e"} << 1 << 2;
        QTest::addRow("all gone") << QStringList{"a", "b"} << QStringList{} << QStringList{} << 0 << 1;
        QTest::addRow("nothing changed") << QStringList{"a", "b"} << QStringList{"a", "b"} << QStringList{"a", "b"} << 0
                                         << 0;
    }
    void merge()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(QStringList, rows);
        QFETCH(int, inserted);
        QFETCH(int, removed);
        // Uses the file name as the surname too, so records of different files also differ in
        // content, and a file that stays has an equal record before and after.
        const auto contents = [](const QStringList &files) {
            std::vector<TFoundRecord> records;
            for (const QString &file : files)
                records.push_back(found(file, record("7 А", file, "2026-12-20T12:12:00+03:00")));
            return records;
        };
        TClassModel model;
        model.SetContents(contents(before), {});
        // The spies are attached after the first SetContents, so filling the empty model is not
        // counted. They see just the signals of the merge under test.
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removes(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        model.SetContents(contents(after), {});
        QCOMPARE(modelFiles(model), rows);
        QCOMPARE(inserts.size(), inserted);
        QCOMPARE(removes.size(), removed);
        // A reset would make attached views drop their selection and scroll position, even if the
        // rows ended up right. Comparing the rows alone would not notice it, so the absence of the
        // signal is checked as well.
        QCOMPARE(resets.size(), 0);
    }

    void changedRecordUpdatesItsRow()
    {
        TClassModel model;
        model.SetContents({found("a.json", record("7 А", "Петрова", "2026-12-20T12:12:00+03:00", "0000000000"))}, {});
        QCOMPARE(model.index(0, TClassModel::Score).data().toString(), "0 из 10");
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        // The same file name with other content must update the row in place: the score goes from
        // 0 to 10 and a flag appears, while the row count stays 1. A flag can change without its
        // record changing, as it is passed separately.
        model.SetContents({found("a.json", record("7 А", "Петрова", "2026-12-20T12:12:00+03:00"))},
                          {{{TFlagKind::ScoreMismatch, "…"}}});
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.index(0, TClassModel::Score).data().toString(), "10 из 10");
        QCOMPARE(model.index(0, TClassModel::Flags).data().toString(), "баллы");
        // Views and the filter repaint or sort again on dataChanged. Without the signal the model
        // would return new values while the table on screen kept the old ones.
        QVERIFY(!changes.isEmpty());
    }

    void filter_data()
    {
        QTest::addColumn<QString>("grade");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("surnames");
        // A default QDate is invalid and stands for all days in this table. The test turns it into
        // an empty optional, which is how the filter is told not to look at the date.
        const QDate all;
        const QDate day(2026, 12, 20);
        QTest::addRow("everything, in the table's order: class (5 before 10), surname (case ignored), start")
            << "" << all << "" << QStringList{"Смирнов", "иванов", "Иванов", "Кузнецова", "Петрова", "Иванова"};
        QTest::addRow("one day") << "" << day << "" << QStringList{"Иванов", "Петрова", "Иванова"};
        QTest::addRow("one class") << "7 А" << all << "" << QStringList{"иванов", "Иванов", "Кузнецова", "Петрова"};
        QTest::addRow("class and day") << "7 А" << QDate(2026, 12, 19) << "" << QStringList{"иванов", "Кузнецова"};
        QTest::addRow("search ignores case and finds a part")
            << "" << all << "ИВАН" << QStringList{"иванов", "Иванов", "Иванова"};
        QTest::addRow("search trims spaces") << "" << all << "  петр " << QStringList{"Петрова"};
        QTest::addRow("search with class and day") << "7 А" << day << "иван" << QStringList{"Иванов"};
        QTest::addRow("a class with no records") << "9 В" << all << "" << QStringList{};
        QTest::addRow("a day with no records") << "" << QDate(2026, 12, 1) << "" << QStringList{};
    }
    void filter()
    {
        QFETCH(QString, grade);
        QFETCH(QDate, date);
        QFETCH(QString, search);
        QFETCH(QStringList, surnames);
        TClassModel model;
        model.SetContents(fixtureClass(), {});
        TClassFilter filter;
        filter.setSourceModel(&model);
        // Sorting by class applies the full order of the table: class by number, then surname
        // without regard to case, then start. So 5 Б comes before 7 А and 10 А last, and иванов of
        // the earlier day comes before Иванов of the later one.
        filter.sort(TClassModel::Grade);
        filter.SetGrade(grade);
        filter.SetDate(date.isValid() ? std::optional<QDate>(date) : std::nullopt);
        filter.SetSearch(search);
        QCOMPARE(shownSurnames(filter), surnames);
    }

    void sort_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("order");
        QTest::addColumn<QStringList>("surnames");
        // Equal scores keep the table's order in both directions. At 10 points Кузнецова stands
        // before Петрова whether the sort is ascending or descending, so the tie rule must not be
        // reversed together with the column.
        QTest::addRow("score, highest first, ties in the table's order")
            << int(TClassModel::Score) << int(Qt::DescendingOrder)
            << QStringList{"Кузнецова", "Петрова", "Иванов", "Смирнов", "иванов", "Иванова"};
        QTest::addRow("score, lowest first")
            << int(TClassModel::Score) << int(Qt::AscendingOrder)
            << QStringList{"Иванова", "Смирнов", "иванов", "Иванов", "Кузнецова", "Петрова"};
        QTest::addRow("start, as times, not as text")
            << int(TClassModel::Started) << int(Qt::AscendingOrder)
            << QStringList{"Смирнов", "иванов", "Кузнецова", "Иванова", "Иванов", "Петрова"};
        QTest::addRow("surname, by the Russian alphabet, case ignored")
            << int(TClassModel::Surname) << int(Qt::AscendingOrder)
            << QStringList{"иванов", "Иванов", "Иванова", "Кузнецова", "Петрова", "Смирнов"};
    }
    void sort()
    {
        QFETCH(int, column);
        QFETCH(int, order);
        QFETCH(QStringList, surnames);
        TClassModel model;
        model.SetContents(fixtureClass(), {});
        TClassFilter filter;
        filter.setSourceModel(&model);
        // No class, day or search is set here, and six rows are expected. A fresh filter therefore
        // lets every record through; the restriction to today comes from the window, not from the
        // filter.
        filter.sort(column, Qt::SortOrder(order));
        QCOMPARE(shownSurnames(filter), surnames);
    }

    // The start column sorts by time, not by its text "dd.MM.yyyy HH:mm":
    // across a month's and a year's end the text's order is wrong.
    void startSortsAcrossMonths()
    {
        TClassModel model;
        // Compared as text, a start on 01.12 would come before 29.11 and 30.11, and 31.12 of the
        // year before would come last. The surnames name the month or the place in time, so a
        // wrong order can be read directly from the failure.
        model.SetContents({found("a.json", record("7 А", "Декабрь", "2026-12-01T09:00:00+03:00")),
                           found("b.json", record("7 А", "Ноябрь", "2026-11-30T10:00:00+03:00")),
                           found("c.json", record("7 А", "Раньше", "2026-11-29T23:59:00+03:00")),
                           found("d.json", record("7 А", "Прошлый год", "2025-12-31T12:00:00+03:00")),
                           found("e.json", record("7 А", "Январь", "2026-01-02T08:00:00+03:00"))},
                          {});
        TClassFilter filter;
        filter.setSourceModel(&model);
        filter.SetDate(std::nullopt);
        filter.sort(TClassModel::Started, Qt::AscendingOrder);
        QCOMPARE(shownSurnames(filter), (QStringList{"Прошлый год", "Январь", "Раньше", "Ноябрь", "Декабрь"}));
        filter.sort(TClassModel::Started, Qt::DescendingOrder);
        QCOMPARE(shownSurnames(filter), (QStringList{"Декабрь", "Ноябрь", "Раньше", "Январь", "Прошлый год"}));
    }

    // What the report and the files get from the window: the rows shown, in
    // the order shown, the class and the day chosen, and the analysis of
    // just those rows.
    void reportInputIsWhatTheTableShows()
    {
        QTemporaryDir dir;
        for (const TFoundRecord &each : fixtureClass())
            writeFile(dir.filePath(each.File), RecordToJson(each.Record));
        TTeacherWindow window(dir.filePath("outbox"));
        // Reading goes on in the background, so Open returns before the rows are there. The wait
        // is on the source model and not on the filter, because the filter starts at today and
        // would hide records of other days.
        window.Open(dir.path());
        QTRY_COMPARE_WITH_TIMEOUT(window.Model()->rowCount(), 6, 10000);
        window.Filter()->SetGrade(QStringLiteral("7 А"));
        window.Filter()->SetDate(QDate(2026, 12, 19));
        // The order chosen here has to reach the report. Two records are left, Кузнецова with 10
        // points and иванов with 2, so highest first puts Кузнецова in front; the class order
        // would put иванов there.
        window.Filter()->sort(TClassModel::Score, Qt::DescendingOrder);
        QCOMPARE(window.ReportInputs().size(), std::size_t(1));
        const TReportInput input = window.ReportInputs().front();
        QStringList surnames;
        for (const TReportRow &each : input.Rows)
            surnames << each.Found.Record.Surname;
        QCOMPARE(surnames, (QStringList{"Кузнецова", "иванов"}));
        QCOMPARE(input.Classes, "7 А");
        QCOMPARE(input.From, QDate(2026, 12, 19));
        QCOMPARE(input.To, QDate(2026, 12, 19));
        QCOMPARE(input.Rows.size(), std::size_t(2));
        QCOMPARE(input.Stats.Records, 2);

        // Every class and day: the classes of the rows, the days they span.
        window.Filter()->SetGrade({});
        window.Filter()->SetDate(std::nullopt);
        const TReportInput all = window.ReportInputs().front();
        QCOMPARE(all.Rows.size(), std::size_t(6));
        QCOMPARE(all.From, QDate(2026, 12, 19));
        QCOMPARE(all.To, QDate(2026, 12, 20));
        QCOMPARE(all.Stats.Records, 6);
    }

    // The window on a pupil's outbox (records kept on this machine): each
    // record's row says the folder it waits for; on a class folder the
    // column is not there.
    void outboxShowsEachRecordsFolder()
    {
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath("outbox")));
        const std::vector<TFoundRecord> records = fixtureClass();
        writeFile(dir.filePath("outbox/" + records[0].File), RecordToJson(records[0].Record));
        // chopped(5) cuts ".json", so a.json gets a neighbour named a.folder that holds the path
        // the record waits for. The two are matched by base name, and the .folder file does not
        // count as a record: two rows are expected from four files.
        writeFile(dir.filePath("outbox/" + records[0].File.chopped(5) + ".folder"), "/mnt/7a");
        writeFile(dir.filePath("outbox/" + records[1].File), RecordToJson(records[1].Record));
        writeFile(dir.filePath("outbox/" + records[1].File.chopped(5) + ".folder"), "/mnt/9 Б");
        TTeacherWindow window(dir.filePath("outbox"));
        // The window takes the outbox path in its constructor, and opening that same path is what
        // turns the extra column on. Opening the parent further down in the same window has to
        // turn it off again.
        window.Open(dir.filePath("outbox"));
        QTRY_COMPARE_WITH_TIMEOUT(window.Model()->rowCount(), 2, 10000);
        QStringList folders;
        for (int row = 0; row < 2; ++row)
            folders << window.Model()->index(row, TClassModel::KeptFor).data().toString();
        // The rows follow the order the files were read in, which the test does not depend on.
        // Sorting the paths compares which folders are shown, not in which row.
        folders.sort();
        QCOMPARE(folders, (QStringList{"/mnt/7a", "/mnt/9 Б"}));
        QCOMPARE(window.Model()->columnCount(), int(TClassModel::ColumnCount));

        writeFile(dir.filePath(records[2].File), RecordToJson(records[2].Record));
        window.Open(dir.path());
        QTRY_COMPARE_WITH_TIMEOUT(window.Model()->rowCount(), 1, 10000);
        // KeptFor is the last column, so its index equals the number of columns left when it is
        // hidden. A column added after it would break this equality and the way the column is
        // dropped.
        QCOMPARE(window.Model()->columnCount(), int(TClassModel::KeptFor)); // no such column on a class folder
    }

    // A window left open past midnight: "Сегодня" is the new day, and the
    // table that showed the day before shows the new one; a day the teacher
    // chose stays chosen.
    void newDayMovesTodayOn()
    {
        QTemporaryDir dir;
        TTeacherWindow window(dir.filePath("outbox"));
        QVERIFY(window.Filter()->Date());
        const QDate today = *window.Filter()->Date(); // the window's today, also at midnight
        writeFile(dir.filePath("a.json"), RecordToJson(record("7 А", "Орлов",
                                                              QDateTime(today, QTime(12, 0)).toString(Qt::ISODate),
                                                              "1111111111")));
        // The record starts at noon of the window's today, so it passes the initial date filter.
        // That makes the change from one row to none below the effect of the new day alone.
        window.Open(dir.path());
        QTRY_COMPARE_WITH_TIMEOUT(window.Model()->rowCount(), 1, 10000);
        // The combo box is looked up by its accessible name, since the window offers no accessor
        // for it. If no box has that name the pointer stays null, and the check after the loop
        // stops the test before it is used.
        QComboBox *dates = nullptr;
        for (QComboBox *box : window.findChildren<QComboBox *>())
            if (box->accessibleName() == u"Даты")
                dates = box;
        QVERIFY(dates);
        QCOMPARE(window.Filter()->rowCount(), 1);

        const QDate tomorrow = today.addDays(1);
        // The filter was on today, so it moves on with the day, and the one record drops out of
        // the table. Yesterday loses its word in the list but stays there as a plain date because
        // it still has a record.
        window.NewDay(tomorrow);
        QCOMPARE(window.Filter()->Date(), std::optional<QDate>(tomorrow));
        QCOMPARE(window.Filter()->rowCount(), 0);
        QCOMPARE(dates->currentText(), QStringLiteral("Сегодня, ") + tomorrow.toString(u"dd.MM.yyyy"));
        QCOMPARE(dates->itemText(dates->findData(today)), today.toString(u"dd.MM.yyyy")); // yesterday's class

        // For the window, today is now the date in tomorrow, so this date is a past day chosen on
        // purpose. The next NewDay must tell the two cases apart: a filter on the current day
        // follows, and one on any other day stays.
        window.Filter()->SetDate(today);
        window.NewDay(tomorrow.addDays(1));
        QCOMPARE(window.Filter()->Date(), std::optional<QDate>(today));
        QCOMPARE(window.Filter()->rowCount(), 1);
    }

    // Records of two question sets in one folder: the newest set is shown,
    // and the questions are those of one set, never the two mixed.
    void analysisOfOneSetOnly()
    {
        QTemporaryDir dir;
        for (const TFoundRecord &each : fixtureClass())
            writeFile(dir.filePath(each.File), RecordToJson(each.Record));
        // This record starts later than the fixture's, which makes its set the newest. Title and
        // hash both differ from the defaults that the fixture's records keep, and SetKey joins the
        // two into the key the filter works with.
        TQuizRecord other = record("7 А", "Орлов", "2026-12-20T12:40:00+03:00", "2222222222");
        other.SetTitle = QStringLiteral("Дроби");
        other.SetSha256 = QString(64, u'a');
        writeFile(dir.filePath("z.json"), RecordToJson(other));
        TTeacherWindow window(dir.filePath("outbox"));
        window.Open(dir.path());
        QTRY_COMPARE_WITH_TIMEOUT(window.Model()->rowCount(), 7, 10000);
        window.Filter()->SetDate(std::nullopt);
        QCOMPARE(window.Filter()->Set(), SetKey(QStringLiteral("Дроби"), QString(64, u'a')));
        QCOMPARE(window.Filter()->rowCount(), 1);
        QCOMPARE(window.ShownStats().Records, 1);
        // With the set filter lifted seven rows can be shown, yet the analysis counts 6 and not 7.
        // Question 1 of one set has nothing to do with question 1 of another, so their answers
        // must not be added together.
        window.Filter()->SetSet({});
        QCOMPARE(window.ShownStats().Records, 6);
        QCOMPARE(window.ShownStats().Questions.front().CorrectOption, 1);
        // The report and the files: one part per set, each with its own analysis.
        const std::vector<TReportInput> inputs = window.ReportInputs();
        QCOMPARE(inputs.size(), std::size_t(2));
        QCOMPARE(inputs[0].Title, "Арифметическая прогрессия");
        QCOMPARE(inputs[0].Rows.size(), std::size_t(6));
        QCOMPARE(inputs[0].Stats.Records, 6);
        QCOMPARE(inputs[1].Title, "Дроби");
        QCOMPARE(inputs[1].Rows.size(), std::size_t(1));
        QCOMPARE(inputs[1].Stats.Records, 1);
        // No key is known for the second set, so its right option is 0, which the question table
        // shows as неизвестен. The first set has its key, and its first question gives 1.
        QCOMPARE(inputs[1].Stats.Questions.front().CorrectOption, 0);
    }

    // A record written after the table was sorted and filtered takes its
    // place in it, and one outside the filter stays out.
    void liveRowsKeepFilterAndOrder()
    {
        TClassModel model;
        std::vector<TFoundRecord> records = fixtureClass();
        model.SetContents(records, {});
        TClassFilter filter;
        filter.setSourceModel(&model);
        filter.sort(TClassModel::Grade);
        filter.SetGrade(QStringLiteral("7 А"));
        filter.SetDate(QDate(2026, 12, 20));
        records.push_back(found("g.json", record("7 А", "Жукова", "2026-12-20T12:30:00+03:00")));
        records.push_back(found("h.json", record("7 Б", "Абрамова", "2026-12-20T12:30:00+03:00")));
        // The list is passed whole with two records added, and sort is not called again. Жукова
        // must land before Иванов by the filter's own update. The record of 7 Б has the right day
        // but the wrong class, so it stays hidden.
        model.SetContents(records, {});
        QCOMPARE(shownSurnames(filter), (QStringList{"Жукова", "Иванов", "Петрова"}));
    }

    // A pupil's answers: chosen option or none, right or wrong, the key's option.
    void answers_data()
    {
        QTest::addColumn<int>("question");
        QTest::addColumn<QStringList>("cells");
        // The cells are the question number, its text, the chosen option, the verdict and the
        // key's option. The record answers 1322342310: question 2 has 3 where the key has 4, and
        // question 10 has 0, shown as не выбран and counted as wrong.
        QTest::addRow("right") << 1 << QStringList{"1", "(текст неизвестен)", "1", "верно", "1"};
        QTest::addRow("wrong") << 2 << QStringList{"2", "(текст неизвестен)", "3", "неверно", "4"};
        QTest::addRow("none chosen") << 10 << QStringList{"10", "(текст неизвестен)", "не выбран", "неверно", "4"};
    }
    void answers()
    {
        QFETCH(int, question);
        QFETCH(QStringList, cells);
        const TQuizRecord r = record("7 А", "Петрова", "2026-12-20T12:12:00+03:00", "1322342310");
        TAnswersModel model;
        // The empty second argument means no question texts are given, so the text column falls
        // back to its placeholder. The key is passed separately from the record; the model does
        // not look it up in the record.
        model.SetRecord(&r, {}, kKey);
        QCOMPARE(model.rowCount(), 10);
        QStringList got;
        for (int column = 0; column < model.columnCount(); ++column)
            got << model.index(question - 1, column).data().toString();
        QCOMPARE(got, cells);
        // A null record empties the model. This is the state for a table with no pupil selected,
        // so the null pointer is a normal argument here and not an error.
        model.SetRecord(nullptr, {}, kKey);
        QCOMPARE(model.rowCount(), 0);
    }

    // Of the newer kinds: what was typed, as typed, and the options ticked.
    void typedAndTickedAnswers()
    {
        TQuizRecord r = record("7 А", "Петрова", "2026-12-20T12:12:00+03:00", "1322342310");
        r.SetSha256 = QString(64, u'b');
        r.Answers[0].Kind = QStringLiteral("short");
        // The markup characters must come back unchanged inside the quotation marks. What a pupil
        // types is data, and the model must neither strip nor interpret it.
        r.Answers[0].Typed = QStringLiteral("<b>пять</b>");
        r.Answers[1].Kind = QStringLiteral("several");
        // For a question with several options Chosen stays 0, and the ticked ones are in
        // ChosenSeveral. If the model looked at Chosen alone, the cell would say that nothing was
        // chosen; the expected text is 1, 3.
        r.Answers[1].Chosen = 0;
        r.Answers[1].ChosenSeveral = {1, 3};
        TAnswersModel model;
        model.SetRecord(&r, {}, {});
        QCOMPARE(model.index(0, TAnswersModel::Chosen).data().toString(), QStringLiteral("«<b>пять</b>»"));
        QCOMPARE(model.index(1, TAnswersModel::Chosen).data().toString(), QStringLiteral("1, 3"));
    }

    void answersWithoutAKey()
    {
        const TQuizRecord r = record("7 А", "Петрова", "2026-12-20T12:12:00+03:00");
        TAnswersModel model;
        model.SetRecord(&r, {}, {});
        QCOMPARE(model.index(0, TAnswersModel::RightOption).data().toString(), "неизвестен");
    }

    // The question table shows the analysis as given: numbers in Russian
    // notation, "—" where a figure is not defined, the warning word.
    void questionCells_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("cells");
        const QString unknown = QStringLiteral("(текст неизвестен)");
        QTest::addRow("a good question") << 0
                                         << QStringList{"1", unknown, "75 %", "2", "1", "0", "3", "0", "0", "0,52", ""};
        QTest::addRow("a weak one") << 1
                                    << QStringList{"2", unknown, "50 %", "4",     "0",
                                                   "1", "1",     "0",    "2", "-0,20", "Слабо различает сильных и слабых."};
        QTest::addRow("undefined discrimination, no key")
            << 2 << QStringList{"3", unknown, "100 %", "неизвестен", "0", "0", "0", "4", "0", "—", ""};
    }
    void questionCells()
    {
        QFETCH(int, row);
        QFETCH(QStringList, cells);
        TGroupStats stats;
        stats.Records = 4;
        // The fields are question number, number right, share right, the counts for no choice and
        // options 1 to 4, the correct option, discrimination and the warning mark. In the first
        // row one pupil of 4 chose nothing and 3 chose option 2, the right one, hence 75 %. A
        // correct option of 0 means no key, and NAN means discrimination is undefined.
        stats.Questions = {
            {1, 3, 0.75, {1, 0, 3, 0, 0}, 2, 0.5234, false, {}, {}},
            {2, 2, 0.5, {0, 1, 1, 0, 2}, 4, -0.2, true, {}, {}},
            {3, 4, 1.0, {0, 0, 0, 4, 0}, 0, NAN, false, {}, {}},
        };
        TQuestionsModel model;
        model.SetStats(stats);
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.columnCount(), 11);
        QStringList got;
        for (int column = 0; column < model.columnCount(); ++column)
            got << model.index(row, column).data().toString();
        QCOMPARE(got, cells);
        // The counts begin at column 4 with those who chose nothing, so option 1 is column 5. This
        // ties the header to the shift between an option's number and its column.
        QCOMPARE(model.headerData(5, Qt::Horizontal).toString(), "Выбрали 1");
    }

    void scanReadsOnlyWhatChanged()
    {
        QTemporaryDir dir;
        const QString a = dir.filePath("a.json");
        writeFile(a, RecordToJson(record("7 А", "Петрова", "2026-12-20T12:12:00+03:00", "0000000002")));
        TFolderScan scan(dir.path());
        QVERIFY(scan.Scan());
        QCOMPARE(scan.Contents().Records.size(), std::size_t(1));
        // Scan tells whether the contents differ from the last time, not whether reading worked.
        // The first call gives true because a record appeared, and the second gives false because
        // nothing moved.
        QVERIFY(!scan.Scan());

        // Same size and time: taken as unchanged and not read again, though the bytes differ.
        struct stat before = {};
        // The times have to be taken before the file is overwritten, since writing sets a new
        // modification time. They are then put back with utimensat, nanoseconds included, so that
        // size and time match what the scan remembers.
        QCOMPARE(stat(QFile::encodeName(a).constData(), &before), 0);
        // A last answer of 3 in place of 2 keeps the length of the file. Both are wrong against
        // the key's 4, so the score and the number of bytes do not change, and just one digit of
        // the content differs.
        writeFile(a, RecordToJson(record("7 А", "Петрова", "2026-12-20T12:12:00+03:00", "0000000003")));
        const timespec times[2] = {before.st_atim, before.st_mtim};
        QCOMPARE(utimensat(AT_FDCWD, QFile::encodeName(a).constData(), times, 0), 0);
        QVERIFY(!scan.Scan());
        // Index 9 is the tenth question, the one digit that differs. The old value 2 proves the
        // file was not opened again; the new value 3 is seen after the time moves on.
        QCOMPARE(scan.Contents().Records.front().Record.Answers[9].Chosen, 2);

        // A newer time: read again.
        const timespec later[2] = {{before.st_atime + 5, 0}, {before.st_mtime + 5, 0}};
        QCOMPARE(utimensat(AT_FDCWD, QFile::encodeName(a).constData(), later, 0), 0);
        QVERIFY(scan.Scan());
        QCOMPARE(scan.Contents().Records.front().Record.Answers[9].Chosen, 3);

        QVERIFY(QFile::remove(a));
        QVERIFY(scan.Scan());
        QVERIFY(scan.Contents().Records.empty());
        // A folder whose last record is gone is empty but still readable. The two states are kept
        // apart, because an unreadable folder is reported with an error and an empty one is not.
        QVERIFY(scan.Contents().Readable);
    }

    // What is not a record is listed apart with why, in Russian; a FIFO is
    // never opened for a blocking read (the scan would wait for a writer forever).
    void scanListsWhatIsNotARecord_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("why");
        QTest::addRow("half-written") << "half"
                                      << "файл повреждён или записан не до конца";
        QTest::addRow("foreign JSON") << "foreign"
                                      << "это не запись теста";
        QTest::addRow("unknown version") << "version"
                                         << "запись неизвестной версии программы";
        QTest::addRow("a FIFO named like a record") << "fifo"
                                                    << "не обычный файл (ссылка, папка, канал или устройство)";
    }
    void scanListsWhatIsNotARecord()
    {
        QFETCH(QString, kind);
        QFETCH(QString, why);
        QTemporaryDir dir;
        const QString path = dir.filePath("x.json");
        const QByteArray good = RecordToJson(record("7 А", "Петрова", "2026-12-20T12:12:00+03:00"));
        if (kind == "half")
            writeFile(path, good.left(good.size() / 2));
        else if (kind == "foreign")
            writeFile(path, R"({"format": "something-else", "surname": "Петрова"})");
        else if (kind == "version")
            writeFile(path, QByteArray(good).replace("\"formatVersion\": 2", "\"formatVersion\": 99"));
        else
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        // A good record lies beside the bad file in every case, so the test also shows that one
        // unreadable entry does not stop the rest. The text file appears in neither list, because
        // its name does not end like a record's.
        writeFile(dir.filePath("good.json"), good);
        writeFile(dir.filePath("notes.txt"), "not a record, not listed");
        TFolderScan scan(dir.path());
        QVERIFY(scan.Scan());
        QCOMPARE(scan.Contents().Records.size(), std::size_t(1));
        QCOMPARE(scan.Contents().Records.front().File, "good.json");
        QCOMPARE(scan.Contents().Skipped.size(), std::size_t(1));
        QCOMPARE(scan.Contents().Skipped.front().File, "x.json");
        QCOMPARE(scan.Contents().Skipped.front().Why, why);
    }

    void scanOfAMissingFolder()
    {
        QTemporaryDir dir;
        TFolderScan scan(dir.filePath("gone"));
        // Failing for the first time counts as a change, so the caller learns about it. Failing
        // again in the same way gives false, and the folder's appearance gives true even though it
        // holds no records.
        QVERIFY(scan.Scan());
        QVERIFY(!scan.Contents().Readable);
        QCOMPARE(scan.Contents().Error, "папки нет");
        QVERIFY(!scan.Scan());
        QVERIFY(QDir().mkdir(dir.filePath("gone")));
        QVERIFY(scan.Scan());
        QVERIFY(scan.Contents().Readable);
    }

    // With the periodic scan far away, only the file system watcher can bring
    // the new record in.
    void watchSeesARecordWritten()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath("a.json"), RecordToJson(record("7 А", "Петрова", "2026-12-20T12:12:00+03:00")));
        // The second argument is the interval between periodic scans and the third the time after
        // which a folder counts as not answering, both in milliseconds. With an hour for each,
        // neither can act within the ten seconds the test waits.
        TFolderWatch watch(nullptr, 3600 * 1000, 3600 * 1000);
        QSignalSpy contents(&watch, &TFolderWatch::ContentsChanged);
        watch.Open(dir.path());
        QVERIFY(contents.wait(10000));
        QCOMPARE(contents.last().at(0).value<std::shared_ptr<const TFolderContents>>()->Records.size(), std::size_t(1));
        const TQuizRecord next = record("7 А", "Иванов", "2026-12-20T12:13:00+03:00");
        // Written beside it and renamed in, as a delivery does: the watch sees it whole.
        writeFile(dir.filePath(".b.json.part"), RecordToJson(next));
        QVERIFY(QFile::rename(dir.filePath(".b.json.part"), dir.filePath("b.json")));
        // One rename may lead to more than one signal, so the test polls the newest contents until
        // they hold two records. Waiting for exactly one signal could catch an earlier state of
        // the folder.
        QTRY_VERIFY_WITH_TIMEOUT(
            contents.last().at(0).value<std::shared_ptr<const TFolderContents>>()->Records.size() == 2, 10000);
    }

    // A scan stuck in the file system (a hung share) is told as the folder
    // not answering, and the watch comes back when the scan does.
    void watchTellsAHungFolder()
    {
        QTemporaryDir dir;
        // The semaphore starts at 0, so the worker blocks in acquire before it scans. It is held
        // by a shared pointer captured by value, which keeps it alive for the worker's thread even
        // if that thread outlasts this function.
        auto gate = std::make_shared<QSemaphore>(0);
        TFolderWatch watch(nullptr, 3600 * 1000, 100);
        watch.SetBeforeScan([gate] { gate->acquire(); });
        QSignalSpy answering(&watch, &TFolderWatch::AnsweringChanged);
        QSignalSpy contents(&watch, &TFolderWatch::ContentsChanged);
        watch.Open(dir.path());
        QVERIFY(answering.wait(10000));
        QCOMPARE(answering.last().at(0).toBool(), false);
        QVERIFY(!watch.Answering());
        // Silence must not be reported as an empty folder: no contents are sent while the scan is
        // stuck, so the window can keep the rows it has.
        QVERIFY(contents.isEmpty());
        // One permit would let one scan through. A large number keeps any later scan from blocking
        // on the gate again while the test waits for the watch to recover.
        gate->release(1000);
        QTRY_VERIFY_WITH_TIMEOUT(watch.Answering(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(contents.size(), 1, 10000);
    }

    // A folder that is slow to read is read less often: after a scan of T,
    // the next periodic one comes 4 T later, not at the usual interval.
    void slowFolderIsReadLessOften()
    {
        QTemporaryDir dir;
        // The hook runs in the worker's thread while the test reads the list in its own, so both
        // take the mutex. The shared pointers are copied into the lambda, and the worker's copies
        // stay valid however long it runs.
        auto starts = std::make_shared<std::vector<qint64>>();
        auto lock = std::make_shared<QMutex>();
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        TFolderWatch watch(nullptr, 50, 10000);
        watch.SetBeforeScan([=] {
            {
                const QMutexLocker locked(lock.get());
                starts->push_back(clock->elapsed());
            }
            QThread::msleep(200); // the scan of a slow folder
        });
        watch.Open(dir.path());
        const auto scans = [=] {
            const QMutexLocker locked(lock.get());
            return starts->size();
        };
        // The lambda takes the lock and lets it go on each poll, so the worker can add to the list
        // in between. Three starts give two gaps to measure.
        QTRY_VERIFY_WITH_TIMEOUT(scans() >= 3, 20000);
        // The lock is held while the list is read, so the worker cannot grow it meanwhile. It is
        // declared after the watch and so is released first, before the watch is destroyed and the
        // worker has to finish.
        const QMutexLocker locked(lock.get());
        for (std::size_t i = 1; i < starts->size(); ++i) // 200 ms of scan, then 4 × 200 ms (less 5 % for a coarse timer)
            QVERIFY2((*starts)[i] - (*starts)[i - 1] >= 960, qPrintable(QString::number((*starts)[i] - (*starts)[i - 1])));
    }

    // Another folder opened while the first hangs: the stuck worker is left
    // behind, and the new folder's contents come.
    void watchLeavesAHungFolderBehind()
    {
        QTemporaryDir hung;
        QTemporaryDir next;
        writeFile(next.filePath("a.json"), RecordToJson(record("7 А", "Петрова", "2026-12-20T12:12:00+03:00")));
        auto gate = std::make_shared<QSemaphore>(0);
        TFolderWatch watch(nullptr, 3600 * 1000, 100);
        watch.SetBeforeScan([gate] { gate->acquire(); });
        QSignalSpy answering(&watch, &TFolderWatch::AnsweringChanged);
        watch.Open(hung.path());
        QVERIFY(answering.wait(10000));
        // The hook is cleared before the next Open, so the new worker runs freely. The first
        // worker is already waiting inside its own copy of the old hook and stays stuck.
        watch.SetBeforeScan({});
        QSignalSpy contents(&watch, &TFolderWatch::ContentsChanged);
        watch.Open(next.path());
        // Checked before any scan of the new folder can have been reported: opening a folder
        // clears the state of the one before. Otherwise the window would say that the new folder
        // does not answer while it is being read for the first time.
        QVERIFY(watch.Answering());
        QVERIFY(contents.wait(10000));
        QCOMPARE(contents.last().at(0).value<std::shared_ptr<const TFolderContents>>()->Records.front().File, "a.json");
        gate->release(1000); // the first worker ends; nothing it sends reaches the watch
        QTest::qWait(0);
    }

    // The window's saves through the teacher's program's writer process: a
    // name a pupil planted in the results folder is left as it is, the
    // status line and a message say so, and the message offers another name.
    void saveOverAPlantedName_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("planted");
        // Three formats times six situations give 18 rows. The kind travels as an int and is cast
        // back in the test. An empty planted value is the control case, in which the save has to
        // succeed.
        for (const auto &[kind, name] : {std::pair{TSaveKind::Pdf, "PDF"}, std::pair{TSaveKind::Xlsx, "XLSX"},
                                         std::pair{TSaveKind::Csv, "CSV"}}) {
            QTest::addRow("%s over a link to the teacher's file", name) << int(kind) << "link";
            QTest::addRow("%s over a link to /dev/null", name) << int(kind) << "null";
            QTest::addRow("%s over a FIFO", name) << int(kind) << "fifo";
            QTest::addRow("%s over a folder", name) << int(kind) << "folder";
            QTest::addRow("%s over someone else's file", name) << int(kind) << "theirs";
            QTest::addRow("%s, a new file", name) << int(kind) << "";
        }
    }

    void saveOverAPlantedName()
    {
        QFETCH(int, kind);
        QFETCH(QString, planted);
        QTemporaryDir dir;
        for (const TFoundRecord &each : fixtureClass())
            writeFile(dir.filePath(each.File), RecordToJson(each.Record));
        // The link case points at this file. Its content is compared after every save, since
        // writing through the link would leave the link itself looking untouched and destroy the
        // plan behind it.
        const QString teachers = dir.filePath("plan.txt");
        writeFile(teachers, "the teacher's plan");
        const QString target = dir.filePath("report");
        const QByteArray path = QFile::encodeName(target);
        if (planted == "link")
            QVERIFY(QFile::link(teachers, target));
        else if (planted == "null")
            QVERIFY(QFile::link("/dev/null", target));
        else if (planted == "fifo")
            QCOMPARE(mkfifo(path.constData(), 0666), 0);
        else if (planted == "folder")
            QVERIFY(QDir().mkdir(target));
        else if (planted == "theirs") {
            writeFile(target, "theirs");
            // Giving a file to another user takes root rights, so without them this case fails
            // with the message rather than passing without having tested anything.
            QVERIFY2(chown(path.constData(), 65534, 65534) == 0, "run as root, as CI does");
        }
        struct stat before;
        // lstat looks at the link itself, where stat would follow it. The values taken here are
        // compared after the save; in the new-file case the call fails and the test returns before
        // they are used.
        const bool existed = lstat(path.constData(), &before) == 0;

        TTeacherWindow window(dir.filePath("outbox"));
        // The saver starts this program as a separate process, so the result arrives later by
        // signal. The spy is attached before SaveTo, and the outcome is the signal's second
        // argument.
        window.Saver()->SetWriter(QStringLiteral(TEACHER_PROGRAM));
        window.Open(dir.path());
        QTRY_COMPARE_WITH_TIMEOUT(window.Model()->rowCount(), 6, 10000);
        QSignalSpy finished(window.Saver(), &TReportSaver::Finished);
        window.SaveTo(TSaveKind(kind), target);
        QVERIFY(finished.wait(20000));
        const auto outcome = finished.first().at(1).value<TTeacherFileOutcome>();
        const QString status = saveStatus(window);
        QCOMPARE(contentOf(teachers), QByteArray("the teacher's plan"));
        if (planted.isEmpty()) {
            QVERIFY(outcome.Written());
            QVERIFY2(status.startsWith(QStringLiteral("Сохранено: ")), qPrintable(status));
            QVERIFY(QFileInfo(target).size() > 100);
            return;
        }
        QVERIFY(outcome.Refused());
        struct stat after;
        QCOMPARE(lstat(path.constData(), &after), 0);
        QVERIFY(existed);
        // The same inode shows that the name still leads to the same object and was not replaced
        // by a rename. Mode and size add that neither its type and rights nor its length changed.
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_size, before.st_size);
        QVERIFY2(status.contains(QStringLiteral("выберите другое имя")), qPrintable(status));
        // The box is found by its object name and is still open at this point, so the save does
        // not wait for an answer to it. Its text equals the status line, so the two cannot tell
        // different stories.
        auto *box = window.findChild<QMessageBox *>(QStringLiteral("saveRefused"));
        QVERIFY(box);
        QVERIFY(box->isVisible());
        QCOMPARE(box->text(), status);
        QVERIFY(box->buttons().size() == 2);
        box->reject();
        // Nothing temporary left in the folder.
        for (const QString &name : QDir(dir.path()).entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot))
            QVERIFY2(!name.endsWith(".part"), qPrintable(name));
    }

    // One reader, one list: the window (through the teacher's program's
    // reader process, as it reads) and --summary list the same files as not
    // read, for the same reasons, in a folder with everything a pupil can
    // plant there.
    void windowAndSummaryListTheSameUnreadFiles()
    {
        QTemporaryDir dir;
        const QByteArray good = RecordToJson(record("7 А", "Петрова", "2026-12-20T12:12:00+03:00"));
        writeFile(dir.filePath("a.json"), good);
        // The same bytes under two names count as one record. a.json is kept and copy.json goes to
        // the list of skipped files with the name of the one it repeats.
        writeFile(dir.filePath("copy.json"), good);
        writeFile(dir.filePath("half.json"), good.left(good.size() / 2));
        writeFile(dir.filePath("foreign.json"), R"({"format": "something-else"})");
        writeFile(dir.filePath("notes.txt"), "not listed");
        writeFile(dir.filePath(".hidden.json"), "not listed");
        QVERIFY(QFile::link(dir.filePath("a.json"), dir.filePath("link-to-record.json")));
        QVERIFY(QFile::link("/dev/null", dir.filePath("link-to-null.json")));
        QVERIFY(QFile::link(dir.filePath("nowhere"), dir.filePath("dangling.json")));
        QVERIFY(QFile::link(dir.path(), dir.filePath("link-to-folder.json")));
        QVERIFY(QDir(dir.path()).mkdir("x.json"));
        QCOMPARE(mkfifo(QFile::encodeName(dir.filePath("fifo.json")).constData(), 0600), 0);
        // The bytes c9 and e8 are not valid UTF-8 where they stand, so the name is built as raw
        // bytes and the file made with open, past Qt's name encoding. The letters l and v are not
        // hexadecimal digits, so each escape ends after two. In the list each bad byte shows as
        // U+FFFD.
        const QByteArray latin1 = QFile::encodeName(dir.path()) + "/\xc9l\xe8ve.json"; // "Élève" in Latin-1
        {
            const int fd = open(latin1.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            QVERIFY(fd >= 0);
            QCOMPARE(write(fd, good.constData(), std::size_t(good.size())), ssize_t(good.size()));
            close(fd);
        }

        TFolderWatch watch(nullptr, 3600 * 1000);
        watch.SetReader(QStringLiteral(TEACHER_PROGRAM));
        QSignalSpy contents(&watch, &TFolderWatch::ContentsChanged);
        watch.Open(dir.path());
        QVERIFY(contents.wait(20000));
        const auto shown = contents.last().at(0).value<std::shared_ptr<const TFolderContents>>();
        QStringList window;
        for (const TSkippedFile &file : shown->Skipped)
            window << file.File + QStringLiteral(": ") + file.Why;

        const TFolderContents read = ReadResultsFolder(dir.path());
        QStringList summary;
        for (const TSkippedFile &file : read.Skipped)
            summary << file.File + QStringLiteral(": ") + file.Why;
        // Compared before sorting, so the order has to agree as well as the names and reasons. One
        // list came through the reader process, the other from a direct call in this process.
        QCOMPARE(window, summary);
        QCOMPARE(shown->Records.size(), std::size_t(1));
        // Ten names are skipped and one record is kept. The text file and the hidden file make up
        // the rest and are in neither list.
        QCOMPARE(window.size(), 10);
        const QStringList expected{
            "copy.json: та же запись, что и a.json, учтена один раз",
            "dangling.json: не обычный файл (ссылка, папка, канал или устройство)",
            "fifo.json: не обычный файл (ссылка, папка, канал или устройство)",
            "foreign.json: это не запись теста",
            "half.json: файл повреждён или записан не до конца",
            "link-to-folder.json: не обычный файл (ссылка, папка, канал или устройство)",
            "link-to-null.json: не обычный файл (ссылка, папка, канал или устройство)",
            "link-to-record.json: не обычный файл (ссылка, папка, канал или устройство)",
            "x.json: не обычный файл (ссылка, папка, канал или устройство)",
            QStringLiteral("\uFFFDl\uFFFDve.json: имя файла не в UTF-8"),
        };
        QStringList sortedWindow = window;
        QStringList sortedExpected = expected;
        sortedWindow.sort();
        sortedExpected.sort();
        QCOMPARE(sortedWindow, sortedExpected);

        // And the program's own --summary names the same files on stderr.
        QProcess program;
        // The child gets a UTF-8 locale whatever the test runs under, because its stderr is
        // decoded as UTF-8 below. The rest of the environment is passed on unchanged.
        program.setProcessEnvironment([] {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert("LC_ALL", "C.UTF-8");
            return environment;
        }());
        program.start(QStringLiteral(TEACHER_PROGRAM), {"--summary", dir.path()});
        QVERIFY(program.waitForFinished(30000));
        QStringList named;
        for (const QString &line : QString::fromUtf8(program.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts)) {
            QVERIFY2(line.startsWith("arithquiz: skipped "), qPrintable(line));
            // What follows the fixed prefix is a file name, a colon with a space, and the reason.
            // section takes the part before the first such colon, which works because no file name
            // in this folder contains one.
            named << line.mid(int(strlen("arithquiz: skipped "))).section(QStringLiteral(": "), 0, 0);
        }
        QStringList files;
        for (const TSkippedFile &file : shown->Skipped)
            files << file.File;
        QCOMPARE(named, files);
    }

    // A record copied with the surname changed: the window flags both rows,
    // each naming the other; an honest record of the same score is not.
    void copiesFlaggedInTheWindow()
    {
        QTemporaryDir dir;
        const TQuizRecord original = record("7 А", "Иванов", "2026-12-20T12:10:00+03:00", "1422300000");
        TQuizRecord copy = original;
        copy.Surname = QStringLiteral("Петров");
        TQuizRecord honest = record("7 А", "Орлова", "2026-12-20T12:10:00+03:00", "1422300000");
        // The honest record has the same start, answers and score as the original, and just the
        // machine differs. A shared start is normal when a class begins together; it is the same
        // start on the same machine that raises the flag.
        honest.Machine = QStringLiteral("lab-04");
        writeFile(dir.filePath("a.json"), RecordToJson(original));
        writeFile(dir.filePath("b.json"), RecordToJson(copy));
        writeFile(dir.filePath("c.json"), RecordToJson(honest));
        TTeacherWindow window(dir.filePath("outbox"));
        window.Filter()->SetDate(std::nullopt);
        window.Open(dir.path());
        QTRY_COMPARE_WITH_TIMEOUT(window.Model()->rowCount(), 3, 10000);
        QStringList copies;
        for (int row = 0; row < window.Model()->rowCount(); ++row)
            for (const TFlag &flag : window.Model()->FlagsOf(row))
                if (flag.Kind == TFlagKind::CopyOf)
                    copies << window.Model()->Record(row).File + QStringLiteral(": ") + flag.Text;
        copies.sort();
        QCOMPARE(copies, (QStringList{"a.json: Совпадает с записью «Петров» (7 А) (файл b.json): то же время начала на "
                                      "том же компьютере — копия?",
                                      "b.json: Совпадает с записью «Иванов» (7 А) (файл a.json): то же время начала на "
                                      "том же компьютере — копия?"}));
    }

    // A share that does not answer: the status line says the save waits, the
    // window goes on, and closing it does not wait for the writer.
    void saveToAFolderThatDoesNotAnswer()
    {
        QTemporaryDir dir;
        // A writer that never answers, as one held by a hung share.
        const QString writer = dir.filePath("writer");
        // The script notes its process number and then becomes sleep through exec, which keeps
        // that number. The number in the file therefore belongs to the sleeping process itself,
        // and the signals below reach it and not a shell around it.
        writeFile(writer, "#!/bin/sh\necho $$ >\"$0.pid\"\nexec sleep 600\n");
        QVERIFY(QFile::setPermissions(writer, QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOwner));
        // The window is held by a pointer so that it can be destroyed in the middle of the test,
        // with the writer still running, and the checks can go on afterwards.
        auto window = std::make_unique<TTeacherWindow>(dir.filePath("outbox"));
        window->Saver()->SetWriter(writer);
        QSignalSpy waiting(window->Saver(), &TReportSaver::Waiting);
        QSignalSpy finished(window->Saver(), &TReportSaver::Finished);
        window->SaveTo(TSaveKind::Pdf, dir.filePath("7a.pdf"));
        QVERIFY(waiting.wait(20000));
        QCOMPARE(finished.count(), 0);
        // Waiting is a notice and not a result: the save stays pending and Finished has not been
        // sent. A caller must not treat the notice as a failed save.
        QCOMPARE(window->Saver()->Pending(), 1);
        const QString status = saveStatus(*window);
        QVERIFY2(status.startsWith(QStringLiteral("Папка не отвечает: ")), qPrintable(status));
        QVERIFY(status.contains(QStringLiteral("закрыть окно")));
        window.reset(); // returns while the writer still waits
        // The script writes this file in its own time, so the test polls for it. Reading it at
        // once could find nothing.
        QTRY_VERIFY(QFile::exists(writer + ".pid"));
        const pid_t pid = contentOf(writer + ".pid").trimmed().toInt();
        // toInt gives 0 for text that is not a number, and kill with 0 would signal the test's own
        // process group. The check stops the test before that can happen.
        QVERIFY(pid > 0);
        // Signal 0 delivers nothing and just reports whether the process exists. The SIGKILL after
        // it ends the sleep, which would otherwise outlive the test by up to ten minutes.
        QCOMPARE(kill(pid, 0), 0); // still there: nobody waited for it
        kill(pid, SIGKILL);
    }
};

// Supplies main with the application object that the window tests need, and runs the slots of the
// class. The moc file is included below because the Q_OBJECT class is defined in this source file
// and not in a header.
QTEST_MAIN(TestTeacher)
#include "tst_teacher.moc"
