// The one report builder on a folder of two question sets (the built-in ten
// and a teacher's five under the same title, with another key), a planted
// record, a repeat set aside and a corrected score: the rows, keys, marks,
// per-class figures and decisions are the same in the builder's inputs, in
// the window's models, in --summary's table and CSV, in the workbook
// (openpyxl) and in the PDF (pdftotext); and decisions that cannot be
// believed are named and not applied.
#include "reports/builder.h"
#include "reports/decisions.h"
#include "reports/folderreader.h"
#include "reports/folderscan.h"
#include "reports/marks.h"
#include "reports/sets.h"
#include "reports/summary.h"
#include "quiz/gift.h"
#include "records/schoolsettings.h"
#include "teacher/answersmodel.h"
#include "teacher/classfilter.h"
#include "teacher/classmodel.h"
#include "teacher/questionsmodel.h"
#include "teacher/teacherwindow.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QApplication>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::vector<int> kBuiltInKey{1, 4, 2, 2, 3, 4, 2, 3, 1, 4};
const std::vector<int> kOwnKey{2, 1, 3, 1, 2};
const QString kTitle = QStringLiteral("Арифметическая прогрессия");

QString ownSetFile()
{
    return QFINDTESTDATA("fixtures/own-set/progression.gift");
}

QString ownSha()
{
    QFile file(ownSetFile());
    file.open(QIODevice::ReadOnly);
    return QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
}

// `chosen`: one digit a question, the option chosen (0: none); marked right
// against `key`, unless `planted` marks every answer right whatever was chosen.
TQuizRecord recordOf(const QString &grade, const QString &surname, const char *chosen, int minutesAgo,
                     bool own, bool planted = false)
{
    const std::vector<int> &key = own ? kOwnKey : kBuiltInKey;
    TQuizRecord r;
    r.Grade = grade;
    r.Surname = surname;
    r.SetTitle = kTitle;
    r.SetSha256 = own ? ownSha() : QString();
    for (std::size_t q = 0; q < key.size(); ++q) {
        TAnswer answer;
        answer.Chosen = chosen[q] - '0';
        answer.Right = planted || (answer.Chosen != 0 && answer.Chosen == key[q]);
        r.Score += answer.Right ? 1 : 0;
        r.Answers.push_back(answer);
    }
    r.Started = QDateTime::currentDateTime().addSecs(-60 * minutesAgo);
    r.Started = r.Started.toOffsetFromUtc(r.Started.offsetFromUtc());
    r.Ended = r.Started.addSecs(300);
    r.Seconds = 300;
    r.Machine = QStringLiteral("lab-01");
    r.Version = QStringLiteral("1.0.0");
    return r;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    QVERIFY(file.commit());
}

// The fixture: five records of the built-in ten, three of the teacher's set (newer).
void writeFixture(const QString &folder)
{
    const auto put = [&](const char *name, const TQuizRecord &r) {
        writeFile(QDir(folder).filePath(QString::fromLatin1(name)), RecordToJson(r));
    };
    put("a1.json", recordOf("7 А", "Иванов", "1422342321", 40, false));   // 8 right: 80 %, a 4
    put("a2.json", recordOf("7 А", "Петрова", "1422342311", 39, false));  // 9 right: 90 %, a 5
    put("a3.json", recordOf("7 Б", "Смирнов", "1422300000", 38, false));  // 5 right: 50 %, a 2
    put("a4.json", recordOf("7 Б", "Орлов", "2222222222", 37, false, true)); // planted: 10 "right"
    put("a5.json", recordOf("7 А", "Иванов", "1422340000", 30, false));   // again: 6 right
    put("b1.json", recordOf("7 А", "Кузнецова", "21312", 20, true));      // 5 of 5
    put("b2.json", recordOf("7 А", "Жукова", "21313", 19, true));         // 4 of 5, corrected to 3
    put("b3.json", recordOf("7 Б", "Белов", "21122", 18, true));          // 3 of 5: 60 %, a 3
}

TDecisions fixtureDecisions()
{
    TDecisions decisions;
    decisions.Records[QStringLiteral("a4.json")] = {true, std::nullopt, QStringLiteral("подброшена"), {}};
    decisions.Records[QStringLiteral("a5.json")] = {true, std::nullopt, QStringLiteral("повтор"), {}};
    decisions.Records[QStringLiteral("b2.json")] = {false, 3, QStringLiteral("списала"), {}};
    return decisions;
}

// A row as every view should show it: file, score, mark, decision.
QString rowLine(const TReportRow &row)
{
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(row.Found.File, row.Found.Record.Surname, ScoreOutOf(row), MarkText(row), row.Decision);
}

QStringList rowLines(const TReportInput &input)
{
    QStringList lines;
    for (const TReportRow &row : input.Rows)
        lines << rowLine(row);
    return lines;
}

QString figuresLine(const TClassFigures &f)
{
    return QStringLiteral("%1: %2 (%3 out) mean %4 share %5 marks %6/%7/%8/%9")
        .arg(f.Grade)
        .arg(f.Counted)
        .arg(f.Excluded)
        .arg(f.MeanScore, 0, 'f', 3)
        .arg(f.MeanShare, 0, 'f', 3)
        .arg(f.Marks[5])
        .arg(f.Marks[4])
        .arg(f.Marks[3])
        .arg(f.Marks[2]);
}

QStringList figureLines(const TReportInput &input)
{
    QStringList lines;
    for (const TClassFigures &f : input.ByClass)
        lines << figuresLine(f);
    lines << figuresLine(input.All);
    return lines;
}

const QStringList kBuiltInRows{
    "a1.json Иванов 8 из 10 4 ",
    "a5.json Иванов 6 из 10 — исключена: повтор",
    "a2.json Петрова 9 из 10 5 ",
    "a4.json Орлов 10 из 10 — исключена: подброшена",
    "a3.json Смирнов 5 из 10 2 ",
};
const QStringList kBuiltInFigures{
    "7 А: 2 (1 out) mean 8.500 share 0.850 marks 1/1/0/0",
    "7 Б: 1 (1 out) mean 5.000 share 0.500 marks 0/0/0/1",
    ": 3 (2 out) mean 7.333 share 0.733 marks 1/1/0/1",
};
const QStringList kOwnRows{
    "b2.json Жукова 3 из 5 3 баллы исправлены учителем: 4 → 3 (списала)",
    "b1.json Кузнецова 5 из 5 5 ",
    "b3.json Белов 3 из 5 3 ",
};
const QStringList kOwnFigures{
    "7 А: 2 (0 out) mean 4.000 share 0.800 marks 1/0/1/0",
    "7 Б: 1 (0 out) mean 3.000 share 0.600 marks 0/0/1/0",
    ": 3 (0 out) mean 3.667 share 0.733 marks 1/0/2/0",
};

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

class TestReport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void marks_data();
    void marks();
    void markSettings_data();
    void markSettings();
    void twoSetsEachWithItsKey();
    void everyFileShowsTheSame();
    void windowAgreesWithSummary();
    void scoresSortByShare();
    void decisionMadeInTheWindow();
    void remarkByACorrectedKey();
    void decisionsNotBelieved_data();
    void decisionsNotBelieved();
    void neverWrittenThroughALink();
    void decisionsFileThroughTheReader();
    void ctrlTabFromAnyBox();
    void distractorsInWords();
    void setFileWithNotices_data();
    void setFileWithNotices();

private:
    QTemporaryDir Home;
    QString Folder;
    TReportContext context() const
    {
        TReportContext context = FolderContext(Folder, {ownSetFile()}, nullptr);
        return context;
    }
};

void TestReport::initTestCase()
{
    QVERIFY(Home.isValid());
    // The school's settings and the teacher's data folder are the test's own.
    QVERIFY(QDir().mkpath(Home.filePath("config/arithquiz")));
    qputenv("XDG_CONFIG_DIRS", Home.filePath("config").toUtf8());
    qputenv("XDG_DATA_HOME", Home.filePath("data").toUtf8());
    Folder = Home.filePath("7a");
    QVERIFY(QDir().mkpath(Folder));
    QVERIFY(QFile::setPermissions(Folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    writeFixture(Folder);
    QString error;
    QVERIFY2(WriteDecisions(Folder, fixtureDecisions(), &error), qPrintable(error));
    // The folder is the teacher's alone: the decisions are kept in it.
    QCOMPARE(DecisionsPath(Folder), QDir(Folder).filePath(".arithquiz-decisions"));
    QVERIFY(QFile::exists(DecisionsPath(Folder)));
}

void TestReport::marks_data()
{
    QTest::addColumn<int>("score");
    QTest::addColumn<int>("max");
    QTest::addColumn<bool>("on");
    QTest::addColumn<int>("mark");
    QTest::addRow("86 %% is a 5") << 86 << 100 << true << 5;
    QTest::addRow("85 %% is a 4") << 85 << 100 << true << 4;
    QTest::addRow("71 %% is a 4") << 71 << 100 << true << 4;
    QTest::addRow("70 %% is a 3") << 70 << 100 << true << 3;
    QTest::addRow("51 %% is a 3") << 51 << 100 << true << 3;
    QTest::addRow("50 %% is a 2") << 50 << 100 << true << 2;
    QTest::addRow("6 of 7 (85.7 %%) is a 4") << 6 << 7 << true << 4;
    QTest::addRow("5 of 7 (71.4 %%) is a 4") << 5 << 7 << true << 4;
    QTest::addRow("4 of 7 (57.1 %%) is a 3") << 4 << 7 << true << 3;
    QTest::addRow("all of 5") << 5 << 5 << true << 5;
    QTest::addRow("none") << 0 << 10 << true << 2;
    QTest::addRow("marks off") << 10 << 10 << false << 0;
}

void TestReport::marks()
{
    QFETCH(int, score);
    QFETCH(int, max);
    QFETCH(bool, on);
    QFETCH(int, mark);
    TMarkScale scale;
    scale.On = on;
    QCOMPARE(scale.MarkOf(score, max), mark);
}

void TestReport::markSettings_data()
{
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("scale"); // on, 5, 4, 3
    QTest::addColumn<int>("problems");
    QTest::addRow("defaults") << "" << "1 86 71 51" << 0;
    QTest::addRow("a school's own") << "[marks]\n5=90\n4=75\n3=50\n" << "1 90 75 50" << 0;
    QTest::addRow("off") << "[marks]\nenabled=false\n5=90\n" << "0 86 71 51" << 0;
    QTest::addRow("not a per cent") << "[marks]\n5=девяносто\n" << "1 86 71 51" << 1;
    QTest::addRow("out of order") << "[marks]\n5=60\n4=71\n" << "1 86 71 51" << 1;
}

void TestReport::markSettings()
{
    QFETCH(QString, lines);
    QFETCH(QString, scale);
    QFETCH(int, problems);
    QTemporaryDir dir;
    const QString file = dir.filePath("arithquiz.conf");
    writeFile(file, lines.toUtf8());
    const QSettings settings(file, SchoolSettingsFormat());
    QStringList said;
    const TMarkScale got = MarkScaleOf(settings, &said);
    QCOMPARE(QStringLiteral("%1 %2 %3 %4").arg(int(got.On)).arg(got.Five).arg(got.Four).arg(got.Three), scale);
    QCOMPARE(said.size(), problems);
}

// Each set apart, each record counted by its own set: the teacher's five by
// their own key (no "ключ" flag), the built-in ten by theirs.
void TestReport::twoSetsEachWithItsKey()
{
    const std::vector<TReportInput> inputs = ReportInputs(ReadResultsFolder(Folder), context());
    QCOMPARE(inputs.size(), std::size_t(2));
    const TReportInput &builtIn = inputs[0];
    const TReportInput &own = inputs[1];
    QCOMPARE(builtIn.Title, kTitle);
    QCOMPARE(own.Title, QStringLiteral("Арифметическая прогрессия (версия %1)").arg(ownSha().left(8)));
    QCOMPARE(builtIn.Set.Questions, 10);
    QCOMPARE(own.Set.Questions, 5);
    QCOMPARE(own.Set.Key, kOwnKey);
    QCOMPARE(rowLines(builtIn), kBuiltInRows);
    QCOMPARE(rowLines(own), kOwnRows);
    QCOMPARE(figureLines(builtIn), kBuiltInFigures);
    QCOMPARE(figureLines(own), kOwnFigures);
    QCOMPARE(builtIn.Histogram, (std::vector<int>{0, 0, 0, 0, 0, 1, 0, 0, 1, 1, 0}));
    QCOMPARE(own.Histogram, (std::vector<int>{0, 0, 0, 2, 0, 1}));
    // The analysis counts the records counted in, with the set's own key and options.
    QCOMPARE(builtIn.Stats.Records, 3);
    QCOMPARE(own.Stats.Records, 3);
    QCOMPARE(own.Stats.Questions[0].CorrectOption, 2);
    QCOMPARE(own.Stats.Questions[3].Options, 2);
    QCOMPARE(own.Stats.Questions[4].Chosen, (std::vector<int>{0, 0, 2, 1}));
    // The planted record is flagged against the key, the teacher's set is not.
    for (const TReportRow &row : own.Rows)
        for (const TFlag &flag : row.Flags)
            QVERIFY2(flag.Kind != TFlagKind::KeyMismatch, qPrintable(row.Found.File));
    QCOMPARE(builtIn.Rows[3].Flags.front().Kind, TFlagKind::KeyMismatch);
    QVERIFY(builtIn.Notes.contains(QStringLiteral("В итоги не вошли записи, исключённые учителем: 2.")));
}

// --summary's table and CSV, the workbook and the PDF: the same rows, marks, decisions and figures.
void TestReport::everyFileShowsTheSame()
{
    const QStringList sets{ownSetFile()};
    QByteArray table, csv, errors;
    QCOMPARE(PrintSummary(Folder, TSummaryFormat::Table, table, errors, sets), 0);
    QCOMPARE(errors, QByteArray());
    const QString text = QString::fromUtf8(table);
    for (const QString &words :
         {QStringLiteral("Тест «Арифметическая прогрессия (версия %1)»").arg(ownSha().left(8)),
          QStringLiteral("7 А: записей 2, средний балл 8,5 из 10 (85 %), отметки: «5» — 1, «4» — 1, «3» — 0, «2» — 0; не "
                         "учтено (исключено учителем): 1."),
          QStringLiteral("7 А: записей 2, средний балл 4,0 из 5 (80 %), отметки: «5» — 1, «4» — 0, «3» — 1, «2» — 0."),
          QStringLiteral("Решение учителя: исключена: подброшена."),
          QStringLiteral("Решение учителя: баллы исправлены учителем: 4 → 3 (списала)."),
          QStringLiteral("7 А    Жукова     3 из 5  60 %   3        завершён"), QStringLiteral("Орлов    10 из 10  100 %  —")})
        QVERIFY2(text.contains(words), qPrintable(words + QStringLiteral("\n---\n") + text));

    QCOMPARE(PrintSummary(Folder, TSummaryFormat::Csv, csv, errors, sets), 0);
    const QString csvText = QString::fromUtf8(csv);
    for (const QString &line :
         {QStringLiteral("\"7 Б\",\"Орлов\",\"Арифметическая прогрессия\",10,10,100,,"),
          QStringLiteral("\"7 А\",\"Жукова\",\"Арифметическая прогрессия (версия %1)\",3,5,60,3,").arg(ownSha().left(8)),
          QStringLiteral(",\"баллы исправлены учителем: 4 → 3 (списала)\"\r\n"), QStringLiteral(",\"исключена: повтор\"\r\n")})
        QVERIFY2(csvText.contains(line), qPrintable(line + QStringLiteral("\n---\n") + csvText));

    QTemporaryDir out;
    const QString xlsx = out.filePath("r.xlsx");
    const QString pdf = out.filePath("r.pdf");
    QCOMPARE(WriteSummaryFiles(Folder, xlsx, pdf, errors, sets), 0);
    const QStringList cells =
        run(QStringLiteral("/usr/bin/python3"), {QFINDTESTDATA("read_xlsx.py"), xlsx}).split(u'\n', Qt::SkipEmptyParts);
    QVERIFY(!cells.isEmpty());
    // Rows 2–6 the built-in ten, 7–9 the teacher's five, in the table's order.
    for (const char *cell :
         {"Класс\tB5\ts\tОрлов", "Класс\tD5\tn\t10", "Класс\tM5\ts\tисключена: подброшена", "Класс\tB7\ts\tЖукова",
          "Класс\tD7\tn\t3", "Класс\tE7\tn\t5", "Класс\tG7\tn\t3", "Класс\tM7\ts\tбаллы исправлены учителем: 4 → 3 (списала)",
          "Класс\tG2\tn\t4", "Класс\tG9\tn\t3", "По классам\tB2\ts\t7 А", "По классам\tC2\tn\t2", "По классам\tD2\tn\t8.5",
          "По классам\tK2\tn\t1", "По классам\tG2\tn\t1", "По классам\tH2\tn\t1"})
        QVERIFY2(cells.contains(QString::fromUtf8(cell)),
                 qPrintable(QString::fromUtf8(cell) + QStringLiteral("\n---\n") + cells.join(u'\n').left(4000)));
    // The question's words whole, the options' words with their counts, the key's marked.
    QVERIFY2(cells.contains(QStringLiteral("Вопросы\tB%1\ts\tРазность прогрессии 2; 5; 8; … равна").arg(23)),
             qPrintable(cells.join(u'\n').left(6000)));
    QVERIFY2(std::any_of(cells.begin(), cells.end(),
                         [](const QString &c) { return c.endsWith(QStringLiteral("1) 97 — 1; 2) 9,6 — 0; 3) 9,7 — 2 (верный)")); }),
             qPrintable(cells.join(u'\n').left(6000)));

    const QString printed =
        run(QStringLiteral("/usr/bin/pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    for (const QString &words :
         {QStringLiteral("Результаты тестов"), QStringLiteral("Классы: 7 А, 7 Б."),
          QStringLiteral("Класс 7 А"), QStringLiteral("Класс 7 Б"), QStringLiteral("Решение учителя: исключена: повтор"),
          QStringLiteral("Решение учителя: баллы исправлены учителем: 4 → 3 (списала)"),
          QStringLiteral("7 Б: записей 1, средний балл 3,0 из 5 (60 %)"), QStringLiteral("Распределение баллов"),
          QStringLiteral("Учитель:"), QStringLiteral("Подпись:")})
        QVERIFY2(printed.contains(words), qPrintable(words + QStringLiteral("\n---\n") + printed));
}

// The window shows a set at a time, the newest first; its report inputs, its
// table and its questions are the builder's on the rows it shows, as
// --summary's are for the whole folder.
void TestReport::windowAgreesWithSummary()
{
    const std::vector<TReportInput> summary = ReportInputs(ReadResultsFolder(Folder), context());
    TTeacherWindow window(Home.filePath("outbox"),
                          std::make_shared<const TSetCatalogue>(TeacherSets({ownSetFile()}, nullptr)));
    window.Open(Folder);
    QTRY_COMPARE_WITH_TIMEOUT(window.Model()->rowCount(), 8, 10000);
    window.Filter()->SetDate(std::nullopt);
    // The newest set is shown, alone.
    QCOMPARE(window.Filter()->Set(), SetKey(kTitle, ownSha()));
    // The pupil's answers by the record's own set: its key and its words.
    QTableView *table = nullptr, *answers = nullptr;
    for (QTableView *view : window.findChildren<QTableView *>()) {
        if (view->accessibleName() == u"Записи учеников")
            table = view;
        if (view->accessibleName() == u"Ответы ученика")
            answers = view;
    }
    QVERIFY(table && answers);
    table->selectionModel()->setCurrentIndex(window.Filter()->index(0, 0),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QCOMPARE(answers->model()->rowCount(), 5);
    QCOMPARE(answers->model()->index(0, TAnswersModel::Question).data().toString(),
             QStringLiteral("Разность прогрессии 2; 5; 8; … равна"));
    QCOMPARE(answers->model()->index(0, TAnswersModel::Chosen).data().toString(), QStringLiteral("2 · 3"));
    QCOMPARE(answers->model()->index(0, TAnswersModel::Verdict).data().toString(), QStringLiteral("верно"));
    QCOMPARE(answers->model()->index(2, TAnswersModel::RightOption).data().toString(), QStringLiteral("3 · 9,7"));
    for (const std::size_t set : {std::size_t(1), std::size_t(0)}) {
        if (set == 0)
            window.Filter()->SetSet(SetKey(kTitle, QString()));
        const std::vector<TReportInput> shown = window.ReportInputs();
        QCOMPARE(shown.size(), std::size_t(1));
        QCOMPARE(shown[0].Title, summary[set].Title);
        QCOMPARE(rowLines(shown[0]), rowLines(summary[set]));
        QCOMPARE(figureLines(shown[0]), figureLines(summary[set]));
        QCOMPARE(shown[0].Histogram, summary[set].Histogram);
        QCOMPARE(shown[0].Stats.Records, summary[set].Stats.Records);
        QCOMPARE(shown[0].Stats.Mean, summary[set].Stats.Mean);
        QCOMPARE(window.ShownStats().Questions.size(), summary[set].Stats.Questions.size());
        QCOMPARE(window.ShownStats().Questions[0].CorrectOption, set == 1 ? 2 : 1);
        // The table's own cells: score, mark and decision as the rows say.
        QStringList cells;
        for (int row = 0; row < window.Filter()->rowCount(); ++row) {
            const auto cell = [&](int column) { return window.Filter()->index(row, column).data().toString(); };
            cells << QStringLiteral("%1 %2 %3 %4").arg(cell(TClassModel::Surname), cell(TClassModel::Score),
                                                       cell(TClassModel::Mark), cell(TClassModel::Decision));
        }
        QStringList want;
        for (const TReportRow &row : summary[set].Rows)
            want << QStringLiteral("%1 %2 %3 %4").arg(row.Found.Record.Surname, ScoreOutOf(row), MarkText(row), row.Decision);
        QCOMPARE(cells, want);
    }
}

// "Баллы" sorts by the share of each set's maximum: 5 of 5 above 8 of 10
// above 5 of 10, whichever set a row is of.
void TestReport::scoresSortByShare()
{
    TClassModel model;
    model.SetContext(context());
    const auto found = [](const char *file, const TQuizRecord &r) {
        TFoundRecord f;
        f.File = QString::fromLatin1(file);
        f.Record = r;
        return f;
    };
    model.SetContents({found("a.json", recordOf("7 А", "Десять", "1422300000", 5, false)),
                       found("b.json", recordOf("7 А", "Пять", "21312", 5, true)),
                       found("c.json", recordOf("7 А", "Восемь", "1422342321", 5, false))},
                      {});
    TClassFilter filter;
    filter.setSourceModel(&model);
    filter.sort(TClassModel::Score, Qt::DescendingOrder);
    QStringList order;
    for (int row = 0; row < filter.rowCount(); ++row)
        order << filter.index(row, TClassModel::Surname).data().toString() + u' '
                + filter.index(row, TClassModel::Score).data().toString();
    QCOMPARE(order, (QStringList{"Пять 5 из 5", "Восемь 8 из 10", "Десять 5 из 10"}));
}

// A decision taken in the window is written to the teacher's file and shown
// by --summary as well; taken back, it is gone from both.
void TestReport::decisionMadeInTheWindow()
{
    TTeacherWindow window(Home.filePath("outbox"),
                          std::make_shared<const TSetCatalogue>(TeacherSets({ownSetFile()}, nullptr)));
    window.Open(Folder);
    QTRY_COMPARE_WITH_TIMEOUT(window.Model()->rowCount(), 8, 10000);
    int row = -1;
    for (int r = 0; r < window.Model()->rowCount(); ++r)
        if (window.Model()->Record(r).File == u"b3.json")
            row = r;
    QVERIFY(row >= 0);
    QVERIFY(window.Decide(row, {false, 4, QStringLiteral("ключ вопроса 3"), QDateTime::currentDateTime()}));
    QCOMPARE(window.Model()->Counted(row).Decision, QStringLiteral("баллы исправлены учителем: 3 → 4 (ключ вопроса 3)"));
    QCOMPARE(window.Model()->Counted(row).Mark, 4);
    QByteArray table, errors;
    QCOMPARE(PrintSummary(Folder, TSummaryFormat::Table, table, errors, {ownSetFile()}), 0);
    QVERIFY(QString::fromUtf8(table).contains(QStringLiteral("баллы исправлены учителем: 3 → 4 (ключ вопроса 3)")));
    QVERIFY(window.Decide(row, {}));
    QCOMPARE(window.Model()->Counted(row).Decision, QString());
    table.clear();
    QCOMPARE(PrintSummary(Folder, TSummaryFormat::Table, table, errors, {ownSetFile()}), 0);
    QVERIFY(!QString::fromUtf8(table).contains(QStringLiteral("ключ вопроса 3")));
    // The pupils' records are as they were.
    QCOMPARE(ReadResultsFolder(Folder).Records.size(), std::size_t(8));
    QCOMPARE(ReadResultsFolder(Folder).Records[7].Record.Score, 3);
}

// A set marked again by a corrected key: every record of it counted by the
// new key, each change shown as a decision.
void TestReport::remarkByACorrectedKey()
{
    TReportContext with = context();
    with.Decisions.Remarks.push_back({kTitle, ownSha(), {2, 1, 1, 1, 2}, QStringLiteral("ошибка в ключе"), {}});
    const std::vector<TReportInput> inputs = ReportInputs(ReadResultsFolder(Folder), with);
    // Белов chose 1 in question 3, the others 3.
    QCOMPARE(rowLines(inputs[1]),
             (QStringList{"b2.json Жукова 3 из 5 3 перепроверена по исправленному ключу: 4 → 3 (ошибка в ключе); баллы "
                          "исправлены учителем: 3 → 3 (списала)",
                          "b1.json Кузнецова 4 из 5 4 перепроверена по исправленному ключу: 5 → 4 (ошибка в ключе)",
                          "b3.json Белов 4 из 5 4 перепроверена по исправленному ключу: 3 → 4 (ошибка в ключе)"}));
    QCOMPARE(inputs[1].Stats.Questions[2].CorrectOption, 1);
    QCOMPARE(inputs[1].Stats.Questions[2].Right, 1);
    QCOMPARE(rowLines(inputs[0]), kBuiltInRows); // the other set untouched
}

void TestReport::decisionsNotBelieved_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("why");
    QTest::addRow("damaged") << "damaged" << "он повреждён";
    QTest::addRow("replaced by a link") << "link" << "на его месте ссылка";
    QTest::addRow("writable by others") << "others" << "его могут изменить другие пользователи";
    QTest::addRow("another user's") << "foreign" << "его владелец — другой пользователь";
    QTest::addRow("planted in a drop folder") << "planted" << "его владелец — другой пользователь";
}

// The records still show, the decisions are named as not believed and not
// applied, and nothing the file points at is read.
void TestReport::decisionsNotBelieved()
{
    QFETCH(QString, kind);
    QFETCH(QString, why);
    if ((kind == u"foreign" || kind == u"planted") && ::geteuid() != 0)
        QSKIP("giving a file to another user takes root");
    QTemporaryDir dir;
    const QString folder = dir.filePath("7a");
    QVERIFY(QDir().mkpath(folder));
    writeFixture(folder);
    const bool drop = kind == u"planted";
    // A drop folder: every pupil may create files in it.
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), drop ? 01777 : 0700) == 0);
    const QString inFolder = QDir(folder).filePath(".arithquiz-decisions");
    QString error;
    if (kind == u"damaged") {
        writeFile(inFolder, "{\"format\": \"arithquiz-decisions\", \"formatVersion\": 1, \"rec");
        QVERIFY(::chmod(QFile::encodeName(inFolder).constData(), 0644) == 0);
    } else if (kind == u"link") {
        // The link points at a good decisions file elsewhere: it is not followed.
        const QString elsewhere = dir.filePath("elsewhere");
        writeFile(elsewhere, DecisionsToJson(fixtureDecisions()));
        QVERIFY(QFile::link(elsewhere, inFolder));
    } else {
        writeFile(inFolder, DecisionsToJson(fixtureDecisions()));
        QVERIFY(::chmod(QFile::encodeName(inFolder).constData(), kind == u"others" ? 0666 : 0644) == 0);
        if (kind == u"foreign" || kind == u"planted")
            QVERIFY(::chown(QFile::encodeName(inFolder).constData(), 65534, 65534) == 0);
    }
    const TDecisionsRead read = ReadDecisions(folder);
    QVERIFY(read.Decisions.Empty());
    QVERIFY2(read.Problem.contains(why), qPrintable(read.Problem));
    if (drop) // kept in the teacher's data folder, never in the drop folder
        QVERIFY(!read.Path.startsWith(folder));

    TReportContext with = FolderContext(folder, {ownSetFile()}, nullptr);
    QCOMPARE(with.DecisionsProblem, read.Problem);
    const std::vector<TReportInput> inputs = ReportInputs(ReadResultsFolder(folder), with);
    QCOMPARE(inputs[0].Rows.size(), std::size_t(5));
    for (const TReportInput &input : inputs)
        for (const TReportRow &row : input.Rows)
            QVERIFY2(row.Decision.isEmpty() && !row.Excluded, qPrintable(row.Found.File));
    QVERIFY(inputs[0].Notes.contains(read.Problem));
    // --summary says so on stderr and still prints every record.
    QByteArray table, errors;
    QCOMPARE(PrintSummary(folder, TSummaryFormat::Table, table, errors, {ownSetFile()}), 0);
    QVERIFY2(QString::fromUtf8(errors).contains(why), errors.constData());
    QVERIFY(QString::fromUtf8(table).contains(QStringLiteral("Орлов")));
}

// A link standing where the decisions go is refused, and what it points at is untouched.
void TestReport::neverWrittenThroughALink()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("7a");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0700) == 0);
    const QString target = dir.filePath("target");
    writeFile(target, "keep me");
    QVERIFY(QFile::link(target, QDir(folder).filePath(".arithquiz-decisions")));
    QString error;
    QVERIFY(!WriteDecisions(folder, fixtureDecisions(), &error));
    QVERIFY2(error.contains(QStringLiteral("ссылка")), qPrintable(error));
    QFile kept(target);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("keep me"));
}

// The window reads a folder through a process of its own: the decisions file
// found there travels with the records, and the window makes no call on the
// folder to believe it or not.
void TestReport::decisionsFileThroughTheReader()
{
    TFolderReading reading(Folder);
    const TScanRead read = reading.Read();
    QVERIFY(read.Decisions.FolderPrivate);
    QVERIFY(!read.Decisions.Bytes.isEmpty());
    const std::optional<TScanRead> back = DecodeScanRead(EncodeScanRead(read));
    QVERIFY(back);
    QVERIFY(back->Decisions == read.Decisions);
    const TDecisionsRead decisions = DecisionsOf(Folder, back->Decisions);
    QCOMPARE(decisions.Decisions, fixtureDecisions());
    QCOMPARE(decisions.Path, QDir(Folder).filePath(".arithquiz-decisions"));
    QCOMPARE(decisions.Problem, QString());
}

// Ctrl+Tab goes to the next tab whichever box has the focus (the date box
// used to keep it), and the table taking the focus selects its first row.
void TestReport::ctrlTabFromAnyBox()
{
    TTeacherWindow window(Home.filePath("outbox"),
                          std::make_shared<const TSetCatalogue>(TeacherSets({ownSetFile()}, nullptr)));
    window.Open(Folder);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTRY_COMPARE_WITH_TIMEOUT(window.Model()->rowCount(), 8, 10000);
    auto *tabs = window.findChild<QTabWidget *>();
    QVERIFY(tabs);
    for (const QString &name : {QStringLiteral("Даты"), QStringLiteral("С даты"), QStringLiteral("Тест"),
                                QStringLiteral("Поиск по фамилии")}) {
        QWidget *box = nullptr;
        for (QWidget *each : window.findChildren<QWidget *>())
            if (each->accessibleName() == name)
                box = each;
        QVERIFY2(box, qPrintable(name));
        tabs->setCurrentIndex(0);
        box->setFocus();
        QTRY_VERIFY(box->hasFocus() || box->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
        QVERIFY2(tabs->currentIndex() == 1, qPrintable(name));
    }
    tabs->setCurrentIndex(0);
    window.Filter()->SetSet({});
    window.Filter()->SetDate(std::nullopt);
    QTableView *table = nullptr;
    for (QTableView *view : window.findChildren<QTableView *>())
        if (view->accessibleName() == u"Записи учеников")
            table = view;
    QVERIFY(table);
    table->setFocus();
    QTRY_VERIFY(table->selectionModel()->isRowSelected(0, {}));
    QTest::keyClick(table, Qt::Key_Down);
    QVERIFY(table->selectionModel()->isRowSelected(1, {}));
}

// A wrong option chosen by the strong third and not by the weak one is
// pointed out, from ten records on; one chosen more than the right one, always.
void TestReport::distractorsInWords()
{
    const auto group = [](int strong, int middle, int weak) {
        std::vector<TQuizRecord> records;
        const auto add = [&records](int n, std::vector<int> chosen) {
            for (int i = 0; i < n; ++i) {
                TQuizRecord r;
                for (int c : chosen) {
                    TAnswer answer;
                    answer.Chosen = c;
                    answer.Right = c == 1;
                    r.Answers.push_back(answer);
                }
                records.push_back(r);
            }
        };
        add(strong, {2, 1, 1}); // question 1 wrong, the rest right: 2 points
        add(middle, {1, 1, 2}); // 2 points
        add(weak, {1, 2, 2});   // 1 point
        return records;
    };
    const auto words = [](int option) { return option == 2 ? QStringLiteral("9,6") : QString(); };
    const TGroupStats twelve = Analyse(group(4, 4, 4), {1, 1, 1});
    QCOMPARE(DistractorNotes(twelve.Questions[0], words),
             QStringList{"Неверный ответ 2 («9,6») в сильной трети группы выбирали чаще, чем в слабой (4 против 0): "
                         "проверьте вопрос и ключ."});
    QCOMPARE(DistractorNotes(Analyse(group(2, 2, 2), {1, 1, 1}).Questions[0], words), QStringList{});
    const TGroupStats most = Analyse(group(3, 0, 1), {1, 1, 1});
    QCOMPARE(DistractorNotes(most.Questions[0], {}),
             QStringList{"Неверный ответ 2 выбрали чаще верного: 3 против 1."});
}

// A set file the quiz runs is one the teacher's side reads: notices (a
// skipped essay, feedback not shown) do not make it "not a set"; an error does.
void TestReport::setFileWithNotices_data()
{
    QTest::addColumn<QByteArray>("gift");
    QTest::addColumn<QString>("why"); // empty: taken
    QTest::addRow("feedback, not shown") << QByteArray("Сколько? {=1#верно ~2#нет}\n") << QString();
    QTest::addRow("an essay, skipped") << QByteArray("Сколько? {=1 ~2}\n\nОпишите {}\n") << QString();
    QTest::addRow("an error") << QByteArray("Сколько? {~%50%1 ~2}\n")
                              << QStringLiteral("не набор вопросов (у единственного верного варианта вес 50%, а нужно 100%)");
}

void TestReport::setFileWithNotices()
{
    QFETCH(QByteArray, gift);
    QFETCH(QString, why);
    const QString file = Home.filePath("notices.gift");
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(out.write(gift), gift.size());
    out.close();
    TSetCatalogue sets;
    QString got;
    QCOMPARE(sets.AddFile(file, &got), why.isEmpty());
    QCOMPARE(got, why.isEmpty() ? QString() : file + QStringLiteral(": ") + why);
    if (why.isEmpty())
        QVERIFY(sets.Find(QStringLiteral("notices"), ParseGift(gift, file).Set.Sha256));
}

QTEST_MAIN(TestReport)
#include "tst_report.moc"
