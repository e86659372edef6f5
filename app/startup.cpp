#include "app/startup.h"

#include "app/commandline.h"
#include "app/sessionbus.h"
#include "app/singleinstance.h"
#include "frame/application.h"
#include "frame/form.h"
#include "frame/texts.h"
#include "quiz/windowset.h"
#include "results/analysis.h"
#include "results/results.h"
#include "results/summary.h"
#include "teacher/teacherwindow.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSettings>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <utility>

namespace {

void printLine(const QString &line)
{
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
}

QtMessageHandler g_qtHandler = nullptr;

// What Qt said while the application object was being made, held back: when
// no display can be opened, Qt's platform plugin loader says so in several
// lines of advice meant for a program's packager ("Reinstalling the
// application may fix this problem") and then gives up with a fatal message;
// the quiz says why in one line of its own instead and ends with status 1.
// Once the application stands, what was held back is passed on.
struct HeldMessage {
    QtMsgType Type;
    QString Category;
    QString Text;
};
QList<HeldMessage> g_held;

// Started without a session (as root from a console, over su), Qt warns that
// XDG_RUNTIME_DIR is not set while it looks for a sandbox's marker file and
// falls back to a folder of its own under /tmp. The quiz keeps nothing there,
// so the warning is only noise at start-up and is dropped.
void holdingHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg) {
        const QByteArray display = qgetenv("DISPLAY");
        printLine(display.isEmpty()
                      ? Say("RunQuiz",
                            "arithquiz: no display could be opened (DISPLAY is not set); "
                            "the quiz needs one.")
                      : Say("RunQuiz", "arithquiz: no display could be opened (DISPLAY=%1); the quiz needs one.")
                            .arg(QString::fromLocal8Bit(display)));
        std::_Exit(EXIT_FAILURE);
    }
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    g_held.append({type, QString::fromUtf8(context.category), message});
}

void passHeldMessages()
{
    for (const HeldMessage &held : std::exchange(g_held, {})) {
        const QByteArray category = held.Category.toUtf8();
        const QMessageLogContext context(nullptr, 0, nullptr, category.isEmpty() ? nullptr : category.constData());
        g_qtHandler(held.Type, context, held.Text);
    }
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

// The results folder the school set for every machine, or none. A relative
// one would be taken from whatever folder the program happens to start in, so
// it is refused: `error` says so, and the result is empty.
QString systemResultsFolder(QString &error)
{
    const QSettings settings(QSettings::NativeFormat, QSettings::SystemScope, QStringLiteral("arithquiz"),
                             QStringLiteral("arithquiz"));
    const QString folder = settings.value(QStringLiteral("results/folder")).toString();
    if (!folder.isEmpty() && QDir::isRelativePath(folder)) {
        error = Say("RunQuiz",
                    "arithquiz: the results folder \"%1\" in %2 is not a full path; "
                    "write it from the root, as /srv/results")
                    .arg(folder, settings.fileName());
        return {};
    }
    return folder;
}

int runWindows(int &argc, char **argv, const QString &resultsFolder,
               const std::function<void(const TWindowSet &)> &atEnd, int &caught)
{
    g_qtHandler = qInstallMessageHandler(holdingHandler);
    QApplication qt(argc, argv);
    // Asked for while Qt's warning about a missing XDG_RUNTIME_DIR is dropped.
    const QString runtimeFolder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    qInstallMessageHandler(g_qtHandler);
    passHeldMessages();

    // Before the application is named: the lock file records the program's
    // own file name, which is what tells a killed quiz's lock from a live one.
    std::unique_ptr<TSingleInstance> single;
    if (const QString display =
            DisplayKey(QGuiApplication::platformName(), qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY"));
        !display.isEmpty() && !runtimeFolder.isEmpty()) {
        single = std::make_unique<TSingleInstance>(runtimeFolder, display);
        switch (single->Start(3000)) {
        case TSingleInstance::TStart::First:
            break;
        case TSingleInstance::TStart::Forwarded:
            return EXIT_SUCCESS; // the quiz that runs is in front now
        case TSingleInstance::TStart::NoAnswer:
            printLine(Say("RunQuiz",
                          "arithquiz: a quiz is already running on this display but does not answer "
                          "(its lock: %1)")
                          .arg(single->LockPath()));
            return EXIT_FAILURE;
        case TSingleInstance::TStart::NoLock:
            // The quiz still runs: a pupil is not kept from it by the runtime folder.
            printLine(Say("RunQuiz", "arithquiz: cannot make the lock %1; a second quiz on this display "
                                     "will not be noticed")
                          .arg(single->LockPath()));
            single.reset();
            break;
        }
    }
    FindSessionBusWithoutStartingOne();

    // Who the program is: the one place that names it.
    TApplication Application;
    if (single)
        single->Listen([&Application] { Application.BringForward(); });
    Application.SetTitle(QStringLiteral("Тест"));
    // The desktop entry packaging/ru.school.ArithmeticQuiz.desktop names this
    // window class as its StartupWMClass.
    Application.SetName(QStringLiteral("ArithmeticQuiz"), QStringLiteral("ru.school.ArithmeticQuiz"));
    Application.SetIcon({QStringLiteral(":/assets/icon-16.rgba"), QStringLiteral(":/assets/icon-24.rgba"),
                         QStringLiteral(":/assets/icon-32.rgba"), QStringLiteral(":/assets/icon-48.rgba")});
    Application.SetShowMainFormFirst(true);
    TWindowSet Forms(Application);

    std::unique_ptr<TResults> results;
    std::unique_ptr<SignalWatch> signalWatch;
    if (!resultsFolder.isEmpty()) {
        TResultsPlace place;
        place.Folder = resultsFolder;
        place.Fallback = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        place.Machine = QSysInfo::machineHostName();
        place.Version = QStringLiteral(ARITHQUIZ_VERSION);
        if (!QFileInfo(resultsFolder).isDir())
            printLine(Say("RunQuiz", "arithquiz: the results folder %1 does not exist; results go to %2")
                          .arg(resultsFolder, place.Fallback));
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

// The teacher's window on `folder`; without one, on the school's configured
// folder, and with neither the window opens with the folder chooser.
int runTeacher(int &argc, char **argv, const QString &folder)
{
    g_qtHandler = qInstallMessageHandler(holdingHandler);
    QApplication qt(argc, argv);
    qInstallMessageHandler(g_qtHandler);
    passHeldMessages();

    TApplication Application;
    // The quiz's name first: this machine's records not yet delivered are in
    // the quiz's own data folder.
    Application.SetName(QStringLiteral("ArithmeticQuiz"), QStringLiteral("ru.school.ArithmeticQuiz"));
    const QString outbox =
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/outbox");
    // The desktop entry packaging/ru.school.ArithmeticQuiz.Teacher.desktop
    // names this window class as its StartupWMClass.
    Application.SetTitle(QStringLiteral("Результаты теста"));
    Application.SetName(QStringLiteral("ArithmeticQuizTeacher"), QStringLiteral("ru.school.ArithmeticQuiz.Teacher"));
    Application.SetIcon({QStringLiteral(":/assets/icon-16.rgba"), QStringLiteral(":/assets/icon-24.rgba"),
                         QStringLiteral(":/assets/icon-32.rgba"), QStringLiteral(":/assets/icon-48.rgba")});
    QApplication::setQuitOnLastWindowClosed(true);
    // A window to read tables in, not a quiz window of fixed design: the
    // desktop's usual text size.
    QApplication::setFont(QFont(QStringLiteral("Liberation Sans"), 10));

    TTeacherWindow window(outbox, BuiltInAnswerKey());
    window.show();
    QString error;
    const QString chosen = folder.isEmpty() ? systemResultsFolder(error) : folder;
    if (!error.isEmpty())
        printLine(error);
    if (!chosen.isEmpty())
        window.Open(chosen);
    else
        QTimer::singleShot(0, &window, [&window] { window.ChooseFolder(); });
    return qt.exec();
}

} // namespace

int RunQuiz(int &argc, char **argv, const std::function<void(const TWindowSet &)> &atEnd)
{
    // app/arithquiz_ru.ts: the command line and the lines on stderr in Russian.
    LoadProgramTexts(QStringLiteral("arithquiz"));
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
        printLine(CommandLineErrorLine(line.Error));
        return 2;
    case TCommandLine::TAction::Summary: {
        QByteArray out;
        QByteArray errors;
        if (!line.Xlsx.isEmpty() || !line.Pdf.isEmpty()) {
            // The report's fonts need a GUI application, never a display.
            qputenv("QT_QPA_PLATFORM", "offscreen");
            QGuiApplication application(argc, argv);
            const int status = WriteSummaryFiles(line.Summary, line.Xlsx, line.Pdf, errors);
            std::fwrite(errors.constData(), 1, std::size_t(errors.size()), stderr);
            return status;
        }
        const int status =
            PrintSummary(line.Summary, line.Csv ? TSummaryFormat::Csv : TSummaryFormat::Table, out, errors);
        std::fwrite(errors.constData(), 1, std::size_t(errors.size()), stderr);
        std::fwrite(out.constData(), 1, std::size_t(out.size()), stdout);
        return status;
    }
    case TCommandLine::TAction::Teacher:
    case TCommandLine::TAction::Run:
        break;
    }

    const QByteArray platform = PreferredPlatform([](const char *name) { return qgetenv(name); });
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
    if (line.Action == TCommandLine::TAction::Teacher)
        return runTeacher(argc, argv, line.Teacher);
    QString folder = line.Results;
    if (folder.isEmpty()) {
        QString error;
        folder = systemResultsFolder(error);
        if (!error.isEmpty()) {
            printLine(error);
            return EXIT_FAILURE;
        }
    }

    int caught = 0;
    const int code = runWindows(argc, argv, folder, atEnd, caught);
    if (caught) {
        // Ended by a signal: say so in the exit status, as the default action would.
        std::signal(caught, SIG_DFL);
        std::raise(caught);
    }
    return code;
}
