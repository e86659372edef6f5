/*
 * Paints two bar charts with the same layout: a labelled scale on the left, bars in equal slots, a
 * number under each slot and a caption at the bottom. All sizes derive from the painter's font
 * height and the given area, so the charts scale with the device. Each function draws the scale
 * first, then either the "no records" text or the bars. The painter's state is saved on entry and
 * has to be restored on both ways out.
 */
#include "reports/chart.h"

#include <QFontMetricsF>

void PaintFacilityChart(QPainter &painter, const QRectF &area, const TGroupStats &stats)
{
    painter.save();
    const QFontMetricsF metrics(painter.font());
    const double line = metrics.height();
    // Room for the widest label, "100 %", and a gap before the plot.
    const double axisWidth = metrics.horizontalAdvance(QStringLiteral("100 %")) + line * 0.5;
    // Below the plot: the numbers (from 0.2 lines under it) and the caption
    // (from 1.2 lines, one line high), within the area.
    const QRectF plot(area.left() + axisWidth, area.top() + line * 0.5, area.width() - axisWidth,
                      area.height() - line * 2.7);
    // Taken before the first setPen, as the grid and the bars change the pen and the texts need
    // the caller's colour back.
    const QColor ink = painter.pen().color();

    // The scale: a line every 25 %.
    for (int percent = 0; percent <= 100; percent += 25) {
        // y grows downwards, so heights are subtracted from the bottom: in a plot 200 high, 25 %
        // lies 50 above it. A pen of width 0 stays one pixel wide at any scale.
        const double y = plot.bottom() - plot.height() * percent / 100.0;
        painter.setPen(QPen(percent == 0 ? ink : QColor(0xc0, 0xc0, 0xc0), 0));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(ink);
        painter.drawText(QRectF(area.left(), y - line / 2, axisWidth - line * 0.3, line),
                         Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("%1 %").arg(percent));
    }

    const std::size_t count = stats.Questions.size();
    // Leaves before the slot width is computed, which would divide by zero; the empty scale stays
    // visible.
    if (count == 0) {
        painter.drawText(plot, Qt::AlignCenter, QStringLiteral("Нет записей"));
        painter.restore();
        return;
    }
    const double slot = plot.width() / double(count);
    const QColor fill(0x3b, 0x6e, 0xa8);
    const QColor weak(0xb0, 0x00, 0x00); // as the report's rows of weak questions
    for (std::size_t q = 0; q < count; ++q) {
        const TQuestionStats &each = stats.Questions[q];
        const double x = plot.left() + slot * double(q);
        // A question with no facility figure gets no bar, but its number is still written, so the
        // slots keep matching the questions.
        if (!std::isnan(each.Facility)) {
            const double height = plot.height() * each.Facility;
            // The bar fills the middle 70 % of its slot, with 15 % free on either side.
            const QRectF bar(x + slot * 0.15, plot.bottom() - height, slot * 0.7, height);
            const QColor colour = each.Weak ? weak : fill;
            painter.setPen(QPen(colour.darker(130), 0));
            // The hatching sets a weak question apart even where the print has no colour.
            painter.setBrush(each.Weak ? QBrush(colour, Qt::BDiagPattern) : QBrush(colour));
            painter.drawRect(bar);
        }
        painter.setPen(ink);
        painter.setBrush(Qt::NoBrush);
        const QString label = QString::number(each.Number) + (each.Weak ? QStringLiteral("!") : QString());
        painter.drawText(QRectF(x, plot.bottom() + line * 0.2, slot, line), Qt::AlignCenter, label);
    }
    painter.drawText(QRectF(plot.left(), plot.bottom() + line * 1.2, plot.width(), line), Qt::AlignCenter,
                     QStringLiteral("Вопрос (! — различение около нуля или ниже)"));
    painter.restore();
}

void PaintScoreHistogram(QPainter &painter, const QRectF &area, const std::vector<int> &histogram)
{
    painter.save();
    const QFontMetricsF metrics(painter.font());
    const double line = metrics.height();
    int most = 0;
    for (int count : histogram)
        most = std::max(most, count);
    // The scale up to a whole step above the tallest bar, a line a step, at most five.
    const int step = std::max(1, (std::max(1, most) + 4) / 5);
    // Rounds the tallest count up to a multiple of the step. For 7, the step is (7 + 4) / 5 = 2
    // and the top (7 + 1) / 2 * 2 = 8, giving lines at 0, 2, 4, 6 and 8. Taking at least 1 for the
    // tallest keeps the step and the top above zero, so the divisions hold for an empty histogram
    // too.
    const int top = (std::max(1, most) + step - 1) / step * step;
    const double axisWidth = metrics.horizontalAdvance(QString::number(top)) + line * 0.8;
    const QRectF plot(area.left() + axisWidth, area.top() + line * 0.5, area.width() - axisWidth,
                      area.height() - line * 2.7);
    const QColor ink = painter.pen().color();
    for (int count = 0; count <= top; count += step) {
        const double y = plot.bottom() - plot.height() * count / double(top);
        painter.setPen(QPen(count == 0 ? ink : QColor(0xc0, 0xc0, 0xc0), 0));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(ink);
        painter.drawText(QRectF(area.left(), y - line / 2, axisWidth - line * 0.3, line),
                         Qt::AlignRight | Qt::AlignVCenter, QString::number(count));
    }
    const std::size_t slots = histogram.size();
    // A histogram of zeros only counts as empty as well: there are slots, but nobody scored.
    if (slots == 0 || most == 0) {
        painter.drawText(plot, Qt::AlignCenter, QStringLiteral("Нет записей"));
        painter.restore();
        return;
    }
    const double slot = plot.width() / double(slots);
    const QColor fill(0x3b, 0x6e, 0xa8);
    for (std::size_t s = 0; s < slots; ++s) {
        const double x = plot.left() + slot * double(s);
        const double height = plot.height() * histogram[s] / double(top);
        // A score nobody reached gets neither bar nor count, only its number on the axis.
        if (histogram[s] > 0) {
            painter.setPen(QPen(fill.darker(130), 0));
            painter.setBrush(fill);
            painter.drawRect(QRectF(x + slot * 0.1, plot.bottom() - height, slot * 0.8, height));
            painter.setPen(ink);
            painter.drawText(QRectF(x, plot.bottom() - height - line, slot, line), Qt::AlignCenter,
                             QString::number(histogram[s]));
        }
        painter.setPen(ink);
        painter.setBrush(Qt::NoBrush);
        // The slot's index is the score itself, so the first slot is 0 points.
        painter.drawText(QRectF(x, plot.bottom() + line * 0.2, slot, line), Qt::AlignCenter, QString::number(s));
    }
    painter.drawText(QRectF(plot.left(), plot.bottom() + line * 1.2, plot.width(), line), Qt::AlignCenter,
                     QStringLiteral("Баллы (над столбцом — число учеников)"));
    painter.restore();
}
