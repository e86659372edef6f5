#include "teacher/folderwatch.h"

#include "reports/folderreader.h"
#include "reports/folderscan.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

// Lives on the worker thread; everything it touches is its own.
class TFolderWorker : public QObject {
    Q_OBJECT

public:
    TFolderWorker(const QString &folder, int scanEvery, int answerWithin, std::function<void()> beforeScan,
                  const QString &reader)
        : m_scan(folder)
        , m_beforeScan(std::move(beforeScan))
        , m_scanEvery(scanEvery)
        , m_answerWithin(answerWithin)
        , m_reader(reader)
    {
    }

    void Start()
    {
        m_soon = new QTimer(this);
        m_soon->setSingleShot(true);
        m_soon->setInterval(50); // a burst of changes makes one scan
        m_every = new QTimer(this);
        m_every->setInterval(m_scanEvery);
        if (m_reader.isEmpty()) {
            m_watcher = new QFileSystemWatcher(this);
            connect(m_watcher, &QFileSystemWatcher::directoryChanged, m_soon, qOverload<>(&QTimer::start));
        }
        connect(m_soon, &QTimer::timeout, this, &TFolderWorker::ScanNow);
        connect(m_every, &QTimer::timeout, this, &TFolderWorker::ScanNow);
        m_every->start();
        ScanNow();
    }

Q_SIGNALS:
    void Started();
    void Finished(std::shared_ptr<const TFolderContents> contents); // null when nothing changed

private:
    void ScanNow()
    {
        QElapsedTimer took;
        took.start();
        Q_EMIT Started();
        if (m_beforeScan)
            m_beforeScan();
        bool changed = false;
        if (m_reader.isEmpty()) {
            changed = m_scan.Scan();
            // Watched once the folder is there; a folder that comes back
            // after it was gone is watched again.
            if (m_scan.Contents().Readable && m_watcher->directories().isEmpty())
                m_watcher->addPath(m_scan.Folder());
            const QString live = m_scan.Folder() + u'/' + QLatin1String(kLiveFolderName);
            if (m_scan.Contents().Readable && !m_watcher->directories().contains(live) && QFileInfo(live).isDir())
                m_watcher->addPath(live);
        } else {
            std::optional<bool> read = ReadInReader();
            if (!read)
                return; // given up, or the reader is gone: the folder does not answer
            changed = *read;
        }
        Q_EMIT Finished(changed ? std::make_shared<const TFolderContents>(m_scan.Contents()) : nullptr);
        // A folder that takes long to read (thousands of records on a busy
        // server) is read again after four times as long: the window spends
        // a fifth of its time on it at the most, and so does the server. One
        // that did not answer for a while is read again soon, to catch up.
        const qint64 elapsed = took.elapsed();
        m_every->setInterval(elapsed > m_answerWithin ? m_scanEvery
                                                      : int(std::clamp<qint64>(4 * elapsed, m_scanEvery, 60 * 1000)));
    }

    // A reading by the reader process (started at the first scan, and again
    // when one ended): whether the contents changed, or nothing when the
    // worker was told to stop or the reader ended.
    std::optional<bool> ReadInReader()
    {
        if (!m_process || m_process->Gone()) {
            delete m_notices;
            m_notices = nullptr;
            m_process = std::make_unique<TFolderReaderProcess>(m_reader, m_scan.Folder());
            if (m_process->Started()) {
                m_notices = new QSocketNotifier(m_process->OutputFd(), QSocketNotifier::Read, this);
                connect(m_notices, &QSocketNotifier::activated, this, [this] {
                    if (m_process->TakeNotices())
                        m_soon->start();
                    if (m_process->Gone())
                        m_notices->setEnabled(false);
                });
            }
        }
        TScanRead read;
        bool noticed = false;
        const auto stop = [] { return QThread::currentThread()->isInterruptionRequested(); };
        if (m_process->Read(read, stop, noticed) != TFolderReaderProcess::TOutcome::Read)
            return std::nullopt;
        if (noticed)
            m_soon->start();
        return m_scan.Apply(std::move(read));
    }

    TFolderScan m_scan;
    std::function<void()> m_beforeScan;
    int m_scanEvery;
    int m_answerWithin;
    QString m_reader;
    QFileSystemWatcher *m_watcher = nullptr;
    QTimer *m_soon = nullptr;
    QTimer *m_every = nullptr;
    std::unique_ptr<TFolderReaderProcess> m_process;
    QSocketNotifier *m_notices = nullptr;
};

} // namespace

TFolderWatch::TFolderWatch(QObject *parent, int scanEvery, int answerWithin)
    : QObject(parent)
    , m_answerTimer(new QTimer(this))
    , m_scanEvery(scanEvery)
{
    qRegisterMetaType<std::shared_ptr<const TFolderContents>>();
    m_answerTimer->setSingleShot(true);
    m_answerTimer->setInterval(answerWithin);
    connect(m_answerTimer, &QTimer::timeout, this, [this] {
        m_answering = false;
        Q_EMIT AnsweringChanged(false);
    });
}

TFolderWatch::~TFolderWatch()
{
    // At the program's end a worker that is between scans stops at once; one
    // stuck in a hung share is not waited for past a moment.
    QThread *thread = m_thread;
    // Going with the window that owns it: nobody is left to be told.
    blockSignals(true);
    Abandon();
    if (thread && thread->wait(QDeadlineTimer(2000)))
        delete thread;
}

void TFolderWatch::Open(const QString &folder)
{
    Abandon();
    m_folder = folder;
    m_thread = new QThread;
    auto *worker = new TFolderWorker(folder, m_scanEvery, m_answerTimer->interval(), m_beforeScan, m_reader);
    worker->moveToThread(m_thread);
    m_worker = worker;
    const quint64 id = ++m_workerId;
    connect(worker, &TFolderWorker::Started, this, [this, id] { ScanStarted(id); });
    connect(worker, &TFolderWorker::Finished, this, [this, id](std::shared_ptr<const TFolderContents> contents) {
        ScanFinished(id);
        if (id == m_workerId && contents)
            Q_EMIT ContentsChanged(std::move(contents));
    });
    connect(m_thread, &QThread::started, worker, &TFolderWorker::Start);
    connect(m_thread, &QThread::finished, worker, &QObject::deleteLater);
    m_thread->start();
}

void TFolderWatch::ScanStarted(quint64 worker)
{
    if (worker == m_workerId && !m_answerTimer->isActive())
        m_answerTimer->start();
}

void TFolderWatch::ScanFinished(quint64 worker)
{
    if (worker != m_workerId)
        return;
    m_answerTimer->stop();
    if (!m_answering) {
        m_answering = true;
        Q_EMIT AnsweringChanged(true);
    }
}

// The worker of the folder before stops at its next turn of the event loop;
// one stuck in a hung file system is left to finish (or not) on its own, and
// what it sends after this is not for the window.
void TFolderWatch::Abandon()
{
    if (!m_thread)
        return;
    m_worker->disconnect(this);
    QThread *thread = std::exchange(m_thread, nullptr);
    m_worker = nullptr;
    ++m_workerId;
    m_answerTimer->stop();
    if (!m_answering) {
        m_answering = true;
        Q_EMIT AnsweringChanged(true);
    }
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->requestInterruption(); // a worker waiting on its reader gives up
    thread->quit();
}

#include "folderwatch.moc"
