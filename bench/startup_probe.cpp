// The quiz's own start-up (RunQuiz, as the program runs it), watched from
// the inside: once the registration window is painted the probe prints
// "painted" and ends the quiz as its Exit would.
//
// With BENCH_IDLE=SECONDS it instead leaves the quiz idle on the registration
// window that long, counts the timer events delivered meanwhile by the class
// of their receiver, and prints them:
//   timer-events total=N TTimer=N ClassName=N ...
// BENCH_NO_BLINK=1 turns the blinking of the text cursor off, to show what
// else would wake the program up.
#include "app/startup.h"
#include "bench/paintwatch.h"

#include <QApplication>
#include <QMap>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

// Counts the timer events of every object while armed.
class TimerCount : public QObject {
public:
    bool armed = false;
    QObject *own = nullptr; // the probe's own timer, not counted
    QMap<QByteArray, int> byClass;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (armed && event->type() == QEvent::Timer && watched != own)
            ++byClass[watched->metaObject()->className()];
        return false;
    }
};

PaintWatch *g_watch = nullptr;
TimerCount *g_count = nullptr;

// Runs as soon as RunQuiz has created the QApplication, before any window.
void watchStartUp()
{
    const int idle = std::atoi(qgetenv("BENCH_IDLE").constData());
    if (qEnvironmentVariableIsSet("BENCH_NO_BLINK"))
        QApplication::setCursorFlashTime(0);
    g_count = new TimerCount;
    g_watch = new PaintWatch(QStringLiteral("Form1"), [idle] {
        if (idle <= 0) {
            // As Exit on it would: the windows after it are still being built
            // (the message loop has not started), and the program ends as
            // soon as they are.
            for (QWidget *window : QApplication::topLevelWidgets())
                if (window->objectName() == QLatin1String("Form1"))
                    window->close();
            return;
        }
        g_count->armed = true;
        // The probe's own timer ends the count; it is not counted.
        auto *stop = new QTimer(qApp);
        g_count->own = stop;
        stop->setSingleShot(true);
        stop->start(idle * 1000);
        QObject::connect(stop, &QTimer::timeout, qApp, [] {
            g_count->armed = false;
            int total = 0;
            QByteArray line;
            for (auto it = g_count->byClass.cbegin(); it != g_count->byClass.cend(); ++it) {
                total += it.value();
                line += ' ' + it.key() + '=' + QByteArray::number(it.value());
            }
            std::printf("timer-events total=%d%s\n", total, line.constData());
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    });
    qApp->installEventFilter(g_count);
    qApp->installEventFilter(g_watch);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(watchStartUp)

int main(int argc, char **argv)
{
    return RunQuiz(argc, argv);
}
