// Reading a results folder: every "*.json" record in it with what the file
// system says about the file (its times and owner, the evidence the flags
// weigh), and apart from them the files that are not records of the quiz.
// Used by --summary and by the teacher's window.
#pragma once

#include "quiz/record.h"

#include <QDateTime>
#include <QString>

#include <vector>

struct TFoundRecord {
    TQuizRecord Record;
    QString File; // the file's name in the folder
    QDateTime Modified;
    QDateTime Birth; // invalid where the file system does not keep it
    QString Owner;   // empty where the file system does not give it
};

struct TSkippedFile {
    QString File;
    QString Why; // in English, for stderr
};

struct TFolderContents {
    bool Readable = false;
    QString Error;
    std::vector<TFoundRecord> Records; // in the order of the file names
    std::vector<TSkippedFile> Skipped; // foreign, damaged, unknown-version or unreadable files
};

// Other files, hidden ones included, are not records and are left alone.
TFolderContents ReadResultsFolder(const QString &folder);
