#include "app/launch.h"

#include "app/commandline.h"

#include "frame/texts.h"
#include "records/schoolsettings.h"

#include <QDir>
#include <QList>

#include <cstdio>
#include <cstdlib>
#include <utility>

void PrintLine(const QString &line)
{
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
}

QStringList ProgramArguments(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

std::optional<int> AnswerAtOnce(const TCommandLine &line, const char *program)
{
    switch (line.Action) {
    case TCommandLine::TAction::Help:
        std::fputs(UsageText().toUtf8().constData(), stdout);
        return EXIT_SUCCESS;
    case TCommandLine::TAction::Version:
        std::printf("%s %s\n", program, ARITHQUIZ_VERSION);
        return EXIT_SUCCESS;
    case TCommandLine::TAction::Error:
        PrintLine(CommandLineErrorLine(line.Error));
        return 2;
    default:
        return std::nullopt;
    }
}

namespace {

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
        PrintLine(display.isEmpty()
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

} // namespace

void HoldQtMessages()
{
    g_qtHandler = qInstallMessageHandler(holdingHandler);
}

void PassQtMessages()
{
    qInstallMessageHandler(g_qtHandler);
    passHeldMessages();
}

// The results folder the school set for every machine, or none. A relative
// one would be taken from whatever folder the program happens to start in, so
// it is refused: `error` says so, and the result is empty.
QString SystemResultsFolder(QString &error)
{
    const QSettings settings = SchoolSettings();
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

