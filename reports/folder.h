// Reading a results folder: every record file in it, with what the file
// system says of the file, and the files that are not records, each with why.
// The class table, the files made from it and the teacher's window all read
// through here. Every entry is read through records/safeio.h, so a pupil
// with write access to the folder cannot make the reader follow a symlink,
// block on a FIFO, read a device or swallow a huge file; an identical record
// found twice is counted once and named among the skipped.
#pragma once

#include "records/record.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <vector>

struct TFoundRecord {
    TQuizRecord Record;
    QString File;       // the file's name in the folder
    QDateTime Modified; // the file's own times, where the file system keeps them
    QDateTime Birth;
    QString Owner;
};

struct TSkippedFile {
    QString File; // a name that is not UTF-8 with U+FFFD for its bad bytes
    QString Why;
};

// The teacher's decisions file in a results folder as the folder's reader
// found it (reports/decisions.h believes it or not): read there, so that a
// share that hangs holds the reader, never the window.
struct TFolderDecisionsFile {
    bool FolderPrivate = false; // the folder is the teacher's and nobody else can write to it
    int Trust = 0;              // what the file is (TTrust of reports/decisions.cpp); 0: none there
    QByteArray Bytes;           // its contents, where it was believed
    bool operator==(const TFolderDecisionsFile &) const = default;
};

struct TFolderContents {
    bool Readable = false; // false: the folder could not be listed; Error says why
    QString Error;
    std::vector<TFoundRecord> Records; // in the order of their file names
    std::vector<TSkippedFile> Skipped; // damaged, foreign, of an unknown version, unreadable
    TFolderDecisionsFile Decisions;
};

// Only "*.json" files are read; other files, hidden ones included (the
// folder's marker, the temporary files of deliveries in flight), are not
// records and are left alone.
TFolderContents ReadResultsFolder(const QString &folder);
