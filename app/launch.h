// What both programs, the pupil's and the teacher's, do as they start: one
// line of their own on stderr, Qt's messages held back while the application
// object is made, and the school's results folder.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

struct TCommandLine;

// One line on stderr, in the terminal's encoding.
void PrintLine(const QString &line);

// The arguments as the program got them, in the terminal's encoding.
QStringList ProgramArguments(int argc, char **argv);

// What either program answers the same way without starting anything:
// --help, --version (`program` is the name it gives) and a refused command
// line, each with its exit status; nothing for the rest.
std::optional<int> AnswerAtOnce(const TCommandLine &line, const char *program);

// Around making the application object: what Qt says meanwhile is held
// back, and when no display can be opened the program says so in one line
// and ends with status 1. PassQtMessages() passes on what was held.
void HoldQtMessages();
void PassQtMessages();

// The results folder the school set for every machine (results/folder), or
// none. A relative one would be taken from whatever folder the program
// happens to start in, so it is refused: `error` says so, and the result is
// empty.
QString SystemResultsFolder(QString &error);

// The name the program's windows, data folder and outbox go by.
inline const QString kProgramName = QStringLiteral("ArithmeticQuiz");
