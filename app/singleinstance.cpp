#include "app/singleinstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSocketNotifier>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr char kComeForward[] = "come forward\n";
constexpr char kCameForward[] = "came forward\n";
// A line longer than this is no question of ours.
constexpr qsizetype kLongestLine = 64;

// The socket's address, or false where the path does not fit in one.
bool Address(const QByteArray &path, sockaddr_un &address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || size_t(path.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    return true;
}

// Waits until `fd` is ready for `events`, at most until `deadline`.
bool WaitFor(int fd, short events, const QDeadlineTimer &deadline)
{
    for (;;) {
        pollfd one{fd, events, 0};
        const qint64 left = deadline.remainingTime();
        if (left == 0)
            return false;
        const int ready = ::poll(&one, 1, left < 0 ? -1 : int(std::min<qint64>(left, 1 << 30)));
        if (ready > 0)
            return (one.revents & events) != 0 || (one.revents & (POLLHUP | POLLERR)) == 0;
        if (ready == 0)
            return false;
        if (errno != EINTR)
            return false;
    }
}

// A file descriptor closed when it goes out of scope.
struct TFd {
    int Fd = -1;
    ~TFd()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
};

} // namespace

// One later start's connection to the first: what it has sent so far.
struct TSingleInstance::TPeer {
    TFd Socket;
    std::unique_ptr<QSocketNotifier> Readable;
    QByteArray Line;
};

TSingleInstance::TSingleInstance(const QString &folder, const QString &display)
    : m_socketPath(QDir(folder).filePath(QStringLiteral("arithquiz-%1.socket").arg(display)))
    , m_lock(std::make_unique<QLockFile>(QDir(folder).filePath(QStringLiteral("arithquiz-%1.lock").arg(display))))
{
    // A running quiz never refreshes its lock: only a holder that is gone
    // makes it stale, never its age.
    m_lock->setStaleLockTime(0);
}

TSingleInstance::~TSingleInstance()
{
    m_peers.clear();
    m_listening.reset();
    if (m_listenFd >= 0) {
        ::close(m_listenFd);
        ::unlink(QFile::encodeName(m_socketPath).constData());
    }
}

QString TSingleInstance::LockPath() const
{
    return m_lock->fileName();
}

TSingleInstance::TStart TSingleInstance::Start(int waitMs)
{
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        if (m_lock->tryLock(0))
            return TStart::First;
        if (m_lock->error() != QLockFile::LockFailedError)
            return TStart::NoLock;
        if (AskToComeForward(deadline))
            return TStart::Forwarded;
        if (deadline.hasExpired())
            return TStart::NoAnswer;
        // Held by a quiz still starting (not listening yet), or by one that
        // has just ended: asked again, or taken, in a moment.
        QThread::msleep(deadline.isForever() ? 50 : std::clamp<qint64>(deadline.remainingTime(), 0, 50));
    }
}

bool TSingleInstance::AskToComeForward(const QDeadlineTimer &deadline) const
{
    sockaddr_un address;
    if (!Address(QFile::encodeName(m_socketPath), address))
        return false;
    TFd socket{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)};
    if (socket.Fd < 0)
        return false;
    // A local socket connects at once, or is refused (nobody listens), or
    // waits for room in a listener's queue.
    if (::connect(socket.Fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        if (errno != EAGAIN && errno != EINPROGRESS)
            return false;
        if (!WaitFor(socket.Fd, POLLOUT, deadline))
            return false;
        int error = 0;
        socklen_t size = sizeof error;
        if (::getsockopt(socket.Fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)
            return false;
    }
    for (const char *rest = kComeForward, *end = kComeForward + sizeof kComeForward - 1; rest < end;) {
        const ssize_t sent = ::send(socket.Fd, rest, size_t(end - rest), MSG_NOSIGNAL);
        if (sent > 0)
            rest += sent;
        else if (sent < 0 && errno == EINTR)
            continue;
        else if (sent < 0 && errno == EAGAIN) {
            if (!WaitFor(socket.Fd, POLLOUT, deadline))
                return false;
        } else
            return false;
    }
    QByteArray answer;
    while (!answer.endsWith('\n') && answer.size() < kLongestLine) {
        char buffer[kLongestLine];
        const ssize_t got = ::recv(socket.Fd, buffer, sizeof buffer, 0);
        if (got > 0)
            answer.append(buffer, got);
        else if (got < 0 && errno == EINTR)
            continue;
        else if (got < 0 && errno == EAGAIN) {
            if (!WaitFor(socket.Fd, POLLIN, deadline))
                return false;
        } else
            return false; // closed before a whole line
    }
    return answer == kCameForward;
}

void TSingleInstance::Listen(std::function<void()> comeForward)
{
    m_comeForward = std::move(comeForward);
    const QByteArray path = QFile::encodeName(m_socketPath);
    sockaddr_un address;
    if (!Address(path, address))
        return; // later starts find the lock held and no answer: they say so
    TFd socket{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)};
    if (socket.Fd < 0)
        return;
    // The lock is ours: a socket left there is a killed quiz's.
    ::unlink(path.constData());
    // Only the user connects: the socket is the user's alone before anyone
    // can (nobody connects before listen()).
    if (::bind(socket.Fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        return;
    if (::chmod(path.constData(), S_IRUSR | S_IWUSR) != 0 || ::listen(socket.Fd, 8) != 0) {
        ::unlink(path.constData());
        return;
    }
    std::swap(m_listenFd, socket.Fd);
    m_listening = std::make_unique<QSocketNotifier>(m_listenFd, QSocketNotifier::Read);
    connect(m_listening.get(), &QSocketNotifier::activated, this, [this] { Accept(); });
}

void TSingleInstance::Accept()
{
    for (;;) {
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR)
                continue;
            return; // EAGAIN: nobody else waits
        }
        auto peer = std::make_unique<TPeer>();
        peer->Socket.Fd = fd;
        peer->Readable = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        TPeer *one = peer.get();
        connect(one->Readable.get(), &QSocketNotifier::activated, this, [this, one] { Read(one); });
        m_peers.push_back(std::move(peer));
    }
}

void TSingleInstance::Read(TPeer *peer)
{
    bool done = false;
    for (;;) {
        char buffer[kLongestLine];
        const ssize_t got = ::recv(peer->Socket.Fd, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && errno == EAGAIN)
            break;
        if (got <= 0) {
            done = true; // gone, or a fault
            break;
        }
        peer->Line.append(buffer, got);
        if (peer->Line.contains('\n') || peer->Line.size() >= kLongestLine) {
            done = true;
            break;
        }
    }
    if (!done)
        return;
    if (peer->Line == kComeForward) {
        m_comeForward();
        // One short line into an empty socket buffer: it fits at once.
        (void)::send(peer->Socket.Fd, kCameForward, sizeof kCameForward - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    // Closed after this handler returns: the notifier belongs to it.
    peer->Readable->setEnabled(false);
    QMetaObject::invokeMethod(
        this,
        [this, peer] {
            std::erase_if(m_peers, [peer](const std::unique_ptr<TPeer> &one) { return one.get() == peer; });
        },
        Qt::QueuedConnection);
}

// A display's name without its screen number (":0.1" is display ":0"), and
// as a file name: every character but letters, digits, '-' and '.' as '_'.
// Written out by hand: a regular expression here would page the expression
// engine into every start-up.
QString DisplayKey(const QString &platform, const QByteArray &x11Display, const QByteArray &waylandDisplay)
{
    QString display;
    if (platform == QLatin1String("xcb")) {
        display = QString::fromLocal8Bit(x11Display);
        qsizetype digits = display.size();
        while (digits > 0 && display[digits - 1].isDigit() && display[digits - 1].unicode() < 128)
            --digits;
        if (digits < display.size() && digits > 0 && display[digits - 1] == u'.')
            display.truncate(digits - 1);
    } else if (platform.startsWith(QLatin1String("wayland"))) {
        display = QString::fromLocal8Bit(waylandDisplay.isEmpty() ? QByteArrayLiteral("wayland-0") : waylandDisplay);
    }
    if (display.isEmpty())
        return {};
    for (QChar &c : display) {
        const char16_t u = c.unicode();
        const bool kept = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '.' ||
                          u == '-';
        if (!kept)
            c = u'_';
    }
    return platform.left(7) + QLatin1Char('-') + display;
}
