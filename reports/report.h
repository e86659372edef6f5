// The class report on paged paint devices, A4: the class table with each
// record's flags under its row, then the question analysis with the facility
// chart, under a heading with the set's title, the classes and the date
// range, and page numbers at the foot. `arithquiz --summary DIR --pdf FILE`
// writes it through QPdfWriter; the teacher's window prints it through QPrinter.
#pragma once

#include "reports/analysis.h"
#include "reports/flags.h"
#include "reports/folder.h"

#include <QByteArray>
#include <QDate>
#include <QPagedPaintDevice>
#include <QString>

#include <vector>

struct TReportInput {
    QString Title;                         // the question set's title
    QString Classes;                       // "7 А, 7 Б"
    QDate From, To;                        // the range of the records' start dates
    std::vector<TFoundRecord> Records;     // in the table's order
    std::vector<std::vector<TFlag>> Flags; // one list per record, same order
    TGroupStats Stats;
    std::vector<TSkippedFile> Skipped; // the folder's files that are not records, listed apart
};

// Several inputs (several question sets) follow each other, each from a new
// page; pages are numbered through. The device's page size is set to A4.
void PaintReport(QPagedPaintDevice &device, const TReportInput &input);
void PaintReport(QPagedPaintDevice &device, const std::vector<TReportInput> &inputs);

// The report as a PDF file's bytes.
QByteArray PdfReport(const std::vector<TReportInput> &inputs);

// False, with why in `error`, when the file cannot be written; written as
// reports/teacherfile.h writes, so nothing planted at `file` is followed or
// replaced.
bool WritePdfReport(const QString &file, const TReportInput &input, QString *error);
bool WritePdfReport(const QString &file, const std::vector<TReportInput> &inputs, QString *error);
