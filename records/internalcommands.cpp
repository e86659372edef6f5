/*
 * Builds the command lines as byte strings, the program first, with paths in the file system's own
 * encoding so that they reach the new process unchanged. The three builders return lists that own
 * their bytes; ArgvOf then lends pointers into such a list for the spawn.
 */
#include "records/internalcommands.h"

#include <QFile>

QByteArray InternalOption(const char *name)
{
    return QByteArrayLiteral("--") + name;
}

std::vector<QByteArray> DeliverCommand(const QString &program, const QString &outbox, const QString &folder)
{
    std::vector<QByteArray> command{QFile::encodeName(program), InternalOption(NInternalCommand::kDeliver),
                                    InternalOption(NInternalCommand::kOutbox), QFile::encodeName(outbox)};
    if (!folder.isEmpty()) {
        command.push_back(InternalOption(NInternalCommand::kResults));
        command.push_back(QFile::encodeName(folder));
    }
    return command;
}

std::vector<QByteArray> ReadFolderCommand(const QString &program, const QString &folder)
{
    return {QFile::encodeName(program), InternalOption(NInternalCommand::kReadFolder), QFile::encodeName(folder)};
}

std::vector<QByteArray> CourierCommand(const QString &program, const QString &outbox, const QString &record,
                                       const QString &folder)
{
    // The three values after the option are told apart by position alone, so an empty folder still
    // takes its place.
    return {QFile::encodeName(program), InternalOption(NInternalCommand::kCourier), QFile::encodeName(outbox),
            QFile::encodeName(record), QFile::encodeName(folder)};
}

std::vector<char *> ArgvOf(std::vector<QByteArray> &arguments)
{
    // The pointers stay good only while `arguments` lives and is not changed.
    std::vector<char *> argv;
    for (QByteArray &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    return argv;
}
