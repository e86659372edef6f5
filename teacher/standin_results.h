// STAND-IN, to be dropped: the parts of results/ that the teacher's window
// uses and that are not in results/ yet (the question statistics, the flags,
// the facility chart, the report, the workbook), declared as agreed with the
// results library and implemented here only as far as the window needs to
// build and run. When they land, their headers replace this one.
#pragma once

#include "results/folder.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <cmath>
#include <vector>

class QPagedPaintDevice;
class QPainter;
class QRectF;

// results/analysis.h
struct TQuestionStats {
    int Number = 0;
    int Right = 0;
    double Facility = NAN;
    std::vector<int> Chosen;
    int CorrectOption = 0;
    double Discrimination = NAN;
    bool Weak = false;
};
struct TGroupStats {
    int Records = 0;
    double Mean = NAN, StdDev = NAN, Kr20 = NAN;
    bool TooSmall = true;
    std::vector<TQuestionStats> Questions;
};
TGroupStats Analyse(const std::vector<TQuizRecord> &records, const std::vector<int> &key = {});
QString TooSmallWarning(const TGroupStats &);

// results/flags.h
enum class TFlagKind { ScoreMismatch, KeyMismatch, SamePupilAgain, EndedEarly, ChangedAfterWritten, TimesDisagree };
struct TFlag {
    TFlagKind Kind;
    QString Text;
};
std::vector<std::vector<TFlag>> FlagRecords(const TFolderContents &contents, const std::vector<int> &key);

// results/chart.h
void PaintFacilityChart(QPainter &painter, const QRectF &rect, const TGroupStats &stats);

// results/report.h, results/xlsx.h
struct TReportInput {
    QString Title;
    QString Classes;
    QDate From, To;
    std::vector<TFoundRecord> Records;
    std::vector<std::vector<TFlag>> Flags;
    TGroupStats Stats;
};
void PaintReport(QPagedPaintDevice &device, const TReportInput &input);
bool WritePdfReport(const QString &file, const TReportInput &input, QString *error);
bool WriteXlsx(const QString &file, const TReportInput &input, QString *error);
