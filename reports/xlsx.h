// The class report as an XLSX workbook, through libxlsxwriter: sheet one the
// class table (one row per record, with its flags), sheet two the question
// analysis, and a third sheet naming the files that are not records, if any. Text is written as text cells, never as formulas, so a surname
// "=1+1" stays what the pupil typed; scores, seconds and shares are numbers,
// start times date-time cells. The file is written whole or not at all.
#pragma once

#include "reports/report.h"

#include <QString>

#include <vector>

// Several inputs (several question sets) share the two sheets.
bool WriteXlsx(const QString &file, const TReportInput &input, QString *error);
bool WriteXlsx(const QString &file, const std::vector<TReportInput> &inputs, QString *error);
