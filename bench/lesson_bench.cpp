// The lesson view's refresh with a class of stand-in couriers writing: the
// bench prepares FOLDER, starts COURIERS processes that each replace their
// progress file in FOLDER/live (ReplaceAt, as the courier does) every
// BEAT_MS, and refreshes the lesson every 2 s as the window does (one
// reading of the folder, the contents, the lesson's rows), timing each
// refresh (wall and processor time of this process) and counting the files
// it read. After SECONDS the couriers stop, and the same refresh is timed
// on the quiet folder (one listing, nothing read): the floor.
//   round refresh_ms=... cpu_ms=... read=N quiet_ms=... quiet_cpu_ms=...
// lesson_bench FOLDER [SECONDS] [COURIERS] [BEAT_MS]
#include "records/live.h"
#include "records/prepare.h"
#include "records/safeio.h"
#include "reports/folderscan.h"
#include "reports/lesson.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

double cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3 + usage.ru_stime.tv_sec * 1e3
        + usage.ru_stime.tv_usec / 1e3;
}

[[noreturn]] void courier(const QByteArray &folder, int n, int seconds, int beatMs)
{
    TLiveProgress p;
    p.Surname = QStringLiteral("Ученик %1").arg(n);
    p.Grade = QStringLiteral("%1 А").arg(5 + n % 7);
    p.SetTitle = QStringLiteral("Арифметическая прогрессия");
    p.Machine = QStringLiteral("lab-%1").arg(n);
    p.Started = QDateTime::currentDateTime();
    p.Questions = 10;
    p.Reached = 1;
    p.LimitSeconds = 600;
    const QByteArray name = QStringLiteral("20270103T090000Z-lab-%1-00000000%2.json").arg(n).arg(n, 8, 10, QChar(u'0')).toLatin1();
    const int dir = OpenFolderPath(folder + "/live");
    QElapsedTimer run;
    run.start();
    usleep(useconds_t((n * 7919) % beatMs) * 1000); // the class does not beat in step
    while (run.elapsed() < seconds * 1000LL) {
        p.Seconds = int(run.elapsed() / 1000);
        if (p.Seconds % 4 == 0 && p.Answered < 10) {
            ++p.Answered;
            p.Reached = std::min(10, p.Answered + 1);
        }
        ReplaceAt(dir, name, LiveToJson(p));
        usleep(useconds_t(beatMs) * 1000);
    }
    _exit(0);
}

struct TRefresh {
    double Ms = 0;
    double Cpu = 0;
    int Read = 0;
    std::size_t Rows = 0;
};

TRefresh refresh(TFolderReading &reading, TFolderScan &scan)
{
    TRefresh r;
    QElapsedTimer took;
    const double cpu = cpuMs();
    took.start();
    TScanRead read = reading.Read();
    r.Read = int(std::count_if(read.Live.begin(), read.Live.end(), [](const auto &f) { return f.Read.has_value(); }));
    scan.Apply(std::move(read));
    const TLesson lesson =
        BuildLesson(scan.Contents(), QDateTime::currentMSecsSinceEpoch(), 60, QDate::currentDate());
    r.Rows = lesson.Rows.size();
    r.Ms = double(took.nsecsElapsed()) / 1e6;
    r.Cpu = cpuMs() - cpu;
    return r;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: lesson_bench FOLDER [SECONDS] [COURIERS] [BEAT_MS]\n");
        return 2;
    }
    const QString folder = args[1];
    const int seconds = args.value(2, QStringLiteral("20")).toInt();
    const int couriers = args.value(3, QStringLiteral("300")).toInt();
    const int beatMs = args.value(4, QStringLiteral("3000")).toInt();
    if (PrepareResultsFolder(folder).Status != 0)
        return 1;
    std::vector<pid_t> children;
    for (int n = 0; n < couriers; ++n) {
        const pid_t child = fork();
        if (child == 0)
            courier(QFile::encodeName(folder), n, seconds, beatMs);
        children.push_back(child);
    }
    TFolderReading reading(folder);
    TFolderScan scan(folder);
    std::vector<double> ms, cpu, quietMs, quietCpu, read;
    QElapsedTimer run;
    run.start();
    usleep(useconds_t(beatMs) * 1000); // every courier has written once
    while (run.elapsed() < (seconds - 1) * 1000LL) {
        const TRefresh r = refresh(reading, scan);
        ms.push_back(r.Ms);
        cpu.push_back(r.Cpu);
        read.push_back(r.Read);
        std::printf("round refresh_ms=%.2f cpu_ms=%.2f read=%d of %zu rows\n", r.Ms, r.Cpu, r.Read, r.Rows);
        usleep(2000 * 1000);
    }
    for (pid_t child : children)
        waitpid(child, nullptr, 0);
    refresh(reading, scan); // the last writes
    for (int i = 0; i < 9; ++i) {
        const TRefresh r = refresh(reading, scan);
        quietMs.push_back(r.Ms);
        quietCpu.push_back(r.Cpu);
    }
    std::printf("median refresh_ms=%.2f cpu_ms=%.2f read=%.0f quiet_ms=%.2f quiet_cpu_ms=%.2f couriers=%d beat_ms=%d\n",
                median(ms), median(cpu), median(read), median(quietMs), median(quietCpu), couriers, beatMs);
    return 0;
}
