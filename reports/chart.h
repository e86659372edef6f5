// The facility chart: one bar per question, the share of the group that
// answered it right, on a 0–100 % scale; a question whose discrimination is
// near zero or negative has its bar hatched in red and its number marked "!". Drawn
// with QPainter, so the printed report and the teacher's window show the same.
#pragma once

#include "reports/analysis.h"

#include <QPainter>
#include <QRectF>

#include <vector>

// Draws into `area` with the painter's font and pen; leaves the painter as it found it.
void PaintFacilityChart(QPainter &painter, const QRectF &area, const TGroupStats &stats);

// The scores' distribution: one bar per score from 0 to the maximum, as high
// as the number of records counted in that scored it (`histogram[s]`).
void PaintScoreHistogram(QPainter &painter, const QRectF &area, const std::vector<int> &histogram);
