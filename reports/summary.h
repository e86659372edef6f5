// The class report for the teacher without a display (arithquiz --summary
// DIR): the records of a results folder grouped by question set, each set
// under its title, sorted by class, surname and start time, what looks wrong
// about a record on a line under the table, and the question analysis; as a
// text table, as CSV, and as the files of reports/report.h and reports/xlsx.h.
#pragma once

#include "reports/folder.h"
#include "reports/builder.h"
#include "reports/report.h"

#include <QByteArray>
#include <QString>

#include <vector>

enum class TSummaryFormat { Table, Csv };

// The report of a whole folder through the one builder (reports/builder.h):
// the records in table order (class, surname, start), flagged with each
// record's own set's key; the files that are not records go with the first
// input. A folder without records gives one empty input of the built-in set.
std::vector<TReportInput> ReportInputs(const TFolderContents &contents, const TReportContext &context);
// With the built-in set only, the school's default marks and no decisions.
std::vector<TReportInput> ReportInputs(const TFolderContents &contents);

// Reads every "*.json" of `folder` (other files, hidden ones included, are not records and are left
// alone); a file that is not a whole record of the quiz (damaged, foreign,
// half-written) is skipped with one line in `errors`. Returns the exit
// status: 0 when the table is in `out` (also with no records), 1 when the
// folder cannot be read.
int PrintSummary(const QString &folder, TSummaryFormat format, QByteArray &out, QByteArray &errors,
                 const QStringList &setFiles = {});

// The same report written as an XLSX workbook and/or a PDF (an empty name:
// not that one). 0 when all were written; 1 when the folder cannot be read or
// a file cannot be written, with a line in `errors` for each.
int WriteSummaryFiles(const QString &folder, const QString &xlsx, const QString &pdf, QByteArray &errors,
                      const QStringList &setFiles = {});
