// A teacher's file written by a process of its own (arithquiz-teacher
// --write-file FILE, started by the teacher's window): the file's bytes come
// on the writer's standard input, the outcome goes back on its standard
// output as one line. A share that does not answer holds that process only;
// the window tells the teacher and goes on, and a window closed meanwhile
// ends at once while the writer finishes once the share answers (or never,
// and then nothing is left half-written: see reports/teacherfile.h).
#pragma once

#include "reports/teacherfile.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The writer's side: reads its standard input to the end, writes `target`,
// answers. Returns the exit status.
int RunFileWriter(const QString &target);

// The window's side: one writer process for one file.
class TFileWriterProcess {
public:
    // Starts `program --write-file target` with `bytes` as its input;
    // Started() says whether it did.
    TFileWriterProcess(const QString &program, const QString &target, const QByteArray &bytes);
    // Does not wait for the writer, nor end it: a file the teacher asked for
    // is still written when a hung share answers.
    ~TFileWriterProcess();
    TFileWriterProcess(const TFileWriterProcess &) = delete;
    TFileWriterProcess &operator=(const TFileWriterProcess &) = delete;

    bool Started() const { return m_pid > 0; }
    // For a socket notifier: readable when the writer answers or ends.
    int OutputFd() const { return m_out; }
    // The outcome once the writer has answered (a writer that ended without
    // answering counts as failed); nothing while it is still at work.
    std::optional<TTeacherFileOutcome> TakeOutcome();

private:
    int m_pid = -1;
    int m_out = -1;
    QByteArray m_answer;
};
