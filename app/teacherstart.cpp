#include "app/teacherstart.h"

#include "app/commandline.h"
#include "app/launch.h"
#include "frame/application.h"
#include "frame/texts.h"
#include "records/internalcommands.h"
#include "reports/analysis.h"
#include "reports/filewriter.h"
#include "reports/folderreader.h"
#include "reports/heartbeat.h"
#include "reports/marks.h"
#include "reports/sets.h"
#include "reports/lesson.h"
#include "reports/summary.h"
#include "teacher/folderwatch.h"
#include "teacher/teacherwindow.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

// How long --summary waits for a folder that has stopped answering.
constexpr int kSummaryQuietLimitMs = 10000;

int runSummary(int &argc, char **argv, const TCommandLine &line)
{
    // The folder is read in a child process: on a share that stops
    // answering, the teacher gets a line and the prompt back.
    const std::optional<int> status = RunWithHeartbeat(kSummaryQuietLimitMs, [&] {
        QByteArray out;
        QByteArray errors;
        if (!line.Xlsx.isEmpty() || !line.Pdf.isEmpty()) {
            // The report's fonts need a GUI application, never a display.
            qputenv("QT_QPA_PLATFORM", "offscreen");
            QGuiApplication application(argc, argv);
            const int written = WriteSummaryFiles(line.Summary, line.Xlsx, line.Pdf, errors, line.Sets);
            std::fwrite(errors.constData(), 1, std::size_t(errors.size()), stderr);
            return written;
        }
        const int printed =
            PrintSummary(line.Summary, line.Csv ? TSummaryFormat::Csv : TSummaryFormat::Table, out, errors, line.Sets);
        std::fwrite(errors.constData(), 1, std::size_t(errors.size()), stderr);
        std::fwrite(out.constData(), 1, std::size_t(out.size()), stdout);
        return printed;
    });
    if (!status)
        PrintLine(Say("RunQuiz", "arithquiz: the folder %1 has not answered for %2 s (a network share that "
                                  "hangs?): no report was made")
                      .arg(line.Summary)
                      .arg(kSummaryQuietLimitMs / 1000));
    return status.value_or(EXIT_FAILURE);
}

// Today's lesson of a folder, once, read as --summary reads.
int runLesson(const QString &folder)
{
    const std::optional<int> status = RunWithHeartbeat(kSummaryQuietLimitMs, [&] {
        QByteArray out;
        QByteArray errors;
        const int printed = PrintLesson(folder, out, errors);
        std::fwrite(errors.constData(), 1, std::size_t(errors.size()), stderr);
        std::fwrite(out.constData(), 1, std::size_t(out.size()), stdout);
        return printed;
    });
    if (!status)
        PrintLine(Say("RunQuiz", "arithquiz: the folder %1 has not answered for %2 s (a network share that "
                                  "hangs?): no lesson table was made")
                      .arg(folder)
                      .arg(kSummaryQuietLimitMs / 1000));
    return status.value_or(EXIT_FAILURE);
}

// The teacher's window on `folder`; without one, on the school's configured
// folder, and with neither the window opens with the folder chooser.
int runTeacher(int &argc, char **argv, const QString &folder, const QStringList &setFiles)
{
    HoldQtMessages();
    QApplication qt(argc, argv);
    PassQtMessages();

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

    QStringList problems;
    TTeacherWindow window(outbox, std::make_shared<const TSetCatalogue>(TeacherSets(setFiles, &problems)),
                          SchoolMarkScale(&problems));
    for (const QString &problem : problems)
        PrintLine(QStringLiteral("arithquiz-teacher: %1").arg(problem));
    // The folders are read by a process of this program of their own: a
    // share that hangs holds that one, never the window's.
    window.Watch()->SetReader(QCoreApplication::applicationFilePath());
    // And the files it saves are written by one too.
    window.Saver()->SetWriter(QCoreApplication::applicationFilePath());
    window.show();
    QString error;
    const QString chosen = folder.isEmpty() ? SystemResultsFolder(error) : folder;
    if (!error.isEmpty())
        PrintLine(error);
    if (!chosen.isEmpty())
        window.Open(chosen);
    else
        QTimer::singleShot(0, &window, [&window] { window.ChooseFolder(); });
    return qt.exec();
}

} // namespace

int RunTeacherProgram(int &argc, char **argv)
{
    // The teacher's window's folder reader (reports/folderreader.h), started
    // by the window itself and spoken to through pipes; not for people, so
    // not among the options.
    if (argc == 3 && argv[1] == InternalOption(NInternalCommand::kReadFolder))
        return RunFolderReader(QFile::decodeName(argv[2]));
    // The writer of a file the window saves (reports/filewriter.h), likewise.
    if (argc == 3 && std::strcmp(argv[1], "--write-file") == 0)
        return RunFileWriter(QFile::decodeName(argv[2]));
    LoadProgramTexts(QStringLiteral("arithquiz"));
    QStringList arguments = ProgramArguments(argc, argv);
    // The program's own use, "arithquiz-teacher [DIR]", is the window:
    // "arithquiz --teacher [DIR]" as the pupil's program hands it over.
    const bool window = std::none_of(arguments.cbegin() + 1, arguments.cend(), [](const QString &argument) {
        return argument.startsWith(u'-');
    });
    if (window)
        arguments.insert(1, QStringLiteral("--teacher"));
    const TCommandLine line = ParseCommandLine(arguments);
    if (const std::optional<int> answered = AnswerAtOnce(line, "arithquiz-teacher"))
        return *answered;
    switch (line.Action) {
    case TCommandLine::TAction::Summary:
        return runSummary(argc, argv, line);
    case TCommandLine::TAction::Lesson:
        return runLesson(line.Lesson);
    case TCommandLine::TAction::Run:
    case TCommandLine::TAction::Teacher:
        break;
    default:
        // The quiz's own work (a quiz, the delivery, a folder to prepare, a set to check) is the pupil's program's.
        PrintLine(CommandLineErrorLine(
            Say("TCommandLine", "This is the teacher's program: the quiz and its options are arithquiz's.")));
        return 2;
    }
    const QByteArray platform = PreferredPlatform([](const char *name) { return qgetenv(name); });
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
    return runTeacher(argc, argv, line.Teacher, line.Sets);
}
