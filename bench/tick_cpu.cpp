// Processor time (user + system) of a whole ten-minute quiz's clock: 600
// ticks delivered one after the other, each followed by the events it caused
// (repaints, the time-up window at the end) as the message loop would run
// them, on a real display. Compared with 600 updates of a label in a bare
// window. Prints: cpu_us=N
//
//   tick_cpu quiz|baseline
#include "tests/quizfixture.h"

#include <QElapsedTimer>
#include <QLabel>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

long long cpuUs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000LL + usage.ru_utime.tv_usec +
           usage.ru_stime.tv_usec;
}

// Lets the windows come up and settle: events for a moment.
void settle(QWidget *window)
{
    if (!QTest::qWaitForWindowExposed(window)) {
        std::fprintf(stderr, "the window was not shown\n");
        std::exit(1);
    }
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2 || (std::strcmp(argv[1], "quiz") != 0 && std::strcmp(argv[1], "baseline") != 0)) {
        std::fprintf(stderr, "usage: %s quiz|baseline\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    long long spent = 0;
    if (std::strcmp(argv[1], "baseline") == 0) {
        QWidget window;
        window.setFixedSize(400, 150);
        QLabel label(QStringLiteral("0"), &window);
        label.move(72, 48);
        window.show();
        settle(&window);
        const long long start = cpuUs();
        for (int i = 1; i <= 600; ++i) {
            label.setNum(i);
            QCoreApplication::processEvents();
        }
        spent = cpuUs() - start;
    } else {
        Quiz quiz;
        quiz.Start();
        TForm7 *clock = quiz.Forms.Form7;
        const RealTicksHeld held(clock->Timer1);
        settle(clock);
        const long long start = cpuUs();
        for (int i = 1; i <= 600; ++i) {
            clock->Timer1Timer();
            QCoreApplication::processEvents();
        }
        spent = cpuUs() - start;
        if (!quiz.Forms.Form8->isVisible()) {
            std::fprintf(stderr, "no time-out after 600 ticks\n");
            return 1;
        }
    }
    std::printf("cpu_us=%lld\n", spent);
    return 0;
}
