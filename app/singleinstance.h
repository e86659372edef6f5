// One quiz at a time for a user on a display: the first start holds a lock
// file in the user's runtime folder and listens on a local socket beside it;
// a later start finds the lock held, asks the running quiz through the socket
// to bring its windows forward (what activating its taskbar entry "Тест"
// does) and ends. The lock names its holder's process, so a lock left by a
// quiz that was killed (SIGKILL, a crash) is found stale and taken over.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QDeadlineTimer;
class QLockFile;
class QSocketNotifier;

class TSingleInstance : public QObject {
public:
    // `folder` holds the lock and the socket (the runtime folder, private to
    // the user); `display` names the display the quiz runs on.
    TSingleInstance(const QString &folder, const QString &display);
    ~TSingleInstance() override;

    // First: the lock is ours. Forwarded: the quiz that holds it came
    // forward. NoAnswer: it is held, but its holder did not answer. NoLock:
    // the lock cannot be made at all (the folder is not writable).
    enum class TStart { First, Forwarded, NoAnswer, NoLock };
    // Takes the lock, or else asks the quiz that holds it to come forward,
    // waiting up to `waitMs` in all for it to answer (it may be starting up
    // itself): every wait takes only the time left.
    TStart Start(int waitMs);

    // For the first start: `comeForward` runs for every later start.
    void Listen(std::function<void()> comeForward);

    QString LockPath() const;

private:
    struct TPeer;
    bool AskToComeForward(const QDeadlineTimer &deadline) const;
    void Accept();
    void Read(TPeer *peer);

    QString m_socketPath;
    std::unique_ptr<QLockFile> m_lock;
    // The socket later starts connect to (a plain local socket: the program
    // carries no network library for it) and their connections.
    int m_listenFd = -1;
    std::unique_ptr<QSocketNotifier> m_listening;
    std::vector<std::unique_ptr<TPeer>> m_peers;
    std::function<void()> m_comeForward;
};

// The display a start runs on, as a name for files: the platform and its
// display (":1" and ":1.0" are one X display), or empty where there is no
// display to share (offscreen), and so no lock.
QString DisplayKey(const QString &platform, const QByteArray &x11Display, const QByteArray &waylandDisplay);
