/*
 * Finds the teacher's program in this program's own folder through Linux's /proc and runs it in
 * place of this process, with only the first argument changed.
 */
#include "app/handover.h"

#include "app/launch.h"
#include "frame/texts.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

QString TeacherProgram()
{
    // The folder of this very program, whatever name or link it was started by.
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return QFileInfo(self).absolutePath() + QStringLiteral("/arithquiz-teacher");
}

int HandOverToTeacher(int argc, char **argv)
{
    const QByteArray program = QFile::encodeName(TeacherProgram());
    std::vector<char *> arguments(argv, argv + argc);
    arguments[0] = const_cast<char *>(program.constData());
    // execv() finds the end of the list by this null pointer.
    arguments.push_back(nullptr);
    execv(program.constData(), arguments.data());
    // Reached only when execv() failed; saved first because the calls below may change errno.
    const int error = errno;
    PrintLine(Say("RunQuiz", "arithquiz: the teacher's program %1 cannot be started: %2")
                  .arg(QFile::decodeName(program), QString::fromLocal8Bit(std::strerror(error))));
    return EXIT_FAILURE;
}
