// The class report as an XLSX workbook, through libxlsxwriter: sheet one the
// class table (one row per record, with its flags), sheet two the question
// analysis, and a third sheet naming the files that are not records, if any. Text is written as text cells, never as formulas, so a surname
// "=1+1" stays what the pupil typed; scores, seconds and shares are numbers,
// start times date-time cells. The file is written whole or not at all.
#pragma once

#include "reports/report.h"

#include <QByteArray>
#include <QString>

#include <optional>

#include <vector>

// Several inputs (several question sets) share the two sheets. Written as
// reports/teacherfile.h writes, so nothing planted at `file` is followed or
// replaced; false with why in `error`.
bool WriteXlsx(const QString &file, const TReportInput &input, QString *error);
bool WriteXlsx(const QString &file, const std::vector<TReportInput> &inputs, QString *error);

// The workbook at `path` as libxlsxwriter writes it (replacing what is there).
bool WriteXlsxAt(const QString &path, const std::vector<TReportInput> &inputs, QString *error);
// The workbook's bytes (made in a private temporary folder of this machine's).
std::optional<QByteArray> XlsxBytes(const std::vector<TReportInput> &inputs, QString *error);
