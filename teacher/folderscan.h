// One results folder, read again and again at little cost: each scan lists
// the folder and reads only the files whose name, size or modification time
// changed since the scan before, so a folder of thousands of records on a
// network share is re-read every few seconds for the price of one listing.
// A scan blocks while the folder's file system does (a hung share): the
// teacher's window runs it on a worker thread (TFolderWatch).
#pragma once

#include "results/folder.h"

#include <QHash>
#include <QString>

#include <optional>

class TFolderScan {
public:
    explicit TFolderScan(const QString &folder);

    // Lists the folder and reads what changed. True when the contents differ
    // from those of the scan before (the first scan always differs).
    bool Scan();
    // Records in file-name order; files that are not records of the quiz
    // (damaged, foreign, of an unknown version, not a plain file) in Skipped.
    const TFolderContents &Contents() const { return m_contents; }
    QString Folder() const { return m_folder; }

private:
    struct TSeen {
        qint64 Size = -1;
        qint64 Modified = 0;
        std::optional<TFoundRecord> Record;
        QString Why; // when not a record, in Russian
    };

    QString m_folder;
    QHash<QString, TSeen> m_seen;
    TFolderContents m_contents;
    bool m_scanned = false;
};

// Reads one file as a record without ever waiting on it: a FIFO, a device or a
// socket named *.json is refused, not opened for a blocking read. Sets `why`
// (Russian) when the file is not a record.
std::optional<TFoundRecord> ReadRecordFile(const QString &path, QString &why);
