// The class table for the teacher (arithquiz --summary DIR): every record of
// a results folder, sorted by class, surname and start time, and under it the
// share of right answers per question. Needs no display.
#pragma once

#include <QByteArray>
#include <QString>

enum class TSummaryFormat { Table, Csv };

// Reads every "*.json" of `folder` (other files, hidden ones included, are not records and are left
// alone); a file that is not a whole record of the quiz (damaged, foreign,
// half-written) is skipped with one line in `errors`. Returns the exit
// status: 0 when the table is in `out` (also with no records), 1 when the
// folder cannot be read.
int PrintSummary(const QString &folder, TSummaryFormat format, QByteArray &out, QByteArray &errors);
