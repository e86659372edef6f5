// The cost of one clock tick: the handler, then the repaint it causes, as the
// message loop does it next (the window's pending update: only what changed),
// next to the least a Qt program does for a tick: a label set to a number and
// the repaint that causes. Offscreen, so that only the program's own work
// counts. The "full" rows repaint the whole window after each tick instead,
// to show what drawing the clock window costs as a whole.
//
// A tick's cost depends on how full the bar is and on the labels' texts, so
// one benchmark iteration is a whole quiz's worth of ticks, 599 (the bar
// from full to its last second); bench/run.sh divides by that.
#include "tests/quizfixture.h"

#include <QLabel>
#include <QTest>

namespace {
constexpr int kTicksPerIteration = 599;
}

class BenchTick : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QLocale::setDefault(QLocale::c());
        SilenceOffscreenWarnings();
    }
    void tick_data();
    void tick();
};

void BenchTick::tick_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("handler");
    QTest::addColumn<bool>("repaint");
    QTest::addColumn<bool>("full");
    // The figure: the handler and the repaint it causes.
    QTest::addRow("quiz") << "quiz" << true << true << false;
    QTest::addRow("timeup") << "timeup" << true << true << false;
    QTest::addRow("baseline") << "baseline" << true << true << false;
    // Its parts, to see where the time goes.
    QTest::addRow("quiz-handler") << "quiz" << true << false << false;
    QTest::addRow("quiz-full-repaint") << "quiz" << false << true << true;
    QTest::addRow("baseline-full-repaint") << "baseline" << false << true << true;
    // The floor of a tick that changes two numbers, as the clock's does (the
    // elapsed and the remaining seconds): two bare labels.
    QTest::addRow("baseline-two-labels") << "baseline2" << true << true << false;
}

void BenchTick::tick()
{
    QFETCH(QString, kind);
    QFETCH(bool, handler);
    QFETCH(bool, repaint);
    QFETCH(bool, full);
    // The repaint after a tick: the pending update, or the whole window.
    const auto paint = [full](QWidget *window) {
        if (full)
            window->repaint();
        else
            QCoreApplication::sendPostedEvents(window, QEvent::UpdateRequest);
    };
    if (kind.startsWith(QLatin1String("baseline"))) {
        QWidget window;
        window.setFixedSize(400, 150);
        QLabel label(QStringLiteral("0"), &window);
        label.move(72, 48);
        QLabel second(QStringLiteral("60"), &window);
        second.move(120, 72);
        const bool two = kind == QLatin1String("baseline2");
        second.setVisible(two);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        int n = 0;
        QBENCHMARK {
            for (int i = 0; i < kTicksPerIteration; ++i) {
                if (handler) {
                    label.setNum(++n);
                    if (two)
                        second.setNum(60 - n % 60);
                }
                if (repaint)
                    paint(&window);
            }
        }
        return;
    }

    Quiz quiz;
    quiz.Start();
    TForm7 *clock = quiz.Forms.Form7;
    const RealTicksHeld held(clock->Timer1);
    QWidget *shown = clock;
    if (kind == QLatin1String("timeup")) {
        quiz.Ticks(600);
        shown = quiz.Forms.Form8;
    }
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    QCoreApplication::processEvents();
    QBENCHMARK {
        for (int i = 0; i < kTicksPerIteration; ++i) {
            if (handler)
                clock->Timer1Timer();
            if (repaint)
                paint(shown);
        }
        // During the quiz the clock is taken back to the start before the
        // time is up, so that every tick measured is a tick of the quiz, not
        // of time-out. The time lives in the model: the bar only shows it.
        if (kind == QLatin1String("quiz"))
            quiz.Forms.Quiz.HoldClock(0);
    }
    QVERIFY(shown->isVisible());
}

QTEST_MAIN(BenchTick)
#include "tick_bench.moc"
