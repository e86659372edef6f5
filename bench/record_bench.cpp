// The results folder's costs, offscreen:
//   handover off_us=... on_us=... ratio=... delivered_ms=...
//     the last question's Next (hide it, show the result, the hand-over) with
//     no results folder and with the outbox and delivery into a prepared
//     folder on the disk of FOLDER, median of ROUNDS quizzes each; ratio: the
//     median of the paired ratios on/off; delivered_ms: from that Next until
//     the delivery process has said the record is in the folder
//   deliver records=1000 ms=...
//     ARITHQUIZ --deliver of 1,000 kept records into a local folder, median of 5
//   summary records=N table_ms=... csv_ms=...
//     the class table of N records written into FOLDER/summary, median of 5
// record_bench FOLDER ARITHQUIZ [ROUNDS] [RECORDS]
#include "tests/quizfixture.h"

#include "records/deliver.h"
#include "records/prepare.h"
#include "records/record.h"
#include "records/results.h"
#include "records/safeio.h"
#include "reports/summary.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

QString g_program; // the program that delivers

// One quiz up to its last question, then the last Next timed (µs); with a
// results folder also the time until the delivery has answered (ms).
std::pair<double, double> lastNext(const QString &folder)
{
    Quiz quiz;
    std::unique_ptr<TResults> results;
    std::unique_ptr<QSignalSpy> answered;
    if (!folder.isEmpty()) {
        TOutboxPlace place;
        place.Folder = folder;
        place.Outbox = folder + QStringLiteral("-outbox");
        place.Program = g_program;
        place.Machine = QStringLiteral("bench");
        place.Version = QStringLiteral("bench");
        results = std::make_unique<TResults>(quiz.Forms.Quiz, place);
        answered = std::make_unique<QSignalSpy>(&results->Outbox(), &TOutbox::Answered);
    }
    quiz.Start();
    for (TQuestionForm *question : quiz.Questions9())
        QTest::mouseClick(question->BitBtn1, Qt::LeftButton);
    QCoreApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    QTest::mouseClick(quiz.Forms.Form13->BitBtn1, Qt::LeftButton);
    const double next = timer.nsecsElapsed() / 1e3;
    double delivered = 0;
    if (results) {
        while (answered->isEmpty() && timer.elapsed() < 10000)
            QTest::qWait(1);
        delivered = timer.nsecsElapsed() / 1e6;
        if (answered->isEmpty() || answered->first().first().value<TDeliveryFailure>() != TDeliveryFailure::None)
            std::fprintf(stderr, "record_bench: the record was not delivered into %s\n", qPrintable(folder));
    }
    return {next, delivered};
}

TQuizRecord sample(int i, int records)
{
    static const QStringList grades = {QStringLiteral("5 А"), QStringLiteral("5 Б"), QStringLiteral("6 А"),
                                       QStringLiteral("7 В"), QStringLiteral("10 Б")};
    TQuizRecord record;
    record.Surname = QStringLiteral("Ученик %1").arg((i * 7919) % records);
    record.Grade = grades[i % grades.size()];
    record.Started = QDateTime::fromSecsSinceEpoch(1'800'000'000 + i * 37, Qt::OffsetFromUTC, 10800);
    record.Ended = record.Started.addSecs(400);
    record.Seconds = 400;
    record.Machine = QStringLiteral("lab-%1").arg(i % 30);
    record.Version = QStringLiteral("1.0.0");
    record.Answers.resize(10);
    for (std::size_t q = 0; q < 10; ++q) {
        record.Answers[q].Chosen = int(1 + (i + q) % 4);
        record.Answers[q].Right = (i + q) % 3 == 0;
    }
    return record;
}

void writeRecords(const QString &folder, int count)
{
    QDir().mkpath(folder);
    const int dir = OpenFolderPath(QFile::encodeName(folder));
    for (int i = 0; i < count; ++i) {
        const TQuizRecord record = sample(i, count);
        DeliverAt(dir, RecordFileName(record.Started, record.Machine, quint64(i)).toLatin1(), RecordToJson(record));
    }
    close(dir);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    SilenceOffscreenWarnings();
    if (argc < 3) {
        std::fprintf(stderr, "usage: record_bench FOLDER ARITHQUIZ [ROUNDS] [RECORDS]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    g_program = QString::fromLocal8Bit(argv[2]);
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 101;
    const int records = argc > 4 ? std::atoi(argv[4]) : 10000;
    const QString written = folder + QStringLiteral("/written");
    PrepareResultsFolder(written);

    std::vector<double> off, on, ratio, delivered;
    lastNext({}); // the first-use costs of fonts and styles, in neither figure
    lastNext(written);
    for (int i = 0; i < rounds; ++i) {
        const double without = lastNext({}).first;
        const auto [next, done] = lastNext(written);
        off.push_back(without);
        on.push_back(next);
        ratio.push_back(next / without);
        delivered.push_back(done);
    }
    std::printf("handover off_us=%.1f on_us=%.1f ratio=%.2f delivered_ms=%.1f\n", median(off), median(on),
                median(ratio), median(delivered));
    std::fflush(stdout);

    // --deliver of 1,000 kept records into a local prepared folder.
    std::vector<double> deliver;
    for (int round = 0; round < 5; ++round) {
        const QString kept = folder + QStringLiteral("/kept-%1").arg(round);
        const QString into = folder + QStringLiteral("/into-%1").arg(round);
        writeRecords(kept, 1000);
        PrepareResultsFolder(into);
        QElapsedTimer timer;
        timer.start();
        QProcess process;
        process.start(
            g_program,
            {QStringLiteral("--deliver"), QStringLiteral("--results"), into, QStringLiteral("--outbox"), kept});
        process.waitForFinished(60000);
        deliver.push_back(timer.nsecsElapsed() / 1e6);
        if (process.exitCode() != 0 || QDir(into).entryList({QStringLiteral("*.json")}).size() != 1000)
            std::fprintf(stderr, "record_bench: --deliver did not deliver 1,000 records\n");
    }
    std::printf("deliver records=1000 ms=%.0f\n", median(deliver));
    std::fflush(stdout);

    const QString summary = folder + QStringLiteral("/summary");
    writeRecords(summary, records);
    std::vector<double> table, csv;
    for (int i = 0; i < 5; ++i) {
        for (auto [format, times] : {std::pair{TSummaryFormat::Table, &table}, std::pair{TSummaryFormat::Csv, &csv}}) {
            QByteArray out, errors;
            QElapsedTimer timer;
            timer.start();
            PrintSummary(summary, format, out, errors);
            times->push_back(timer.nsecsElapsed() / 1e6);
        }
    }
    std::printf("summary records=%d table_ms=%.1f csv_ms=%.1f\n", records, median(table), median(csv));
    return 0;
}
