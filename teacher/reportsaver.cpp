/*
 * Makes a report's bytes on a detached thread, then has them written by a writer process or, with
 * no writer set, by a second thread. Save starts the first thread, whose result is posted back to
 * the application's thread and passed to Write; the outcome ends in Done, which lowers the pending
 * count and announces it. The shared alive flag lets late results be dropped once the saver is
 * gone.
 */
#include "teacher/reportsaver.h"

#include "reports/filewriter.h"
#include "reports/render.h"
#include "reports/xlsx.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <optional>
#include <thread>

namespace {

// The file's bytes, or why there are none.
struct TMade {
    // Empty means the making failed; Error is filled in for the workbook alone.
    std::optional<QByteArray> Bytes;
    QString Error;
};

TMade make(TSaveKind kind, const std::vector<TReportInput> &inputs)
{
    TMade made;
    switch (kind) {
    case TSaveKind::Pdf:
        made.Bytes = PdfReport(inputs);
        break;
    case TSaveKind::Xlsx:
        made.Bytes = XlsxBytes(inputs, &made.Error);
        break;
    case TSaveKind::Csv:
        made.Bytes = RenderCsv(inputs).toUtf8();
        break;
    }
    return made;
}

} // namespace

TReportSaver::TReportSaver(QObject *parent, int answerWithinMs)
    : QObject(parent)
    , m_answerWithin(answerWithinMs)
    , m_alive(std::make_shared<bool>(true))
{
    // Lets Finished carry the outcome through queued connections.
    qRegisterMetaType<TTeacherFileOutcome>();
}

TReportSaver::~TReportSaver()
{
    *m_alive = false; // threads still at work find no one to tell
}

void TReportSaver::Save(TSaveKind kind, const QString &file, std::vector<TReportInput> inputs)
{
    // Matched by one Done on each path, whether the save fails or succeeds.
    ++m_pending;
    // Threads are detached: a report is made in a moment from what is in
    // memory (the workbook through this machine's temporary folder); one the
    // window is closed under ends with the process.
    QPointer<TReportSaver> self(this);
    std::thread([self, alive = m_alive, kind, file, inputs = std::move(inputs)] {
        TMade made = make(kind, inputs);
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, alive, file, made = std::move(made)] {
            // Checked on the application's thread and not on the worker. The flag is shared, so it
            // can still be read after the saver is destroyed.
            if (!*alive || !self)
                return;
            if (!made.Bytes) {
                TTeacherFileOutcome outcome;
                outcome.WriterError = made.Error;
                outcome.Errno = EIO;
                self->Done(file, outcome);
                return;
            }
            self->Write(file, *made.Bytes);
        });
    }).detach();
}

void TReportSaver::Write(const QString &file, const QByteArray &bytes)
{
    auto *waiting = new QTimer(this);
    waiting->setSingleShot(true);
    connect(waiting, &QTimer::timeout, this, [this, file] { Q_EMIT Waiting(file); });
    // The limit covers the writing alone; the time spent making the bytes is not counted.
    waiting->start(m_answerWithin);
    if (m_writer.isEmpty()) {
        QPointer<TReportSaver> self(this);
        QPointer<QTimer> timer(waiting);
        std::thread([self, alive = m_alive, timer, file, bytes] {
            const TTeacherFileOutcome outcome = WriteTeacherFile(file, bytes);
            QMetaObject::invokeMethod(QCoreApplication::instance(), [self, alive, timer, file, outcome] {
                if (!*alive || !self)
                    return;
                // Removed before Done, so Waiting cannot follow Finished.
                delete timer.data();
                self->Done(file, outcome);
            });
        }).detach();
        return;
    }
    auto process = std::make_shared<TFileWriterProcess>(m_writer, file, bytes);
    if (!process->Started()) {
        delete waiting;
        TTeacherFileOutcome outcome;
        // An errno of 0 would read as no error, so ECHILD takes its place.
        outcome.Errno = errno == 0 ? ECHILD : errno;
        Done(file, outcome);
        return;
    }
    auto *answer = new QSocketNotifier(process->OutputFd(), QSocketNotifier::Read, this);
    // The lambda shares ownership of the process, keeping it alive for as long as this connection
    // exists.
    connect(answer, &QSocketNotifier::activated, this, [this, answer, waiting, process, file] {
        const std::optional<TTeacherFileOutcome> outcome = process->TakeOutcome();
        if (!outcome)
            return;
        // Disabled at once, because deleteLater acts only later and another activation could call
        // Done twice for one save. Deleting the notifier directly is ruled out while its own
        // signal is running.
        answer->setEnabled(false);
        answer->deleteLater();
        waiting->deleteLater();
        waiting->stop();
        Done(file, *outcome);
    });
}

void TReportSaver::Done(const QString &file, const TTeacherFileOutcome &outcome)
{
    // Lowered before the signal, so a slot that asks Pending after the last save gets 0.
    --m_pending;
    Q_EMIT Finished(file, outcome);
}
