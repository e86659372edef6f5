#include "records/deliver.h"

#include "frame/texts.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QStandardPaths>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct ReasonWord {
    TDeliveryFailure Failure;
    const char *Word;
    const char *Words;
};
constexpr ReasonWord kReasons[] = {
    {TDeliveryFailure::None, "delivered", QT_TRANSLATE_NOOP("TDeliver", "delivered")},
    {TDeliveryFailure::NotPrepared, "not-prepared",
     QT_TRANSLATE_NOOP("TDeliver", "it is not a prepared results folder (arithquiz --init-results)")},
    {TDeliveryFailure::NotConnected, "not-connected",
     QT_TRANSLATE_NOOP("TDeliver", "it is not there (the share is not connected)")},
    {TDeliveryFailure::NotAllowed, "not-allowed", QT_TRANSLATE_NOOP("TDeliver", "writing there is not allowed")},
    {TDeliveryFailure::Full, "full", QT_TRANSLATE_NOOP("TDeliver", "no space is left there")},
    {TDeliveryFailure::NoAnswer, "no-answer", QT_TRANSLATE_NOOP("TDeliver", "it did not answer in time")},
    {TDeliveryFailure::Other, "failed", QT_TRANSLATE_NOOP("TDeliver", "writing there failed")},
    {TDeliveryFailure::NotKept, "not-kept", QT_TRANSLATE_NOOP("TDeliver", "it could not be kept on this computer")},
};

struct Pending {
    QByteArray Name; // in the outbox and in the folder
    QByteArray Data;
    qint64 KeptMs; // when the quiz wrote it
    std::unique_ptr<QLockFile> Lock;
    bool Done = false;
};

using Clock = std::chrono::steady_clock;

// Reads one line from `fd` within `limitMs`; false on time-out or end.
bool readLine(int fd, QByteArray &buffer, QByteArray &line, int limitMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(limitMs);
    while (true) {
        if (const qsizetype end = buffer.indexOf('\n'); end >= 0) {
            line = buffer.left(end);
            buffer.remove(0, end + 1);
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd watch{fd, POLLIN, 0};
        const int ready = poll(&watch, 1, int(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        char chunk[512];
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        buffer.append(chunk, n);
    }
}

void tell(int fd, const QByteArray &line)
{
    const QByteArray whole = line + '\n';
    [[maybe_unused]] const ssize_t n = write(fd, whole.constData(), std::size_t(whole.size()));
}

// The child: every call on the results folder happens here, so that a share
// stuck in the kernel holds this process only.
[[noreturn]] void deliverInChild(int answerFd, const QByteArray &folder, const std::vector<Pending> &records)
{
    // Nothing of the parent's stays open here but the answer: a child stuck
    // on the share must not keep the records' locks (or a caller's pipe) held.
    const int answer = 3;
    dup2(answerFd, answer);
    close_range(answer + 1, ~0U, 0);
    const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    for (int fd : {0, 1, 2})
        dup2(null, fd);
    if (null > 2)
        close(null);
    const int dir = OpenFolderPath(folder);
    const TDeliveryFailure opened = dir < 0 ? DeliveryFailureOf(errno) : CheckPrepared(dir);
    tell(answer, "S " + DeliveryReasonWord(opened));
    if (opened != TDeliveryFailure::None)
        _exit(0);
    for (std::size_t i = 0; i < records.size(); ++i) {
        QByteArray placed;
        const TDeliveryFailure failure = DeliverAt(dir, records[i].Name, records[i].Data, &placed, records[i].KeptMs);
        tell(answer, "R " + QByteArray::number(qulonglong(i)) + ' ' + DeliveryReasonWord(failure) + ' ' + placed);
        if (failure != TDeliveryFailure::None)
            _exit(0); // the folder refuses: the rest would fare no better
    }
    _exit(0);
}

} // namespace

QByteArray DeliveryReasonWord(TDeliveryFailure failure)
{
    for (const ReasonWord &each : kReasons)
        if (each.Failure == failure)
            return each.Word;
    return "failed";
}

TDeliveryFailure DeliveryFailureOfWord(const QByteArray &word)
{
    for (const ReasonWord &each : kReasons)
        if (word == each.Word)
            return each.Failure;
    return TDeliveryFailure::Other;
}

QString DeliveryFailureWords(TDeliveryFailure failure)
{
    for (const ReasonWord &each : kReasons)
        if (each.Failure == failure)
            return Say("TDeliver", each.Words);
    return {};
}

QString OutboxFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("outbox"));
}

QString RecordLockPath(const QString &outbox, const QString &name)
{
    QString base = name;
    if (base.endsWith(QLatin1String(".json")))
        base.chop(5);
    return QDir(outbox).filePath(base + QStringLiteral(".lock"));
}

TDeliveryReport DeliverOutbox(const TDeliveryPlace &place)
{
    TDeliveryReport report;
    const QDir outbox(place.Outbox);
    const int outboxFd = open(QFile::encodeName(place.Outbox).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (outboxFd < 0)
        return report; // no outbox: nothing was ever kept
    std::vector<Pending> records;
    for (const QString &name :
         outbox.entryList({QStringLiteral("*.json")}, QDir::Files | QDir::NoSymLinks, QDir::Name)) {
        auto lock = std::make_unique<QLockFile>(RecordLockPath(place.Outbox, name));
        lock->setStaleLockTime(0); // only a lock of a process that is gone is stale
        if (!lock->tryLock(0))
            continue; // a quiz still writing it, or another delivery
        const TReadEntry entry = ReadEntryAt(outboxFd, QFile::encodeName(name));
        if (entry.Failure == TReadFailure::Gone)
            continue; // delivered by another delivery since the listing
        if (entry.Failure != TReadFailure::None) {
            report.Errors += Say("TDeliver", "arithquiz: the kept record %1 cannot be delivered: %2\n")
                                 .arg(outbox.filePath(name), ReadFailureText(entry))
                                 .toUtf8();
            ++report.Kept;
            continue;
        }
        records.push_back({QFile::encodeName(name), entry.Bytes, entry.ModifiedMs, std::move(lock)});
    }
    const auto keepAll = [&](TDeliveryFailure failure) {
        for (Pending &record : records)
            if (!record.Done) {
                report.Out += "kept " + record.Name + ' ' + DeliveryReasonWord(failure) + '\n';
                ++report.Kept;
            }
        if (report.Kept)
            report.Errors +=
                Say("TDeliver", "arithquiz: %1 result(s) kept in %2, not delivered to %3: %4\n")
                    .arg(report.Kept)
                    .arg(place.Outbox, place.Folder.isEmpty() ? Say("TDeliver", "the results folder") : place.Folder,
                         place.Folder.isEmpty() ? Say("TDeliver", "no results folder is set")
                                                : DeliveryFailureWords(failure))
                    .toUtf8();
    };
    if (records.empty()) {
        close(outboxFd);
        return report;
    }
    if (place.Folder.isEmpty()) {
        keepAll(TDeliveryFailure::NotConnected);
        close(outboxFd);
        return report;
    }

    int answer[2];
    if (pipe2(answer, O_CLOEXEC) != 0) {
        keepAll(TDeliveryFailure::Other);
        close(outboxFd);
        return report;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(answer[0]);
        deliverInChild(answer[1], QFile::encodeName(place.Folder), records);
    }
    close(answer[1]);
    if (child < 0) {
        close(answer[0]);
        keepAll(TDeliveryFailure::Other);
        close(outboxFd);
        return report;
    }

    QByteArray buffer, line;
    TDeliveryFailure stop = TDeliveryFailure::NoAnswer;
    if (readLine(answer[0], buffer, line, place.StepLimitMs) && line.startsWith("S ")) {
        stop = DeliveryFailureOfWord(line.mid(2));
        std::size_t answered = 0;
        while (stop == TDeliveryFailure::None && answered < records.size()) {
            if (!readLine(answer[0], buffer, line, place.StepLimitMs) || !line.startsWith("R ")) {
                stop = TDeliveryFailure::NoAnswer;
                break;
            }
            const QList<QByteArray> parts = line.split(' ');
            const std::size_t index = parts.value(1).toULongLong();
            const TDeliveryFailure failure = DeliveryFailureOfWord(parts.value(2));
            ++answered;
            if (index >= records.size())
                continue;
            Pending &record = records[index];
            if (failure != TDeliveryFailure::None) {
                stop = failure;
                break;
            }
            // Delivered: out of the outbox, then the lock goes.
            unlinkat(outboxFd, record.Name.constData(), 0);
            record.Lock->unlock();
            record.Done = true;
            ++report.Delivered;
            const QByteArray placed = parts.value(3);
            report.Out += "delivered " + record.Name + '\n';
            if (!placed.isEmpty() && placed != record.Name)
                report.Errors += "arithquiz: another file stands at the name " + record.Name + " in "
                    + QFile::encodeName(place.Folder) + "; the record went in as " + placed + '\n';
        }
    }
    close(answer[0]);
    // Never waited for: a child stuck on the folder is left behind and ends
    // (or not) on its own; this process's end hands it to init.
    waitpid(child, nullptr, WNOHANG);
    if (stop == TDeliveryFailure::None)
        stop = TDeliveryFailure::Other;
    keepAll(stop);
    close(outboxFd);
    return report;
}
