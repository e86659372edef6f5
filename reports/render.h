// The class report as text: for a terminal (columns lined up, cells made
// safe to print, each set under its title, what looks wrong about a record on
// a line under the table, the question analysis) and as CSV for a spreadsheet.
#pragma once

#include "reports/report.h"

#include <QString>

#include <vector>

// One question set's table and analysis.
QString RenderTable(const TReportInput &input);
// Every set's records in one table (with the set's title in a column), then
// each set's shares of right answers.
QString RenderCsv(const std::vector<TReportInput> &inputs);

// A class's figures in one line: count, mean score and share, the marks, what was left out.
QString ClassFiguresLine(const TClassFigures &figures, int max);

// Text made safe to print on a terminal: control and formatting characters
// (newlines, escapes, direction marks) and broken surrogates become U+FFFD.
QString Printable(const QString &text);

// A CSV field, quoted; a cell a spreadsheet would run as a formula (one
// starting with =, +, -, @, a tab or a carriage return) gets a leading '.
// The record itself keeps the text exactly as typed.
QString CsvField(const QString &text);
