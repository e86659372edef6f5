#include "records/deliver.h"

#include "frame/texts.h"
#include "records/live.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <initializer_list>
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
    TDeliveryPlan Plan; // its bytes, the time the quiz wrote it, the names it may take
    std::unique_ptr<QLockFile> Lock;
    QString Folder; // the folder it was kept for; empty: the outbox does not say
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

// The word for a failure, a string of the table's (nothing allocated).
const char *reasonWord(TDeliveryFailure failure)
{
    for (const ReasonWord &each : kReasons)
        if (each.Failure == failure)
            return each.Word;
    return "failed";
}

// One line of the child's answer, "WORD WORD ...\n" (empty words left out),
// put together on the stack: the child allocates nothing.
void tell(int fd, std::initializer_list<const char *> words)
{
    char line[1024];
    std::size_t at = 0;
    for (const char *word : words) {
        if (!*word)
            continue;
        if (at > 0 && at < sizeof line - 1)
            line[at++] = ' ';
        for (; *word && at < sizeof line - 1; ++word)
            line[at++] = *word;
    }
    line[at++] = '\n';
    for (std::size_t done = 0; done < at;) {
        const ssize_t n = write(fd, line + done, at - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += std::size_t(n);
    }
}

// `number` in decimal into `digits` (room for 21).
const char *decimal(std::size_t number, char *digits)
{
    char *end = digits + 20;
    *end = '\0';
    do {
        *--end = char('0' + number % 10);
        number /= 10;
    } while (number > 0);
    return end;
}

// The child: every call on the results folder happens here, so that a share
// stuck in the kernel holds this process only. The parent may have threads
// (a test's, or a future caller's): only system calls here, on what the
// parent made ready.
[[noreturn]] void deliverInChild(int answerFd, const char *folder, std::vector<Pending> &records,
                                 const std::vector<std::size_t> &which)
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
    const int dir = open(folder, O_PATH | O_DIRECTORY | O_CLOEXEC);
    const bool gone = dir < 0 && (errno == ENOENT || errno == ENOTDIR);
    const TDeliveryFailure opened = dir < 0 ? DeliveryFailureOf(errno) : CheckPrepared(dir);
    // "gone": the folder's path leads nowhere (not an empty mount point).
    tell(answer, {"S", reasonWord(opened), gone ? "gone" : ""});
    if (opened != TDeliveryFailure::None)
        _exit(0);
    // The quiz's progress goes once its record is in: no view shows it twice.
    const int live = openat(dir, kLiveFolderName, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // For syncing the folder after each rename into it (a folder that may
    // be written into but not read cannot be synced; its records still go).
    const int sync = openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (const std::size_t i : which) {
        int placed = -1;
        const TDeliveryFailure failure = DeliverPlanned(dir, records[i].Plan, sync, &placed);
        if (failure == TDeliveryFailure::None && live >= 0) {
            UnlinkClosed(live, records[i].Name.constData()); // the courier may have written it a moment ago
            // And what a progress write the server died under left (the
            // folder cannot be listed, its name is the record's own).
            RemoveFirstTemporary(live, records[i].Name.constData());
        }
        char digits[21];
        tell(answer, {"R", decimal(i, digits), reasonWord(failure),
                      placed >= 0 ? records[i].Plan.Targets[std::size_t(placed)].Name.constData() : ""});
        if (failure != TDeliveryFailure::None)
            _exit(0); // the folder refuses: the rest would fare no better
    }
    // What interrupted deliveries left (a server killed under them): gone
    // where this account may list and remove it.
    TidyTemporaries(dir);
    _exit(0);
}

struct TGroupOutcome {
    TDeliveryFailure Stop = TDeliveryFailure::Other; // why the rest stays
    bool Gone = false;                                // the folder's path leads nowhere
};

// The records `which` not yet delivered, kept: a line each on stdout, one on stderr.
void keepGroup(TDeliveryReport &report, const std::vector<Pending> &records, const std::vector<std::size_t> &which,
               const QString &folder, TDeliveryFailure failure, const QString &outbox)
{
    int kept = 0;
    for (const std::size_t i : which)
        if (!records[i].Done) {
            report.Out += "kept " + records[i].Name + ' ' + DeliveryReasonWord(failure) + '\n';
            ++kept;
        }
    report.Kept += kept;
    if (kept)
        report.Errors += Say("TDeliver", "arithquiz: %1 result(s) kept in %2, not delivered to %3: %4\n")
                             .arg(kept)
                             .arg(outbox, folder.isEmpty() ? Say("TDeliver", "the results folder") : folder,
                                  folder.isEmpty() ? Say("TDeliver", "no results folder is set")
                                                   : DeliveryFailureWords(failure))
                             .toUtf8();
}

// Delivers the records `which` into `folder` through a child process, each
// step awaited at most `stepLimitMs`; the delivered ones leave the outbox.
TGroupOutcome deliverGroup(TDeliveryReport &report, std::vector<Pending> &records,
                           const std::vector<std::size_t> &which, const QString &folder, int outboxFd, int stepLimitMs)
{
    TGroupOutcome outcome;
    int answer[2];
    if (pipe2(answer, O_CLOEXEC) != 0)
        return outcome;
    const QByteArray path = QFile::encodeName(folder);
    const pid_t child = fork();
    if (child == 0) {
        close(answer[0]);
        deliverInChild(answer[1], path.constData(), records, which);
    }
    close(answer[1]);
    if (child < 0) {
        close(answer[0]);
        return outcome;
    }

    QByteArray buffer, line;
    TDeliveryFailure stop = TDeliveryFailure::NoAnswer;
    if (readLine(answer[0], buffer, line, stepLimitMs) && line.startsWith("S ")) {
        const QList<QByteArray> words = line.split(' ');
        stop = DeliveryFailureOfWord(words.value(1));
        outcome.Gone = words.value(2) == "gone";
        std::size_t answered = 0;
        while (stop == TDeliveryFailure::None && answered < which.size()) {
            if (!readLine(answer[0], buffer, line, stepLimitMs) || !line.startsWith("R ")) {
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
            unlinkat(outboxFd, (record.Name.chopped(5) + ".folder").constData(), 0);
            record.Lock->unlock();
            record.Done = true;
            ++report.Delivered;
            const QByteArray placed = parts.value(3);
            report.Out += "delivered " + record.Name + '\n';
            if (!placed.isEmpty() && placed != record.Name)
                report.Errors += "arithquiz: another file stands at the name " + record.Name + " in "
                    + QFile::encodeName(folder) + "; the record went in as " + placed + '\n';
        }
    }
    close(answer[0]);
    // Never waited for: a child stuck on the folder is left behind and ends
    // (or not) on its own; this process's end hands it to init.
    waitpid(child, nullptr, WNOHANG);
    outcome.Stop = stop == TDeliveryFailure::None ? TDeliveryFailure::Other : stop;
    return outcome;
}

} // namespace

QByteArray DeliveryReasonWord(TDeliveryFailure failure)
{
    return reasonWord(failure);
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

QString KeptForPath(const QString &outbox, const QString &name)
{
    QString base = name;
    if (base.endsWith(QLatin1String(".json")))
        base.chop(5);
    return QDir(outbox).filePath(base + QStringLiteral(".folder"));
}

bool WriteKeptFor(const QString &outbox, const QString &name, const QString &folder)
{
    QSaveFile file(KeptForPath(outbox, name));
    const QByteArray data = QFile::encodeName(folder);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.flush()
        && ::fsync(file.handle()) == 0 && file.commit();
}

QString ReadKeptFor(const QString &outbox, const QString &name)
{
    QFile file(KeptForPath(outbox, name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QFile::decodeName(file.read(64 * 1024)).trimmed();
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
        const QByteArray file = QFile::encodeName(name);
        records.push_back({file, PlanDelivery(file, entry.Bytes, entry.ModifiedMs), std::move(lock),
                           ReadKeptFor(place.Outbox, name)});
    }
    if (records.empty()) {
        close(outboxFd);
        return report;
    }
    // The records by the folder each was kept for, in the order first met.
    std::vector<std::pair<QString, std::vector<std::size_t>>> groups;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const QString folder = records[i].Folder.isEmpty() ? place.Folder : records[i].Folder;
        auto group = std::find_if(groups.begin(), groups.end(), [&](const auto &g) { return g.first == folder; });
        if (group == groups.end())
            group = groups.insert(groups.end(), {folder, {}});
        group->second.push_back(i);
    }
    for (const auto &[folder, which] : groups) {
        if (folder.isEmpty()) {
            keepGroup(report, records, which, folder, TDeliveryFailure::NotConnected, place.Outbox);
            continue;
        }
        const TGroupOutcome outcome = deliverGroup(report, records, which, folder, outboxFd, place.StepLimitMs);
        std::vector<std::size_t> left;
        for (const std::size_t i : which)
            if (!records[i].Done)
                left.push_back(i);
        if (left.empty())
            continue;
        if (outcome.Gone && place.Redirect && !place.Folder.isEmpty() && folder != place.Folder) {
            for (const std::size_t i : left)
                report.Errors += Say("TDeliver", "arithquiz: %1 was kept for %2, which no longer exists; "
                                                 "delivering it to %3\n")
                                     .arg(QFile::decodeName(records[i].Name), folder, place.Folder)
                                     .toUtf8();
            const TGroupOutcome again = deliverGroup(report, records, left, place.Folder, outboxFd, place.StepLimitMs);
            keepGroup(report, records, left, place.Folder, again.Stop, place.Outbox);
            continue;
        }
        keepGroup(report, records, left, folder, outcome.Stop, place.Outbox);
        if (outcome.Gone)
            report.Errors += Say("TDeliver", "arithquiz: the folder %1 no longer exists; "
                                             "'arithquiz --deliver --results DIR' sends its records to DIR\n")
                                 .arg(folder)
                                 .toUtf8();
    }
    close(outboxFd);
    return report;
}
