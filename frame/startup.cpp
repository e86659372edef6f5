#include "frame/startup.h"

#include "frame/form.h"
#include "frame/windowset.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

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

} // namespace

int RunQuiz(int &argc, char **argv, const std::function<void(const TWindowSet &)> &atEnd)
{
    g_qtHandler = qInstallMessageHandler(messageHandler);
    QApplication qt(argc, argv);
    qInstallMessageHandler(g_qtHandler);
    QGuiApplication::setDesktopFileName(QStringLiteral("ru.school.ArithmeticQuiz"));

    TApplication Application;
    Application.SetTitle(QStringLiteral("Тест"));
    TWindowSet Forms(Application);
    const int code = Application.Run();
    if (atEnd)
        atEnd(Forms);
    return code;
}
