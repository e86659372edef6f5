// The facility chart on the screen: the results library draws it
// (PaintFacilityChart), as it does on the printed report; a screen reader
// gets the same numbers as the chart's description.
#pragma once

#include "reports/analysis.h"

#include <QWidget>

class TChartView : public QWidget {
    Q_OBJECT

public:
    explicit TChartView(QWidget *parent = nullptr);
    void SetStats(const TGroupStats &stats);
    // The chart of the scores instead (PaintScoreHistogram).
    void SetHistogram(const std::vector<int> &histogram);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TGroupStats m_stats;
    std::vector<int> m_histogram;
    bool m_scores = false;
};
