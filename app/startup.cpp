#include "app/startup.h"

#include "app/commandline.h"
#include "app/sessionbus.h"
#include "frame/application.h"
#include "frame/form.h"
#include "quiz/plural.h"
#include "quiz/setcheck.h"
#include "quiz/setexport.h"
#include "quiz/windowset.h"
#include "results/results.h"
#include "results/summary.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QRandomGenerator>
#include <QSessionManager>
#include <QSettings>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QSysInfo>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <utility>

namespace {

QtMessageHandler g_qtHandler = nullptr;

// Without a display Qt gives up with a fatal message and aborts; the quiz
// says why in one line and ends with a plain failure code instead.
// Started without a session (as root from a console, over su), Qt warns that
// XDG_RUNTIME_DIR is not set while it looks for a sandbox's marker file and
// falls back to a folder of its own under /tmp. The quiz keeps nothing there,
// so the warning is only noise at start-up and is dropped.
void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\nThe quiz cannot start: no display could be opened.\n",
                     qPrintable(message));
        std::_Exit(EXIT_FAILURE);
    }
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    g_qtHandler(type, context, message);
}

int g_signalPipe[2] = {-1, -1};

// The results keeper while the message loop runs. Qt ends the program with
// exit() when the X server goes away under it (a logout that ends the
// display before the program): the record is written on the way out.
TResults *g_runningResults = nullptr;

void writeOnExit()
{
    if (TResults *results = std::exchange(g_runningResults, nullptr))
        results->ProgramEnding();
}

void onSignal(int number)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = write(g_signalPipe[1], &byte, 1);
    errno = saved;
}

// SIGTERM and SIGHUP (a shutdown, a logout, a closed terminal) end the
// program as closing its main window does, so a started quiz gets its record
// first. The handler only writes the signal's number into a pipe; the message
// loop reads it and ends the program.
class SignalWatch {
public:
    explicit SignalWatch(std::function<void()> stop)
    {
        if (pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        m_notifier = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this, stop] {
            unsigned char byte = 0;
            while (read(g_signalPipe[0], &byte, 1) == 1)
                m_caught = byte;
            stop();
        });
        struct sigaction action = {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (int number : {SIGTERM, SIGHUP})
            sigaction(number, &action, nullptr);
    }

    // The signal that ended the program, or 0.
    int Caught() const { return m_caught; }

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
    int m_caught = 0;
};

// The results folder the school set for every machine, or none.
QString systemResultsFolder()
{
    const QSettings settings(QSettings::NativeFormat, QSettings::SystemScope, QStringLiteral("arithquiz"),
                             QStringLiteral("arithquiz"));
    return settings.value(QStringLiteral("results/folder")).toString();
}

// The question set a run asks: the command line's, else the school's
// settings for every machine (questions/file, questions/minutes,
// questions/shuffle), else the built-in ten.
struct TSetSettings {
    QString File;    // empty: the built-in ten
    int Minutes = 0; // 0: the set's default
    TShuffle Shuffle = TShuffle::None;
    QStringList Problems; // settings that cannot be followed
    QString SettingsFile;
};

TSetSettings setSettings(const TCommandLine &line)
{
    const QSettings settings(QSettings::NativeFormat, QSettings::SystemScope, QStringLiteral("arithquiz"),
                             QStringLiteral("arithquiz"));
    TSetSettings chosen;
    chosen.SettingsFile = settings.fileName();
    chosen.File =
        line.Questions.isEmpty() ? settings.value(QStringLiteral("questions/file")).toString() : line.Questions;
    chosen.Minutes = line.Minutes;
    const QString minutes = settings.value(QStringLiteral("questions/minutes")).toString();
    if (chosen.Minutes == 0 && !minutes.isEmpty()) {
        bool number = false;
        chosen.Minutes = minutes.toInt(&number);
        if (!number || chosen.Minutes < 1 || chosen.Minutes > 300) {
            chosen.Problems << QStringLiteral("questions/minutes=%1: нужно целое число минут от 1 до 300").arg(minutes);
            chosen.Minutes = 0;
        }
    }
    const QString shuffle = settings.value(QStringLiteral("questions/shuffle")).toString();
    if (shuffle == u"options")
        chosen.Shuffle = TShuffle::Options;
    else if (shuffle == u"all")
        chosen.Shuffle = TShuffle::All;
    else if (!shuffle.isEmpty() && shuffle != u"none")
        chosen.Problems << QStringLiteral("questions/shuffle=%1: допускаются none, options и all").arg(shuffle);
    return chosen;
}

// A set that cannot be asked is refused before any window of the quiz: the
// problems on stderr and in a window the pupil can close.
int refuseSet(const QString &headline, const QStringList &problems)
{
    for (const QString &problem : problems)
        std::fprintf(stderr, "%s\n", problem.toUtf8().constData());
    constexpr int kShown = 15;
    QStringList shown = problems.mid(0, kShown);
    if (problems.size() > kShown)
        shown << QStringLiteral("…и ещё %1").arg(problems.size() - kShown);
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Тест"), headline, QMessageBox::Close);
    box.setInformativeText(shown.join(u'\n'));
    box.exec();
    return EXIT_FAILURE;
}

// The check before the lesson measures the texts at the design fonts, which
// takes fonts but no display.
int CheckQuestions(int &argc, char **argv, const QString &file)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    g_qtHandler = qInstallMessageHandler(messageHandler);
    QApplication qt(argc, argv);
    const TLoadedSet loaded = LoadQuestionSet(file);
    if (!loaded.Good()) {
        for (const QString &problem : ProblemLines(file, loaded.Problems))
            std::printf("%s\n", problem.toUtf8().constData());
        return EXIT_FAILURE;
    }
    std::printf("OK: %s\n", QuestionCount(int(loaded.Set.Questions.size())).toUtf8().constData());
    return EXIT_SUCCESS;
}

int ExportQuestions(const QString &folder)
{
    const TExported exported = ExportBuiltInSet(folder);
    if (!exported.Error.isEmpty()) {
        std::fprintf(stderr, "arithquiz: %s\n", exported.Error.toUtf8().constData());
        return EXIT_FAILURE;
    }
    std::printf("%s\n", exported.File.toUtf8().constData());
    return EXIT_SUCCESS;
}

int runWindows(int &argc, char **argv, const QString &resultsFolder, const TSetSettings &sets,
               const std::function<void(const TWindowSet &)> &atEnd, int &caught)
{
    g_qtHandler = qInstallMessageHandler(messageHandler);
    QApplication qt(argc, argv);
    qInstallMessageHandler(g_qtHandler);
    FindSessionBusWithoutStartingOne();

    // Who the program is: the one place that names it.
    TApplication Application;
    Application.SetTitle(QStringLiteral("Тест"));
    // The desktop entry packaging/ru.school.ArithmeticQuiz.desktop names this
    // window class as its StartupWMClass.
    Application.SetName(QStringLiteral("ArithmeticQuiz"), QStringLiteral("ru.school.ArithmeticQuiz"));
    Application.SetIcon({QStringLiteral(":/assets/icon-16.rgba"), QStringLiteral(":/assets/icon-24.rgba"),
                         QStringLiteral(":/assets/icon-32.rgba"), QStringLiteral(":/assets/icon-48.rgba")});
    Application.SetShowMainFormFirst(true);

    TQuizChoice choice;
    choice.Minutes = sets.Minutes;
    TLoadedSet loaded;
    if (!sets.Problems.isEmpty()) {
        QStringList lines;
        for (const QString &problem : sets.Problems)
            lines << sets.SettingsFile + QStringLiteral(": ") + problem;
        return refuseSet(QStringLiteral("Тест не начать: ошибка в настройках %1. Пригласите учителя!")
                             .arg(QFileInfo(sets.SettingsFile).fileName()),
                         lines);
    }
    if (!sets.File.isEmpty()) {
        loaded = LoadQuestionSet(sets.File);
        if (!loaded.Good())
            return refuseSet(QStringLiteral("Тест не начать: набор вопросов %1 с ошибками. Пригласите учителя!")
                                 .arg(QFileInfo(sets.File).fileName()),
                             ProblemLines(sets.File, loaded.Problems));
        choice.Set = &loaded;
        choice.Order =
            Present(loaded.Set, sets.Shuffle, [](int n) { return int(QRandomGenerator::global()->bounded(n)); });
    }
    TWindowSet Forms(Application, choice);

    std::unique_ptr<TResults> results;
    std::unique_ptr<SignalWatch> signalWatch;
    if (!resultsFolder.isEmpty()) {
        TResultsPlace place;
        place.Folder = resultsFolder;
        place.Fallback = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        place.Machine = QSysInfo::machineHostName();
        place.Version = QStringLiteral(ARITHQUIZ_VERSION);
        if (!QFileInfo(resultsFolder).isDir())
            std::fprintf(stderr, "arithquiz: the results folder %s does not exist; results go to %s\n",
                         qPrintable(resultsFolder), qPrintable(place.Fallback));
        results = std::make_unique<TResults>(Forms.Quiz, std::move(place));
        signalWatch = std::make_unique<SignalWatch>([&Application] { Application.Terminate(); });
        QObject::connect(&qt, &QGuiApplication::commitDataRequest, results.get(),
                         [&results](QSessionManager &) { results->SaveEarly(); });
    }

    if (results) {
        static const bool registered = std::atexit(writeOnExit) == 0;
        Q_UNUSED(registered);
        g_runningResults = results.get();
    }
    const int code = Application.Run();
    g_runningResults = nullptr;
    if (results)
        results->ProgramEnding();
    if (atEnd)
        atEnd(Forms);
    caught = signalWatch ? signalWatch->Caught() : 0;
    return code;
}

} // namespace

int RunQuiz(int &argc, char **argv, const std::function<void(const TWindowSet &)> &atEnd)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const TCommandLine line = ParseCommandLine(arguments);
    switch (line.Action) {
    case TCommandLine::TAction::Help:
        std::fputs(UsageText().toUtf8().constData(), stdout);
        return EXIT_SUCCESS;
    case TCommandLine::TAction::Version:
        std::printf("arithquiz %s\n", ARITHQUIZ_VERSION);
        return EXIT_SUCCESS;
    case TCommandLine::TAction::Error:
        std::fprintf(stderr, "arithquiz: %s Try 'arithquiz --help'.\n", qPrintable(line.Error));
        return 2;
    case TCommandLine::TAction::Summary: {
        QByteArray out;
        QByteArray errors;
        const int status = PrintSummary(line.Summary, line.Csv ? TSummaryFormat::Csv : TSummaryFormat::Table,
                                        out, errors);
        std::fwrite(errors.constData(), 1, std::size_t(errors.size()), stderr);
        std::fwrite(out.constData(), 1, std::size_t(out.size()), stdout);
        return status;
    }
    case TCommandLine::TAction::CheckQuestions:
        return CheckQuestions(argc, argv, line.Questions);
    case TCommandLine::TAction::ExportQuestions:
        return ExportQuestions(line.Export);
    case TCommandLine::TAction::Run:
        break;
    }

    const QByteArray platform = PreferredPlatform([](const char *name) { return qgetenv(name); });
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
    const QString folder = line.Results.isEmpty() ? systemResultsFolder() : line.Results;
    const TSetSettings sets = setSettings(line);

    int caught = 0;
    const int code = runWindows(argc, argv, folder, sets, atEnd, caught);
    if (caught) {
        // Ended by a signal: say so in the exit status, as the default action would.
        std::signal(caught, SIG_DFL);
        std::raise(caught);
    }
    return code;
}
