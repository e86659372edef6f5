// The results folder on a fresh window set: which ways of ending a quiz write
// a record and what it holds, hostile text through the record and the CSV,
// failed writes, and the class table of a folder.
#include "tests/quizfixture.h"

#include "results/record.h"
#include "results/results.h"
#include "results/summary.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <thread>
#include <unistd.h>

namespace {

// A quiz with a results folder and a fallback folder of its own.
struct KeptQuiz : Quiz {
    explicit KeptQuiz(const QString &folder = {}, std::function<void(TResultsPlace &)> adjust = {})
    {
        TResultsPlace place;
        place.Folder = folder.isEmpty() ? Root.filePath(QStringLiteral("results")) : folder;
        place.Fallback = Root.filePath(QStringLiteral("home/data"));
        place.Machine = QStringLiteral("lab pc/07");
        place.Version = QStringLiteral("1.0.0");
        if (folder.isEmpty())
            QDir().mkpath(place.Folder);
        if (adjust)
            adjust(place);
        Folder = place.Folder;
        Fallback = place.Fallback;
        Results = std::make_unique<TResults>(Forms.Quiz, place);
    }

    // The question window on the screen, if any.
    TQuestionForm *Current() const
    {
        for (TQuestionForm *question : Forms.Questions())
            if (question->isVisible())
                return question;
        return nullptr;
    }

    QTemporaryDir Root;
    QString Folder;
    QString Fallback;
    std::unique_ptr<TResults> Results;
};

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The one record in `folder` (fails the test if there is not exactly one).
std::optional<TQuizRecord> onlyRecord(const QString &folder)
{
    const QStringList files = filesIn(folder);
    if (files.size() != 1) {
        qWarning() << "files in" << folder << files;
        return std::nullopt;
    }
    if (!IsRecordFileName(files.first())) {
        qWarning() << "not a record's name:" << files.first();
        return std::nullopt;
    }
    return RecordFromJson(contentOf(QDir(folder).filePath(files.first())));
}

// RFC 4180 records of a CSV text (after its byte order mark).
QList<QStringList> parseCsv(const QByteArray &bytes)
{
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"')
                field += c, ++i;
            else if (c == u'"')
                quoted = false;
            else
                field += c;
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row << field, field.clear();
        } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            row << field, field.clear();
            rows << row, row.clear();
            ++i;
        } else {
            field += c;
        }
    }
    return rows;
}

TQuizRecord sampleRecord(const QString &grade, const QString &surname, const QString &start, QString rights = {})
{
    TQuizRecord record;
    record.Grade = grade;
    record.Surname = surname;
    record.Started = QDateTime::fromString(start, Qt::ISODate);
    record.Ended = record.Started.addSecs(300);
    record.Seconds = 300;
    record.Machine = QStringLiteral("lab-01");
    record.Version = QStringLiteral("1.0.0");
    rights = rights.isEmpty() ? QStringLiteral("++++++++++") : rights;
    record.Answers.resize(10);
    for (std::size_t q = 0; q < 10; ++q) {
        record.Answers[q].Chosen = rights[qsizetype(q)] == u'-' ? 0 : 1;
        record.Answers[q].Right = rights[qsizetype(q)] == u'+';
        record.Score += record.Answers[q].Right ? 1 : 0;
    }
    return record;
}

// A small file system mounted in a temporary folder for one test, when the
// test runs as root; unmounted at the end.
struct SmallMount {
    explicit SmallMount(const QString &where, const QString &options) : Where(where)
    {
        QDir().mkpath(where);
        if (geteuid() != 0)
            return;
        Mounted = QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                                             QStringLiteral("-o"), options, QStringLiteral("tmpfs"),
                                                             where}) == 0;
    }
    ~SmallMount()
    {
        if (Mounted)
            QProcess::execute(QStringLiteral("umount"), {Where});
    }
    QString Where;
    bool Mounted = false;
};

} // namespace

class TestResults : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QLocale::setDefault(QLocale::c());
        SilenceOffscreenWarnings();
    }

    void quizEnds_data();
    void quizEnds();
    void noResultsFolderWritesNothing();
    void hostileTextRoundTrips_data();
    void hostileTextRoundTrips();
    void failedWrites_data();
    void failedWrites();
    void redLineOverlapsNothing();
    void summaryOfFolders_data();
    void summaryOfFolders();
    void tableIsSafeOnATerminal();
};

// Steps, one word each: "a<N>" chooses option N on the question shown, "n" is
// Next there, "t<N>" gives N clock ticks, "x8" and "x14" are Exit on the
// time-up and the result window, "close" closes the main window (the taskbar's
// close), "term" ends the message loop (a signal), "logout" is the session's
// request to save before it ends.
void TestResults::quizEnds_data()
{
    QTest::addColumn<bool>("start");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("ended"); // empty: no record at all
    QTest::addColumn<int>("score");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("chosen"); // the options chosen, "-" for none
    QTest::addRow("last Next") << true << "t75 a1 n a4 n a1 n a2 n a3 n n n n n a4 n x14" << "finished" << 5 << 75
                               << "1 4 1 2 3 - - - - 4";
    QTest::addRow("time-out") << true << "a1 n a2 t600" << "time-out" << 1 << 600 << "1 2 - - - - - - - -";
    QTest::addRow("time-out, Exit, Exit") << true << "a1 n t600 t5 x8 x14" << "time-out" << 1 << 600
                                          << "1 - - - - - - - - -";
    QTest::addRow("time-out, then the program closed") << true << "t600 close" << "time-out" << 0 << 600
                                                       << "- - - - - - - - - -";
    QTest::addRow("main window closed mid-quiz") << true << "a1 n a4 n t30 close" << "ended early" << 2 << 30
                                                 << "1 4 - - - - - - - -";
    QTest::addRow("a signal mid-quiz") << true << "t61 a2 term" << "ended early" << 0 << 61 << "2 - - - - - - - - -";
    QTest::addRow("logout mid-quiz") << true << "a1 logout close" << "ended early" << 1 << 0
                                     << "1 - - - - - - - - -";
    QTest::addRow("logout called off, the quiz goes on") << true << "a1 logout n n n n n n n n n n"
                                                         << "finished" << 1 << 0 << "1 - - - - - - - - -";
    QTest::addRow("never started") << false << "close" << "" << 0 << 0 << "";
}

void TestResults::quizEnds()
{
    QFETCH(bool, start);
    QFETCH(QString, steps);
    QFETCH(QString, ended);
    QFETCH(int, score);
    QFETCH(int, seconds);
    QFETCH(QString, chosen);
    KeptQuiz quiz;
    RealTicksHeld held(quiz.Forms.Form7->Timer1);
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    if (start)
        quiz.Start(QStringLiteral("Сидорова"), QStringLiteral("7 А"));
    else
        quiz.Forms.Form1->Show();
    for (const QString &step : steps.split(QLatin1Char(' '))) {
        if (step.startsWith(u'a')) {
            QVERIFY2(quiz.Current(), qPrintable(step));
            TRadioButton *option = quiz.Current()->Options()[std::size_t(step.mid(1).toInt() - 1)];
            QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(6, option->height() / 2));
        } else if (step == u"n") {
            QVERIFY2(quiz.Current(), qPrintable(step));
            QTest::mouseClick(quiz.Current()->BitBtn1, Qt::LeftButton);
        } else if (step.startsWith(u't')) {
            quiz.Ticks(step.mid(1).toInt());
        } else if (step == u"x8") {
            QTest::mouseClick(quiz.Forms.Form8->BitBtn1, Qt::LeftButton);
        } else if (step == u"x14") {
            QVERIFY(quiz.Forms.Form14->isVisible());
            QVERIFY(quiz.Results->WaitForWrite());
            QCOMPARE(filesIn(quiz.Folder).size(), 1); // written before Exit
            QTest::mouseClick(quiz.Forms.Form14->BitBtn2, Qt::LeftButton);
        } else if (step == u"close") {
            quiz.Forms.Form1->close();
        } else if (step == u"term") {
            quiz.Application.Terminate();
        } else if (step == u"logout") {
            quiz.Results->SaveEarly();
            const auto early = onlyRecord(quiz.Folder);
            QVERIFY(early);
            QCOMPARE(EndName(early->End), QStringLiteral("ended early"));
        } else {
            QFAIL(qPrintable(step));
        }
    }
    quiz.Results->ProgramEnding(); // as start-up does when the message loop has ended
    QVERIFY(quiz.Results->WaitForWrite());
    QCOMPARE(filesIn(quiz.Fallback), QStringList());
    if (ended.isEmpty()) {
        QCOMPARE(filesIn(quiz.Folder), QStringList());
        return;
    }
    const auto record = onlyRecord(quiz.Folder);
    QVERIFY(record);
    QCOMPARE(EndName(record->End), ended);
    QCOMPARE(record->Score, score);
    QCOMPARE(record->Seconds, seconds);
    QCOMPARE(record->Surname, QStringLiteral("Сидорова"));
    QCOMPARE(record->Grade, QStringLiteral("7 А"));
    QCOMPARE(record->Machine, QStringLiteral("lab pc/07"));
    QCOMPARE(record->Version, QStringLiteral("1.0.0"));
    QVERIFY(record->Started >= before && record->Started <= record->Ended);
    QVERIFY(record->Ended <= QDateTime::currentDateTime().addSecs(1));
    const QJsonObject json = QJsonDocument::fromJson(contentOf(QDir(quiz.Folder).filePath(filesIn(quiz.Folder).first()))).object();
    for (const char *key : {"startTime", "endTime"}) // ISO 8601 with the offset
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:\\d\\d$"))
                     .match(json.value(QLatin1String(key)).toString())
                     .hasMatch(),
                 qPrintable(json.value(QLatin1String(key)).toString()));
    // The built-in questions' right options, as the designs give them.
    constexpr std::array<int, 10> kAnswerKey = {1, 4, 2, 2, 3, 4, 2, 3, 1, 4};
    QStringList options;
    int right = 0;
    QCOMPARE(record->Answers.size(), std::size_t(10));
    for (std::size_t q = 0; q < 10; ++q) {
        const TAnswer &answer = record->Answers[q];
        options << (answer.Chosen ? QString::number(answer.Chosen) : QStringLiteral("-"));
        QCOMPARE(answer.Right, answer.Chosen == kAnswerKey[q]);
        right += answer.Right ? 1 : 0;
    }
    QCOMPARE(options.join(u' '), chosen);
    QCOMPARE(right, score);
    QVERIFY(filesIn(quiz.Folder).first().contains(QStringLiteral("-lab-pc-07-")));
    QVERIFY(!quiz.Forms.Form14->Label8->Visible());
}

void TestResults::noResultsFolderWritesNothing()
{
    QTemporaryDir root;
    Quiz quiz; // as start-up builds it with no folder named
    quiz.Start();
    for (TQuestionForm *question : quiz.Forms.Questions())
        QTest::mouseClick(question->BitBtn1, Qt::LeftButton);
    QVERIFY(quiz.Forms.Form14->isVisible());
    QVERIFY(!quiz.Forms.Form14->Label8->Visible());
    QVERIFY(!quiz.Forms.Form14->Label8->isVisibleTo(quiz.Forms.Form14));
    QCOMPARE(quiz.Forms.Form14->Label8->Caption(), QString());
}

void TestResults::hostileTextRoundTrips_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("csv"); // the cell as the CSV holds it: a would-be formula marked with '
    QTest::addRow("empty") << QString() << QString();
    QTest::addRow("100000 characters") << QString(100000, QChar(u'щ')) << QString(100000, QChar(u'щ'));
    QTest::addRow("quotes and commas") << QStringLiteral("\"Иванов\", \"\"Петров\"\" ,,")
                                       << QStringLiteral("\"Иванов\", \"\"Петров\"\" ,,");
    QTest::addRow("newlines") << QStringLiteral("Иванов\nПетров\r\nСидоров\r")
                              << QStringLiteral("Иванов\nПетров\r\nСидоров\r");
    QTest::addRow("control characters") << QStringLiteral("a\tb\u0001c\u007f\u001b[31m\u0000d")
                                        << QStringLiteral("a\tb\u0001c\u007f\u001b[31m\u0000d");
    QTest::addRow("right to left") << QStringLiteral("\u05e9\u05dc\u05d5\u05dd \u202e\u0645\u0631\u062d\u0628\u0627")
                                   << QStringLiteral("\u05e9\u05dc\u05d5\u05dd \u202e\u0645\u0631\u062d\u0628\u0627");
    QTest::addRow("a path") << QStringLiteral("../../x") << QStringLiteral("../../x");
    QTest::addRow("an absolute path") << QStringLiteral("/etc/passwd") << QStringLiteral("/etc/passwd");
    QTest::addRow("emoji and marks") << QStringLiteral("Ива😀нов 👩‍👩‍👧 Ё̈") << QStringLiteral("Ива😀нов 👩‍👩‍👧 Ё̈");
    QTest::addRow("a formula") << QStringLiteral("=1+2") << QStringLiteral("'=1+2");
    QTest::addRow("a hyperlink formula") << QStringLiteral("=HYPERLINK(\"http://x\";\"y\")")
                                         << QStringLiteral("'=HYPERLINK(\"http://x\";\"y\")");
    QTest::addRow("a plus") << QStringLiteral("+7 495") << QStringLiteral("'+7 495");
    QTest::addRow("a minus") << QStringLiteral("-2+3") << QStringLiteral("'-2+3");
    QTest::addRow("an at") << QStringLiteral("@SUM(A1)") << QStringLiteral("'@SUM(A1)");
    QTest::addRow("a leading tab") << QStringLiteral("\t=1") << QStringLiteral("'\t=1");
    QTest::addRow("a leading carriage return") << QStringLiteral("\r=1") << QStringLiteral("'\r=1");
    QTest::addRow("a formula sign inside") << QStringLiteral("Петров=1") << QStringLiteral("Петров=1");
}

void TestResults::hostileTextRoundTrips()
{
    QFETCH(QString, text);
    QFETCH(QString, csv);
    const QString grade = text + QStringLiteral(" 5 Б");

    // Through the windows: the record holds what the boxes hold (the boxes
    // themselves keep one line of at most their length).
    KeptQuiz quiz;
    quiz.Forms.Form1->Show();
    quiz.Forms.Form1->Edit1->insert(text); // as a paste does
    quiz.Forms.Form1->Edit2->insert(grade);
    const QString typedSurname = quiz.Forms.Form1->Edit1->Text();
    const QString typedGrade = quiz.Forms.Form1->Edit2->Text();
    QCOMPARE(typedSurname.isEmpty(), text.isEmpty());
    QTest::mouseClick(quiz.Forms.Form1->BitBtn1, Qt::LeftButton);
    for (TQuestionForm *question : quiz.Forms.Questions())
        QTest::mouseClick(question->BitBtn1, Qt::LeftButton);
    QVERIFY(quiz.Results->WaitForWrite());
    // Nothing but the record, named by time, machine and chance, in the folder.
    QDir root(quiz.Root.path());
    QCOMPARE(root.entryList(QDir::AllEntries | QDir::NoDotAndDotDot), (QStringList{"results"}));
    const auto record = onlyRecord(quiz.Folder);
    QVERIFY(record);
    QCOMPARE(record->Surname, typedSurname);
    QCOMPARE(record->Grade, typedGrade);

    // Through a record file: exactly the text, whatever it is; in the CSV,
    // the same text unless a spreadsheet would run it as a formula.
    QTemporaryDir folder;
    QSaveFile file(folder.filePath(RecordFileName(QDateTime::currentDateTime(), QStringLiteral("m"), 1)));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(RecordToJson(sampleRecord(grade, text, QStringLiteral("2026-12-20T09:15:00+03:00"), "+---------")));
    QVERIFY(file.commit());
    const auto read = onlyRecord(folder.path());
    QVERIFY(read);
    QCOMPARE(read->Surname, text);
    QCOMPARE(read->Grade, grade);
    QByteArray out, errors;
    QCOMPARE(PrintSummary(folder.path(), TSummaryFormat::Csv, out, errors), 0);
    QCOMPARE(errors, QByteArray());
    const QList<QStringList> rows = parseCsv(out);
    QVERIFY(rows.size() >= 2);
    QCOMPARE(rows[0].first(), QStringLiteral("Класс"));
    QCOMPARE(rows[1].size(), 8);
    QCOMPARE(rows[1][0], csv + QStringLiteral(" 5 Б"));
    QCOMPARE(rows[1][1], csv);
    QCOMPARE(rows[1][2], QStringLiteral("1"));
}

// How the write fails, and the red line the result window then shows.
void TestResults::failedWrites_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("failure");
    QTest::addRow("missing folder") << "missing" << int(TWriteFailure::NoFolder);
    QTest::addRow("read-only folder") << "read-only" << int(TWriteFailure::NotAllowed);
    QTest::addRow("full file system") << "full" << int(TWriteFailure::DiskFull);
    QTest::addRow("folder does not answer") << "hang" << int(TWriteFailure::NoAnswer);
}

void TestResults::failedWrites()
{
    QFETCH(QString, how);
    QFETCH(int, failure);
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("share"));
    std::unique_ptr<SmallMount> mount;
    std::function<void(TResultsPlace &)> adjust;
    if (how == u"read-only") {
        if (geteuid() == 0) {
            mount = std::make_unique<SmallMount>(folder, QStringLiteral("ro,size=1m"));
            if (!mount->Mounted)
                QSKIP("a read-only tmpfs could not be mounted here (mount -t tmpfs failed)");
        } else {
            QDir().mkpath(folder);
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        }
    } else if (how == u"full") {
        if (geteuid() != 0)
            QSKIP("filling a small file system needs a tmpfs mount, which needs root");
        mount = std::make_unique<SmallMount>(folder, QStringLiteral("size=64k"));
        if (!mount->Mounted)
            QSKIP("a small tmpfs could not be mounted here (mount -t tmpfs failed)");
        QFile filler(QDir(folder).filePath(QStringLiteral("filler")));
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
        filler.close();
        QCOMPARE(QStorageInfo(folder).bytesAvailable(), 0);
    } else if (how == u"hang") {
        QDir().mkpath(folder);
        adjust = [](TResultsPlace &place) {
            place.TimeLimitMs = 300;
            place.Write = [](const QString &, const QString &, const QByteArray &) {
                std::this_thread::sleep_for(std::chrono::seconds(3));
                return TWriteFailure::None;
            };
        };
    }

    {
        KeptQuiz quiz(folder, adjust);
        quiz.Start(QStringLiteral("Орлов"), QStringLiteral("6 В"));
        QTest::mouseClick(quiz.Forms.Form2->RadioButton1, Qt::LeftButton, {}, QPoint(6, 8)); // right
        for (TQuestionForm *question : quiz.Forms.Questions())
            QTest::mouseClick(question->BitBtn1, Qt::LeftButton);
        QElapsedTimer waited;
        waited.start();
        QVERIFY(quiz.Results->WaitForWrite());
        QVERIFY(waited.elapsed() < 2000); // the time limit holds, not the write
        // The quiz went on to its result, with one red line more.
        QCOMPARE(quiz.Visible(), QStringList{"Form14"});
        QCOMPARE(quiz.Forms.Form14->Label3->Caption(), QStringLiteral("1"));
        QCOMPARE(int(quiz.Results->LastFailure()), failure);
        TLabel *line = quiz.Forms.Form14->Label8;
        QVERIFY(line->Visible());
        QCOMPARE(line->Caption(), TResults::FailureText(TWriteFailure(failure)));
        QVERIFY(line->Caption().startsWith(QStringLiteral("Результат не сохранён")));
        QCOMPARE(line->palette().color(QPalette::WindowText), QColor(Qt::red));
        // The record is kept in the pupil's own data folder, where --summary finds it.
        const auto kept = onlyRecord(quiz.Fallback);
        QVERIFY(kept);
        QCOMPARE(kept->Surname, QStringLiteral("Орлов"));
        QCOMPARE(kept->Score, 1);
        QCOMPARE(quiz.Results->LastPath(), QDir(quiz.Fallback).filePath(filesIn(quiz.Fallback).first()));
        QByteArray out, errors;
        QCOMPARE(PrintSummary(quiz.Fallback, TSummaryFormat::Table, out, errors), 0);
        QVERIFY(QString::fromUtf8(out).contains(QStringLiteral("Орлов")));
        // Exit still ends the program.
        QTest::mouseClick(quiz.Forms.Form14->BitBtn2, Qt::LeftButton);
        QVERIFY(quiz.Application.Terminated());
        quiz.Results->ProgramEnding();
        QCOMPARE(filesIn(quiz.Fallback).size(), 1);
    }
    if (how == u"read-only" && geteuid() != 0)
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The longest red line stands inside the group box, under the blue lines,
// clear of every other control.
void TestResults::redLineOverlapsNothing()
{
    KeptQuiz quiz;
    TForm14 *form = quiz.Forms.Form14;
    form->Show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    for (TWriteFailure failure : {TWriteFailure::NoFolder, TWriteFailure::NotAllowed, TWriteFailure::DiskFull,
                                  TWriteFailure::NoAnswer, TWriteFailure::Other}) {
        form->Label8->SetCaption(TResults::FailureText(failure));
        form->Label8->SetVisible(true);
        const QRect line = form->Label8->geometry();
        QVERIFY(form->GroupBox1->contentsRect().contains(line));
        for (QWidget *other : form->GroupBox1->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (other != form->Label8)
                QVERIFY2(!other->geometry().intersects(line), qPrintable(other->objectName()));
    }
}

// Files of a folder ("name=kind", kinds below) and what --summary makes of them.
void TestResults::summaryOfFolders_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("order");   // class/surname of the rows, in order
    QTest::addColumn<QStringList>("skipped"); // the files named on stderr
    QTest::addColumn<QString>("shares");  // the "Верно" row of the CSV
    QTest::addRow("empty folder") << QStringList{} << 0 << "" << QStringList{} << "-,-,-,-,-,-,-,-,-,-";
    QTest::addRow("missing folder") << QStringList{"(none)"} << 1 << "" << QStringList{} << "";
    QTest::addRow("damaged, foreign and half-written files")
        << QStringList{"a.json=record", "garbage.json=garbage", "other.json=foreign", "half.json=half",
                       "notes.txt=garbage", "20261220T120000Z-lab-0123456789abcdef.json.Ab12Cd=half",
                       "old.json=oldversion"}
        << 0 << "5 Б/Иванов@09" << QStringList{"garbage.json", "half.json", "old.json", "other.json"}
        << "100%,100%,100%,100%,100%,100%,100%,100%,100%,0%";
    QTest::addRow("several classes") << QStringList{"1.json=10 А/Яковлев/2026-12-20T09:00:00+03:00/+-+-+-+-+-",
                                                    "2.json=5 Б/иванов/2026-12-20T09:00:00+03:00/++++++++++",
                                                    "3.json=5 Б/Алексеев/2026-12-20T11:00:00+03:00/----------",
                                                    "4.json=5 Б/Алексеев/2026-12-20T08:00:00+03:00/+---------",
                                                    "5.json=9 В/Борисова/2026-12-19T10:00:00+03:00/++--------"}
                                     << 0 << "5 Б/Алексеев@08 5 Б/Алексеев@11 5 Б/иванов@09 9 В/Борисова@10 10 А/Яковлев@09"
                                     << QStringList{} << "80%,40%,40%,20%,40%,20%,40%,20%,40%,20%";
}

void TestResults::summaryOfFolders()
{
    QFETCH(QStringList, files);
    QFETCH(int, status);
    QFETCH(QString, order);
    QFETCH(QStringList, skipped);
    QFETCH(QString, shares);
    QTemporaryDir root;
    QString folder = root.path();
    const QByteArray whole = RecordToJson(sampleRecord(QStringLiteral("5 Б"), QStringLiteral("Иванов"),
                                                       QStringLiteral("2026-12-20T09:15:00+03:00"), "+++++++++-"));
    for (const QString &file : files) {
        if (file == u"(none)") {
            folder = root.filePath(QStringLiteral("none"));
            continue;
        }
        const QString name = file.section(u'=', 0, 0);
        const QString kind = file.section(u'=', 1);
        QByteArray content;
        if (kind == u"record")
            content = whole;
        else if (kind == u"garbage")
            content = "\x7f" "ELF not a record";
        else if (kind == u"foreign")
            content = R"({"name": "something else", "score": 3})";
        else if (kind == u"half")
            content = whole.left(whole.size() / 2);
        else if (kind == u"oldversion")
            content = QByteArray(whole).replace("\"formatVersion\": 2", "\"formatVersion\": 99");
        else {
            const QStringList parts = kind.split(u'/');
            content = RecordToJson(sampleRecord(parts[0], parts[1], parts[2], parts[3]));
        }
        QFile out(QDir(folder).filePath(name));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(content);
    }

    QByteArray table, tableErrors;
    QCOMPARE(PrintSummary(folder, TSummaryFormat::Table, table, tableErrors), status);
    QByteArray csv, errors;
    QCOMPARE(PrintSummary(folder, TSummaryFormat::Csv, csv, errors), status);
    QCOMPARE(errors, tableErrors);
    if (status != 0) {
        QCOMPARE(csv, QByteArray());
        QCOMPARE(QString::fromUtf8(errors).count(u'\n'), 1);
        return;
    }
    QStringList named;
    for (const QString &line : QString::fromUtf8(errors).split(u'\n', Qt::SkipEmptyParts)) {
        QVERIFY2(line.startsWith(QStringLiteral("arithquiz: skipped ")), qPrintable(line));
        named << line.section(u' ', 2, 2).chopped(1);
    }
    QCOMPARE(named, skipped);

    const QList<QStringList> rows = parseCsv(csv);
    QStringList got;
    int r = 1;
    for (; r < rows.size() && !rows[r].first().isEmpty(); ++r)
        got << rows[r][0] + u'/' + rows[r][1] + u'@' + rows[r][4].mid(11, 2); // class/surname@start hour
    QCOMPARE(got.join(u' '), order);
    QCOMPARE(rows.last().first(), QStringLiteral("Верно"));
    QCOMPARE(rows.last().mid(1).join(u','), shares);
    // The text table holds the same rows, in the same order.
    const QString text = QString::fromUtf8(table);
    qsizetype at = 0;
    for (const QString &row : got) {
        at = text.indexOf(row.section(u'/', 1).section(u'@', 0, 0), at);
        QVERIFY2(at > 0, qPrintable(row));
    }
}

// Whatever a pupil typed, the text table prints no control character, no
// direction mark and no line break inside a row.
void TestResults::tableIsSafeOnATerminal()
{
    QTemporaryDir root;
    QSaveFile file(root.filePath(QStringLiteral("x.json")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(RecordToJson(sampleRecord(QStringLiteral("5\u202e Б\n"), QStringLiteral("\u001b]0;x\u0007Ив\r\nанов\u2028"),
                                         QStringLiteral("2026-12-20T09:15:00+03:00"))));
    QVERIFY(file.commit());
    QByteArray out, errors;
    QCOMPARE(PrintSummary(root.path(), TSummaryFormat::Table, out, errors), 0);
    const QString text = QString::fromUtf8(out);
    for (QChar c : text)
        QVERIFY2(c == u'\n' || (c.category() != QChar::Other_Control && c.category() != QChar::Other_Format &&
                                c.category() != QChar::Separator_Line),
                 qPrintable(QString::number(c.unicode(), 16)));
    // Under the set's title and a blank line, the header and its rule.
    QCOMPARE(text.split(u'\n')[4].count(QStringLiteral("\uFFFD")), 7);
}

QTEST_MAIN(TestResults)
#include "tst_results.moc"
