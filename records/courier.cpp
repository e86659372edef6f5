#include "records/courier.h"

#include "records/deliver.h"
#include "records/internalcommands.h"
#include "records/live.h"
#include "records/safeio.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

bool sendMessage(int fd, const QByteArray &message)
{
    return fd >= 0 && send(fd, message.constData(), std::size_t(message.size()), MSG_NOSIGNAL | MSG_DONTWAIT) == message.size();
}

// What a writer child says on its pipe.
enum TWritten : char { Written = 'w', Away = 'a', NoLiveFolder = 'n' };

constexpr qint64 kRetryMs = 5000;     // a share away is tried again after this
constexpr qint64 kLastWordMs = 30000; // the ended quiz's last progress is tried this long

// The child: writes the progress into FOLDER/live/NAME and says how it went.
// The courier runs one thread only (no application object, no worker), so
// its child may allocate as any process does.
// An ended quiz's progress whose record is in by then goes again: the
// delivery removes it after placing the record, and whichever of the two
// comes second sees the other's work.
[[noreturn]] void writeInChild(int answer, const QByteArray &folder, const QByteArray &name, const QByteArray &data,
                               bool ended)
{
    const int dir = OpenFolderPath(folder);
    char said = Away;
    if (dir >= 0) {
        const int live = openat(dir, kLiveFolderName, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat record;
        if (live >= 0) {
            said = ReplaceAt(live, name, data) == TDeliveryFailure::None ? Written : Away;
            if (said == Written && ended && fstatat(dir, name.constData(), &record, AT_SYMLINK_NOFOLLOW) == 0)
                UnlinkClosed(live, name.constData()); // written a moment ago
        }
        else if (errno == ENOENT && CheckPrepared(dir) == TDeliveryFailure::None)
            said = NoLiveFolder; // prepared by a version before the lesson view
    }
    [[maybe_unused]] const ssize_t n = write(answer, &said, 1);
    _exit(0);
}

class TCourier {
public:
    TCourier(const QString &outbox, const QString &name, const QString &folder)
        : m_outbox(outbox)
        , m_name(QFile::encodeName(name))
        , m_folder(QFile::encodeName(folder))
        , m_beatMs(HeartbeatSeconds(LessonSilenceSeconds()) * 1000LL)
    {
    }

    int Run()
    {
        while (!Done()) {
            pollfd watch[2] = {{m_quizGone ? -1 : STDIN_FILENO, POLLIN, 0}, {m_writer, POLLIN, 0}};
            const int ready = poll(watch, 2, int(WaitMs()));
            if (ready < 0 && errno != EINTR)
                return 1;
            if (ready > 0 && (watch[0].revents & (POLLIN | POLLHUP | POLLERR)))
                Receive();
            if (ready > 0 && (watch[1].revents & (POLLIN | POLLHUP | POLLERR)))
                WriterAnswered();
            MaybeWrite();
        }
        // Killed, not ended: the record is as the quiz left it, ended early,
        // and its lock went with the quiz. Each goes to its own folder.
        if (m_killed) {
            TDeliveryPlace place;
            place.Outbox = m_outbox;
            DeliverOutbox(place);
        }
        return 0;
    }

private:
    void Receive()
    {
        char buffer[65536];
        const ssize_t n = recv(STDIN_FILENO, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        if (n <= 0) {
            QuizGone();
            return;
        }
        const QByteArray message(buffer, n);
        const QByteArray body = message.mid(1);
        switch (message.front()) {
        case 'P':
        case 'F':
            if (const std::optional<TLiveProgress> progress = LiveFromJson(body)) {
                m_latest = progress;
                ++m_version;
                m_final = m_final || message.front() == 'F';
                if (m_final)
                    m_endedAt = nowMs();
            }
            break;
        case 'T':
            if (m_latest) {
                m_latest->Seconds = std::max(m_latest->Seconds, body.toInt());
                m_ticked = true;
            }
            break;
        default:
            break;
        }
    }

    // The quiz's end without its last word: killed, unless the outbox's
    // record says the score was final (the word lost on a full socket) or
    // the record has gone already (delivered).
    void QuizGone()
    {
        m_quizGone = true;
        m_endedAt = nowMs();
        if (!m_final && m_latest) {
            QFile kept(m_outbox + u'/' + QFile::decodeName(m_name));
            const std::optional<TQuizRecord> record =
                kept.open(QIODevice::ReadOnly) ? RecordFromJson(kept.read(kLargestRecordFile)) : std::nullopt;
            if (record && record->End != TQuizEnd::EndedEarly) {
                m_latest->State = record->End == TQuizEnd::Finished ? TLiveState::Finished : TLiveState::TimeOut;
                m_latest->Score = std::clamp(record->Score, 0, m_latest->Questions);
            } else {
                m_latest->State = TLiveState::EndedEarly;
                m_killed = kept.exists();
            }
            ++m_version;
        }
        m_final = true;
    }

    void MaybeWrite()
    {
        if (m_writer >= 0 || !m_latest || m_givenUp || nowMs() < m_nextTry)
            return;
        const bool changed = m_version != m_writtenVersion;
        const bool beat = m_ticked && nowMs() - m_lastWrite >= m_beatMs;
        if (changed || beat)
            StartWriter();
    }

    void StartWriter()
    {
        int answer[2];
        if (pipe2(answer, O_CLOEXEC) != 0) {
            m_nextTry = nowMs() + kRetryMs;
            return;
        }
        const QByteArray data = LiveToJson(*m_latest);
        const pid_t child = fork();
        if (child == 0) {
            close(answer[0]);
            writeInChild(answer[1], m_folder, m_name, data, m_latest->State != TLiveState::Running);
        }
        close(answer[1]);
        if (child < 0) {
            close(answer[0]);
            m_nextTry = nowMs() + kRetryMs;
            return;
        }
        m_writer = answer[0];
        m_writerPid = child;
        m_writingVersion = m_version;
        m_ticked = false;
    }

    void WriterAnswered()
    {
        char said = Away;
        if (read(m_writer, &said, 1) != 1)
            said = Away;
        close(m_writer);
        m_writer = -1;
        waitpid(m_writerPid, nullptr, 0); // it has answered: it ends now
        if (said == Written) {
            m_writtenVersion = m_writingVersion;
            m_lastWrite = nowMs();
        } else if (said == NoLiveFolder) {
            m_givenUp = true;
        } else {
            m_nextTry = nowMs() + kRetryMs;
        }
    }

    bool Done() const
    {
        if (!m_final)
            return false;
        const bool written = m_givenUp || !m_latest || m_writtenVersion == m_version;
        if (written && m_writer < 0)
            return true;
        // A share that keeps the last word from going: given up after a while,
        // the writer (stuck on the share or not) left behind.
        return nowMs() - m_endedAt > kLastWordMs;
    }

    qint64 WaitMs() const
    {
        if (m_final)
            return 200;
        if (m_writer >= 0 || !m_latest)
            return 1000;
        const qint64 now = nowMs();
        const qint64 next = std::max(m_nextTry, m_lastWrite + m_beatMs);
        return std::clamp<qint64>(next - now, 50, 1000);
    }

    QString m_outbox;
    QByteArray m_name;
    QByteArray m_folder;
    qint64 m_beatMs;
    std::optional<TLiveProgress> m_latest;
    quint64 m_version = 0;
    quint64 m_writtenVersion = 0;
    quint64 m_writingVersion = 0;
    bool m_ticked = false;
    bool m_final = false;
    bool m_quizGone = false;
    bool m_killed = false;
    bool m_givenUp = false;
    qint64 m_lastWrite = -1000000;
    qint64 m_nextTry = 0;
    qint64 m_endedAt = 0;
    int m_writer = -1;
    pid_t m_writerPid = -1;
};

} // namespace

int StartCourierProcess(const QString &program, const QString &outbox, const QString &name, const QString &folder,
                        qint64 *pid)
{
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A session of its own: a signal to the quiz's process group does not
    // end it; the end of the quiz's socket does.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    std::vector<QByteArray> command = CourierCommand(program, outbox, name, folder);
    const std::vector<char *> argv = ArgvOf(command);
    pid_t child = 0;
    const int failed = posix_spawn(&child, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(ends[1]);
    if (failed) {
        close(ends[0]);
        return -1;
    }
    if (pid)
        *pid = child;
    return ends[0];
}

bool SendProgress(int courier, const TLiveProgress &progress)
{
    return sendMessage(courier, 'P' + LiveToJson(progress));
}

bool SendTick(int courier, int seconds)
{
    return sendMessage(courier, 'T' + QByteArray::number(seconds));
}

bool SendFinal(int courier, const TLiveProgress &progress)
{
    return sendMessage(courier, 'F' + LiveToJson(progress));
}

int RunCourier(const QString &outbox, const QString &name, const QString &folder)
{
    signal(SIGPIPE, SIG_IGN);
    return TCourier(outbox, name, folder).Run();
}
