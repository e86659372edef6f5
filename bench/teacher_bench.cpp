// The teacher's window against the command line, offscreen, in rounds: each
// round opens a new window on FOLDER (RECORDS records, written first) and
// times it until the class table holds every row, then times the class table
// of the same folder as --summary prints it; and, with the window open, times
// a new record from its rename into the folder (as the quiz's writer puts it
// there) to its row in the table, against a bare QFileSystemWatcher's notice
// of the same kind of rename.
// With READER (the program), the window reads through its --read-folder
// process, as the program's own window does.
//   round open_ms=... summary_ms=... live_ms=... notice_ms=...
// teacher_bench FOLDER [ROUNDS] [RECORDS] [READER]
#include "quiz/questions.h"
#include "reports/analysis.h"
#include "records/record.h"
#include "reports/summary.h"
#include "teacher/classfilter.h"
#include "teacher/classmodel.h"
#include "reports/folderscan.h"
#include "teacher/folderwatch.h"
#include "teacher/teacherwindow.h"

#include <QApplication>
#include <QDir>
#include <QSaveFile>
#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>

namespace {

TQuizRecord benchRecord(int n)
{
    TQuizRecord r;
    r.Surname = QStringLiteral("Ученик %1").arg(n);
    r.Grade = QStringLiteral("%1 %2").arg(5 + n % 7).arg(QChar(u'А' + n % 3));
    r.Answers.resize(kQuestions.size());
    for (std::size_t q = 0; q < r.Answers.size(); ++q) {
        r.Answers[q].Chosen = 1 + (n + int(q)) % 4;
        r.Answers[q].Right = r.Answers[q].Chosen == kQuestions[q].Correct;
        r.Score += r.Answers[q].Right ? 1 : 0;
    }
    r.Started = QDateTime::currentDateTime();
    r.Ended = r.Started.addSecs(300);
    r.Seconds = 300;
    r.Machine = QStringLiteral("lab-%1").arg(n % 30);
    r.Version = QStringLiteral("1.0.0");
    return r;
}

QString writeRecord(const QString &folder, int n)
{
    const TQuizRecord r = benchRecord(n);
    const QString name = RecordFileName(r.Started, r.Machine, quint64(n));
    QSaveFile file(QDir(folder).filePath(name));
    const QByteArray json = RecordToJson(r);
    if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size() || !file.commit()) {
        std::fprintf(stderr, "teacher_bench: cannot write into %s\n", qPrintable(folder));
        std::exit(1);
    }
    return name;
}

// A record written beside the folder, then timed from its rename into it
// (the moment a reader of the folder can see it) by `clock`.
void renameRecordInto(const QString &staging, const QString &folder, int n, QElapsedTimer &clock)
{
    const QString name = writeRecord(staging, n);
    clock.restart();
    if (!QFile::rename(staging + u'/' + name, folder + u'/' + name)) {
        std::fprintf(stderr, "teacher_bench: cannot rename into %s\n", qPrintable(folder));
        std::exit(1);
    }
}

// Runs the event loop until `done`, and returns the milliseconds it took; a
// minute without it ends the bench with a failure, never a hang.
template <class F> double until(const QElapsedTimer &clock, const char *what, F done)
{
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        if (clock.elapsed() > 60000) {
            std::fprintf(stderr, "teacher_bench: %s did not happen within a minute\n", what);
            std::exit(1);
        }
    }
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: teacher_bench FOLDER [ROUNDS] [RECORDS]\n");
        return 2;
    }
    // Fresh folders of the bench's own under FOLDER, removed at the end.
    const QTemporaryDir work(args.at(1) + QStringLiteral("/teacher-bench-XXXXXX"));
    const QString folder = work.filePath(QStringLiteral("records"));
    const int rounds = args.value(2, QStringLiteral("7")).toInt();
    const int records = args.value(3, QStringLiteral("10000")).toInt();
    const QString reader = args.value(4);
    const QString staging = work.filePath(QStringLiteral("staging"));
    QDir().mkpath(folder);
    QDir().mkpath(staging);
    for (int n = 0; n < records; ++n)
        writeRecord(folder, n);

    if (qEnvironmentVariableIsSet("BENCH_SCAN")) {
        TFolderScan scan(folder);
        QElapsedTimer t;
        t.start();
        scan.Scan();
        const double first = double(t.nsecsElapsed()) / 1e6;
        t.restart();
        scan.Scan();
        std::printf("scan first_ms=%.1f again_ms=%.1f\n", first, double(t.nsecsElapsed()) / 1e6);
        return 0;
    }
    int next = records; // the number of the next record written, and how many the folder holds
    for (int round = -1; round < rounds; ++round) { // round -1 warms the caches
        QElapsedTimer clock;
        clock.start();
        auto window = std::make_unique<TTeacherWindow>(QString());
        window->Watch()->SetReader(reader);
        window->Filter()->SetDate(std::nullopt);
        window->show();
        window->Open(folder);
        const int held = next;
        const double openMs = until(clock, "the folder's rows in the table", [&] { return window->Filter()->rowCount() == held; });
        QCoreApplication::processEvents(); // the table painted

        clock.restart();
        QByteArray out, errors;
        PrintSummary(folder, TSummaryFormat::Table, out, errors);
        const double summaryMs = double(clock.nsecsElapsed()) / 1e6;

        // A record written with the window open, to its row in the table.
        renameRecordInto(staging, folder, next++, clock);
        const double liveMs = until(clock, "the new record's row in the table", [&] { return window->Filter()->rowCount() == held + 1; });
        window.reset();

        // The floor: a bare watcher's notice of the same kind of write.
        QFileSystemWatcher watcher({folder});
        bool noticed = false;
        QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, &watcher, [&noticed] { noticed = true; });
        renameRecordInto(staging, folder, next++, clock);
        const double noticeMs = until(clock, "the watcher's notice", [&] { return noticed; });
        if (round >= 0)
            std::printf("round open_ms=%.1f summary_ms=%.1f live_ms=%.2f notice_ms=%.2f\n", openMs, summaryMs, liveMs,
                        noticeMs);
        std::fflush(stdout);
    }
    return 0;
}
