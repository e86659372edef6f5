// The teacher's saves (the report as PDF, the workbook, the table as CSV)
// off the window's thread: the file is made on a worker thread and written by
// a writer process of the teacher's program (reports/filewriter.h), so a
// results folder on a share that does not answer holds neither the window
// nor its closing. A save that has not answered within a few seconds is
// said to be waiting (Waiting); its outcome comes when it does (Finished).
#pragma once

#include "reports/report.h"
#include "reports/teacherfile.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

enum class TSaveKind { Pdf, Xlsx, Csv };

class TReportSaver : public QObject {
    Q_OBJECT

public:
    explicit TReportSaver(QObject *parent = nullptr, int answerWithinMs = 4000);
    ~TReportSaver() override;

    // The program whose --write-file writes the files; without one (a test
    // of the window alone) the file is written on a thread of this process.
    void SetWriter(const QString &program) { m_writer = program; }
    // Starts saving `inputs` as `kind` to `file`.
    void Save(TSaveKind kind, const QString &file, std::vector<TReportInput> inputs);
    // Saves not finished yet.
    int Pending() const { return m_pending; }

Q_SIGNALS:
    // The save to `file` has not answered within the limit.
    void Waiting(const QString &file);
    void Finished(const QString &file, const TTeacherFileOutcome &outcome);

private:
    void Write(const QString &file, const QByteArray &bytes);
    void Done(const QString &file, const TTeacherFileOutcome &outcome);

    QString m_writer;
    int m_answerWithin;
    int m_pending = 0;
    std::shared_ptr<bool> m_alive;
};
