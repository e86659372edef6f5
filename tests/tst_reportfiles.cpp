// The files of the class report read back by real readers: the PDF by
// pdftotext, the workbook by openpyxl (Debian's python3-openpyxl, through
// /usr/bin/python3) and by LibreOffice, as a school opens it; and the
// records of the first format read as they were.
#include "reports/summary.h"

#include <QDir>
#include <QMap>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs a reader; its standard output, or a failed test.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A timeout, a crash and a non-zero exit all end the same way: the reader's complaint is
    // logged and an empty string returned. This does not fail the test by itself; the callers'
    // checks on the text do.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning() << program << arguments << process.readAllStandardError();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// `file` opened in LibreOffice (headless, a profile of its own, C locale),
// each sheet saved as its cells show, as lines of CSV by sheet name; a CSV
// is opened as a spreadsheet opens one, formulas evaluated.
QMap<QString, QStringList> asLibreOfficeShows(const QString &file, const QString &work)
{
    const QFileInfo info(file);
    // One folder per input, "lo-shown" for lo.xlsx and "class-shown" for class.csv, so the sheets
    // of one conversion are not taken for those of another.
    const QString out = QDir(work).filePath(info.completeBaseName() + QStringLiteral("-shown"));
    // With a profile of its own, soffice neither reads the user's settings nor hands the job to an
    // instance that is already running.
    QStringList arguments{QStringLiteral("-env:UserInstallation=file://") + QDir(work).filePath(QStringLiteral("lo")),
                          QStringLiteral("--headless")};
    // A workbook needs no filter options, but a CSV does not say how it is to be read.
    if (info.suffix() == u"csv") // comma, quote, UTF-8, from line 1, ..., formulas evaluated
        arguments << QStringLiteral("--infilter=CSV:44,34,76,1,,0,false,true,false,false,false,-1,true");
    // The same, then: cells as shown, every sheet in a file of its own.
    arguments << QStringLiteral("--convert-to")
              << QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,-1")
              << QStringLiteral("--outdir") << out << file;
    QProcess office;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8")); // numbers shown as 5.50, not 5,50
    office.setProcessEnvironment(environment);
    office.start(QStringLiteral("/usr/bin/soffice"), arguments);
    if (!office.waitForFinished(120000) || office.exitCode() != 0) {
        qWarning() << "soffice" << arguments << office.readAllStandardError();
        return {};
    }
    QMap<QString, QStringList> sheets;
    const QString prefix = info.completeBaseName() + u'-';
    for (const QFileInfo &shown : QDir(out).entryInfoList({QStringLiteral("*.csv")}, QDir::Files)) {
        QFile csv(shown.filePath());
        if (!csv.open(QIODevice::ReadOnly))
            continue;
        const QString name = shown.completeBaseName().startsWith(prefix) ? shown.completeBaseName().mid(prefix.size())
                                                                          : shown.completeBaseName();
        // Empty lines are dropped, so an index into a sheet counts the lines left. A blank
        // spreadsheet row still has its commas and keeps its place.
        sheets.insert(name, QString::fromUtf8(csv.readAll()).split(u'\n', Qt::SkipEmptyParts));
    }
    return sheets;
}

TQuizRecord recordOf(const QString &grade, const QString &surname, const QString &answers, const QString &started,
                     const QString &machine = QStringLiteral("lab-03"))
{
    static const int key[] = {1, 4, 2, 2, 3, 4, 2, 3, 1, 4};
    TQuizRecord record;
    record.Grade = grade;
    record.Surname = surname;
    record.SetTitle = TQuizRecord::BuiltInSetTitle();
    for (int q = 0; q < 10; ++q) {
        TAnswer answer;
        answer.Right = answers[q] == u'+';
        answer.Chosen = answer.Right ? key[q] : answers[q] == u'-' ? key[q] % 4 + 1 : 0;
        record.Score += answer.Right ? 1 : 0;
        record.Answers.push_back(answer);
    }
    record.Started = QDateTime::fromString(started, Qt::ISODate);
    record.Ended = record.Started.addSecs(362);
    record.Seconds = 362;
    record.Machine = machine;
    record.Version = QStringLiteral("1.0.0");
    return record;
}

} // namespace

class TestReportFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void workbookAndPdf();
    void asLibreOfficeShowsThem();
    void pagesOfALargeClass();
    void workbookText_data();
    void workbookText();
    void unwritableFiles_data();
    void unwritableFiles();
    void firstFormatRecords();
    void setsKeptApart();
    void copiesFlaggedInEveryFile();

private:
    // Holds the shared records and the files made from them, and is deleted with the test object.
    // The tests write under different names here, so one does not read another's output.
    QTemporaryDir Work;
    QString Folder;
};

void TestReportFiles::initTestCase()
{
    // A failure in initTestCase stops the whole run, so a missing tool is named once instead of
    // showing up as empty texts in test after test.
    QVERIFY2(QFile::exists(QStringLiteral("/usr/bin/pdftotext")), "pdftotext (poppler-utils) is needed");
    QVERIFY2(QFile::exists(QStringLiteral("/usr/bin/python3")), "Debian's python3 is needed");
    Folder = Work.filePath(QStringLiteral("7a"));
    QVERIFY(QDir().mkpath(Folder));
    QFile notes(QDir(Folder).filePath(QStringLiteral("notes.json")));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    // It has the .json name of a record but not the contents, so the reports must list it as
    // skipped.
    notes.write("not a record");
    notes.close();
    // Written in neither class nor surname order, so the order in the reports has to come from
    // sorting. The scores are 9, 3, 4 and 6: 22 over 4 records gives the average of 5.5 expected
    // below. The two dots leave questions 5 and 6 of one pupil unanswered.
    const struct {
        const char *Grade, *Surname, *Answers, *Started;
    } records[] = {
        {"7 А", "Петрова Е.", "+++++++++-", "2026-12-15T09:12:00+03:00"},
        {"7 А", "=1+1", "+++-------", "2026-12-15T09:13:00+03:00"},
        {"7 Б", "Смирнов А.", "++++..----", "2026-12-16T10:05:30+03:00"},
        {"7 А", "@SUM(A1)", "++++++----", "2026-12-15T09:14:00+03:00"},
    };
    int i = 0;
    for (const auto &each : records) {
        // QSaveFile puts the file in place at commit(); without that call the folder would stay
        // without it.
        QSaveFile file(QDir(Folder).filePath(QStringLiteral("r%1.json").arg(i++)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(RecordToJson(recordOf(QString::fromUtf8(each.Grade), QString::fromUtf8(each.Surname),
                                         QString::fromLatin1(each.Answers), QString::fromLatin1(each.Started))));
        QVERIFY(file.commit());
    }
}

void TestReportFiles::workbookAndPdf()
{
    const QString xlsx = Work.filePath(QStringLiteral("7а.xlsx"));
    const QString pdf = Work.filePath(QStringLiteral("7а.pdf"));
    QByteArray errors;
    QCOMPARE(WriteSummaryFiles(Folder, xlsx, pdf, errors), 0);
    QVERIFY2(errors.startsWith("arithquiz: skipped notes.json: "), errors.constData());

    // The workbook: sheet one the class table in its order, text as text
    // (the formula-like surnames too), numbers and times as such.
    const QString cells = run(QStringLiteral("/usr/bin/python3"), {QFINDTESTDATA("read_xlsx.py"), xlsx});
    QVERIFY(!cells.isEmpty());
    const QStringList lines = cells.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.first(), QStringLiteral("sheets\tКласс\tПо классам\tВопросы\tНе прочитаны"));
    const QStringList want{
        "Класс\tA1\ts\tКласс", "Класс\tB1\ts\tФамилия", "Класс\tC1\ts\tТест", "Класс\tD1\ts\tБаллы",
        "Класс\tG1\ts\tОтметка", "Класс\tJ1\ts\tСекунд", "Класс\tL1\ts\tЗамечания",
        "Класс\tA2\ts\t7 А", "Класс\tB2\ts\t@SUM(A1)", "Класс\tC2\ts\tАрифметическая прогрессия",
        "Класс\tD2\tn\t6", "Класс\tE2\tn\t10", "Класс\tF2\tn\t0.6", "Класс\tG2\tn\t3",
        "Класс\tH2\ts\tзавершён", "Класс\tI2\td\t2026-12-15 09:14:00", "Класс\tJ2\tn\t362",
        "Класс\tB3\ts\t=1+1", "Класс\tD3\tn\t3", "Класс\tG3\tn\t2", "Класс\tI3\td\t2026-12-15 09:13:00",
        "Класс\tB4\ts\tПетрова Е.", "Класс\tD4\tn\t9", "Класс\tG4\tn\t5", "Класс\tA5\ts\t7 Б",
        "Класс\tB5\ts\tСмирнов А.", "Класс\tD5\tn\t4", "Класс\tG5\tn\t2", "Класс\tI5\td\t2026-12-16 10:05:30",
        // Per class: 7 А scored 6, 3 and 9 (marks 3, 2, 5), 7 Б 4 (a 2).
        "По классам\tB2\ts\t7 А", "По классам\tC2\tn\t3", "По классам\tD2\tn\t6", "По классам\tF2\tn\t0.6",
        "По классам\tG2\tn\t1", "По классам\tH2\tn\t0", "По классам\tI2\tn\t1", "По классам\tJ2\tn\t1",
        "По классам\tB3\ts\t7 Б", "По классам\tD3\tn\t4", "По классам\tJ3\tn\t1", "По классам\tB4\ts\tВсего",
        "По классам\tC4\tn\t4", "По классам\tD4\tn\t5.5",
        // Question 1: all four right; question 5: three right, one without an answer.
        "Вопросы\tA1\ts\tТест «Арифметическая прогрессия»", "Вопросы\tA3\tn\t1", "Вопросы\tC3\tn\t1",
        "Вопросы\tD3\tn\t4", "Вопросы\tE3\tn\t1", "Вопросы\tC7\tn\t0.5", "Вопросы\tF7\tn\t1",
        "Вопросы\tA14\ts\tЗаписей", "Вопросы\tC14\tn\t4", "Вопросы\tA15\ts\tСредний балл по ответам",
        "Вопросы\tC15\tn\t5.5",
        // The file that is not a record, named apart.
        "Не прочитаны\tA2\ts\tnotes.json"};
    for (const QString &line : want)
        QVERIFY2(lines.contains(line), qPrintable(line + QStringLiteral("\n---\n") + cells));
    for (const QString &line : lines)
        QVERIFY2(line.section(u'\t', 2, 2) != u"f", qPrintable(line)); // never a formula

    // The PDF: the heading, the classes, the date range, the rows, the analysis, the page numbers.
    const QString text =
        run(QStringLiteral("/usr/bin/pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    for (const QString &words :
         {QStringLiteral("Результаты теста «Арифметическая прогрессия»"), QStringLiteral("Классы: 7 А, 7 Б."),
          QStringLiteral("Даты: с 15.12.2026 по 16.12.2026. Записей: 4."), QStringLiteral("Петрова Е."),
          QStringLiteral("=1+1"), QStringLiteral("Смирнов А."), QStringLiteral("Анализ вопросов"),
          QStringLiteral("средний балл 5,50 из 10"), QStringLiteral("7 А: записей 3, средний балл 6,0 из 10 (60 %)"),
          QStringLiteral("Страница 1 из 2"), QStringLiteral("Распределение баллов"), QStringLiteral("Подпись:"),
          QStringLiteral("Записей меньше 10 (4)"),
          QStringLiteral("Не прочитаны (не записи теста, повреждены или другой версии), файлов: 1 — notes.json.")})
        QVERIFY2(text.contains(words), qPrintable(words + QStringLiteral("\n---\n") + text));
    // The rows in the table's order: class, then surname.
    QVERIFY(text.indexOf(QStringLiteral("=1+1")) < text.indexOf(QStringLiteral("Петрова Е.")));
    QVERIFY(text.indexOf(QStringLiteral("Петрова Е.")) < text.indexOf(QStringLiteral("Смирнов А.")));
}

// The workbook and the CSV as LibreOffice shows them: the formula-like
// surnames stay text, the numbers, times and shares show as such.
void TestReportFiles::asLibreOfficeShowsThem()
{
    QVERIFY2(QFile::exists(QStringLiteral("/usr/bin/soffice")), "LibreOffice (libreoffice-calc-nogui) is needed");
    const QString xlsx = Work.filePath(QStringLiteral("lo.xlsx"));
    QByteArray errors;
    QCOMPARE(WriteSummaryFiles(Folder, xlsx, QString(), errors), 0);
    const QMap<QString, QStringList> book = asLibreOfficeShows(xlsx, Work.path());
    QCOMPARE(book.keys(), (QStringList{"Вопросы", "Класс", "Не прочитаны", "По классам"}));
    const QStringList &table = book[QStringLiteral("Класс")];
    QVERIFY2(table.size() == 5, qPrintable(table.join(u'\n')));
    QCOMPARE(table[0], QStringLiteral("Класс,Фамилия,Тест,Баллы,Из,%,Отметка,Окончание,Начало,Секунд,Машина,Замечания,"
                                      "Решение учителя"));
    const QString set = QStringLiteral("Арифметическая прогрессия");
    const QStringList rows[] = {
        {"7 А", "@SUM(A1)", set, "6", "10", "60%", "3", "завершён", "15.12.2026 09:14", "362"},
        {"7 А", "=1+1", set, "3", "10", "30%", "2", "завершён", "15.12.2026 09:13", "362"},
        {"7 А", "Петрова Е.", set, "9", "10", "90%", "5", "завершён", "15.12.2026 09:12", "362"},
        {"7 Б", "Смирнов А.", set, "4", "10", "40%", "2", "завершён", "16.12.2026 10:05", "362"},
    };
    for (int i = 0; i < 4; ++i)
        QVERIFY2(table[i + 1].startsWith(rows[i].join(u',') + u','), qPrintable(table[i + 1]));
    const QStringList &questions = book[QStringLiteral("Вопросы")];
    QVERIFY2(questions.size() > 12, qPrintable(questions.join(u'\n')));
    QCOMPARE(questions[0].section(u',', 0, 0), QStringLiteral("Тест «Арифметическая прогрессия»"));
    QVERIFY2(questions[2].startsWith(QStringLiteral("1,")) && questions[2].contains(QStringLiteral(",100%,4,1,0,4,0,0,0")),
             qPrintable(questions[2]));
    QVERIFY2(questions[6].contains(QStringLiteral(",50%,2,3,1,")), qPrintable(questions[6]));
    QVERIFY2(questions.contains(QStringLiteral("Средний балл по ответам,,5.50,,,,,,,,,,,")),
             qPrintable(questions.join(u'\n')));
    QCOMPARE(book[QStringLiteral("Не прочитаны")].value(1).section(u',', 0, 0), QStringLiteral("notes.json"));

    // The CSV opened with formulas evaluated: the marked cells show as typed
    // after their apostrophe; without it =1+1 would show 2.
    QByteArray csv;
    errors.clear();
    QCOMPARE(PrintSummary(Folder, TSummaryFormat::Csv, csv, errors), 0);
    QFile file(Work.filePath(QStringLiteral("class.csv")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(csv);
    file.close();
    const QMap<QString, QStringList> opened = asLibreOfficeShows(file.fileName(), Work.path());
    QCOMPARE(opened.size(), 1);
    const QStringList shown = opened.first();
    QVERIFY2(shown.size() >= 5, qPrintable(shown.join(u'\n')));
    QVERIFY2(shown[1].startsWith(QStringLiteral("7 А,'@SUM(A1),Арифметическая прогрессия,6,")),
             qPrintable(shown.join(u'\n')));
    QVERIFY2(shown[2].startsWith(QStringLiteral("7 А,'=1+1,Арифметическая прогрессия,3,")), qPrintable(shown.join(u'\n')));
}

// A class that takes several pages: each page under the heading and the
// table's header, numbered "k из n" with the right n, every pupil once.
void TestReportFiles::pagesOfALargeClass()
{
    QTemporaryDir folder;
    const QString now = QDateTime::currentDateTime().addSecs(-600).toString(Qt::ISODate);
    for (int i = 0; i < 150; ++i) {
        QSaveFile file(folder.filePath(QStringLiteral("r%1.json").arg(i)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(RecordToJson(recordOf(QStringLiteral("8 В"), QStringLiteral("Ученик%1").arg(i, 3, 10, QChar(u'0')),
                                         i % 7 ? "+++++-----" : "+---------", now,
                                         QStringLiteral("lab-%1").arg(i))));
        QVERIFY(file.commit());
    }
    const QString pdf = Work.filePath(QStringLiteral("large.pdf"));
    QByteArray errors;
    QCOMPARE(WriteSummaryFiles(folder.path(), QString(), pdf, errors), 0);
    const QString info = run(QStringLiteral("/usr/bin/pdfinfo"), {pdf});
    static const QRegularExpression pagesLine(QStringLiteral("\nPages: +(\\d+)\n"));
    const int pages = pagesLine.match(info).captured(1).toInt();
    QVERIFY2(pages >= 3, qPrintable(info));
    QStringList pupils;
    for (int page = 1; page <= pages; ++page) {
        const QString text = run(QStringLiteral("/usr/bin/pdftotext"),
                                 {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                  QString::number(page), QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        // The first page under the report's title, the others under the set's line.
        QVERIFY2(text.startsWith(page == 1 ? QStringLiteral("Результаты теста «Арифметическая прогрессия»")
                                           : QStringLiteral("Тест «Арифметическая прогрессия»")),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Страница %1 из %2").arg(page).arg(pages)), qPrintable(text));
        static const QRegularExpression pupil(QStringLiteral("Ученик\\d{3}"));
        const qsizetype before = pupils.size();
        for (auto match = pupil.globalMatch(text); match.hasNext();)
            pupils << match.next().captured(0);
        if (pupils.size() > before) // a page of the table has its header
            QVERIFY2(text.contains(QStringLiteral("Класс 8 В")) && text.contains(QStringLiteral("Фамилия")),
                     qPrintable(text));
    }
    QCOMPARE(pupils.size(), 150);
    pupils.removeDuplicates();
    QCOMPARE(pupils.size(), 150);
}

// Whatever a pupil typed, the workbook's cell shows it, or U+FFFD where a
// workbook cannot hold a character; never a formula, never a shorter text.
void TestReportFiles::workbookText_data()
{
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("shown"); // as read_xlsx.py prints it
    QTest::addRow("a formula") << "=1+1"
                               << "=1+1";
    QTest::addRow("a hyperlink formula") << "=HYPERLINK(\"http://x\";\"y\")"
                                         << "=HYPERLINK(\"http://x\";\"y\")";
    // In a workbook's strings _x0041_ is the escape for the letter A, so typed text of that form
    // has to be escaped itself to come back unchanged.
    QTest::addRow("text that looks like an escape") << "_x0041_ и _x005F_"
                                                    << "_x0041_ и _x005F_";
    // QStringLiteral keeps its length, so the text goes on past the NUL, where a plain char
    // literal would end. Each of the three controls becomes one U+FFFD; the "[31m" after the
    // escape character is ordinary text and stays.
    QTest::addRow("controls and a NUL") << QStringLiteral("а\u0001б\u0000в\u001b[31m")
                                        << QStringLiteral("а\uFFFDб\uFFFDв\uFFFD[31m");
    // The reader prints these two as backslash escapes, which keeps every cell on one line of its
    // output.
    QTest::addRow("tab and line break kept") << "а\tб\nв"
                                             << "а\\tб\\nв";
    QTest::addRow("a broken surrogate") << QStringLiteral("x") + QChar(0xD800) + QStringLiteral("y")
                                        << QStringLiteral("x\uFFFDy");
    // This emoji is a full surrogate pair in UTF-16, so replacing every surrogate would break it.
    QTest::addRow("emoji and marks") << "Ива😀нов Ё̈"
                                     << "Ива😀нов Ё̈";
    // An Excel cell holds 32767 characters. The 40000 are cut to 32000 and an ellipsis marks the
    // cut, 32001 in all.
    QTest::addRow("longer than a cell holds") << QString(40000, u'щ') << QString(32000, u'щ') + u'…';
}

void TestReportFiles::workbookText()
{
    QFETCH(QString, surname);
    QFETCH(QString, shown);
    QTemporaryDir folder;
    QSaveFile file(folder.filePath(QStringLiteral("r.json")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(RecordToJson(recordOf(QStringLiteral("7 А"), surname, "+++-------", "2026-12-15T09:13:00+03:00")));
    QVERIFY(file.commit());
    const QString xlsx = Work.filePath(QStringLiteral("text.xlsx"));
    QByteArray errors;
    QCOMPARE(WriteSummaryFiles(folder.path(), xlsx, QString(), errors), 0);
    const QStringList lines =
        run(QStringLiteral("/usr/bin/python3"), {QFINDTESTDATA("read_xlsx.py"), xlsx}).split(u'\n', Qt::SkipEmptyParts);
    // The reader's "shown" line carries the text to compare. The message is cut to 3000 characters
    // because one row's surname alone is far longer.
    QVERIFY2(lines.contains(QStringLiteral("shown\t") + shown), qPrintable(lines.join(u'\n').left(3000)));
    // Checks the type apart from the text: the surname cell, B2, must be stored as a string.
    QVERIFY(std::any_of(lines.begin(), lines.end(), [](const QString &l) { return l.startsWith(u"Класс\tB2\ts\t"); }));
}

// A file that cannot be written is said so, with status 1, and nothing is left in its place.
void TestReportFiles::unwritableFiles_data()
{
    QTest::addColumn<QString>("xlsx");
    QTest::addColumn<QString>("pdf");
    // Each row names exactly one of the two files, which lets the test join the two names to get
    // the path it expects in the message.
    QTest::addRow("workbook in a missing folder") << "missing/7a.xlsx"
                                                  << "";
    QTest::addRow("PDF in a missing folder") << ""
                                             << "missing/7a.pdf";
    QTest::addRow("workbook over a folder") << "folder"
                                            << "";
    QTest::addRow("PDF over a folder") << ""
                                       << "folder";
}

void TestReportFiles::unwritableFiles()
{
    QFETCH(QString, xlsx);
    QFETCH(QString, pdf);
    QTemporaryDir where;
    // The rows that write over a folder aim at this one; "missing" is never created.
    QVERIFY(QDir(where.path()).mkdir(QStringLiteral("folder")));
    // An empty name must stay empty, as it says the file is not wanted; joined to the folder it
    // would become a path.
    const auto path = [&where](const QString &name) { return name.isEmpty() ? name : where.filePath(name); };
    QByteArray errors;
    QCOMPARE(WriteSummaryFiles(Folder, path(xlsx), path(pdf), errors), 1);
    const QString said = QString::fromUtf8(errors);
    // Under the line for the folder's file that is not a record, one line for the file not written.
    QVERIFY2(said.startsWith(QStringLiteral("arithquiz: skipped notes.json: ")), qPrintable(said));
    // section from 1 drops the first line, the one for notes.json, and keeps the rest.
    QVERIFY2(said.section(u'\n', 1).startsWith(QStringLiteral("arithquiz: cannot write ") + path(xlsx + pdf)),
             qPrintable(said));
    // Two line ends, so the failure is told once and nothing else is said.
    QCOMPARE(said.count(u'\n'), 2);
    // Only the folder that was there: no temporary file, no half a file.
    QCOMPARE(QDir(where.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("folder")});
    // The folder that stood in the way must be left as empty as it was.
    QCOMPARE(QDir(where.filePath(QStringLiteral("folder")))
                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{});
}

// Records the first version of the quiz wrote, kept as they were.
void TestReportFiles::firstFormatRecords()
{
    const TFolderContents contents = ReadResultsFolder(QFINDTESTDATA("fixtures/format1"));
    QVERIFY(contents.Readable);
    QCOMPARE(contents.Skipped.size(), 0u);
    QCOMPARE(contents.Records.size(), 3u);
    QStringList got;
    for (const TFoundRecord &found : contents.Records) {
        const TQuizRecord &r = found.Record;
        QString chosen;
        for (const TAnswer &answer : r.Answers)
            chosen += QString::number(answer.Chosen) + (answer.Right ? u'+' : u'-');
        got << QStringList{r.Grade,
                           r.Surname,
                           QString::number(r.Score),
                           EndName(r.End),
                           r.Started.toString(Qt::ISODate),
                           QString::number(r.Seconds),
                           r.Machine,
                           r.SetTitle,
                           QString::number(r.FormatVersion),
                           chosen}
                   .join(u'|');
    }
    QCOMPARE(got,
             (QStringList{
                 "7 А|Иванов С.|7|finished|2026-12-15T09:12:03+03:00|362|lab-03|Арифметическая прогрессия|1|"
                 "1+4+2+1-3+4+2+2-1+3-",
                 "7 А|Кузнецова М.|3|ended early|2026-12-15T09:19:07+03:00|161|lab-07|Арифметическая "
                 "прогрессия|1|2-4+2+2+0-0-0-0-0-0-",
                 "7 Б|Смирнов А.|4|time-out|2026-12-15T09:19:11+03:00|600|lab-12|Арифметическая прогрессия|1|"
                 "1+0-2+3-0-4+1-3+0-0-",
             }));
    // --summary shows them under the built-in set's title.
    QByteArray out, errors;
    QCOMPARE(PrintSummary(QFINDTESTDATA("fixtures/format1"), TSummaryFormat::Table, out, errors), 0);
    QCOMPARE(errors, QByteArray());
    const QStringList lines = QString::fromUtf8(out).split(u'\n');
    QCOMPARE(lines[0], QStringLiteral("Тест «Арифметическая прогрессия»"));
    QCOMPARE(lines[4],
             QStringLiteral("7 А    Иванов С.     7 из 10  70 %  3        завершён       15.12.2026 09:12  6:02   lab-03"));
    QCOMPARE(lines[6],
             QStringLiteral("7 Б    Смирнов А.    4 из 10  40 %  2        время истекло  15.12.2026 09:19  10:00  lab-12"));
}

// Records of two question sets in one folder: each set under its own title,
// with its own table and figures; the same pupil in both is not "again".
void TestReportFiles::setsKeptApart()
{
    QTemporaryDir folder;
    const auto write = [&folder](const QString &name, TQuizRecord record) {
        QSaveFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(RecordToJson(record));
        QVERIFY(file.commit());
    };
    const QString now = QDateTime::currentDateTime().addSecs(-600).toString(Qt::ISODate);
    write(QStringLiteral("a.json"), recordOf(QStringLiteral("7 А"), QStringLiteral("Иванов С."), "++++++++++", now));
    write(QStringLiteral("b.json"),
          recordOf(QStringLiteral("7 А"), QStringLiteral("Петрова Е."), "+---------", now, QStringLiteral("lab-04")));
    TQuizRecord other = recordOf(QStringLiteral("7 А"), QStringLiteral("Иванов С."), "++--------", now);
    other.Answers.resize(3);
    other.Score = 2;
    other.SetTitle = QStringLiteral("Геометрическая прогрессия");
    other.SetSha256 = QString(64, u'e');
    write(QStringLiteral("c.json"), other);

    QByteArray out, errors;
    QCOMPARE(PrintSummary(folder.path(), TSummaryFormat::Table, out, errors), 0);
    QCOMPARE(errors, QByteArray());
    const QString text = QString::fromUtf8(out);
    const qsizetype first = text.indexOf(QStringLiteral("Тест «Арифметическая прогрессия»"));
    const qsizetype second = text.indexOf(QStringLiteral("Тест «Геометрическая прогрессия»"));
    QVERIFY2(first == 0 && second > first, qPrintable(text));
    const QString builtIn = text.mid(first, second - first);
    const QString geometric = text.mid(second);
    QVERIFY(builtIn.contains(QStringLiteral("Петрова Е.")) && !geometric.contains(QStringLiteral("Петрова Е.")));
    QVERIFY(builtIn.contains(QStringLiteral("Верные ответы по вопросам, из 2:\n")));
    QVERIFY(builtIn.contains(QStringLiteral("Средний балл по ответам: 5,50 из 10.")));
    QVERIFY2(builtIn.contains(QStringLiteral("7 А: записей 2, средний балл 5,5 из 10 (55 %), отметки: «5» — 1, «4» — 0, "
                                             "«3» — 0, «2» — 1.")),
             qPrintable(builtIn));
    QVERIFY(geometric.contains(QStringLiteral("Верные ответы по вопросам, из 1:\n")));
    QVERIFY2(geometric.contains(QStringLiteral("\nВерно       100%   100%     0%\n")), qPrintable(geometric));
    QVERIFY2(!text.contains(QStringLiteral("Замечания и решения:")), qPrintable(text));

    const std::vector<TReportInput> inputs = ReportInputs(ReadResultsFolder(folder.path()));
    QCOMPARE(inputs.size(), 2u);
    QCOMPARE(inputs[0].Stats.Questions.size(), 10u);
    QCOMPARE(inputs[1].Stats.Questions.size(), 3u);
    QCOMPARE(inputs[1].Stats.Questions[0].CorrectOption, 0); // no key known for another set
}

QTEST_MAIN(TestReportFiles)
// A record copied with the surname changed, answers copied with their
// times onto another machine's record, and two honest records of equal
// score: the text table, the CSV, the PDF and the workbook all carry the
// same flags, each copy naming the other.
void TestReportFiles::copiesFlaggedInEveryFile()
{
    QTemporaryDir folder;
    const auto timed = [](TQuizRecord record, int start, const char *machine) {
        for (std::size_t q = 0; q < record.Answers.size(); ++q) {
            record.Answers[q].ShownMs = qint64(q) * 31000 + start * 100;
            record.Answers[q].AnsweredMs = record.Answers[q].ShownMs + 17300;
        }
        record.Machine = QString::fromLatin1(machine);
        return record;
    };
    const TQuizRecord original = timed(recordOf("7 А", "Иванов И.", "++++++----", "2026-12-15T09:12:00+03:00"), 3, "lab-01");
    TQuizRecord copied = original;
    copied.Surname = QStringLiteral("Петров П.");
    TQuizRecord timesCopied = timed(recordOf("7 Б", "Смирнова А.", "++++++----", "2026-12-15T09:20:00+03:00"), 3, "lab-02");
    const TQuizRecord honest = timed(recordOf("7 Б", "Орлова Е.", "++++++----", "2026-12-15T09:20:00+03:00"), 5, "lab-03");
    int i = 0;
    for (const TQuizRecord &record : {original, copied, timesCopied, honest}) {
        QSaveFile file(folder.filePath(QStringLiteral("r%1.json").arg(i++)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(RecordToJson(record));
        QVERIFY(file.commit());
    }
    const QString copy = QStringLiteral("Совпадает с записью «Петров П.» (7 А) (файл r1.json): то же время начала на том "
                                        "же компьютере — копия?");
    const QString back = QStringLiteral("Совпадает с записью «Иванов И.» (7 А) (файл r0.json): то же время начала на том "
                                        "же компьютере — копия?");
    const QString times = QStringLiteral("Совпадает с записью «Иванов И.» (7 А) (файл r0.json): те же ответы в те же "
                                         "секунды — копия?");
    QByteArray table;
    QByteArray csv;
    QByteArray errors;
    QCOMPARE(PrintSummary(folder.path(), TSummaryFormat::Table, table, errors), 0);
    QCOMPARE(PrintSummary(folder.path(), TSummaryFormat::Csv, csv, errors), 0);
    const QString xlsx = folder.filePath(QStringLiteral("class.xlsx"));
    const QString pdf = folder.filePath(QStringLiteral("class.pdf"));
    QCOMPARE(WriteSummaryFiles(folder.path(), xlsx, pdf, errors), 0);
    // The class sheet's cells (the shared texts, listed after them, would count twice).
    const QString cells = run(QStringLiteral("/usr/bin/python3"), {QFINDTESTDATA("read_xlsx.py"), xlsx})
                              .split(u'\n')
                              .filter(QRegularExpression(QStringLiteral("^Класс\t")))
                              .join(u'\n');
    // pdftotext without -layout keeps a wrapped line's words in order; the line breaks are spaces here.
    const QString text = run(QStringLiteral("/usr/bin/pdftotext"), {pdf, QStringLiteral("-")}).simplified();
    for (const QString &view : {QString::fromUtf8(table), QString::fromUtf8(csv), cells, text}) {
        QVERIFY2(view.contains(copy) && view.contains(back) && view.contains(times), qPrintable(view));
        // Иванов and Петров name each other twice (the start, and the copied
        // answers with their times) and Смирнова once each; Орлова nobody.
        QVERIFY2(view.count(QStringLiteral("копия?")) == 6, qPrintable(view));
        QVERIFY(!view.contains(QStringLiteral("«Орлова Е.»")));
    }
}

#include "tst_reportfiles.moc"
