/*
 * Hands one file's bytes to a child process and brings its one-line outcome back. The constructor
 * puts the bytes in a memory file that becomes the child's standard input; there RunFileWriter
 * reads them to the end, calls WriteTeacherFile and answers through a pipe. TakeOutcome gathers
 * that answer without blocking, over as many calls as it takes. The two sides share only the
 * layout of the answer line, so a change to it must be made in both.
 */
#include "reports/filewriter.h"

#include "records/safeio.h"

#include <QFile>
#include <QList>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

int RunFileWriter(const QString &target)
{
    signal(SIGPIPE, SIG_IGN); // a window that is gone: the file is still written
    QByteArray bytes;
    char chunk[65536];
    while (true) {
        const ssize_t n = read(STDIN_FILENO, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        // A failed read leaves before the target is touched, so a cut-off input never replaces the
        // teacher's file.
        if (n < 0)
            return 1;
        if (n == 0)
            break;
        bytes.append(chunk, n);
    }
    const TTeacherFileOutcome outcome = WriteTeacherFile(target, bytes);
    // "STATUS ERRNO WRITER-ERROR\n"
    const QByteArray answer = QByteArray::number(int(outcome.Status)) + ' ' + QByteArray::number(outcome.Errno) + ' '
        + outcome.WriterError.toUtf8().replace('\n', ' ') + '\n';
    // Whether this answer gets through does not change the exit status, which speaks of the file
    // alone.
    WriteAll(STDOUT_FILENO, answer);
    return outcome.Written() ? 0 : 1;
}

// m_pid and m_out are set only at the end, so each early return leaves both at -1: Started() is
// false and TakeOutcome() reports ECHILD.
TFileWriterProcess::TFileWriterProcess(const QString &program, const QString &target, const QByteArray &bytes)
{
    // The input is a file in memory, filled before the writer starts: no
    // pipe to feed, so nothing here waits for the writer.
    const int input = memfd_create("arithquiz-teacher-file", MFD_CLOEXEC);
    if (input < 0)
        return;
    // The child shares this descriptor's offset, which the writing left at the end; without the
    // rewind it would read nothing.
    if (!WriteAll(input, bytes) || lseek(input, 0, SEEK_SET) != 0) {
        ::close(input);
        return;
    }
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        ::close(input);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A session of its own: the window's terminal or process group going does not reach it.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    const QByteArray path = QFile::encodeName(program);
    const QByteArray file = QFile::encodeName(target);
    char *argv[] = {const_cast<char *>(path.constData()), const_cast<char *>("--write-file"),
                    const_cast<char *>(file.constData()), nullptr};
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, path.constData(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(input);
    ::close(out[1]);
    // The parent's copy of the pipe's write end is closed by now; kept open, it would stop
    // TakeOutcome from ever seeing the end of a writer that died.
    if (failed != 0) {
        ::close(out[0]);
        return;
    }
    m_pid = pid;
    m_out = out[0];
    fcntl(m_out, F_SETFL, fcntl(m_out, F_GETFL) | O_NONBLOCK);
}

TFileWriterProcess::~TFileWriterProcess()
{
    if (m_pid > 0)
        waitpid(m_pid, nullptr, WNOHANG); // one still at work is reaped by the system once this process ends
    if (m_out >= 0)
        ::close(m_out);
}

std::optional<TTeacherFileOutcome> TFileWriterProcess::TakeOutcome()
{
    if (m_out < 0) {
        TTeacherFileOutcome none;
        none.Errno = ECHILD;
        return none;
    }
    char chunk[4096];
    bool ended = false;
    while (true) {
        const ssize_t n = read(m_out, chunk, sizeof chunk);
        if (n > 0) {
            m_answer.append(chunk, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // Only 0 means that the writer's end is closed; a negative result here is usually EAGAIN,
        // nothing to read yet.
        ended = n == 0;
        break;
    }
    const qsizetype end = m_answer.indexOf('\n');
    // Part of a line stays in m_answer for the next call.
    if (end < 0 && !ended)
        return std::nullopt;
    waitpid(m_pid, nullptr, WNOHANG);
    TTeacherFileOutcome outcome;
    const QList<QByteArray> parts = m_answer.left(end).split(' ');
    if (end < 0 || parts.size() < 3) {
        outcome.Errno = ECHILD; // ended without answering
        return outcome;
    }
    const int status = parts[0].toInt();
    if (status < int(TTeacherFileStatus::Written) || status > int(TTeacherFileStatus::Failed)) {
        outcome.Errno = ECHILD;
        return outcome;
    }
    outcome.Status = TTeacherFileStatus(status);
    outcome.Errno = parts[1].toInt();
    // In "1 28 disk is full" the text starts at 1 + 2 + 2 = 5; it is cut from m_answer because
    // split() broke it at its own spaces.
    const qsizetype text = parts[0].size() + parts[1].size() + 2; // after "STATUS ERRNO "
    outcome.WriterError = QString::fromUtf8(m_answer.mid(text, end - text));
    return outcome;
}
