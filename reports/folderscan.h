// One results folder, read again and again at little cost: each scan lists
// the folder and reads only the files whose name, size or modification time
// changed since the scan before, so a folder of thousands of records on a
// network share is re-read every few seconds for the price of one listing.
// A scan is two halves: the reading (TFolderReading: the listing and the
// files that changed), which blocks while the folder's file system does (a
// hung share), and the making of the contents from what was read. The
// teacher's window runs the reading in a process of its own
// (reports/folderreader.h) and the rest on a worker thread (TFolderWatch).
#pragma once

#include "reports/folder.h"
#include "records/safeio.h"

#include <QHash>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

// What one reading of the folder found.
struct TScanRead {
    struct TFile {
        QString Name;
        qint64 Size = 0;
        qint64 Modified = 0; // nanoseconds
        // The file as read, when its name, size or time changed since the
        // reading before; otherwise nothing.
        std::optional<TReadEntry> Read;
        bool NameIsUtf8 = true; // false: listed as such, never read
        // With Read, in a pupil's outbox: the folder the record was kept for
        // (records/deliver.h, KeptForPath).
        QString KeptFor;
    };
    bool Readable = false;
    QString Error;             // when not readable, in Russian
    std::vector<TFile> Files; // the "*.json" entries, by name
    std::vector<TFile> Live;  // the "*.json" entries of its "live" folder, by name
    TFolderDecisionsFile Decisions; // the teacher's decisions file there, if any
};

// The reading half: lists the folder and reads the files whose name, size or
// time changed since its reading before.
class TFolderReading {
public:
    explicit TFolderReading(const QString &folder);
    TScanRead Read();

private:
    QString m_folder;
    QHash<QString, std::pair<qint64, qint64>> m_known; // name: size, time
    QHash<QString, std::pair<qint64, qint64>> m_knownLive;
    qint64 m_tidiedAt = 0; // when the folder's stale temporary files were last removed, ms since the epoch
};

class TFolderScan {
public:
    explicit TFolderScan(const QString &folder);

    // Lists the folder and reads what changed, here. True when the contents
    // differ from those of the scan before (the first scan always differs).
    bool Scan();
    // The same with a reading made elsewhere (by a TFolderReading that only
    // this scan is fed from).
    bool Apply(TScanRead read);
    // Records in file-name order; files that are not records of the quiz
    // (damaged, foreign, of an unknown version, not a plain file) in Skipped.
    const TFolderContents &Contents() const { return m_contents; }
    QString Folder() const { return m_folder; }

private:
    struct TSeen {
        qint64 Size = -1;
        qint64 Modified = 0;
        TEntryVerdict Verdict;
    };
    // Whether the progress files differ from those of the scan before.
    bool ApplyLive(const std::vector<TScanRead::TFile> &files);

    QString m_folder;
    TFolderReading m_reading;
    QHash<QString, TSeen> m_seen;
    QHash<QString, TLiveFile> m_live;
    TFolderContents m_contents;
    bool m_scanned = false;
};
