// The results folder's costs, offscreen:
//   handover off_us=... on_us=... write_ms=...
//     the last question's Next (hide it, show the result, the hand-over) with
//     no results folder and with one on the disk of FOLDER, median of ROUNDS
//     quizzes each; write_ms: from that Next until the record is on the disk
//   summary records=N table_ms=... csv_ms=...
//     the class table of N records written into FOLDER/summary, median of 5
// record_bench FOLDER [ROUNDS] [RECORDS]
#include "tests/quizfixture.h"

#include "results/record.h"
#include "results/results.h"
#include "results/summary.h"

#include <QDir>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// One quiz up to its last question, then the last Next timed (µs); with a
// results folder also the time until the record is written (ms).
std::pair<double, double> lastNext(const QString &folder)
{
    Quiz quiz;
    std::unique_ptr<TResults> results;
    if (!folder.isEmpty()) {
        TResultsPlace place;
        place.Folder = folder;
        place.Fallback = folder + QStringLiteral("/fallback");
        place.Machine = QStringLiteral("bench");
        place.Version = QStringLiteral("bench");
        results = std::make_unique<TResults>(quiz.Forms.Quiz, place);
    }
    quiz.Start();
    for (TQuestionForm *question : quiz.Questions9())
        QTest::mouseClick(question->BitBtn1, Qt::LeftButton);
    QCoreApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    QTest::mouseClick(quiz.Forms.Form13->BitBtn1, Qt::LeftButton);
    const double next = timer.nsecsElapsed() / 1e3;
    double written = 0;
    if (results) {
        results->WaitForWrite();
        written = timer.nsecsElapsed() / 1e6;
        if (results->LastFailure() != TWriteFailure::None)
            std::fprintf(stderr, "record_bench: the record was not written into %s\n", qPrintable(folder));
    }
    return {next, written};
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    SilenceOffscreenWarnings();
    if (argc < 2) {
        std::fprintf(stderr, "usage: record_bench FOLDER [ROUNDS] [RECORDS]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 101;
    const int records = argc > 3 ? std::atoi(argv[3]) : 10000;
    const QString written = folder + QStringLiteral("/written");
    QDir().mkpath(written);

    std::vector<double> off, on, write;
    lastNext({}); // the first-use costs of fonts and styles, in neither figure
    for (int i = 0; i < rounds; ++i) {
        off.push_back(lastNext({}).first);
        const auto [next, done] = lastNext(written);
        on.push_back(next);
        write.push_back(done);
    }
    std::printf("handover off_us=%.1f on_us=%.1f write_ms=%.2f\n", median(off), median(on), median(write));
    std::fflush(stdout);

    const QString summary = folder + QStringLiteral("/summary");
    QDir().mkpath(summary);
    const QStringList grades = {QStringLiteral("5 А"), QStringLiteral("5 Б"), QStringLiteral("6 А"),
                                QStringLiteral("7 В"), QStringLiteral("10 Б")};
    for (int i = 0; i < records; ++i) {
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
        WriteRecordFile(summary, RecordFileName(record.Started, record.Machine, quint64(i)), RecordToJson(record));
    }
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
