// The class table as text: for a terminal (columns lined up, cells made
// safe to print) and as CSV for a spreadsheet.
#pragma once

#include "results/folder.h"

#include <QString>

#include <vector>

// `records` in table order; `right`: right answers per question.
QString RenderTable(const std::vector<TFoundRecord> &records, const std::vector<int> &right);
QString RenderCsv(const std::vector<TFoundRecord> &records, const std::vector<int> &right);

// Text made safe to print on a terminal: control and formatting characters
// (newlines, escapes, direction marks) and broken surrogates become U+FFFD.
QString Printable(const QString &text);
