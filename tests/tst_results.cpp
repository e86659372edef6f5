// The results folder on a fresh window set: which ways of ending a quiz write
// a record and what it holds, hostile text through the record and the CSV,
// failed writes, and the class table of a folder.
#include "tests/quizfixture.h"

#include "reports/analysis.h"
#include "records/deliver.h"
#include "records/live.h"
#include "reports/lesson.h"
#include "reports/flags.h"
#include "reports/folder.h"
#include "reports/heartbeat.h"
#include "records/prepare.h"
#include "records/record.h"
#include "records/results.h"
#include "records/safeio.h"
#include "reports/summary.h"

#include <QSignalSpy>

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// A quiz with a prepared results folder and an outbox of its own; the
// delivery is the real program's (--deliver), or a stand-in.
struct KeptQuiz : Quiz {
    explicit KeptQuiz(const QString &folder = {}, std::function<void(TOutboxPlace &)> adjust = {})
    {
        TOutboxPlace place;
        place.Folder = folder.isEmpty() ? Root.filePath(QStringLiteral("results")) : folder;
        place.Outbox = Root.filePath(QStringLiteral("home/outbox"));
        place.Program = QStringLiteral(ARITHQUIZ_PROGRAM);
        place.Machine = QStringLiteral("lab pc/07");
        place.Version = QStringLiteral("1.0.0");
        if (folder.isEmpty())
            PrepareResultsFolder(place.Folder);
        if (adjust)
            adjust(place);
        Folder = place.Folder;
        Outbox = place.Outbox;
        Results = std::make_unique<TResults>(Forms.Quiz, place);
        Answers = std::make_unique<QSignalSpy>(&Results->Outbox(), &TOutbox::Answered);
    }

    // The question window on the screen, if any.
    TQuestionForm *Current() const
    {
        for (TQuestionForm *question : Forms.Questions())
            if (question->isVisible())
                return question;
        return nullptr;
    }

    // The delivery's first answer (waits for it; by processing events, not
    // with an event loop, which would return at once once the quiz has quit).
    std::optional<TDeliveryFailure> Answer()
    {
        QElapsedTimer waited;
        waited.start();
        while (Answers->isEmpty() && waited.elapsed() < 10000)
            QTest::qWait(10);
        if (Answers->isEmpty())
            return std::nullopt;
        return Answers->first().first().value<TDeliveryFailure>();
    }

    QTemporaryDir Root;
    QString Folder;
    QString Outbox;
    std::unique_ptr<TResults> Results;
    std::unique_ptr<QSignalSpy> Answers;
};

// The records (not the marker, locks or temporary files) of a folder.
QStringList recordsIn(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.json")}, QDir::Files);
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The one record in `folder` (fails the test if there is not exactly one).
std::optional<TQuizRecord> onlyRecord(const QString &folder)
{
    const QStringList files = recordsIn(folder);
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
    explicit SmallMount(const QString &where, const QString &options)
        : Where(where)
    {
        QDir().mkpath(where);
        if (geteuid() != 0)
            return;
        Mounted = QProcess::execute(QStringLiteral("mount"),
                                    {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"), options,
                                     QStringLiteral("tmpfs"), where})
            == 0;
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
    void failedDeliveries_data();
    void failedDeliveries();
    void redLineOverlapsNothing();
    void summaryOfFolders_data();
    void summaryOfFolders();
    void tableIsSafeOnATerminal();
    void hostileFolderEntries_data();
    void hostileFolderEntries();
    void entrySwappedAfterListing();
    void deliveryReplacesNothing_data();
    void deliveryReplacesNothing();
    void prepareTidiesOldTemporaries();
    void readerAndDeliveryTidyWhatWritersLeft_data();
    void deliveryRemovesWhatItsRecordLeft_data();
    void deliveryRemovesWhatItsRecordLeft();
    void readerAndDeliveryTidyWhatWritersLeft();
    void outboxOnAFullDisk();
    void lateDeliveryKeepsItsTime();
    void keptRecordsGoToTheirOwnFolder();
    void lessonStates_data();
    void lessonStates();
    void forgedProgressRefused_data();
    void forgedProgressRefused();
    void lostFolderOnlyOnRequest();
    void workThatStopsIsGivenUp_data();
    void workThatStopsIsGivenUp();
    void workWithThreadsRunsHere();
};

// Steps, one word each: "a<N>" chooses option N on the question shown, "n" is
// Next there, "t<N>" gives N clock ticks, "x8" and "x14" are Exit on the
// time-up and the result window, "close" closes the main window (the taskbar's
// close), "term" ends the message loop (a signal), "logout" is the session's
// request to save before it ends, "o<N>" checks that the outbox already holds
// the record with N answers, ended early, and nothing is delivered yet.
void TestResults::quizEnds_data()
{
    QTest::addColumn<bool>("start");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("ended"); // empty: no record at all
    QTest::addColumn<int>("score");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("chosen"); // the options chosen, "-" for none
    QTest::addRow("last Next") << true << "o0 t75 a1 o1 n a4 o2 n a1 n a2 n a3 o5 n n n n n a4 n x14"
                               << "finished" << 5 << 75 << "1 4 1 2 3 - - - - 4";
    QTest::addRow("time-out") << true << "a1 n a2 t600"
                              << "time-out" << 1 << 600 << "1 2 - - - - - - - -";
    QTest::addRow("time-out, Exit, Exit") << true << "a1 n t600 t5 x8 x14"
                                          << "time-out" << 1 << 600 << "1 - - - - - - - - -";
    QTest::addRow("time-out, then the program closed") << true << "t600 close"
                                                       << "time-out" << 0 << 600 << "- - - - - - - - - -";
    QTest::addRow("main window closed mid-quiz") << true << "a1 n a4 n t30 close"
                                                 << "ended early" << 2 << 30 << "1 4 - - - - - - - -";
    QTest::addRow("a signal mid-quiz") << true << "t61 a2 term"
                                       << "ended early" << 0 << 61 << "2 - - - - - - - - -";
    QTest::addRow("logout mid-quiz") << true << "a1 logout close"
                                     << "ended early" << 1 << 0 << "1 - - - - - - - - -";
    QTest::addRow("logout called off, the quiz goes on") << true << "a1 logout n n n n n n n n n n"
                                                         << "finished" << 1 << 0 << "1 - - - - - - - - -";
    QTest::addRow("never started") << false << "close"
                                   << "" << 0 << 0 << "";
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
        } else if (step.startsWith(u'o')) {
            quiz.Results->Outbox().WaitForWrites(); // written on a thread of its own
            const auto kept = onlyRecord(quiz.Outbox);
            QVERIFY2(kept, qPrintable(step));
            QCOMPARE(kept->End, TQuizEnd::EndedEarly);
            QCOMPARE(int(std::count_if(kept->Answers.begin(), kept->Answers.end(),
                                       [](const TAnswer &answer) { return answer.Chosen != 0; })),
                     step.mid(1).toInt());
            QCOMPARE(recordsIn(quiz.Folder), QStringList());
        } else if (step == u"x8") {
            QTest::mouseClick(quiz.Forms.Form8->BitBtn1, Qt::LeftButton);
        } else if (step == u"x14") {
            QVERIFY(quiz.Forms.Form14->isVisible());
            QCOMPARE(quiz.Answer(), TDeliveryFailure::None);
            QCOMPARE(recordsIn(quiz.Folder).size(), 1); // delivered before Exit
            QTest::mouseClick(quiz.Forms.Form14->BitBtn2, Qt::LeftButton);
        } else if (step == u"close") {
            quiz.Forms.Form1->close();
        } else if (step == u"term") {
            quiz.Application.Terminate();
        } else if (step == u"logout") {
            quiz.Results->SaveEarly();
            const auto early = onlyRecord(quiz.Outbox);
            QVERIFY(early);
            QCOMPARE(EndName(early->End), QStringLiteral("ended early"));
        } else {
            QFAIL(qPrintable(step));
        }
    }
    quiz.Results->ProgramEnding(); // as start-up does when the message loop has ended
    if (ended.isEmpty()) {
        QVERIFY(!QDir(quiz.Outbox).exists()); // nothing was kept, so nothing is to be delivered
        QCOMPARE(recordsIn(quiz.Folder), QStringList());
        return;
    }
    QCOMPARE(quiz.Answer(), TDeliveryFailure::None);
    QCOMPARE(recordsIn(quiz.Outbox), QStringList());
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
    const QJsonObject json =
        QJsonDocument::fromJson(contentOf(QDir(quiz.Folder).filePath(recordsIn(quiz.Folder).first()))).object();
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
    QVERIFY(recordsIn(quiz.Folder).first().contains(QStringLiteral("-lab-pc-07-")));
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
    QTest::addRow("emoji and marks") << QStringLiteral("Ива😀нов 👩‍👩‍👧 Ё̈")
                                     << QStringLiteral("Ива😀нов 👩‍👩‍👧 Ё̈");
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
    QCOMPARE(quiz.Answer(), TDeliveryFailure::None);
    // Nothing but the record, named by time, machine and chance, beside the
    // folder's marker and the lesson's folder (whose progress goes once the
    // record is in); and nothing left in the outbox.
    QCOMPARE(QDir(quiz.Folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 3);
    QTRY_COMPARE_WITH_TIMEOUT(
        QDir(quiz.Folder + QStringLiteral("/live")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList(), 10000);
    QCOMPARE(QDir(quiz.Outbox).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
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
    QCOMPARE(rows[1].size(), 13);
    QCOMPARE(rows[1][0], csv + QStringLiteral(" 5 Б"));
    QCOMPARE(rows[1][1], csv);
    QCOMPARE(rows[1][3], QStringLiteral("1"));
}

// How the delivery fails, and the red line the result window then shows;
// the record stays in the outbox, where --summary reads it.
void TestResults::failedDeliveries_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<TDeliveryFailure>("failure");
    QTest::addColumn<QString>("reason"); // the red line's words in brackets
    QTest::addRow("missing folder") << "missing" << TDeliveryFailure::NotConnected << "не подключена";
    QTest::addRow("folder not prepared (an unmounted share's mount point)")
        << "unprepared" << TDeliveryFailure::NotPrepared << "не подготовлена или не подключена";
    QTest::addRow("read-only folder") << "read-only" << TDeliveryFailure::NotAllowed << "нет прав на запись";
    QTest::addRow("full file system") << "full" << TDeliveryFailure::Full << "нет места";
    QTest::addRow("delivery does not answer") << "hang" << TDeliveryFailure::NoAnswer << "не отвечает";
}

void TestResults::failedDeliveries()
{
    QFETCH(QString, how);
    QFETCH(TDeliveryFailure, failure);
    QFETCH(QString, reason);
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("share"));
    std::unique_ptr<SmallMount> mount;
    std::function<void(TOutboxPlace &)> adjust;
    const QString go = root.filePath(QStringLiteral("go"));
    if (how == u"unprepared") {
        QVERIFY(QDir().mkpath(folder));
    } else if (how == u"read-only") {
        if (geteuid() != 0)
            QSKIP("a read-only folder that refuses root too needs a read-only mount, which needs root");
        mount = std::make_unique<SmallMount>(folder, QStringLiteral("size=1m"));
        QVERIFY2(mount->Mounted, "mount -t tmpfs failed");
        QCOMPARE(PrepareResultsFolder(folder).Status, 0);
        QCOMPARE(
            QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,ro"), folder}),
            0);
    } else if (how == u"full") {
        if (geteuid() != 0)
            QSKIP("filling a small file system needs a tmpfs mount, which needs root");
        mount = std::make_unique<SmallMount>(folder, QStringLiteral("size=64k"));
        QVERIFY2(mount->Mounted, "mount -t tmpfs failed");
        QCOMPARE(PrepareResultsFolder(folder).Status, 0);
        QFile filler(QDir(folder).filePath(QStringLiteral("filler")));
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) { }
        filler.close();
        QCOMPARE(QStorageInfo(folder).bytesAvailable(), 0);
    } else if (how == u"hang") {
        QCOMPARE(PrepareResultsFolder(folder).Status, 0);
        // A delivery that answers only when the test says so: "delivered"
        // for the one record the outbox holds (it gives up after a minute,
        // should the test end first).
        const QString stub = root.filePath(QStringLiteral("deliver.sh"));
        QFile script(stub);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(
            QStringLiteral(
                "#!/bin/sh\nn=0\nuntil [ -e '%1' ]; do sleep 0.05; n=$((n + 1)); [ $n -lt 1200 ] || exit 1; done\n"
                "for f in '%2'/*.json; do echo \"delivered ${f##*/}\"; done\n")
                .arg(go, root.filePath(QStringLiteral("outbox")))
                .toUtf8());
        script.close();
        QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        adjust = [stub, &root](TOutboxPlace &place) {
            place.Program = stub;
            place.Outbox = root.filePath(QStringLiteral("outbox"));
            place.AnswerLimitMs = 300;
        };
    }

    {
        KeptQuiz quiz(folder, adjust);
        quiz.Start(QStringLiteral("Орлов"), QStringLiteral("6 В"));
        QTest::mouseClick(quiz.Forms.Form2->RadioButton1, Qt::LeftButton, {}, QPoint(6, 8)); // right
        for (TQuestionForm *question : quiz.Forms.Questions())
            QTest::mouseClick(question->BitBtn1, Qt::LeftButton);
        // The quiz went on to its result at once, and the red line came with the answer.
        QCOMPARE(quiz.Visible(), QStringList{"Form14"});
        QCOMPARE(quiz.Forms.Form14->Label3->Caption(), QStringLiteral("1"));
        QCOMPARE(quiz.Answer(), failure);
        TLabel *line = quiz.Forms.Form14->Label8;
        QVERIFY(line->Visible());
        QCOMPARE(line->Caption(),
                 QStringLiteral("Результат сохранён на этом компьютере и будет отправлен, когда "
                                "папка станет доступна (%1).")
                     .arg(reason));
        QCOMPARE(line->palette().color(QPalette::WindowText), QColor(Qt::red));
        // The record is kept in the outbox, where --summary finds it, and not in the folder.
        const auto kept = onlyRecord(quiz.Outbox);
        QVERIFY(kept);
        QCOMPARE(kept->Surname, QStringLiteral("Орлов"));
        QCOMPARE(kept->Score, 1);
        QCOMPARE(kept->End, TQuizEnd::Finished);
        QCOMPARE(recordsIn(folder), QStringList());
        QByteArray out, errors;
        QCOMPARE(PrintSummary(quiz.Outbox, TSummaryFormat::Table, out, errors), 0);
        QVERIFY(QString::fromUtf8(out).contains(QStringLiteral("Орлов")));
        if (how == u"hang") {
            // A late answer that the record is there after all clears the line.
            QFile(go).open(QIODevice::WriteOnly);
            QTRY_VERIFY(!line->Visible());
            QCOMPARE(quiz.Answers->last().first().value<TDeliveryFailure>(), TDeliveryFailure::None);
        }
        // Exit still ends the program.
        QTest::mouseClick(quiz.Forms.Form14->BitBtn2, Qt::LeftButton);
        QVERIFY(quiz.Application.Terminated());
        quiz.Results->ProgramEnding();
    }
}

// The longest red line stands inside the group box, under the blue lines,
// clear of every other control.
void TestResults::redLineOverlapsNothing()
{
    KeptQuiz quiz;
    TForm14 *form = quiz.Forms.Form14;
    form->Show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    for (TDeliveryFailure failure :
         {TDeliveryFailure::NotPrepared, TDeliveryFailure::NotConnected, TDeliveryFailure::NotAllowed,
          TDeliveryFailure::Full, TDeliveryFailure::NoAnswer, TDeliveryFailure::Other, TDeliveryFailure::NotKept}) {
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
    QTest::addColumn<QString>("order");       // class/surname of the rows, in order
    QTest::addColumn<QStringList>("skipped"); // the files named on stderr
    QTest::addColumn<QString>("shares");      // the "Верно" row of the CSV
    QTest::addRow("empty folder") << QStringList{} << 0 << "" << QStringList{} << "-,-,-,-,-,-,-,-,-,-";
    QTest::addRow("missing folder") << QStringList{"(none)"} << 1 << "" << QStringList{} << "";
    QTest::addRow("damaged, foreign and half-written files")
        << QStringList{"a.json=record",      "garbage.json=garbage",
                       "other.json=foreign", "half.json=half",
                       "notes.txt=garbage",  "20261220T120000Z-lab-0123456789abcdef.json.Ab12Cd=half",
                       "old.json=oldversion"}
        << 0 << "5 Б/Иванов@09" << QStringList{"garbage.json", "half.json", "old.json", "other.json"}
        << "100%,100%,100%,100%,100%,100%,100%,100%,100%,0%";
    QTest::addRow("several classes") << QStringList{"1.json=10 А/Яковлев/2026-12-20T09:00:00+03:00/+-+-+-+-+-",
                                                    "2.json=5 Б/иванов/2026-12-20T09:00:00+03:00/++++++++++",
                                                    "3.json=5 Б/Алексеев/2026-12-20T11:00:00+03:00/----------",
                                                    "4.json=5 Б/Алексеев/2026-12-20T08:00:00+03:00/+---------",
                                                    "5.json=9 В/Борисова/2026-12-19T10:00:00+03:00/++--------"}
                                     << 0
                                     << "5 Б/Алексеев@08 5 Б/Алексеев@11 5 Б/иванов@09 9 В/Борисова@10 10 А/Яковлев@09"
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
            content = "\x7f"
                      "ELF not a record";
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
        got << rows[r][0] + u'/' + rows[r][1] + u'@' + rows[r][8].mid(11, 2); // class/surname@start hour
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
    file.write(
        RecordToJson(sampleRecord(QStringLiteral("5\u202e Б\n"), QStringLiteral("\u001b]0;x\u0007Ив\r\nанов\u2028"),
                                  QStringLiteral("2026-12-20T09:15:00+03:00"))));
    QVERIFY(file.commit());
    QByteArray out, errors;
    QCOMPARE(PrintSummary(root.path(), TSummaryFormat::Table, out, errors), 0);
    const QString text = QString::fromUtf8(out);
    for (QChar c : text)
        QVERIFY2(c == u'\n'
                     || (c.category() != QChar::Other_Control && c.category() != QChar::Other_Format
                         && c.category() != QChar::Separator_Line),
                 qPrintable(QString::number(c.unicode(), 16)));
    // Under the set's title and a blank line, the header and its rule.
    QCOMPARE(text.split(u'\n')[4].count(QStringLiteral("\uFFFD")), 7);
}

// Entries a pupil with write access to the folder could plant, each beside
// one whole record ("a.json"): what the class table counts and what it names
// on stderr, and that it comes back at all (a FIFO opened for reading, or
// /dev/zero read to the end, would never let it).
void TestResults::hostileFolderEntries_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("skipped"); // "file: words of why"
    QTest::addRow("symlink to /dev/zero") << "zero" << 1 << "b.json: not a regular file";
    QTest::addRow("symlink to /dev/urandom") << "urandom" << 1 << "b.json: not a regular file";
    QTest::addRow("FIFO") << "fifo" << 1 << "b.json: not a regular file";
    QTest::addRow("symlink to a record outside the folder") << "outside" << 1 << "b.json: not a regular file";
    QTest::addRow("60 MB record") << "huge" << 1 << "b.json: too large to be a record";
    QTest::addRow("name that is not UTF-8") << "latin1" << 1 << "\uFFFDl\uFFFDve.json: the file name is not UTF-8";
    QTest::addRow("the same record twice") << "duplicate" << 1 << "b.json: the same record as a.json, counted once";
    QTest::addRow("a delivery's temporary file and the marker") << "hidden" << 1 << "";
}

void TestResults::hostileFolderEntries()
{
    QFETCH(QString, kind);
    QFETCH(int, rows);
    QFETCH(QString, skipped);
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("class"));
    QVERIFY(QDir().mkpath(folder));
    // QTemporaryDir cannot remove a name that is not UTF-8: it goes here.
    struct Unlink {
        QByteArray Path;
        ~Unlink()
        {
            if (!Path.isEmpty())
                unlink(Path.constData());
        }
    } latin1;
    const QByteArray record = RecordToJson(
        sampleRecord(QStringLiteral("5 Б"), QStringLiteral("Иванов"), QStringLiteral("2026-12-20T09:15:00+03:00")));
    const auto write = [](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    QVERIFY(write(QDir(folder).filePath(QStringLiteral("a.json")), record));
    const QByteArray b = QFile::encodeName(QDir(folder).filePath(QStringLiteral("b.json")));
    if (kind == u"zero") {
        QVERIFY(symlink("/dev/zero", b.constData()) == 0);
    } else if (kind == u"urandom") {
        QVERIFY(symlink("/dev/urandom", b.constData()) == 0);
    } else if (kind == u"fifo") {
        QVERIFY(mkfifo(b.constData(), 0666) == 0);
    } else if (kind == u"outside") {
        const QString other = root.filePath(QStringLiteral("other.json"));
        QVERIFY(write(other,
                      RecordToJson(sampleRecord(QStringLiteral("9 В"), QStringLiteral("Чужой"),
                                                QStringLiteral("2026-12-20T09:15:00+03:00")))));
        QVERIFY(symlink(QFile::encodeName(other).constData(), b.constData()) == 0);
    } else if (kind == u"huge") {
        QFile huge(QString::fromLocal8Bit(b));
        QVERIFY(huge.open(QIODevice::WriteOnly));
        QVERIFY(huge.write(record.left(record.size() - 3)));
        QVERIFY(huge.resize(60 * 1024 * 1024)); // sparse: no 60 MB of disk for it
    } else if (kind == u"latin1") {
        latin1.Path = QFile::encodeName(folder) + "/\xe9l\xe8ve.json"; // "élève" in Latin-1
        const int fd = open(latin1.Path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, record.constData(), std::size_t(record.size())), ssize_t(record.size()));
        ::close(fd);
    } else if (kind == u"duplicate") {
        QVERIFY(write(QString::fromLocal8Bit(b), record));
    } else if (kind == u"hidden") {
        QVERIFY(write(QDir(folder).filePath(QStringLiteral(".b.json.1a2b3c.part")), record.left(40)));
        QVERIFY(write(QDir(folder).filePath(QStringLiteral(".arithquiz-results")), "arithquiz results folder 1\n"));
    }

    QByteArray out, errors;
    QCOMPARE(PrintSummary(folder, TSummaryFormat::Csv, out, errors), 0);
    const QList<QStringList> table = parseCsv(out);
    int found = 0;
    for (qsizetype r = 1; r < table.size() && !table[r].first().isEmpty(); ++r)
        ++found;
    QCOMPARE(found, rows);
    QVERIFY(QString::fromUtf8(out).contains(QStringLiteral("Иванов")));
    const QStringList lines = QString::fromUtf8(errors).split(u'\n', Qt::SkipEmptyParts);
    if (skipped.isEmpty()) {
        QCOMPARE(lines, QStringList());
        return;
    }
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().startsWith(QStringLiteral("arithquiz: skipped ") + skipped), qPrintable(lines.first()));
}

// A file listed as a regular file and swapped for a FIFO before it is read:
// the read refuses it at once instead of waiting for a writer.
void TestResults::entrySwappedAfterListing()
{
    QTemporaryDir root;
    const QByteArray name = "20261220T120000Z-lab-0123456789abcdef.json";
    const QByteArray path = QFile::encodeName(root.path()) + '/' + name;
    QFile file(QString::fromLocal8Bit(path));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("{}");
    file.close();
    const int dir = open(QFile::encodeName(root.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(dir >= 0);
    QCOMPARE(QDir(root.path()).entryList(QDir::Files), QStringList{QString::fromLatin1(name)});
    QVERIFY(unlink(path.constData()) == 0);
    QVERIFY(mkfifo(path.constData(), 0666) == 0);
    const TReadEntry entry = ReadEntryAt(dir, name);
    ::close(dir);
    QCOMPARE(int(entry.Failure), int(TReadFailure::NotRegular));
    QCOMPARE(entry.Bytes, QByteArray());
}

// What may stand at a record's name in the folder when it is delivered
// (planted by another pupil, or left by an earlier delivery that was cut
// short): never followed, never replaced.
void TestResults::deliveryReplacesNothing_data()
{
    QTest::addColumn<QString>("there");
    QTest::addColumn<bool>("sameName"); // delivered under its own name
    QTest::addRow("nothing") << "" << true;
    QTest::addRow("a symlink to a file outside the folder") << "symlink" << false;
    QTest::addRow("a dangling symlink") << "dangling" << false;
    QTest::addRow("a FIFO") << "fifo" << false;
    QTest::addRow("another record") << "other" << false;
    QTest::addRow("the same record, delivered before") << "same" << true;
}

void TestResults::deliveryReplacesNothing()
{
    QFETCH(QString, there);
    QFETCH(bool, sameName);
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("class"));
    QCOMPARE(PrepareResultsFolder(folder).Status, 0);
    const QByteArray name = "20261220T091500Z-lab-01-00000000000000aa.json";
    const QByteArray at = QFile::encodeName(folder) + '/' + name;
    const QByteArray record = RecordToJson(
        sampleRecord(QStringLiteral("5 Б"), QStringLiteral("Иванов"), QStringLiteral("2026-12-20T09:15:00+03:00")));
    const QByteArray victim = QFile::encodeName(root.filePath(QStringLiteral("victim.txt")));
    const QByteArray victimText = "the teacher's own file\n";
    QFile file(QString::fromLocal8Bit(victim));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(victimText) == victimText.size());
    file.close();
    if (there == u"symlink")
        QVERIFY(symlink(victim.constData(), at.constData()) == 0);
    else if (there == u"dangling")
        QVERIFY(symlink(QFile::encodeName(root.filePath(QStringLiteral("nowhere"))).constData(), at.constData()) == 0);
    else if (there == u"fifo")
        QVERIFY(mkfifo(at.constData(), 0666) == 0);
    else if (there == u"other" || there == u"same") {
        QFile planted(QString::fromLocal8Bit(at));
        QVERIFY(planted.open(QIODevice::WriteOnly));
        planted.write(there == u"same" ? record : QByteArray("{\"something\": \"else\"}"));
    }
    struct stat before = {};
    const bool wasThere = lstat(at.constData(), &before) == 0;

    const int dir = OpenFolderPath(QFile::encodeName(folder));
    QVERIFY(dir >= 0);
    QByteArray placed;
    QCOMPARE(DeliverAt(dir, name, record, &placed), TDeliveryFailure::None);
    ::close(dir);

    QCOMPARE(placed == name, sameName);
    QCOMPARE(contentOf(QString::fromLocal8Bit(victim)), victimText);
    struct stat after = {};
    if (wasThere) {
        QVERIFY(lstat(at.constData(), &after) == 0);
        QCOMPARE(after.st_ino, before.st_ino); // what stood there stays, untouched
        QCOMPARE(after.st_mode, before.st_mode);
    }
    // The record is in the folder exactly once, whole, and nothing else was added.
    const TFolderContents contents = ReadResultsFolder(folder);
    int copies = 0;
    for (const TFoundRecord &found : contents.Records)
        copies += found.Record.Surname == QStringLiteral("Иванов") ? 1 : 0;
    QCOMPARE(copies, 1);
    QCOMPARE(contentOf(QDir(folder).filePath(QString::fromLatin1(placed))), record);
    const QStringList hidden = QDir(folder).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
    QCOMPARE(hidden, QStringList{QStringLiteral(".arithquiz-results")});
}

// --init-results on a folder that already holds records: the marker is
// written, the records stay, and of the temporary files interrupted
// deliveries left only those older than a day go.
void TestResults::prepareTidiesOldTemporaries()
{
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("class"));
    QVERIFY(QDir().mkpath(folder));
    const auto make = [&folder](const QString &name, qint64 ageS) {
        QFile file(QDir(folder).filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write("{") != 1 || !file.flush())
            return false;
        return file.setFileTime(QDateTime::currentDateTime().addSecs(-ageS), QFileDevice::FileModificationTime);
    };
    QVERIFY(make(QStringLiteral(".20261218T091500Z-lab-01-00000000000000aa.json.1a2b3c.part"), 2 * 24 * 3600));
    QVERIFY(make(QStringLiteral(".20261220T091500Z-lab-02-00000000000000bb.json.4d5e6f.part"), 600));
    QVERIFY(make(QStringLiteral("20261218T091500Z-lab-03-00000000000000cc.json"), 2 * 24 * 3600));
    const TPrepareReport report = PrepareResultsFolder(folder);
    QCOMPARE(report.Status, 0);
    QCOMPARE(report.Errors, QByteArray());
    QVERIFY(report.Out.contains("Removed 1 temporary file(s)"));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList{".20261220T091500Z-lab-02-00000000000000bb.json.4d5e6f.part", ".arithquiz-results",
                          "20261218T091500Z-lab-03-00000000000000cc.json"}));
    QCOMPARE(contentOf(QDir(folder).filePath(QStringLiteral(".arithquiz-results"))),
             QByteArray("arithquiz results folder 1\n"));
}

// What a writer that is gone left (a server killed under a delivery) goes
// with the next reader or delivery that may remove it; what a writer may
// still be writing stays: one under an hour old, or one whose lock is held.
void TestResults::readerAndDeliveryTidyWhatWritersLeft_data()
{
    QTest::addColumn<QString>("by");
    QTest::newRow("the teacher's reading") << "reading";
    QTest::newRow("the next delivery") << "delivery";
}

void TestResults::readerAndDeliveryTidyWhatWritersLeft()
{
    QFETCH(QString, by);
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("class"));
    QVERIFY(PrepareResultsFolder(folder).Status == 0);
    const auto make = [&folder](const QString &name, qint64 ageS) {
        QFile file(QDir(folder).filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write("{") != 1 || !file.flush())
            return false;
        return file.setFileTime(QDateTime::currentDateTime().addSecs(-ageS), QFileDevice::FileModificationTime);
    };
    const QString left = QStringLiteral(".20261218T091500Z-lab-01-00000000000000aa.json.1a2b3c.part");
    const QString young = QStringLiteral(".20261220T091500Z-lab-02-00000000000000bb.json.4d5e6f.part");
    const QString held = QStringLiteral(".20261220T091500Z-lab-03-00000000000000cc.json.7a8b9c.part");
    const QString teachers = QStringLiteral(".7a.pdf.0d1e2f.part");
    QVERIFY(make(left, 2 * 3600));
    QVERIFY(make(young, 50 * 60));
    QVERIFY(make(held, 2 * 3600));
    QVERIFY(make(teachers, 2 * 3600));
    QVERIFY(QFile::link(QStringLiteral("/dev/null"), QDir(folder).filePath(QStringLiteral(".x.json.aaaaaa.part"))));
    // A writer still at it (a delivery stalled on a slow share for over an hour).
    const int writer = open(QFile::encodeName(QDir(folder).filePath(held)).constData(), O_WRONLY | O_CLOEXEC);
    QVERIFY(writer >= 0);
    QCOMPARE(flock(writer, LOCK_EX | LOCK_NB), 0);

    if (by == "reading") {
        QVERIFY(ReadResultsFolder(folder).Readable);
    } else {
        QTemporaryDir outbox;
        QVERIFY(QDir().mkpath(outbox.path()));
        TQuizRecord record;
        record.Surname = QStringLiteral("Иванов");
        record.Grade = QStringLiteral("7 А");
        record.Answers.resize(10);
        record.Started = QDateTime::currentDateTime();
        record.Ended = record.Started;
        const int dir = OpenFolderPath(QFile::encodeName(folder));
        QVERIFY(dir >= 0);
        QCOMPARE(int(DeliverAt(dir, "20261221T091500Z-lab-04-00000000000000dd.json", RecordToJson(record))),
                 int(TDeliveryFailure::None));
        // The delivery process tidies after it delivered; the same call here.
        TidyTemporaries(dir);
        close(dir);
    }
    close(writer);
    const QStringList remaining = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QVERIFY2(!remaining.contains(left) && !remaining.contains(teachers), qPrintable(remaining.join(u' ')));
    QVERIFY2(remaining.contains(young) && remaining.contains(held) && remaining.contains(".x.json.aaaaaa.part"),
             qPrintable(remaining.join(u' ')));
}

// A delivery of a record cut off before (the server killed under it) left
// its temporary file; the next delivery of the same record finds it by name
// (a drop folder cannot be listed) and removes it, unless its writer still
// holds it.
void TestResults::deliveryRemovesWhatItsRecordLeft_data()
{
    QTest::addColumn<bool>("held");
    QTest::newRow("its writer gone") << false;
    QTest::newRow("its writer still at it") << true;
}

void TestResults::deliveryRemovesWhatItsRecordLeft()
{
    QFETCH(bool, held);
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("class"));
    QVERIFY(PrepareResultsFolder(folder).Status == 0);
    const QByteArray name = "20261221T091500Z-lab-04-00000000000000dd.json";
    const QString leftover = QDir(folder).filePath(QStringLiteral(".%1.000000.part").arg(QString::fromLatin1(name)));
    {
        QFile file(leftover);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{\"format\": \"arithquiz-re"); // half a record
    }
    const int writer = open(QFile::encodeName(leftover).constData(), O_WRONLY | O_CLOEXEC);
    QVERIFY(writer >= 0);
    if (held)
        QCOMPARE(flock(writer, LOCK_EX | LOCK_NB), 0);
    TQuizRecord record;
    record.Surname = QStringLiteral("Иванов");
    record.Grade = QStringLiteral("7 А");
    record.Answers.resize(10);
    record.Started = QDateTime::currentDateTime();
    record.Ended = record.Started;
    const int dir = OpenFolderPath(QFile::encodeName(folder));
    QVERIFY(dir >= 0);
    QByteArray placed;
    QCOMPARE(int(DeliverAt(dir, name, RecordToJson(record), &placed)), int(TDeliveryFailure::None));
    close(dir);
    close(writer);
    QCOMPARE(placed, name);
    QCOMPARE(contentOf(QDir(folder).filePath(QString::fromLatin1(name))), RecordToJson(record));
    QCOMPARE(QFile::exists(leftover), held);
    QCOMPARE(QDir(folder).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden).size(), held ? 1 : 0);
}

// The pupil's own disk is full: the record cannot be kept, and the red line
// says it is not saved (never that it is kept on this computer).
void TestResults::outboxOnAFullDisk()
{
    if (geteuid() != 0)
        QSKIP("filling a small file system needs a tmpfs mount, which needs root");
    QTemporaryDir root;
    const QString home = root.filePath(QStringLiteral("home"));
    SmallMount mount(home, QStringLiteral("size=64k"));
    QVERIFY2(mount.Mounted, "mount -t tmpfs failed");
    QFile filler(QDir(home).filePath(QStringLiteral("filler")));
    QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size()) { }
    filler.close();
    KeptQuiz quiz({}, [&home](TOutboxPlace &place) { place.Outbox = QDir(home).filePath(QStringLiteral("outbox")); });
    quiz.Start(QStringLiteral("Орлов"), QStringLiteral("6 В"));
    for (TQuestionForm *question : quiz.Forms.Questions())
        QTest::mouseClick(question->BitBtn1, Qt::LeftButton);
    QCOMPARE(quiz.Answer(), TDeliveryFailure::NotKept);
    TLabel *line = quiz.Forms.Form14->Label8;
    QVERIFY(line->Visible());
    QCOMPARE(line->Caption(), QStringLiteral("Результат не сохранён: на этом компьютере его не удалось записать."));
    QCOMPARE(recordsIn(quiz.Outbox), QStringList());
    QCOMPARE(recordsIn(quiz.Folder), QStringList());
}

QTEST_MAIN(TestResults)
#include "tst_results.moc"

// A record kept while the share was down and delivered the next morning is
// no stranger than one delivered at once: the file in the folder keeps the
// time the quiz wrote it, and the teacher's flags stay quiet.
void TestResults::lateDeliveryKeepsItsTime()
{
    QTemporaryDir root;
    const QString outbox = root.filePath(QStringLiteral("outbox"));
    const QString folder = root.filePath(QStringLiteral("results"));
    QVERIFY(QDir().mkpath(outbox));
    QCOMPARE(PrepareResultsFolder(folder).Status, 0);

    const QDateTime yesterday = QDateTime::currentDateTime().addSecs(-20 * 3600);
    TQuizRecord record = sampleRecord(QStringLiteral("9 А"), QStringLiteral("Иванов"),
                                      yesterday.toString(Qt::ISODate));
    const QString name = RecordFileName(record.Started, record.Machine, 1);
    QFile kept(QDir(outbox).filePath(name));
    QVERIFY(kept.open(QIODevice::WriteOnly));
    kept.write(RecordToJson(record));
    kept.close();
    const QDateTime written = record.Ended.addSecs(1);
    QVERIFY(kept.open(QIODevice::ReadWrite));
    QVERIFY(kept.setFileTime(written, QFileDevice::FileModificationTime));
    kept.close();

    const TDeliveryReport report = DeliverOutbox({outbox, folder});
    QCOMPARE(report.Delivered, 1);
    QCOMPARE(report.Kept, 0);

    const QFileInfo delivered(QDir(folder).filePath(name));
    QVERIFY(delivered.exists());
    QCOMPARE(delivered.lastModified().toSecsSinceEpoch(), written.toSecsSinceEpoch());
    const TFolderContents contents = ReadResultsFolder(folder);
    QCOMPARE(contents.Records.size(), 1u);
    const auto flags = FlagRecords(contents, BuiltInAnswerKey());
    QCOMPARE(flags.size(), 1u);
    for (const TFlag &flag : flags.front())
        QVERIFY2(flag.Kind != TFlagKind::TimesDisagree && flag.Kind != TFlagKind::ChangedAfterWritten,
                 qPrintable(flag.Text));
}

namespace {

// Puts `record` into the outbox as a quiz would have kept it for `folder`.
QString keep(const QString &outbox, const TQuizRecord &record, const QString &folder, quint64 random)
{
    const QString name = RecordFileName(record.Started, record.Machine, random);
    QFile kept(QDir(outbox).filePath(name));
    if (!kept.open(QIODevice::WriteOnly) || kept.write(RecordToJson(record)) < 0)
        return {};
    return WriteKeptFor(outbox, name, folder) ? name : QString();
}

} // namespace

// The lesson's rows from progress files and records, on the teacher's clock:
// the arrival and the quiz clock's seconds count, never the pupil's clock.
void TestResults::lessonStates_data()
{
    QTest::addColumn<QString>("state");   // of the progress file
    QTest::addColumn<int>("arrivedAgo");  // seconds before now
    QTest::addColumn<int>("seconds");     // the quiz clock's, when it came
    QTest::addColumn<int>("pupilSkew");   // minutes the pupil's clock is off
    QTest::addColumn<QString>("recordEnd"); // the record already in; empty: none
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("left");

    QTest::addRow("running") << "running" << 2 << 60 << 0 << "" << "идёт" << "8:58";
    QTest::addRow("pupil's clock 10 min ahead") << "running" << 2 << 60 << 10 << "" << "идёт" << "8:58";
    QTest::addRow("pupil's clock 10 min behind") << "running" << 2 << 60 << -10 << "" << "идёт" << "8:58";
    QTest::addRow("silent past the setting") << "running" << 20 << 60 << 0 << "" << "нет связи 1 мин" << "8:40";
    QTest::addRow("silent for minutes") << "running" << 190 << 60 << 0 << "" << "нет связи 3 мин" << "5:50";
    QTest::addRow("out of time, still silent") << "running" << 700 << 60 << 0 << "" << "нет связи 11 мин" << "0:00";
    QTest::addRow("finished, record on its way") << "finished" << 2 << 300 << 0 << "" << "завершён, 7 из 10" << "—";
    QTest::addRow("record in: from the record") << "running" << 100 << 60 << 0 << "time-out"
                                                << "время истекло, 7 из 10" << "—";
    QTest::addRow("killed") << "ended early" << 2 << 60 << 0 << "" << "прерван" << "—";
}

void TestResults::lessonStates()
{
    QFETCH(QString, state);
    QFETCH(int, arrivedAgo);
    QFETCH(int, seconds);
    QFETCH(int, pupilSkew);
    QFETCH(QString, recordEnd);
    QFETCH(QString, shown);
    QFETCH(QString, left);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    TQuizRecord record = sampleRecord(QStringLiteral("7 А"), QStringLiteral("Петров"),
                                      QDateTime::currentDateTime().addSecs(pupilSkew * 60).toString(Qt::ISODate),
                                      QStringLiteral("+++++++---"));
    record.Seconds = seconds;
    const TLiveState states[] = {TLiveState::Running, TLiveState::Finished, TLiveState::TimeOut,
                                 TLiveState::EndedEarly};
    const QStringList words{"running", "finished", "time-out", "ended early"};
    TLiveProgress progress = LiveOfRecord(record, 600, states[words.indexOf(state)]);
    QCOMPARE(LiveFromJson(LiveToJson(progress)), progress);
    TFolderContents contents;
    contents.Readable = true;
    const QString name = RecordFileName(record.Started, record.Machine, 7);
    contents.Live.push_back({name, progress, {}, now - arrivedAgo * 1000});
    if (!recordEnd.isEmpty()) {
        record.End = recordEnd == u"time-out" ? TQuizEnd::TimeOut : TQuizEnd::Finished;
        contents.Records.push_back({record, name, {}, {}, {}, {}});
    }
    const TLesson lesson = BuildLesson(contents, now, 15, QDate::currentDate());
    QCOMPARE(lesson.Rows.size(), std::size_t(1));
    QCOMPARE(LessonStateText(lesson.Rows.front()), shown);
    QCOMPARE(LeftText(lesson.Rows.front()), left);
    QCOMPARE(ReachedText(lesson.Rows.front()), QStringLiteral("8 из 10")); // seven answered
}

// Progress files a pupil could plant: refused whole, never half-read.
void TestResults::forgedProgressRefused_data()
{
    QTest::addColumn<QByteArray>("json");
    const QByteArray good = R"({"format":"arithquiz-live","version":1,"surname":"Петров","class":"7 А","set":"s",)"
                            R"("machine":"m","started":"2027-01-03T10:00:00+03:00","questions":10,"reached":4,)"
                            R"("answered":3,"limitSeconds":600,"seconds":60,"state":"running"})";
    QVERIFY(LiveFromJson(good));
    QTest::addRow("a state of its own") << QByteArray(good).replace("\"running\"", "\"won\"");
    QTest::addRow("reached past the end") << QByteArray(good).replace("\"reached\":4", "\"reached\":11");
    QTest::addRow("more answered than asked") << QByteArray(good).replace("\"answered\":3", "\"answered\":12");
    QTest::addRow("negative seconds") << QByteArray(good).replace("\"seconds\":60", "\"seconds\":-5");
    QTest::addRow("a record instead") << QByteArray(good).replace("arithquiz-live", "arithquiz-result");
    QTest::addRow("ended without a score") << QByteArray(good).replace("\"running\"", "\"finished\"");
    QTest::addRow("huge") << QByteArray(good).replace("\"s\"", '"' + QByteArray(20000, 'x') + '"');
    QTest::addRow("not JSON") << QByteArray("{\"format\":");
}

void TestResults::forgedProgressRefused()
{
    QFETCH(QByteArray, json);
    QVERIFY(!LiveFromJson(json));
}

// Two records kept on one machine, for 7 А's folder (ready) and 9 Б's (an
// empty mount point, not ready); the next lesson's quiz names a third folder.
// Each record reaches its own folder only, the one not ready later, and the
// third folder gets nothing.
void TestResults::keptRecordsGoToTheirOwnFolder()
{
    QTemporaryDir root;
    const QString outbox = root.filePath(QStringLiteral("outbox"));
    const QString ready = root.filePath(QStringLiteral("7a"));
    const QString notReady = root.filePath(QStringLiteral("9b"));
    const QString next = root.filePath(QStringLiteral("5v"));
    QVERIFY(QDir().mkpath(outbox));
    QVERIFY(QDir().mkpath(notReady));
    QCOMPARE(PrepareResultsFolder(ready).Status, 0);
    QCOMPARE(PrepareResultsFolder(next).Status, 0);
    const QString seventh = keep(outbox, sampleRecord(QStringLiteral("7 А"), QStringLiteral("Петров"),
                                                      QStringLiteral("2026-12-20T09:00:00")),
                                 ready, 1);
    const QString ninth = keep(outbox, sampleRecord(QStringLiteral("9 Б"), QStringLiteral("Сидорова"),
                                                    QStringLiteral("2026-12-20T10:00:00")),
                               notReady, 2);
    QVERIFY(!seventh.isEmpty() && !ninth.isEmpty());

    TDeliveryReport report = DeliverOutbox({outbox, next});
    QCOMPARE(report.Delivered, 1);
    QCOMPARE(report.Kept, 1);
    QCOMPARE(recordsIn(ready), QStringList{seventh});
    QCOMPARE(recordsIn(notReady), QStringList());
    QCOMPARE(recordsIn(next), QStringList());
    QCOMPARE(recordsIn(outbox), QStringList{ninth});
    QVERIFY2(report.Out.contains("kept " + ninth.toUtf8() + " not-prepared"), report.Out.constData());
    QVERIFY(!QFile::exists(KeptForPath(outbox, seventh))); // gone with its record
    QCOMPARE(ReadKeptFor(outbox, ninth), notReady);

    // The share is mounted by the next lesson.
    QCOMPARE(PrepareResultsFolder(notReady).Status, 0);
    report = DeliverOutbox({outbox, next});
    QCOMPARE(report.Delivered, 1);
    QCOMPARE(report.Kept, 0);
    QCOMPARE(recordsIn(notReady), QStringList{ninth});
    QCOMPARE(recordsIn(ready), QStringList{seventh});
    QCOMPARE(recordsIn(next), QStringList());
    QCOMPARE(QDir(outbox).entryList(QDir::Files), QStringList());
}

// A record kept for a folder that no longer exists stays, and says so,
// until a person names another folder for it (--deliver --results DIR),
// which then gets it and the line says which; a record for a folder that is
// there goes to its own folder still.
void TestResults::lostFolderOnlyOnRequest()
{
    QTemporaryDir root;
    const QString outbox = root.filePath(QStringLiteral("outbox"));
    const QString gone = root.filePath(QStringLiteral("old-7a"));
    const QString own = root.filePath(QStringLiteral("9b"));
    const QString named = root.filePath(QStringLiteral("7a"));
    QVERIFY(QDir().mkpath(outbox));
    QCOMPARE(PrepareResultsFolder(own).Status, 0);
    QCOMPARE(PrepareResultsFolder(named).Status, 0);
    const QString lost = keep(outbox, sampleRecord(QStringLiteral("7 А"), QStringLiteral("Петров"),
                                                   QStringLiteral("2026-12-20T09:00:00")),
                              gone, 1);
    const QString ninth = keep(outbox, sampleRecord(QStringLiteral("9 Б"), QStringLiteral("Сидорова"),
                                                    QStringLiteral("2026-12-20T10:00:00")),
                               own, 2);
    QVERIFY(!lost.isEmpty() && !ninth.isEmpty());

    // The quiz's own delivery: the lost one stays.
    TDeliveryReport report = DeliverOutbox({outbox, named});
    QCOMPARE(report.Delivered, 1);
    QCOMPARE(report.Kept, 1);
    QCOMPARE(recordsIn(own), QStringList{ninth});
    QCOMPARE(recordsIn(named), QStringList());
    QCOMPARE(recordsIn(outbox), QStringList{lost});
    QVERIFY2(report.Errors.contains(QFile::encodeName(gone) + " no longer exists"), report.Errors.constData());

    TDeliveryPlace asked{outbox, named};
    asked.Redirect = true;
    report = DeliverOutbox(asked);
    QCOMPARE(report.Delivered, 1);
    QCOMPARE(report.Kept, 0);
    QCOMPARE(recordsIn(named), QStringList{lost});
    QCOMPARE(recordsIn(own), QStringList{ninth});
    QVERIFY2(report.Errors.contains(lost.toUtf8() + " was kept for " + QFile::encodeName(gone)),
             report.Errors.constData());
    QCOMPARE(QDir(outbox).entryList(QDir::Files), QStringList());
}

// The child's work as a share would make it: getting on, done, or stuck in
// a call that never returns (here a read of a pipe nobody writes to).
void TestResults::workThatStopsIsGivenUp_data()
{
    QTest::addColumn<QString>("work");
    QTest::addColumn<int>("status"); // -1: given up

    QTest::addRow("ends at once") << "end" << 3;
    QTest::addRow("stuck before a beat") << "stuck" << -1;
    QTest::addRow("beats, then stuck") << "beat,stuck" << -1;
    QTest::addRow("beats past the limit, then ends") << "beat,beat,beat,beat,end" << 3;
    QTest::addRow("done, then slower than the limit") << "done,slow,end" << 3;
}

// In a process of one thread, as --summary runs it: a test's own process has
// threads, where the work is done without a child.
void TestResults::workThatStopsIsGivenUp()
{
    QFETCH(QString, work);
    QFETCH(int, status);
    QProcess driver;
    driver.start(QStringLiteral(HEARTBEAT_DRIVER), {QStringLiteral("300"), work});
    QVERIFY(driver.waitForFinished(20000));
    QCOMPARE(driver.exitCode(), 0);
    const QByteArray said = driver.readAllStandardOutput().trimmed();
    QCOMPARE(said, status < 0 ? QByteArray("given up") : QByteArray::number(status));
}

// A process with threads of its own does not fork for the work (a child of
// it must not allocate): the work runs here and its status comes back.
void TestResults::workWithThreadsRunsHere()
{
    std::thread other([] { usleep(200 * 1000); });
    const pid_t self = getpid();
    pid_t ranIn = 0;
    const std::optional<int> got = RunWithHeartbeat(300, [&] {
        ranIn = getpid();
        return 4;
    });
    other.join();
    QCOMPARE(got.value_or(-1), 4);
    QCOMPARE(ranIn, self);
}
