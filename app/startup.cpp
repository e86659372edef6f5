#include "app/startup.h"

#include "app/commandline.h"
#include "app/sessionbus.h"
#include "frame/application.h"
#include "frame/form.h"
#include "quiz/windowset.h"
#include "results/deliver.h"
#include "results/prepare.h"
#include "results/results.h"
#include "results/summary.h"

#include <QApplication>
#include <QGuiApplication>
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
        std::fprintf(stderr, "%s\nThe quiz cannot start: no display could be opened.\n", qPrintable(message));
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

// The results folder the school set for every machine, or none.
QString systemResultsFolder()
{
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("conf"), readWholeValues, writeNothing);
    const QSettings settings(format, QSettings::SystemScope, QStringLiteral("arithquiz"), QStringLiteral("arithquiz"));
    return settings.value(QStringLiteral("results/folder")).toString();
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

int runWindows(int &argc, char **argv, const QString &resultsFolder,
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
    Application.SetName(kProgramName, QStringLiteral("ru.school.ArithmeticQuiz"));
    Application.SetIcon({QStringLiteral(":/assets/icon-16.rgba"), QStringLiteral(":/assets/icon-24.rgba"),
                         QStringLiteral(":/assets/icon-32.rgba"), QStringLiteral(":/assets/icon-48.rgba")});
    Application.SetShowMainFormFirst(true);
    TWindowSet Forms(Application);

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
        if (!line.Xlsx.isEmpty() || !line.Pdf.isEmpty()) {
            // The report's fonts need a GUI application, never a display.
            qputenv("QT_QPA_PLATFORM", "offscreen");
            QGuiApplication application(argc, argv);
            const int status = WriteSummaryFiles(line.Summary, line.Xlsx, line.Pdf, errors);
            std::fwrite(errors.constData(), 1, std::size_t(errors.size()), stderr);
            return status;
        }
        const int status = PrintSummary(line.Summary, line.Csv ? TSummaryFormat::Csv : TSummaryFormat::Table,
                                        out, errors);
        std::fwrite(errors.constData(), 1, std::size_t(errors.size()), stderr);
        std::fwrite(out.constData(), 1, std::size_t(out.size()), stdout);
        return status;
    }
    case TCommandLine::TAction::InitResults: {
        const TPrepareReport report = PrepareResultsFolder(line.InitResults);
        std::fwrite(report.Errors.constData(), 1, std::size_t(report.Errors.size()), stderr);
        std::fwrite(report.Out.constData(), 1, std::size_t(report.Out.size()), stdout);
        return report.Status;
    }
    case TCommandLine::TAction::Deliver:
        return runDelivery(line.Results.isEmpty() ? systemResultsFolder() : line.Results, line.Outbox);
    case TCommandLine::TAction::Run:
        break;
    }

    const QByteArray platform = PreferredPlatform([](const char *name) { return qgetenv(name); });
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
    const QString folder = line.Results.isEmpty() ? systemResultsFolder() : line.Results;

    int caught = 0;
    const int code = runWindows(argc, argv, folder, atEnd, caught);
    if (caught) {
        // Ended by a signal: say so in the exit status, as the default action would.
        std::signal(caught, SIG_DFL);
        std::raise(caught);
    }
    return code;
}
