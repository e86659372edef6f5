#include "app/singleinstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QRegularExpression>
#include <QThread>

namespace {

constexpr char kComeForward[] = "come forward\n";
constexpr char kCameForward[] = "came forward\n";

} // namespace

TSingleInstance::TSingleInstance(const QString &folder, const QString &display)
    : m_socketPath(QDir(folder).filePath(QStringLiteral("arithquiz-%1.socket").arg(display)))
    , m_lock(std::make_unique<QLockFile>(QDir(folder).filePath(QStringLiteral("arithquiz-%1.lock").arg(display))))
    , m_server(std::make_unique<QLocalServer>())
{
    // A running quiz never refreshes its lock: only a holder that is gone
    // makes it stale, never its age.
    m_lock->setStaleLockTime(0);
}

TSingleInstance::~TSingleInstance() = default;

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
        if (AskToComeForward(int(std::max<qint64>(deadline.remainingTime(), 100))))
            return TStart::Forwarded;
        if (deadline.hasExpired())
            return TStart::NoAnswer;
        // Held by a quiz still starting (not listening yet), or by one that
        // has just ended: asked again, or taken, in a moment.
        QThread::msleep(50);
    }
}

bool TSingleInstance::AskToComeForward(int waitMs) const
{
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(waitMs))
        return false;
    socket.write(kComeForward);
    if (!socket.waitForBytesWritten(waitMs))
        return false;
    while (!socket.canReadLine())
        if (!socket.waitForReadyRead(waitMs))
            return false;
    return socket.readLine() == kCameForward;
}

void TSingleInstance::Listen(std::function<void()> comeForward)
{
    m_comeForward = std::move(comeForward);
    // The lock is ours: a socket left there is a killed quiz's.
    QLocalServer::removeServer(m_socketPath);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socketPath))
        return; // later starts find the lock held and no answer: they say so
    connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->canReadLine())
                    return;
                if (socket->readLine() == kComeForward) {
                    m_comeForward();
                    socket->write(kCameForward);
                }
                socket->disconnectFromServer();
            });
        }
    });
}

QString DisplayKey(const QString &platform, const QByteArray &x11Display, const QByteArray &waylandDisplay)
{
    QString display;
    if (platform == QLatin1String("xcb"))
        display = QString::fromLocal8Bit(x11Display).remove(QRegularExpression(QStringLiteral("\\.[0-9]+$")));
    else if (platform.startsWith(QLatin1String("wayland")))
        display = QString::fromLocal8Bit(waylandDisplay.isEmpty() ? QByteArrayLiteral("wayland-0") : waylandDisplay);
    if (display.isEmpty())
        return {};
    // A file name: every character but letters, digits, '-' and '.' as '_'.
    return platform.left(7) + QLatin1Char('-')
        + display.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9.-]")), QStringLiteral("_"));
}
