// The command lines the programs start each other with, not for people: the
// delivery (`arithquiz --deliver --outbox OUTBOX [--results FOLDER]`, started
// by the outbox; without a folder each record goes to the one it was kept for) and the teacher's window's folder reader
// (`arithquiz-teacher --read-folder FOLDER`), and the courier of a quiz's
// progress (`arithquiz --courier OUTBOX RECORD FOLDER`). Both the side that builds one
// and the side that reads it (app/) take the names from here.
#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace NInternalCommand {
// Option names, without their dashes (as QCommandLineOption takes them).
inline constexpr char kDeliver[] = "deliver";
inline constexpr char kResults[] = "results";
inline constexpr char kOutbox[] = "outbox";
inline constexpr char kReadFolder[] = "read-folder";
inline constexpr char kCourier[] = "courier";
} // namespace NInternalCommand

// "--NAME" for one of the names above.
QByteArray InternalOption(const char *name);

// The arguments, program first, in the file names' own encoding.
std::vector<QByteArray> DeliverCommand(const QString &program, const QString &outbox, const QString &folder = {});
std::vector<QByteArray> ReadFolderCommand(const QString &program, const QString &folder);
// `arithquiz --courier OUTBOX RECORD FOLDER`: a quiz's progress carried to the folder.
std::vector<QByteArray> CourierCommand(const QString &program, const QString &outbox, const QString &record,
                                       const QString &folder);

// An argv for posix_spawn: pointers into `arguments`, ending with nullptr.
std::vector<char *> ArgvOf(std::vector<QByteArray> &arguments);
