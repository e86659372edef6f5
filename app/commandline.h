// The program's command line and its choice of window system, both settled
// before the application object exists: --help, --version and --summary need
// no display, and the platform must be chosen before Qt opens one.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

struct TCommandLine {
    enum class TAction {
        Run,
        Help,
        Version,
        Summary,
        Lesson,
        Teacher,
        InitResults,
        Deliver,
        CheckQuestions,
        ExportQuestions,
        Error
    };
    TAction Action = TAction::Run;
    QString Results;     // --results DIR: the folder the records are delivered into
    QString InitResults; // --init-results DIR: the folder to prepare
    QString Outbox;      // --outbox DIR with --deliver: the records of DIR, not the user's own
    QString Questions;   // --questions FILE (running) or --check-questions FILE: a teacher's question set
    int Minutes = 0;     // --minutes N: the time limit; 0 when not given
    QString Export;      // --export-questions DIR: where the built-in set goes as a GIFT file
    QString Summary;     // --summary DIR: the folder whose records make the class table
    QString Lesson;      // --lesson DIR: the folder whose quizzes of today make the lesson table
    bool Csv = false;
    QString Xlsx;    // --xlsx FILE: with --summary, the workbook to write instead of printing
    QString Pdf;     // --pdf FILE: with --summary, the printed report to write instead of printing
    QString Teacher; // --teacher [DIR]: the folder the teacher's window opens, empty for the default
    QStringList Sets; // --set FILE, any number of times, with --summary or --teacher: question sets the records were made with
    QString Error;   // one line saying what is wrong, for TAction::Error, in the user's language
};

// `arguments` as the program got them, the program's own path first. Qt's
// own options (-platform, -display, -style, ...) are accepted and left to Qt.
// A relative --results folder is made absolute from the current folder.
TCommandLine ParseCommandLine(const QStringList &arguments);

// The short usage that --help prints, in the user's language.
QString UsageText();

// The line on stderr for a command line that is refused.
QString CommandLineErrorLine(const QString &error);

// The platform plugin the program asks Qt for, or empty to leave Qt's own
// choice. Only X11 lets a program place its windows, so on a Wayland session
// with an X server beside it (XWayland) the program runs on X11, unless the
// user chose a platform with QT_QPA_PLATFORM. `env` reads a variable.
QByteArray PreferredPlatform(const std::function<QByteArray(const char *)> &env);
