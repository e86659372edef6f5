/*
 * A widget that stores the numbers of one chart and repaints from them: shares per question, or
 * counts per score once SetHistogram has been called. Each setter also rewrites the accessible
 * description, so that a screen reader follows the data. Nothing here sets m_scores back, so a
 * view given a histogram goes on drawing one.
 */
#include "teacher/chartview.h"

#include "reports/chart.h"
#include "reports/classtable.h"

#include <QPainter>

TChartView::TChartView(QWidget *parent)
    : QWidget(parent)
{
    setAccessibleName(QStringLiteral("Доля верных ответов по вопросам"));
    // Room for the bars, the axis and its caption under them.
    setMinimumHeight(fontMetrics().height() * 14);
}

void TChartView::SetStats(const TGroupStats &stats)
{
    m_stats = stats;
    QStringList said;
    for (const TQuestionStats &q : stats.Questions)
        said << QStringLiteral("вопрос %1: %2").arg(q.Number).arg(Share(q.Facility));
    setAccessibleDescription(said.join(QStringLiteral(", ")));
    update();
}

void TChartView::SetHistogram(const std::vector<int> &histogram)
{
    m_scores = true;
    m_histogram = histogram;
    setAccessibleName(QStringLiteral("Распределение баллов"));
    QStringList said;
    // The index is the score itself, from 0: {0, 2, 5} means nobody with 0, two with 1 and five
    // with 2.
    for (std::size_t s = 0; s < histogram.size(); ++s)
        said << QStringLiteral("%1 баллов: %2").arg(s).arg(histogram[s]);
    setAccessibleDescription(said.join(QStringLiteral(", ")));
    update();
}

QSize TChartView::sizeHint() const
{
    return {fontMetrics().averageCharWidth() * 60, fontMetrics().height() * 12};
}

void TChartView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(palette().color(QPalette::WindowText));
    // Either chart is kept 4 pixels inside the widget's edges.
    if (m_scores)
        PaintScoreHistogram(painter, QRectF(rect()).adjusted(4, 4, -4, -4), m_histogram);
    else
        PaintFacilityChart(painter, QRectF(rect()).adjusted(4, 4, -4, -4), m_stats);
}
