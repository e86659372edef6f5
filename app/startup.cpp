#include "app/startup.h"

#include "app/commandline.h"
#include "app/handover.h"
#include "app/launch.h"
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
#include "records/courier.h"
#include "records/deliver.h"
#include "records/internalcommands.h"
#include "records/prepare.h"
#include "records/results.h"
#include "records/schoolsettings.h"

#include <QApplication>
#include <QGuiApplication>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSessionManager>
#include <QSettings>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QSysInfo>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <utility>

namespace {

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


// `folder`: for records that do not say which folder they were kept for;
// `explicitly` (given on the command line): also for those kept for a
// folder that no longer exists.
int runDelivery(const QString &folder, bool explicitly, const QString &outbox)
{
    QCoreApplication::setApplicationName(kProgramName);
    TDeliveryPlace place;
    place.Outbox = outbox.isEmpty() ? OutboxFolder() : outbox;
    place.Folder = folder;
    place.Redirect = explicitly;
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
    const QSettings settings = SchoolSettings();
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
int refuseSet(TApplication &application, const QString &headline, const QStringList &problems)
{
    for (const QString &problem : problems)
        std::fprintf(stderr, "%s\n", problem.toUtf8().constData());
    application.UseQtTexts(); // its button is Qt's
    // Plain text only: the lines quote the set's file.
    TRefusal box(QStringLiteral("Тест"), headline, problems);
    box.exec();
    return EXIT_FAILURE;
}

namespace {

// libpng writes its own English line about a damaged picture straight to
// stderr, beside the check's Russian line that says the same. While a set is
// read for the check, stderr goes to a file of its own; what else was written
// there is passed on afterwards.
class TWithoutLibpngLines {
public:
    TWithoutLibpngLines()
        : m_file(std::tmpfile())
    {
        std::fflush(stderr);
        if (m_file)
            m_saved = dup(STDERR_FILENO);
        if (m_saved >= 0 && dup2(fileno(m_file), STDERR_FILENO) < 0) {
            close(m_saved);
            m_saved = -1;
        }
    }
    ~TWithoutLibpngLines()
    {
        if (m_saved >= 0) {
            std::fflush(stderr);
            dup2(m_saved, STDERR_FILENO);
            close(m_saved);
            std::rewind(m_file);
            char line[4096];
            while (std::fgets(line, sizeof line, m_file))
                if (std::strncmp(line, "libpng ", 7) != 0)
                    std::fputs(line, stderr);
        }
        if (m_file)
            std::fclose(m_file);
    }
    TWithoutLibpngLines(const TWithoutLibpngLines &) = delete;
    TWithoutLibpngLines &operator=(const TWithoutLibpngLines &) = delete;

private:
    std::FILE *m_file;
    int m_saved = -1;
};

} // namespace

// Where the teacher reads what the check's lines mean: the line after them.
constexpr const char *kCheckGuide =
    "Что значат эти строки и что исправить: «Руководство учителя», раздел «Сообщения проверки» "
    "(клавиша F1 в окне «Результаты теста», или /usr/share/doc/arithquiz/guide/questions.html#check).";

// The check before the lesson measures the texts at the design fonts, which
// takes fonts but no display.
int CheckQuestions(int &argc, char **argv, const QString &file)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    HoldQtMessages();
    QApplication qt(argc, argv);
    QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation); // its warning dropped, as at start-up
    PassQtMessages();
    const TLoadedSet loaded = [&file] {
        const TWithoutLibpngLines quiet;
        return LoadQuestionSet(file);
    }();
    // Every problem at once, errors and notices in the file's order, and
    // after them where the guide explains them.
    for (const QString &problem : ProblemLines(file, loaded.Problems))
        std::printf("%s\n", problem.toUtf8().constData());
    if (!loaded.Problems.empty())
        std::printf("%s\n", kCheckGuide);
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
    HoldQtMessages();
    QApplication qt(argc, argv);
    // Asked for while Qt's warning about a missing XDG_RUNTIME_DIR is dropped.
    const QString runtimeFolder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    PassQtMessages();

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
            PrintLine(Say("RunQuiz",
                          "arithquiz: a quiz is already running on this display but does not answer "
                          "(its lock: %1)")
                          .arg(single->LockPath()));
            return EXIT_FAILURE;
        case TSingleInstance::TStart::NoLock:
            // The quiz still runs: a pupil is not kept from it by the runtime folder.
            PrintLine(Say("RunQuiz", "arithquiz: cannot make the lock %1; a second quiz on this display "
                                     "will not be noticed")
                          .arg(single->LockPath()));
            single.reset();
            break;
        }
    }
    // Its answers come while the fonts are read for the application object.
    TSessionBusLookup sessionBus;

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
    sessionBus.Finish(); // before the first window

    TQuizChoice choice;
    choice.Minutes = sets.Minutes;
    TLoadedSet loaded;
    if (!sets.Problems.isEmpty()) {
        QStringList lines;
        for (const QString &problem : sets.Problems)
            lines << sets.SettingsFile + QStringLiteral(": ") + problem;
        return refuseSet(Application, QStringLiteral("Тест не начать: ошибка в настройках %1. Пригласите учителя!")
                             .arg(QFileInfo(sets.SettingsFile).fileName()),
                         lines);
    }
    if (!sets.File.isEmpty()) {
        loaded = LoadQuestionSet(sets.File);
        if (!loaded.Good())
            return refuseSet(Application, QStringLiteral("Тест не начать: набор вопросов %1 с ошибками. Пригласите учителя!")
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

} // namespace

int RunQuiz(int &argc, char **argv, const std::function<void(const TWindowSet &)> &atEnd)
{
    // The courier a quiz starts at Start (records/courier.h), spoken to
    // through its standard input; not for people, so not among the options.
    if (argc == 5 && argv[1] == InternalOption(NInternalCommand::kCourier))
        return RunCourier(QFile::decodeName(argv[2]), QFile::decodeName(argv[3]), QFile::decodeName(argv[4]));
    // app/arithquiz_ru.ts: the command line and the lines on stderr in Russian.
    LoadProgramTexts(QStringLiteral("arithquiz"));
    const QStringList arguments = ProgramArguments(argc, argv);
    const TCommandLine line = ParseCommandLine(arguments);
    if (const std::optional<int> answered = AnswerAtOnce(line, "arithquiz"))
        return *answered;
    switch (line.Action) {
    case TCommandLine::TAction::CheckQuestions:
        return CheckQuestions(argc, argv, line.Questions);
    case TCommandLine::TAction::ExportQuestions:
        return ExportQuestions(line.Export);
    case TCommandLine::TAction::Summary:
    case TCommandLine::TAction::Lesson:
    case TCommandLine::TAction::Teacher:
        // The teacher's side is a program of its own.
        return HandOverToTeacher(argc, argv);
    case TCommandLine::TAction::InitResults: {
        const TPrepareReport report = PrepareResultsFolder(line.InitResults);
        std::fwrite(report.Errors.constData(), 1, std::size_t(report.Errors.size()), stderr);
        std::fwrite(report.Out.constData(), 1, std::size_t(report.Out.size()), stdout);
        return report.Status;
    }
    case TCommandLine::TAction::Deliver:
    {
        QString error;
        const QString folder = line.Results.isEmpty() ? SystemResultsFolder(error) : line.Results;
        if (!error.isEmpty())
            PrintLine(error); // the records that name their folder still go there
        return runDelivery(folder, !line.Results.isEmpty(), line.Outbox);
    }
    case TCommandLine::TAction::Run:
        break;
    case TCommandLine::TAction::Help:
    case TCommandLine::TAction::Version:
    case TCommandLine::TAction::Error:
        break; // answered above
    }

    const QByteArray platform = PreferredPlatform([](const char *name) { return qgetenv(name); });
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
    QString folder = line.Results;
    if (folder.isEmpty()) {
        QString error;
        folder = SystemResultsFolder(error);
        if (!error.isEmpty()) {
            PrintLine(error);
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
