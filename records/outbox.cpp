#include "records/outbox.h"

#include "records/courier.h"
#include "records/deliver.h"
#include "records/internalcommands.h"
#include "records/live.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QSocketNotifier>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// Reaps a delivery process that has ended, checking again a few times:
// it ends right after its answer, and is never waited for.
void reapLater(pid_t pid, int tries = 100)
{
    if (pid <= 0 || waitpid(pid, nullptr, WNOHANG) != 0 || tries == 0)
        return;
    QTimer::singleShot(100, qApp, [pid, tries] { reapLater(pid, tries - 1); });
}

} // namespace

// The thread the copies are written on, and the courier spoken to, in the
// order they were asked for.
class TOutbox::TWriter {
public:
    TWriter()
        : m_thread([this] { Run(); })
    {
    }
    ~TWriter()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        m_thread.join(); // after the copies asked for: nothing is lost at the end
    }

    // `then` runs once the copy is written (on the writer's thread). The
    // record is written out there too: its JSON is most of an answer's cost.
    void Write(QString path, TQuizRecord record, std::function<void()> then = {})
    {
        {
            const std::lock_guard lock(m_mutex);
            m_queue.push_back({std::move(path), std::move(record), std::move(then)});
        }
        m_changed.notify_all();
    }

    // `job` runs on the writer's thread after everything asked for before it.
    void Queue(std::function<void()> job)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_queue.push_back({{}, {}, std::move(job)});
        }
        m_changed.notify_all();
    }

    // Waits until every copy asked for is written; false when the last
    // could not be (the record on disk is then an older copy, or none).
    bool Wait()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_queue.empty() && !m_busy; });
        return m_lastOk;
    }

private:
    struct TCopy {
        QString Path; // empty: Then alone
        TQuizRecord Record;
        std::function<void()> Then;
    };

    void Run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_queue.empty())
                return; // stopping, and nothing left
            const TCopy copy = std::move(m_queue.front());
            m_queue.pop_front();
            m_busy = true;
            lock.unlock();
            const bool ok = copy.Path.isEmpty() || WriteCopy(copy);
            lock.lock();
            m_busy = false;
            if (!copy.Path.isEmpty())
                m_lastOk = ok;
            if (copy.Then)
                copy.Then();
            m_changed.notify_all();
        }
    }

    static bool WriteCopy(const TCopy &copy)
    {
        const QByteArray data = RecordToJson(copy.Record);
        QSaveFile file(copy.Path);
        // The flush is checked before the commit (which syncs the file and
        // renames it): a commit after a failed flush (a full disk) would
        // still put a cut file in place.
        const bool ok = file.open(QIODevice::WriteOnly) && file.write(data) == data.size()
            && file.flush() && file.error() == QFileDevice::NoError && file.commit();
        if (!ok) {
            file.cancelWriting();
            std::fprintf(stderr, "arithquiz: the result could not be kept in %s: %s\n", qPrintable(copy.Path),
                         qPrintable(file.errorString()));
        }
        return ok;
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<TCopy> m_queue;
    bool m_busy = false;
    bool m_lastOk = true;
    bool m_stopping = false;
    std::thread m_thread; // last: it starts once the rest is made
};

int StartDeliveryProcess(const QString &program, const QString &outbox, bool answer, qint64 *pid)
{
    int pipeFds[2] = {-1, -1};
    if (answer && pipe2(pipeFds, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (answer)
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A session of its own: a signal to the quiz's process group (a closed
    // terminal, a logout) does not end a delivery in flight.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    std::vector<QByteArray> command = DeliverCommand(program, outbox);
    const std::vector<char *> argv = ArgvOf(command);
    pid_t child = 0;
    const int failed = posix_spawn(&child, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (answer)
        close(pipeFds[1]);
    if (failed) {
        if (answer)
            close(pipeFds[0]);
        return -1;
    }
    if (pid)
        *pid = child;
    return answer ? pipeFds[0] : 0;
}

TOutbox::TOutbox(TOutboxPlace place)
    : m_place(std::move(place))
{
    m_limit.setSingleShot(true);
    connect(&m_limit, &QTimer::timeout, this, [this] { Conclude(TDeliveryFailure::NoAnswer, false); });
}

TOutbox::~TOutbox()
{
    m_writer.reset(); // the copies asked for are written first
    m_notifier.reset(); // before its descriptor goes
    if (m_answerFd >= 0)
        close(m_answerFd);
    if (m_courier >= 0)
        close(m_courier);
}

QString TOutbox::RecordPath() const
{
    return m_name.isEmpty() ? QString() : QDir(m_place.Outbox).filePath(m_name);
}

void TOutbox::Start(const TQuizRecord &record)
{
    if (m_started)
        return;
    m_started = true;
    m_startTime = record.Started.isValid() ? record.Started : QDateTime::currentDateTime();
    QDir().mkpath(m_place.Outbox);
    m_name = RecordFileName(m_startTime, m_place.Machine, QRandomGenerator::system()->generate64());
    m_lock = std::make_unique<QLockFile>(RecordLockPath(m_place.Outbox, m_name));
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0))
        std::fprintf(stderr, "arithquiz: cannot lock the record in %s\n", qPrintable(m_place.Outbox));
    // The folder it is for, before the record: a record is never without it.
    if (!WriteKeptFor(m_place.Outbox, m_name, m_place.Folder))
        std::fprintf(stderr, "arithquiz: cannot note the results folder in %s\n", qPrintable(m_place.Outbox));
    TQuizRecord first = record;
    first.End = TQuizEnd::EndedEarly;
    Write(first);
    m_courier = StartCourierProcess(m_place.Program, m_place.Outbox, m_name, m_place.Folder, &m_courierPid);
    first.Machine = m_place.Machine;
    first.Started = m_startTime;
    Tell([courier = m_courier, live = LiveOfRecord(first, m_place.LimitSeconds, TLiveState::Running)] {
        SendProgress(courier, live);
    });
}

// What the courier is told goes through the writer, in order with the copies:
// a message's JSON costs the GUI thread nothing either.
void TOutbox::Tell(std::function<void()> message)
{
    Writer().Queue(std::move(message));
}

void TOutbox::Beat(int seconds)
{
    // One a second at most, however fast the clock is driven: ticks never
    // crowd the progress out of the courier's socket.
    if (!m_started || m_final || (m_lastBeat.isValid() && m_lastBeat.elapsed() < 900))
        return;
    m_lastBeat.start();
    Tell([courier = m_courier, seconds] { SendTick(courier, seconds); });
}

void TOutbox::Update(const TQuizRecord &record)
{
    if (!m_started || m_final)
        return;
    TQuizRecord sofar = record;
    sofar.End = TQuizEnd::EndedEarly;
    Write(sofar);
    sofar.Machine = m_place.Machine;
    sofar.Started = m_startTime;
    Tell([courier = m_courier, live = LiveOfRecord(sofar, m_place.LimitSeconds, TLiveState::Running)] {
        SendProgress(courier, live);
    });
}

void TOutbox::Final(const TQuizRecord &record)
{
    if (!m_started || m_final)
        return;
    m_final = true;
    // The last Next does not wait for the disk either: the delivery starts
    // once the copy is written.
    Write(record, [this] { QMetaObject::invokeMethod(this, [this] { Deliver(); }, Qt::QueuedConnection); });
    TQuizRecord last = record;
    last.Machine = m_place.Machine;
    last.Started = m_startTime;
    const TLiveState state = record.End == TQuizEnd::Finished ? TLiveState::Finished
        : record.End == TQuizEnd::TimeOut                     ? TLiveState::TimeOut
                                                              : TLiveState::EndedEarly;
    // The courier's socket is closed once it is told: the writer owns it now.
    Tell([courier = std::exchange(m_courier, -1), live = LiveOfRecord(last, m_place.LimitSeconds, state)] {
        SendFinal(courier, live);
        if (courier >= 0)
            close(courier);
    });
    reapLater(pid_t(m_courierPid), 600);
}

void TOutbox::Finish()
{
    if (m_final)
        Deliver();
    else
        WaitForWrites();
}

void TOutbox::Deliver()
{
    if (m_delivering)
        return;
    m_delivering = true;
    // The last copy, and every one before it, on disk before the lock goes
    // and the delivery takes it.
    const bool kept = WaitForWrites();
    if (m_lock)
        m_lock->unlock();
    if (!kept) {
        Conclude(TDeliveryFailure::NotKept, true); // nothing whole to deliver: say so, never "kept"
        return;
    }
    StartDelivery();
}

void TOutbox::Write(TQuizRecord record, std::function<void()> then)
{
    record.Started = m_startTime;
    if (!record.Ended.isValid())
        record.Ended = QDateTime::currentDateTime();
    record.Machine = m_place.Machine;
    record.Version = m_place.Version;
    Writer().Write(RecordPath(), std::move(record), std::move(then));
}

TOutbox::TWriter &TOutbox::Writer()
{
    if (!m_writer)
        m_writer = std::make_unique<TWriter>();
    return *m_writer;
}

bool TOutbox::WaitForWrites()
{
    return !m_writer || m_writer->Wait();
}

void TOutbox::StartDelivery()
{
    m_answerFd = StartDeliveryProcess(m_place.Program, m_place.Outbox, true, &m_deliverer);
    if (m_answerFd < 0) {
        std::fprintf(stderr, "arithquiz: cannot start %s --deliver\n", qPrintable(m_place.Program));
        Conclude(TDeliveryFailure::Other, false);
        return;
    }
    fcntl(m_answerFd, F_SETFL, fcntl(m_answerFd, F_GETFL) | O_NONBLOCK);
    m_notifier = std::make_unique<QSocketNotifier>(m_answerFd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { ReadAnswer(); });
    m_limit.start(m_place.AnswerLimitMs);
}

void TOutbox::ReadAnswer()
{
    char chunk[4096];
    ssize_t n = 0;
    while ((n = read(m_answerFd, chunk, sizeof chunk)) > 0)
        m_buffer.append(chunk, n);
    const bool ended = n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR);
    const QByteArray name = QFile::encodeName(m_name);
    for (qsizetype end; (end = m_buffer.indexOf('\n')) >= 0;) {
        const QList<QByteArray> words = m_buffer.left(end).split(' ');
        m_buffer.remove(0, end + 1);
        if (words.value(1) != name)
            continue;
        if (words.value(0) == "delivered")
            Conclude(TDeliveryFailure::None, true);
        else if (words.value(0) == "kept")
            Conclude(DeliveryFailureOfWord(words.value(2)), true);
    }
    if (!ended)
        return;
    m_notifier.reset();
    close(m_answerFd);
    m_answerFd = -1;
    reapLater(pid_t(m_deliverer));
    // No word on this record: another delivery had it; gone from the outbox means delivered.
    if (!m_answered)
        Conclude(QFile::exists(RecordPath()) ? TDeliveryFailure::NoAnswer : TDeliveryFailure::None, false);
}

// The first answer, or the time limit, decides the red line; the delivery's
// own word on the record, however late, has the last say.
void TOutbox::Conclude(TDeliveryFailure failure, bool told)
{
    if (m_answered && !told)
        return;
    m_answered = true;
    m_limit.stop();
    Q_EMIT Answered(failure);
}

void TOutbox::DeliverLeftovers(const TOutboxPlace &place)
{
    // Nothing left from earlier runs: no process to start.
    if (QDir(place.Outbox).entryList({QStringLiteral("*.json")}, QDir::Files).isEmpty())
        return;
    qint64 pid = 0;
    if (StartDeliveryProcess(place.Program, place.Outbox, false, &pid) >= 0)
        reapLater(pid_t(pid));
}
