// Reading a results folder: every record file in it, with what the file
// system says of the file, and the files that are not records, each with why.
// The class table, the files made from it and the teacher's window all read
// through here. Every entry is read through records/safeio.h, so a pupil
// with write access to the folder cannot make the reader follow a symlink,
// block on a FIFO, read a device or swallow a huge file; an identical record
// found twice is counted once and named among the skipped.
#pragma once

#include "records/live.h"
#include "records/record.h"
#include "records/safeio.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

struct TFoundRecord {
    TQuizRecord Record;
    QString File;       // the file's name in the folder
    QDateTime Modified; // the file's own times, where the file system keeps them
    QDateTime Birth;
    QString Owner;
    QString KeptFor; // in a pupil's outbox: the results folder the record waits for
};

struct TSkippedFile {
    QString File; // a name that is not UTF-8 with U+FFFD for its bad bytes
    QString Why;  // in Russian, as the window, the PDF and the workbook say it
    QString Line; // the same in the user's language, for a line on stderr
};

// One file of the folder's "live" folder: a quiz's progress (records/live.h).
struct TLiveFile {
    QString File;
    std::optional<TLiveProgress> Progress; // nothing: not a progress file; Why says why
    QString Why;
    // When it last changed, on the reader's clock: when a scan saw it change,
    // or its modification time as the folder's server set it where the
    // first scan found it (never later than that scan).
    qint64 ArrivedMs = 0;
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
    std::vector<TLiveFile> Live;       // by name; empty where there is no "live" folder
    // Changes when Records or Skipped do (not with the progress alone).
    quint64 RecordsGeneration = 0;
};

// Only "*.json" entries are read (folders, links and special files so named
// are listed as not read); other files, hidden ones included (the folder's
// marker, the temporary files of deliveries in flight), are not records and
// are left alone. This is the reading the teacher's window makes too
// (reports/folderscan.h): both list the same files as not read, for the same
// reasons.
TFolderContents ReadResultsFolder(const QString &folder);

// The account's name, the number where there is none (looked up once per account).
QString OwnerName(unsigned uid);

// The entries a reading of a folder looks at.
bool IsListedForReading(const QByteArray &name);

// One entry as read (records/safeio.h): the record, or why it is not one.
struct TEntryVerdict {
    std::optional<TFoundRecord> Record;
    TSkippedFile Skipped;
    QByteArray Digest; // of a record's bytes: the same record twice is counted once
};
// `name` is the name as listed; `nameIsUtf8` false when it is not UTF-8
// (then `entry` is not looked at).
TEntryVerdict JudgeEntry(const QString &name, bool nameIsUtf8, const TReadEntry &entry);
// A record found again under `name`, already counted as `first`.
TSkippedFile DuplicateOf(const QString &name, const QString &first);
// The name as listed: its bytes as UTF-8, U+FFFD for bad bytes and control characters.
QString ShownName(const QByteArray &name, bool *utf8 = nullptr);
