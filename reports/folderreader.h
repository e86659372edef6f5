// The reading of a results folder in a process of its own (arithquiz
// --read-folder DIR, started by the teacher's window): every call on the
// folder's file system happens there, so a hung share holds that process
// only, and the window's process still ends the moment it is closed (Linux
// keeps a process in a FUSE call its server has taken until the server
// answers, whatever the signal).
//
// The window asks with one line, "scan", on the reader's standard input; the
// reader answers on its standard output with frames: a type byte, a 32-bit
// length and that many bytes. 'R' is the reading (TScanRead, in a
// QDataStream); 'C' (empty) says that inotify saw the folder change, so the
// window scans soon. The reader ends when its input does.
#pragma once

#include "reports/folderscan.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// The reader's side: runs until its standard input ends. Returns the exit status.
int RunFolderReader(const QString &folder);

// The window's side: one reader process for one folder.
class TFolderReaderProcess {
public:
    // Starts `program --read-folder folder`; Started() says whether it did.
    TFolderReaderProcess(const QString &program, const QString &folder);
    // Kills the reader and does not wait: one stuck on a hung share goes
    // when the share answers.
    ~TFolderReaderProcess();
    TFolderReaderProcess(const TFolderReaderProcess &) = delete;
    TFolderReaderProcess &operator=(const TFolderReaderProcess &) = delete;

    bool Started() const { return m_pid > 0; }
    // The reader's output, for a socket notifier: readable when a frame comes.
    int OutputFd() const { return m_out; }

    enum class TOutcome { Read, Cancelled, Gone };
    // Asks for a reading and waits for it, until `cancelled` says so (asked
    // every 100 ms). A change notice that comes meanwhile sets `noticed`.
    TOutcome Read(TScanRead &read, const std::function<bool()> &cancelled, bool &noticed);
    // Takes the change notices that have come, without waiting: true when
    // there was one. False also when the reader is gone (see Gone()).
    bool TakeNotices();
    bool Gone() const { return m_gone; }

private:
    // Reads what is there (waiting at most `waitMs`); false when the reader is gone.
    bool Fill(int waitMs);
    // The next whole frame of the buffer, if any.
    std::optional<std::pair<char, QByteArray>> NextFrame();

    int m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    QByteArray m_buffer;
    bool m_gone = false;
};

// The reading as the reader sends it, and back.
QByteArray EncodeScanRead(const TScanRead &read);
std::optional<TScanRead> DecodeScanRead(const QByteArray &bytes);
