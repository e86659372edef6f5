// The real program (its start-up, command line and results folder) with a
// pupil built in, for the process-level tests of the results folder: it plays
// one quiz offscreen the way QUIZ_DRIVE says and ends as a pupil would.
//   finish   Start, an answer on every question (QUIZ_ANSWERS, or random), Next to the result, Exit
//   timeout  Start, two answers, the clock run out, Exit, Exit
//   none     Exit on the registration window
//   wait     Start, then wait with the questions open (for a signal or a close)
//   close    Start, then the main window closed, as the taskbar does
//   three    Start, three answers, then wait ("answered 3" on stdout), for a SIGKILL
// QUIZ_SURNAME and QUIZ_CLASS are what the pupil types, QUIZ_ANSWERS the
// options "finish" chooses ("1422342314"; random without it); "started" on stdout
// tells the test the quiz is running.
// With QUIZ_WRITE_LOOP=DIR it only delivers records into DIR without end, for
// a test that kills it in the middle of a delivery.
#include "app/startup.h"
#include "quiz/clock.h"
#include "quiz/questions.h"
#include "quiz/registration.h"
#include "quiz/result.h"
#include "quiz/timeup.h"
#include "quiz/windowset.h"
#include "records/record.h"
#include "records/safeio.h"

#include <QApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

template <class T> T *window(const char *name)
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String(name))
            return static_cast<T *>(widget);
    std::fprintf(stderr, "driver: no window %s\n", name);
    std::exit(3);
}

void choose(TQuestionForm *question, int option)
{
    question->Options()[std::size_t(option - 1)]->click();
}

bool allWindowsBuilt()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(),
                       [](QWidget *widget) { return widget->objectName() == QLatin1String("Form14"); });
}

void play()
{
    // The registration window may be shown (and events run) before the
    // other windows are built: the pupil starts once all of them are.
    if (!allWindowsBuilt()) {
        QTimer::singleShot(10, qApp, play);
        return;
    }
    const QByteArray drive = qgetenv("QUIZ_DRIVE");
    auto *form1 = window<TForm1>("Form1");
    if (drive == "none") {
        form1->BitBtn2->click();
        return;
    }
    form1->Edit1->SetText(qEnvironmentVariable("QUIZ_SURNAME"));
    form1->Edit2->SetText(qEnvironmentVariable("QUIZ_CLASS"));
    form1->BitBtn1->click();
    std::puts("started");
    std::fflush(stdout);
    const char *chain[] = {"Form2", "Form3",  "Form4",  "Form5",  "Form6",
                           "Form9", "Form10", "Form11", "Form12", "Form13"};
    if (drive == "finish") {
        for (const char *const &name : chain) {
            auto *question = window<TQuestionForm>(name);
            const QByteArray given = qgetenv("QUIZ_ANSWERS");
            const qsizetype q = &name - chain;
            choose(question, q < given.size() ? given[q] - '0' : 1 + int(QRandomGenerator::global()->bounded(4)));
            question->BitBtn1->click();
        }
        window<TForm14>("Form14")->BitBtn2->click();
    } else if (drive == "timeout") {
        choose(window<TQuestionForm>("Form2"), 1); // right
        window<TQuestionForm>("Form2")->BitBtn1->click();
        choose(window<TQuestionForm>("Form3"), 1); // wrong
        auto *clock = window<TForm7>("Form7");
        for (int i = 0; i < 600; ++i)
            clock->Timer1Timer();
        window<TForm8>("Form8")->BitBtn1->click();
        window<TForm14>("Form14")->BitBtn2->click();
    } else if (drive == "three") {
        for (const char *name : {"Form2", "Form3", "Form4"}) {
            choose(window<TQuestionForm>(name), 1);
            window<TQuestionForm>(name)->BitBtn1->click();
        }
        std::puts("answered 3");
        std::fflush(stdout);
    } else if (drive == "close") {
        choose(window<TQuestionForm>("Form2"), 1);
        form1->close();
    }
}

void drive()
{
    if (qEnvironmentVariableIsSet("QUIZ_DRIVE"))
        QTimer::singleShot(0, qApp, play);
}
Q_COREAPP_STARTUP_FUNCTION(drive)

} // namespace

int main(int argc, char **argv)
{
    if (const QString folder = qEnvironmentVariable("QUIZ_WRITE_LOOP"); !folder.isEmpty()) {
        TQuizRecord record;
        record.Surname = QString(20000, QChar(u'ж'));
        record.Answers.resize(10);
        record.Started = record.Ended = QDateTime::currentDateTime();
        const int dir = OpenFolderPath(QFile::encodeName(folder));
        for (quint64 n = 0;; ++n) {
            record.Seconds = int(n % (1 << 30)); // each record its own, not one counted once
            DeliverAt(dir, RecordFileName(record.Started, QStringLiteral("loop"), n).toLatin1(), RecordToJson(record));
        }
    }
    return RunQuiz(argc, argv);
}
