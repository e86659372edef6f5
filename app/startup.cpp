#include "app/startup.h"

#include "app/commandline.h"
#include "app/sessionbus.h"
#include "app/singleinstance.h"
#include "frame/application.h"
#include "frame/form.h"
#include "frame/refusal.h"
#include "frame/texts.h"
#include "quiz/plural.h"
#include "quiz/setcheck.h"
#include "quiz/setexport.h"
#include "quiz/windowset.h"
#include "results/analysis.h"
#include "results/deliver.h"
#include "results/heartbeat.h"
#include "results/prepare.h"
#include "results/results.h"
#include "results/summary.h"
#include "teacher/folderreader.h"
#include "teacher/folderwatch.h"
#include "teacher/teacherwindow.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSessionManager>
#include <QSettings>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// How long --summary waits for a folder that has stopped answering.
constexpr int kSummaryQuietLimitMs = 10000;

// The name the program's windows, data folder and outbox go by.
const QString kProgramName = QStringLiteral("ArithmeticQuiz");

// The settings file read as plain "key=value" lines under "[section]"s, each
// value the whole text after "=" (trimmed; one pair of enclosing double
// quotes taken off). Qt's own INI reading would make a list of a value with
// a comma, so "folder=/srv/results/7 А, 7 Б" would be no folder at all.
bool readWholeValues(QIODevice &device, QSettings::SettingsMap &map)
{
    QString section;
    while (!device.atEnd()) {
        const QString line = QString::fromUtf8(device.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            continue;
        QString value = line.mid(equals + 1).trimmed();
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.mid(1, value.size() - 2);
        const QString key = line.left(equals).trimmed();
        map.insert(section.isEmpty() ? key : section + u'/' + key, value);
    }
    return true;
}

bool writeNothing(QIODevice &, const QSettings::SettingsMap &)
{
    return false; // the program never writes the school's settings
}

// The school's settings file for every machine, read with whole values.
QSettings::Format schoolSettingsFormat()
{
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("conf"), readWholeValues, writeNothing);
    return format;
}

// The results folder the school set for every machine, or none. A relative
// one would be taken from whatever folder the program happens to start in, so
// it is refused: `error` says so, and the result is empty.
QString systemResultsFolder(QString &error)
{
    const QSettings settings(schoolSettingsFormat(), QSettings::SystemScope, QStringLiteral("arithquiz"),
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

int runDelivery(const QString &folder, const QString &outbox)
{
    QCoreApplication::setApplicationName(kProgramName);
    TDeliveryPlace place;
    place.Outbox = outbox.isEmpty() ? OutboxFolder() : outbox;
    place.Folder = folder;
    const TDeliveryReport report = DeliverOutbox(place);
    std::fwrite(report.Errors.constData(), 1, std::size_t(report.Errors.size()), stderr);
    std::fwrite(report.Out.constData(), 1, std::size_t(report.Out.size()), stdout);
    return report.Kept ? 1 : 0;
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
    const QSettings settings(schoolSettingsFormat(), QSettings::SystemScope, QStringLiteral("arithquiz"),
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
    // Plain text only: the lines quote the set's file.
    TRefusal box(QStringLiteral("Тест"), headline, problems);
    box.exec();
    return EXIT_FAILURE;
}

// The check before the lesson measures the texts at the design fonts, which
// takes fonts but no display.
int CheckQuestions(int &argc, char **argv, const QString &file)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    g_qtHandler = qInstallMessageHandler(holdingHandler);
    QApplication qt(argc, argv);
    QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation); // its warning dropped, as at start-up
    qInstallMessageHandler(g_qtHandler);
    passHeldMessages();
    const TLoadedSet loaded = LoadQuestionSet(file);
    // Every problem at once, errors and notices in the file's order.
    for (const QString &problem : ProblemLines(file, loaded.Problems))
        std::printf("%s\n", problem.toUtf8().constData());
    if (!loaded.Good())
        return EXIT_FAILURE;
    std::printf("%s\n", CheckSummary(loaded.Set).toUtf8().constData());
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
    Application.SetName(kProgramName, QStringLiteral("ru.school.ArithmeticQuiz"));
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
        // The quiz never looks at the results folder itself: a share that
        // hangs would hang the window. The delivery process does.
        TOutboxPlace place;
        place.Outbox = OutboxFolder();
        place.Folder = resultsFolder;
        place.Program = QCoreApplication::applicationFilePath();
        place.Machine = QSysInfo::machineHostName();
        place.Version = QStringLiteral(ARITHQUIZ_VERSION);
        TOutbox::DeliverLeftovers(place);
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
    // The folders are read by a process of this program of their own: a
    // share that hangs holds that one, never the window's.
    window.Watch()->SetReader(QCoreApplication::applicationFilePath());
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
    // The teacher's window's folder reader (teacher/folderreader.h), started
    // by the window itself and spoken to through pipes; not for people, so
    // not among the options.
    if (argc == 3 && std::strcmp(argv[1], "--read-folder") == 0)
        return RunFolderReader(QFile::decodeName(argv[2]));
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
        // The folder is read in a child process: on a share that stops
        // answering, the teacher gets a line and the prompt back.
        const std::optional<int> status = RunWithHeartbeat(kSummaryQuietLimitMs, [&] {
            QByteArray out;
            QByteArray errors;
            if (!line.Xlsx.isEmpty() || !line.Pdf.isEmpty()) {
                // The report's fonts need a GUI application, never a display.
                qputenv("QT_QPA_PLATFORM", "offscreen");
                QGuiApplication application(argc, argv);
                const int written = WriteSummaryFiles(line.Summary, line.Xlsx, line.Pdf, errors);
                std::fwrite(errors.constData(), 1, std::size_t(errors.size()), stderr);
                return written;
            }
            const int printed =
                PrintSummary(line.Summary, line.Csv ? TSummaryFormat::Csv : TSummaryFormat::Table, out, errors);
            std::fwrite(errors.constData(), 1, std::size_t(errors.size()), stderr);
            std::fwrite(out.constData(), 1, std::size_t(out.size()), stdout);
            return printed;
        });
        if (!status)
            printLine(Say("RunQuiz", "arithquiz: the folder %1 has not answered for %2 s (a network share that "
                                      "hangs?): no report was made")
                          .arg(line.Summary)
                          .arg(kSummaryQuietLimitMs / 1000));
        return status.value_or(EXIT_FAILURE);
    }
    case TCommandLine::TAction::CheckQuestions:
        return CheckQuestions(argc, argv, line.Questions);
    case TCommandLine::TAction::ExportQuestions:
        return ExportQuestions(line.Export);
    case TCommandLine::TAction::Teacher:
        break;
    case TCommandLine::TAction::InitResults: {
        const TPrepareReport report = PrepareResultsFolder(line.InitResults);
        std::fwrite(report.Errors.constData(), 1, std::size_t(report.Errors.size()), stderr);
        std::fwrite(report.Out.constData(), 1, std::size_t(report.Out.size()), stdout);
        return report.Status;
    }
    case TCommandLine::TAction::Deliver:
    {
        QString error;
        const QString folder = line.Results.isEmpty() ? systemResultsFolder(error) : line.Results;
        if (!error.isEmpty()) {
            printLine(error);
            return EXIT_FAILURE;
        }
        return runDelivery(folder, line.Outbox);
    }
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
