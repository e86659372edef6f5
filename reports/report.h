// The class report on paged paint devices, A4: the class table with each
// record's flags under its row, then the question analysis with the facility
// chart, under a heading with the set's title, the classes and the date
// range, and page numbers at the foot. `arithquiz --summary DIR --pdf FILE`
// writes it through QPdfWriter; the teacher's window prints it through QPrinter.
#pragma once

#include "reports/analysis.h"
#include "reports/flags.h"
#include "reports/folder.h"
#include "reports/marks.h"
#include "reports/sets.h"

#include <QByteArray>
#include <QDate>
#include <QPagedPaintDevice>
#include <QString>
#include <QStringList>

#include <array>
#include <cmath>
#include <vector>

// One row of the class table as every view shows it.
struct TReportRow {
    TFoundRecord Found;
    std::vector<TFlag> Flags;
    int Score = 0;         // as counted: the record's, or by the teacher's decision
    int Max = 0;           // the set's questions
    int Mark = 0;          // 5, 4, 3 or 2; 0 with marks off or for a record left out
    bool Excluded = false; // left out of the figures by the teacher
    QString Decision;      // "исключена: повтор", "баллы исправлены учителем: 6 → 5"; empty: none
    double Share() const { return Max > 0 ? double(Score) / double(Max) : NAN; }
};

// The figures of one class (or of all the report's records) over the rows
// counted in: the "Баллы" column's scores, the teacher's decisions applied.
struct TClassFigures {
    QString Grade; // empty: every class
    int Counted = 0;
    int Excluded = 0;
    double MeanScore = NAN;
    double MeanShare = NAN;
    std::array<int, 6> Marks{}; // [2] to [5]: how many got each mark
};

struct TReportInput {
    TSetInfo Set;
    QString Title;                 // the set as the report names it (with its version where two share a title)
    QString Classes;               // "7 А, 7 Б"
    QDate From, To;                // the range of the records' start dates, or the range shown
    std::vector<TReportRow> Rows;  // in the table's order
    std::vector<TClassFigures> ByClass;
    TClassFigures All;
    std::vector<int> Histogram;    // [s]: how many of the rows counted in scored s (0 to the maximum)
    TGroupStats Stats;             // the question analysis of the rows counted in
    TMarkScale Marks;
    QStringList Notes;             // what the reader must know: texts not found, decisions not applied, remarking
    std::vector<TSkippedFile> Skipped; // the folder's files that are not records, listed apart
    QString Teacher, Subject;      // for the lines under the report; empty: lines to fill in by hand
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
