// What the quiz's start-up is measured against: the least a Qt Widgets
// program does to show a window like the registration window, 700 x 400 with
// one label. It ends once the window is painted, or with BENCH_IDLE=SECONDS
// stays that long and then ends, for counting wake-ups while idle.
#include "bench/paintwatch.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <cstdlib>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int idle = std::atoi(qgetenv("BENCH_IDLE").constData());
    PaintWatch watch(QStringLiteral("Baseline"), [idle] {
        if (idle > 0)
            QTimer::singleShot(idle * 1000, qApp, &QCoreApplication::quit);
        else
            QCoreApplication::quit();
    });
    app.installEventFilter(&watch);
    QWidget window;
    window.setObjectName(QStringLiteral("Baseline"));
    window.setWindowTitle(QStringLiteral("Baseline"));
    window.setFixedSize(700, 400);
    window.move(35, 173);
    QLabel label(QStringLiteral("Введите вашу фамилию и класс"), &window);
    label.move(16, 64);
    window.show();
    return app.exec();
}
