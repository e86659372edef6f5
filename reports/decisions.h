// The teacher's decisions about the records of one results folder: a record
// set aside (excluded from the figures) or given a corrected score, each with
// a reason, and a set's records marked again by a corrected answer key. The
// pupils' records are never touched: the decisions are a file of the
// teacher's own, applied alike by every view and file of the report.
//
// Where the file is kept: in the results folder (".arithquiz-decisions")
// when the folder is the teacher's own and nobody else can write to it;
// otherwise, as for a drop folder every pupil can create files in, in the
// teacher's data folder, named after the results folder. A decisions file in
// a results folder is believed only when it is a plain file of the teacher's
// own user that nobody else can write; any other (a link, a pupil's, one
// others may change, a damaged one) is named and not applied.
#pragma once

#include "reports/folder.h"

#include <QDateTime>
#include <QString>

#include <map>
#include <optional>
#include <vector>

inline constexpr char kDecisionsName[] = ".arithquiz-decisions";

struct TRecordDecision {
    bool Exclude = false;
    std::optional<int> Score; // the corrected score
    QString Reason;
    QDateTime Made;
    bool operator==(const TRecordDecision &) const = default;
};

// Every record of the set (title and hash) marked again by `Key`.
struct TRemarkDecision {
    QString Title, Sha256;
    std::vector<int> Key;
    QString Reason;
    QDateTime Made;
    bool operator==(const TRemarkDecision &) const = default;
};

struct TDecisions {
    std::map<QString, TRecordDecision> Records; // by the record's file name
    std::vector<TRemarkDecision> Remarks;
    bool operator==(const TDecisions &) const = default;
    bool Empty() const { return Records.empty() && Remarks.empty(); }
    const TRemarkDecision *RemarkOf(const QString &title, const QString &sha256) const;
};

QByteArray DecisionsToJson(const TDecisions &decisions);
std::optional<TDecisions> DecisionsFromJson(const QByteArray &json);

struct TDecisionsRead {
    TDecisions Decisions;
    QString Path;    // where they are kept (and written)
    QString Problem; // Russian, empty when all is well: a file not believed or not readable, not applied
};

// Where the decisions about `folder` are kept.
QString DecisionsPath(const QString &folder);
// The folder's own decisions file, read without following a link or
// waiting on a FIFO (by the folder's reader, reports/folderscan.h).
TFolderDecisionsFile ReadFolderDecisions(const QString &folder);
// The decisions about `folder`, from what its reader found there and the
// teacher's data folder; no call on the results folder itself.
TDecisionsRead DecisionsOf(const QString &folder, const TFolderDecisionsFile &inFolder);
// Both, here.
TDecisionsRead ReadDecisions(const QString &folder);
// Written whole (QSaveFile) or not at all to `path` (a TDecisionsRead's);
// never through a link standing at the file's place. False with why in `error`.
bool WriteDecisionsTo(const QString &path, const TDecisions &decisions, QString *error);
bool WriteDecisions(const QString &folder, const TDecisions &decisions, QString *error);
