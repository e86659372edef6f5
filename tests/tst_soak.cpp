// A quiz left alone after its time is up: nobody presses Exit on the time-up
// window, and the clock goes on ticking for a million seconds (eleven and a
// half days). Each tick is handled as the message loop would: the handler,
// then the events it caused. The memory stays flat, the clock keeps counting
// and the time-up window stays up, also when it is closed between ticks.
#include "tests/quizfixture.h"

#include <QFile>
#include <QRegularExpression>

#if defined(__SANITIZE_ADDRESS__)
#include <cstddef>
// From the sanitizer runtime (gcc ships no header for it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// The resident memory of this process, in kB, from /proc/self/status.
long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    const QString text = QString::fromLatin1(status.readAll());
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^VmRSS:\\s+(\\d+) kB"), QRegularExpression::MultilineOption).match(text);
    return match.hasMatch() ? match.captured(1).toLong() : -1;
}

// The memory the bound is checked on, in kB. Under AddressSanitizer the
// resident size says little (freed blocks wait in its quarantine, hundreds of
// megabytes), so there it is the heap in use; otherwise the resident size.
long measuredKb()
{
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024);
#else
    return residentKb();
#endif
}

constexpr const char *kMeasured =
#if defined(__SANITIZE_ADDRESS__)
    "heap in use";
#else
    "resident memory";
#endif

// One tick as the message loop delivers it.
void tick(Quiz &quiz)
{
    quiz.Forms.Form7->Timer1Timer();
    QCoreApplication::processEvents();
}

} // namespace

class TestSoak : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QLocale::setDefault(QLocale::c());
        SilenceOffscreenWarnings();
    }
    void millionTicksAfterTimeOut();
};

void TestSoak::millionTicksAfterTimeOut()
{
    constexpr int kQuizTicks = 600;
    constexpr int kAfter = 1'000'000;
    constexpr long kAllowedGrowthKb = 20 * 1024;

    Quiz quiz;
    quiz.Start();
    const RealTicksHeld held(quiz.Forms.Form7->Timer1);
    for (int i = 0; i < kQuizTicks; ++i)
        tick(quiz);
    TForm7 *clock = quiz.Forms.Form7;
    QCOMPARE(quiz.Visible(), QStringList{"Form8"});
    QVERIFY(clock->Timer1->Running());

    // A warm-up minute, so that whatever Qt sets up once is in place.
    for (int i = 0; i < 60; ++i)
        tick(quiz);
    const long residentBefore = residentKb();
    const long before = measuredKb();
    QVERIFY(before > 0);

    int checked = 0;
    int closed = 0;
    for (int n = 60 + 1; n <= kAfter; ++n) {
        // Now and then the pupil closes the time-up window before the tick.
        const bool close = n % 10007 == 0 || n % 86400 == 0;
        if (close) {
            QVERIFY(quiz.Forms.Form8->close());
            QVERIFY(!quiz.Forms.Form8->isVisible());
            ++closed;
        }
        tick(quiz);
        // Sampled ticks: every minute's wrap now and then, and every closing.
        const long t = kQuizTicks + n; // seconds since Start
        if (!close && n % 9973 != 0 && (n + 1) % 60000 != 0 && n % 60000 != 0 && n != kAfter)
            continue;
        ++checked;
        const long minutes = t / 60;
        const long seconds = t % 60;
        const QString where = QStringLiteral("after %1 ticks").arg(t);
        QVERIFY2(quiz.Forms.Form8->isVisible(), qPrintable(where));
        QVERIFY2(quiz.Visible() == QStringList{"Form8"}, qPrintable(where + ": " + quiz.Visible().join(' ')));
        QCOMPARE(clock->Label2->Caption(), QString::number(minutes));
        QCOMPARE(clock->Label4->Caption(), QString::number(seconds));
        QCOMPARE(clock->Label8->Caption(), QString::number(9 - minutes));
        if (seconds == 59) {
            QVERIFY2(!clock->Label9->Visible(), qPrintable(where));
        } else {
            QVERIFY2(clock->Label9->Visible(), qPrintable(where));
            QCOMPARE(clock->Label9->Caption(), QString::number(60 - seconds));
        }
        QCOMPARE(clock->ProgressBar1->Position(), 0);
        QCOMPARE(clock->TickCounter(), int(seconds));
        QVERIFY(clock->Timer1->Running());
    }

    const long after = measuredKb();
    const long residentAfter = residentKb();
    qInfo("VmRSS %ld kB before, %ld kB after %d more ticks (%+ld kB)", residentBefore, residentAfter, kAfter,
          residentAfter - residentBefore);
    qInfo("%s: %ld kB before, %ld kB after (%+ld kB); %d ticks checked, the time-up window closed %d times",
          kMeasured, before, after, after - before, checked, closed);
    QVERIFY2(after - before < kAllowedGrowthKb,
             qPrintable(QStringLiteral("the %1 grew by %2 kB").arg(QLatin1String(kMeasured)).arg(after - before)));
    QCOMPARE(clock->Label2->Caption(), QStringLiteral("16676"));
    QCOMPARE(clock->Label8->Caption(), QStringLiteral("-16667"));
    QVERIFY(!quiz.Application.Terminated());
}

QTEST_MAIN(TestSoak)
#include "tst_soak.moc"
