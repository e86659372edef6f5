// The one report builder: the rows the teacher sees, grouped by question set
// with each set's own key, its maximum, the marks, the teacher's decisions,
// the per-class figures, the histogram and the question analysis. --summary
// (text, CSV, PDF, XLSX) and the teacher's window (its table, its questions
// tab, its print and files) all take their report from here; the window
// passes the rows it shows.
#pragma once

#include "reports/decisions.h"
#include "reports/report.h"

#include <memory>
#include <vector>

struct TReportContext {
    std::shared_ptr<const TSetCatalogue> Sets; // null: the built-in set only
    TMarkScale Marks;
    TDecisions Decisions;
    QString DecisionsProblem; // said in every view when the decisions could not be believed
    QString Grade;            // the class shown; empty: the rows' classes
    QDate From, To;           // the range shown; invalid: the rows' own
    QString Teacher, Subject;
    QStringList SharedTitles; // titles that more than one set of the folder has: named with their version
};

struct TShownRecord {
    const TFoundRecord *Found;
    const std::vector<TFlag> *Flags;
};

// One input per question set of `rows` (ordered by title, then the set
// file's hash), each set's rows in the order given. No rows: one empty input
// of the built-in set.
std::vector<TReportInput> BuildReport(const std::vector<TShownRecord> &rows, const TReportContext &context);

// The context of the teacher's reports on `folder`: the sets known (the
// built-in, the school's, the teacher's settings' and `setFiles`), the
// school's marks, the decisions about the folder, the teacher's name and
// subject from the settings (report/teacher, report/subject). What cannot be
// followed is a line in `problems`.
TReportContext FolderContext(const QString &folder, const QStringList &setFiles, QStringList *problems);

// The titles that more than one set of `records` has.
QStringList SharedTitles(const std::vector<TFoundRecord> &records);

// One row as the report counts it (its set's maximum, the decisions, the mark).
TReportRow CountRow(const TFoundRecord &found, const std::vector<TFlag> &flags, const TSetInfo &set,
                    const TReportContext &context);

// "7 из 10".
QString ScoreOutOf(const TReportRow &row);
// "5", or "—" for a record left out or with marks off.
QString MarkText(const TReportRow &row);
