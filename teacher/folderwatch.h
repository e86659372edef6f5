// The results folder the teacher's window shows, kept up to date off the
// main thread. A worker thread scans the folder (TFolderScan) at once, again
// whenever inotify reports a change (a local disk), and every couple of
// seconds anyway (a network share, where inotify does not see the other
// machines' writes). With a reader program (SetReader), the folder's file
// system is touched only by that program's --read-folder process
// (reports/folderreader.h), and the worker makes the contents from what it
// sends; without one, by the worker itself (QFileSystemWatcher for the
// changes). The window only ever receives finished contents.
// A scan that does not finish in time means the folder does not answer (a hung
// share): that is reported, the window keeps what it last had, and opening
// another folder leaves the stuck thread behind instead of waiting for it.
#pragma once

#include "reports/folder.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QThread;
class QTimer;

class TFolderWatch : public QObject {
    Q_OBJECT

public:
    // `scanEvery`: milliseconds between the periodic scans; `answerWithin`:
    // how long a scan may take before the folder counts as not answering.
    explicit TFolderWatch(QObject *parent = nullptr, int scanEvery = 2000, int answerWithin = 3000);
    ~TFolderWatch() override;

    // Starts watching `folder` (and stops watching the one before).
    void Open(const QString &folder);
    QString Folder() const { return m_folder; }
    bool Answering() const { return m_answering; }

    // For tests: what the worker calls before each scan (it may block, as a
    // hung share does).
    void SetBeforeScan(std::function<void()> hook) { m_beforeScan = std::move(hook); }
    // The program whose --read-folder reads the folders opened after this
    // (reports/folderreader.h); empty (as at first): the worker reads itself.
    void SetReader(const QString &program) { m_reader = program; }

Q_SIGNALS:
    // New contents of the folder (sent only when they changed).
    void ContentsChanged(std::shared_ptr<const TFolderContents> contents);
    // The folder stopped or started answering again.
    void AnsweringChanged(bool answering);

private:
    void ScanStarted(quint64 worker);
    void ScanFinished(quint64 worker);
    void Abandon();

    QString m_folder;
    QThread *m_thread = nullptr;
    QObject *m_worker = nullptr;
    quint64 m_workerId = 0;
    QTimer *m_answerTimer;
    int m_scanEvery;
    bool m_answering = true;
    std::function<void()> m_beforeScan;
    QString m_reader;
};
