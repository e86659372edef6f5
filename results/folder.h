// Reading a class results folder, for the class table (--summary) and the
// teacher's window: every "*.json" entry read through results/safeio.h, so a
// pupil with write access to the folder cannot make the reader follow a
// symlink, block on a FIFO, read a device or swallow a huge file. Each entry
// that is not a whole record is named with why; an identical record found
// twice is counted once. Hidden entries (the folder's marker, the temporary
// files of deliveries in flight) are not records and are left alone.
#pragma once

#include "quiz/record.h"

#include <QDateTime>
#include <QString>

#include <vector>

struct TFoundRecord {
    TQuizRecord Record;
    QString File;
    QDateTime Modified;
    QDateTime Birth; // invalid where the file system does not keep it
    QString Owner;   // the owner's account name, or its number
};
struct TSkippedFile {
    QString File; // made printable (results/summary.h's Printable)
    QString Why;
};
struct TFolderContents {
    bool Readable = false;
    QString Error;                     // one line, when not Readable
    std::vector<TFoundRecord> Records; // in the order of their file names
    std::vector<TSkippedFile> Skipped;
};

TFolderContents ReadResultsFolder(const QString &folder);
