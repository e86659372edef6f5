/*
 * Holds both ends of a pipe protocol that carries folder readings between two processes. In the
 * reader, one loop polls standard input and an inotify descriptor, answers requests with an
 * encoded reading and reports changes in between. On the window's side, an object spawns that
 * reader, gathers its output in a buffer as it arrives and cuts whole frames from it. The stream
 * carries no field tags, so encoder and decoder must handle the same fields in the same order.
 * Once the window's side marks the reader gone, it stays so, and a new object is needed.
 */
#include "reports/folderreader.h"

#include "records/internalcommands.h"

#include <QDataStream>
#include <QFile>
#include <QIODevice>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

constexpr quint32 kMaxFrame = 512u * 1024 * 1024; // far above 10,000 records of 1 MB

bool writeFrame(int fd, char type, const QByteArray &payload)
{
    QByteArray frame(1, type);
    const quint32 size = quint32(payload.size());
    // Highest byte first, as NextFrame puts it together: a size of 300 goes out as 0, 0, 1, 44.
    for (int shift = 24; shift >= 0; shift -= 8)
        frame.append(char((size >> shift) & 0xff));
    frame.append(payload);
    return WriteAll(fd, frame);
}

// What inotify says of the folder: whether it changed, and whether the watch
// went (the folder was removed or moved away).
struct TNoticed {
    bool Changed = false;
    bool WatchGone = false;
};

// Reads until nothing is queued, so a burst of events becomes one answer. The descriptor must be
// non-blocking, or the last read would hang.
TNoticed drainNotices(int notify)
{
    TNoticed noticed;
    alignas(inotify_event) char buffer[4096];
    while (true) {
        const ssize_t n = read(notify, buffer, sizeof buffer);
        if (n <= 0)
            return noticed;
        for (ssize_t at = 0; at < n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            noticed.Changed = true;
            // The kernel sends IN_IGNORED when a watch is removed. Which of the watches it was is
            // not kept.
            noticed.WatchGone = noticed.WatchGone || (event->mask & IN_IGNORED);
            // Events vary in length: the fixed header is followed by len bytes of name, padding
            // included.
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
}

} // namespace

namespace {

void encodeFiles(QDataStream &out, const std::vector<TScanRead::TFile> &files)
{
    out << quint32(files.size());
    for (const TScanRead::TFile &file : files) {
        // The has_value flag goes ahead of the optional part, so the decoder knows whether the
        // fields of a read file follow.
        out << file.Name << file.Size << file.Modified << file.NameIsUtf8 << file.Read.has_value();
        if (const std::optional<TReadEntry> &entry = file.Read)
            out << qint32(entry->Failure) << entry->Bytes << entry->ModifiedMs << entry->BirthMs
                << quint32(entry->Owner) << qint32(entry->Errno) << file.KeptFor;
    }
}

void decodeFiles(QDataStream &in, std::vector<TScanRead::TFile> &files)
{
    quint32 count = 0;
    in >> count;
    // The status check ends the loop as soon as the bytes run out, so a damaged count cannot add
    // files without end. The half-filled last entry does no harm, since DecodeScanRead then
    // refuses the whole reading.
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        TScanRead::TFile file;
        bool hasRead = false;
        in >> file.Name >> file.Size >> file.Modified >> file.NameIsUtf8 >> hasRead;
        if (hasRead) {
            TReadEntry entry;
            qint32 failure = 0;
            quint32 owner = 0;
            qint32 error = 0;
            in >> failure >> entry.Bytes >> entry.ModifiedMs >> entry.BirthMs >> owner >> error >> file.KeptFor;
            entry.Failure = TReadFailure(failure);
            entry.Owner = owner;
            entry.Errno = error;
            file.Read = std::move(entry);
        }
        files.push_back(std::move(file));
    }
}

} // namespace

// Files and Live share one layout and are told apart by order alone.
QByteArray EncodeScanRead(const TScanRead &read)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << read.Readable << read.Error;
    encodeFiles(out, read.Files);
    encodeFiles(out, read.Live);
    out << read.Decisions.FolderPrivate << qint32(read.Decisions.Trust) << read.Decisions.Bytes;
    return bytes;
}

std::optional<TScanRead> DecodeScanRead(const QByteArray &bytes)
{
    TScanRead read;
    QDataStream in(bytes);
    in >> read.Readable >> read.Error;
    decodeFiles(in, read.Files);
    decodeFiles(in, read.Live);
    qint32 trust = 0;
    in >> read.Decisions.FolderPrivate >> trust >> read.Decisions.Bytes;
    read.Decisions.Trust = trust;
    // Bytes left over are refused as well as bytes too few: either means that the two sides
    // disagree on the layout.
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return std::nullopt;
    return read;
}

int RunFolderReader(const QString &folder)
{
    signal(SIGPIPE, SIG_IGN); // a window that is gone: the write fails and the reader ends
    // Lives as long as the loop, because it remembers the size and time of each file. A new reader
    // starts with nothing known and so sends every file with a UTF-8 name in full.
    TFolderReading reading(folder);
    const QByteArray path = QFile::encodeName(folder);
    // Without inotify the descriptor is -1: poll then looks at standard input alone, and scans are
    // answered but no notices sent.
    const int notify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    bool watching = false;
    bool watchingLive = false;
    const QByteArray livePath = path + '/' + kLiveFolderName;
    constexpr uint32_t kEvents = IN_CREATE | IN_DELETE | IN_MOVE | IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB
        | IN_DELETE_SELF | IN_MOVE_SELF;
    // Input not yet ended by a newline, kept between reads, as a pipe may deliver "sc" and "an\n"
    // apart.
    QByteArray asked;
    while (true) {
        pollfd watch[2] = {{STDIN_FILENO, POLLIN, 0}, {notify, POLLIN, 0}};
        if (poll(watch, notify >= 0 ? 2 : 1, -1) < 0) {
            if (errno == EINTR)
                continue;
            return 1;
        }
        if (notify >= 0 && (watch[1].revents & POLLIN)) {
            const TNoticed noticed = drainNotices(notify);
            // Both flags drop when either watch went. Adding a watch again for a folder still
            // watched only updates the one it has, so the next scan can renew both.
            watching = watching && !noticed.WatchGone;
            watchingLive = watchingLive && !noticed.WatchGone;
            if (noticed.Changed && !writeFrame(STDOUT_FILENO, 'C', {}))
                return 0;
        }
        // A hang-up must reach the read below, whose result of 0 ends the reader; skipped here, it
        // would make poll return at once forever.
        if (!(watch[0].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        char chunk[256];
        const ssize_t n = read(STDIN_FILENO, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return 0; // the window is gone
        asked.append(chunk, n);
        qsizetype end;
        // One chunk may hold several requests, and each gets its own answer in turn. Other lines
        // are dropped without a reply.
        while ((end = asked.indexOf('\n')) >= 0) {
            const QByteArray line = asked.left(end);
            asked.remove(0, end + 1);
            if (line != "scan")
                continue;
            const TScanRead read = reading.Read();
            // Watched once the folder is there; one that comes back after
            // it was gone is watched again.
            if (read.Readable && !watching && notify >= 0)
                watching = inotify_add_watch(notify, path.constData(), kEvents) >= 0;
            // The live folder may come later than its parent: while adding the watch fails, the
            // flag stays false and the next readable scan tries again.
            if (read.Readable && !watchingLive && notify >= 0)
                watchingLive = inotify_add_watch(notify, livePath.constData(), kEvents | IN_DONT_FOLLOW) >= 0;
            if (!writeFrame(STDOUT_FILENO, 'R', EncodeScanRead(read)))
                return 0;
        }
    }
}

// On any failure the members keep their -1, so Started() is false and the destructor has nothing
// to release.
TFolderReaderProcess::TFolderReaderProcess(const QString &program, const QString &folder)
{
    // Named from the reader's view: it reads in[0] and writes out[1]. Close-on-exec keeps the
    // other ends out of it; holding in[1] itself, it would never see its input end. The copies
    // made by dup2 stay open.
    int in[2];
    int out[2];
    if (pipe2(in, O_CLOEXEC) != 0)
        return;
    if (pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A session of its own: the window's terminal or process group going
    // does not reach it; it ends when its input does.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    // Must outlive the spawn, since argv holds bare pointers.
    std::vector<QByteArray> command = ReadFolderCommand(program, folder);
    const std::vector<char *> argv = ArgvOf(command);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(in[0]);
    ::close(out[1]);
    // posix_spawn returns the error number itself, not -1.
    if (failed != 0) {
        ::close(in[1]);
        ::close(out[0]);
        return;
    }
    m_pid = pid;
    m_in = in[1];
    m_out = out[0];
    // Fill reads until EAGAIN, which needs a non-blocking descriptor.
    fcntl(m_out, F_SETFL, fcntl(m_out, F_GETFL) | O_NONBLOCK);
}

TFolderReaderProcess::~TFolderReaderProcess()
{
    // The check matters: kill with -1 would signal every process this one may signal.
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        // Reaped at once when it could go; one stuck in the kernel is left
        // to the system, which reaps it once this process has ended.
        waitpid(m_pid, nullptr, WNOHANG);
    }
    if (m_in >= 0)
        ::close(m_in);
    if (m_out >= 0)
        ::close(m_out);
}

bool TFolderReaderProcess::Fill(int waitMs)
{
    if (m_gone || m_out < 0)
        return false;
    pollfd watch{m_out, POLLIN, 0};
    const int ready = poll(&watch, 1, waitMs);
    // A timeout or an interrupted wait still counts as a living reader; true does not promise new
    // bytes.
    if (ready <= 0)
        return ready == 0 || errno == EINTR;
    char chunk[65536];
    while (true) {
        const ssize_t n = read(m_out, chunk, sizeof chunk);
        if (n > 0) {
            m_buffer.append(chunk, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            return true;
        m_gone = true; // the end of its output: the reader ended
        return false;
    }
}

std::optional<std::pair<char, QByteArray>> TFolderReaderProcess::NextFrame()
{
    // Five bytes are the type and the length; an incomplete frame stays in the buffer until more
    // arrives.
    if (m_buffer.size() < 5)
        return std::nullopt;
    quint32 size = 0;
    // quint8 prevents sign extension: byte 200 as a signed char would set all the higher bits.
    for (int i = 1; i < 5; ++i)
        size = (size << 8) | quint8(m_buffer[i]);
    if (size > kMaxFrame) {
        m_gone = true; // not a reader's output
        return std::nullopt;
    }
    if (quint64(m_buffer.size()) < 5 + quint64(size))
        return std::nullopt;
    std::pair<char, QByteArray> frame{m_buffer[0], m_buffer.mid(5, qsizetype(size))};
    m_buffer.remove(0, 5 + qsizetype(size));
    return frame;
}

// Assigns `read` only when it returns TOutcome::Read; notices that come ahead of the answer are
// consumed on the way.
TFolderReaderProcess::TOutcome TFolderReaderProcess::Read(TScanRead &read, const std::function<bool()> &cancelled,
                                                          bool &noticed)
{
    if (!Started() || m_gone || !WriteAll(m_in, QByteArrayLiteral("scan\n"))) {
        m_gone = true;
        return TOutcome::Gone;
    }
    while (true) {
        while (const auto frame = NextFrame()) {
            if (frame->first == 'C') {
                noticed = true;
                continue;
            }
            std::optional<TScanRead> decoded = DecodeScanRead(frame->second);
            if (frame->first != 'R' || !decoded) {
                m_gone = true;
                return TOutcome::Gone;
            }
            read = std::move(*decoded);
            return TOutcome::Read;
        }
        // NextFrame may have just set this on an oversized length, with no frame to show for it.
        if (m_gone)
            return TOutcome::Gone;
        if (cancelled && cancelled())
            return TOutcome::Cancelled;
        if (!Fill(100))
            return TOutcome::Gone;
    }
}

bool TFolderReaderProcess::TakeNotices()
{
    if (!Fill(0))
        return false;
    // Several notices fold into one true. A 'C' frame has no payload, so its five bytes are a
    // whole frame and each turn removes one; a frame of another type stays in the buffer.
    bool noticed = false;
    // Between readings the reader sends notices only.
    while (m_buffer.size() >= 5 && m_buffer[0] == 'C')
        noticed = NextFrame().has_value() || noticed;
    return noticed;
}
