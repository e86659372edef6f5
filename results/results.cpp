#include "results/results.h"



#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

// What the quiz and its writer thread share; nothing else crosses between
// them. The thread waits for records and writes them in turn.
struct TResults::Job {
    std::mutex Lock;
    std::condition_variable Wake; // a record for the writer, or the end
    std::condition_variable Done; // a record written or failed
    std::optional<TQuizRecord> Next;
    int Handed = 0;                              // records handed to the writer
    int Finished = 0;                            // records it is done with
    TWriteFailure Failure = TWriteFailure::None; // of the last one
    bool Quit = false;
};

namespace {

const char *failureWords(TWriteFailure failure)
{
    switch (failure) {
    case TWriteFailure::None:
        return "written";
    case TWriteFailure::NoFolder:
        return "no such folder";
    case TWriteFailure::NotAllowed:
        return "not allowed to write there";
    case TWriteFailure::DiskFull:
        return "no space left";
    case TWriteFailure::NoAnswer:
        return "the folder did not answer in time";
    case TWriteFailure::Other:
        break;
    }
    return "write error";
}

} // namespace

TResults::TResults(TQuizModel &quiz, TResultsPlace place)
    : m_quiz(quiz)
    , m_place(std::move(place))
{
    m_poll.setInterval(20);
    QObject::connect(&m_poll, &QTimer::timeout, this, [this] { Poll(); });
    QObject::connect(&quiz, &TQuizModel::started, this, [this] { Started(); });
    QObject::connect(&quiz, &TQuizModel::ended, this, [this](TQuizEnd end) { ScoreFinal(end); });
}

TResults::~TResults()
{
    if (!m_job)
        return;
    {
        std::lock_guard lock(m_job->Lock);
        m_job->Quit = true;
    }
    m_job->Wake.notify_all();
}

QString TResults::FailureText(TWriteFailure failure)
{
    switch (failure) {
    case TWriteFailure::None:
        return {};
    case TWriteFailure::NoFolder:
        return QStringLiteral("Результат не сохранён: нет папки для результатов.");
    case TWriteFailure::NotAllowed:
        return QStringLiteral("Результат не сохранён: запись в папку запрещена.");
    case TWriteFailure::DiskFull:
        return QStringLiteral("Результат не сохранён: на диске нет места.");
    case TWriteFailure::NoAnswer:
        return QStringLiteral("Результат не сохранён: папка не отвечает.");
    case TWriteFailure::Other:
        break;
    }
    return QStringLiteral("Результат не сохранён: ошибка записи.");
}

void TResults::Started()
{
    if (m_started)
        return;
    m_started = true;
    m_startTime = QDateTime::currentDateTime();
    m_name = RecordFileName(m_startTime, m_place.Machine, QRandomGenerator::system()->generate64());
    // The writer starts now, so that the moment the score is final only hands
    // it the record. Detached: a write stuck on a share that does not answer
    // is left behind rather than waited for.
    m_job = std::make_shared<Job>();
    std::thread([job = m_job, write = m_place.Write, folder = m_place.Folder, name = m_name] {
        std::unique_lock lock(job->Lock);
        while (true) {
            job->Wake.wait(lock, [&job] { return job->Quit || job->Next; });
            if (!job->Next)
                return;
            const TQuizRecord record = *std::exchange(job->Next, std::nullopt);
            lock.unlock();
            const TWriteFailure failure = write(folder, name, RecordToJson(record));
            lock.lock();
            job->Failure = failure;
            ++job->Finished;
            job->Done.notify_all();
        }
    }).detach();
}

void TResults::ScoreFinal(TQuizEnd end)
{
    if (!m_started || m_final)
        return;
    m_final = true;
    Write(end);
}

void TResults::SaveEarly()
{
    if (!m_started || m_final)
        return;
    Write(TQuizEnd::EndedEarly);
    Settle(true);
}

void TResults::ProgramEnding()
{
    if (m_started && !m_final) {
        m_final = true;
        Write(TQuizEnd::EndedEarly);
    }
    Settle(true);
}

bool TResults::WaitForWrite()
{
    Settle(true);
    return !m_inFlight;
}

// One write at a time, in order: a later record of the same quiz replaces
// the earlier one under the same name.
void TResults::Write(TQuizEnd end)
{
    Settle(true);
    TQuizRecord record = RecordOf(m_quiz, end);
    record.Started = m_startTime;
    record.Machine = m_place.Machine;
    record.Version = m_place.Version;
    m_record = record;
    if (m_unreachable) {
        Conclude(TWriteFailure::NoAnswer);
        return;
    }
    {
        std::lock_guard lock(m_job->Lock);
        m_job->Next = std::move(record);
        ++m_job->Handed;
    }
    // The writer is woken by the first poll, once the handler has returned
    // and the result window is drawn: waking a thread costs the handler
    // more than everything else here together.
    m_inFlight = true;
    m_jobAge.start();
    m_poll.start();
}

void TResults::Poll()
{
    Settle(false);
}

// Concludes the write in flight if it is done or out of time; with `wait`,
// first waits for it as long as its time limit allows.
void TResults::Settle(bool wait)
{
    if (!m_inFlight)
        return;
    m_job->Wake.notify_one();
    std::unique_lock lock(m_job->Lock);
    const auto done = [this] { return m_job->Finished == m_job->Handed; };
    if (wait) {
        const auto left = std::chrono::milliseconds(std::max<qint64>(0, m_place.TimeLimitMs - m_jobAge.elapsed()));
        m_job->Done.wait_for(lock, left, done);
    }
    if (done()) {
        const TWriteFailure failure = m_job->Failure;
        lock.unlock();
        Conclude(failure);
    } else if (m_jobAge.elapsed() >= m_place.TimeLimitMs) {
        lock.unlock();
        m_unreachable = true; // the writer is stuck; later records go straight to the fallback
        Conclude(TWriteFailure::NoAnswer);
    }
}

void TResults::Conclude(TWriteFailure failure)
{
    m_inFlight = false;
    m_poll.stop();
    m_lastFailure = failure;
    const QString fallback = QDir(m_place.Fallback).filePath(m_name);
    if (failure == TWriteFailure::None) {
        m_lastPath = QDir(m_place.Folder).filePath(m_name);
        QFile::remove(fallback); // an earlier copy of this quiz, now superseded
        m_quiz.SetNote({});
        return;
    }
    // The pupil's own data folder keeps the record for the teacher.
    QDir().mkpath(m_place.Fallback);
    const bool kept = WriteRecordFile(m_place.Fallback, m_name, RecordToJson(m_record)) == TWriteFailure::None;
    m_lastPath = kept ? fallback : QString();
    std::fprintf(stderr, "arithquiz: the result was not written into %s: %s; %s\n",
                 qPrintable(QDir::toNativeSeparators(m_place.Folder)), failureWords(failure),
                 kept ? qPrintable(QStringLiteral("kept in ") + fallback) : "nor kept anywhere else");
    m_quiz.SetNote(FailureText(failure));
}
