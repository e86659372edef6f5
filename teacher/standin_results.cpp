// STAND-IN, to be dropped with standin_results.h when the rest of results/
// lands: just enough of it for the teacher's window to build and run.
#include "teacher/standin_results.h"

#include <QFile>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>
#include <numeric>

namespace {

// Pearson's correlation of two series; `y` must be at least as long as `x`. NAN means that there
// is no answer: fewer than two points, or a series that does not vary, where the division would be
// by zero. For x = 0, 1 and y = 1, 3 the sums are sxy 1, sxx 0.5 and syy 2, which gives 1.
double correlation(const std::vector<double> &x, const std::vector<double> &y)
{
    const double n = double(x.size());
    if (n < 2)
        return NAN;
    const double mx = std::accumulate(x.begin(), x.end(), 0.0) / n;
    const double my = std::accumulate(y.begin(), y.end(), 0.0) / n;
    double sxy = 0, sxx = 0, syy = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        sxy += (x[i] - mx) * (y[i] - my);
        sxx += (x[i] - mx) * (x[i] - mx);
        syy += (y[i] - my) * (y[i] - my);
    }
    return sxx > 0 && syy > 0 ? sxy / std::sqrt(sxx * syy) : NAN;
}

} // namespace

// Scores every record first, then goes through the questions, which need those scores. The number
// of questions is the first record's and indexes the answers of all the others, so the records
// must come from one question set. With no records the key gives the number of questions, and the
// averages and shares stay NAN.
TGroupStats Analyse(const std::vector<TQuizRecord> &records, const std::vector<int> &key)
{
    TGroupStats stats;
    stats.Records = int(records.size());
    stats.TooSmall = records.size() < 10;
    const std::size_t questions = records.empty() ? key.size() : records.front().Answers.size();
    std::vector<double> scores;
    for (const TQuizRecord &r : records) {
        double s = 0;
        for (const TAnswer &a : r.Answers)
            s += a.Right ? 1 : 0;
        scores.push_back(s);
    }
    if (!scores.empty()) {
        stats.Mean = std::accumulate(scores.begin(), scores.end(), 0.0) / double(scores.size());
        double v = 0;
        for (double s : scores)
            v += (s - stats.Mean) * (s - stats.Mean);
        // Divided by the number of records, not by one less: the p(1 - p) summed below is a
        // variance of the same kind, and KR-20 compares the two.
        stats.StdDev = std::sqrt(v / double(scores.size()));
    }
    double pq = 0;
    for (std::size_t q = 0; q < questions; ++q) {
        TQuestionStats item;
        item.Number = int(q) + 1;
        item.CorrectOption = q < key.size() ? key[q] : 0;
        // Index 0 counts the pupils who chose nothing, 1 to 4 the options. A choice outside that
        // range is not counted here, but its record still counts in the share right.
        item.Chosen.assign(5, 0);
        std::vector<double> x, rest;
        for (std::size_t i = 0; i < records.size(); ++i) {
            const TAnswer &a = records[i].Answers[q];
            item.Right += a.Right ? 1 : 0;
            if (a.Chosen >= 0 && a.Chosen < int(item.Chosen.size()))
                ++item.Chosen[std::size_t(a.Chosen)];
            x.push_back(a.Right ? 1 : 0);
            // The question's own point is taken off, or it would be compared partly with itself: a
            // pupil with 7 right, this question among them, adds 1 to `x` and 6 to `rest`.
            rest.push_back(scores[i] - (a.Right ? 1 : 0));
        }
        if (!records.empty()) {
            item.Facility = double(item.Right) / double(records.size());
            pq += item.Facility * (1 - item.Facility);
        }
        item.Discrimination = correlation(x, rest);
        // A question that everybody got right, or everybody wrong, does not vary: its index is NAN
        // and it is not marked weak.
        item.Weak = !std::isnan(item.Discrimination) && item.Discrimination < 0.1;
        stats.Questions.push_back(item);
    }
    const double k = double(questions);
    // KR-20 divides by k - 1 and by the variance of the scores, so both must be above zero;
    // otherwise it stays NAN. Ten questions, pq 2 and a standard deviation of 2 give 10 / 9 * (1 -
    // 2 / 4), about 0.56.
    if (records.size() > 1 && k > 1 && stats.StdDev > 0)
        stats.Kr20 = k / (k - 1) * (1 - pq / (stats.StdDev * stats.StdDev));
    return stats;
}

QString TooSmallWarning(const TGroupStats &stats)
{
    return stats.TooSmall ? QStringLiteral("Записей меньше десяти: эти показатели на такой группе мало что значат.")
                          : QString();
}

// The result has one list for each record, at the record's own index, and the list is empty when
// there is nothing to say.
std::vector<std::vector<TFlag>> FlagRecords(const TFolderContents &contents, const std::vector<int> &key)
{
    std::vector<std::vector<TFlag>> flags(contents.Records.size());
    // Counted in a pass of its own, so that every record of a repeated pupil is flagged, the first
    // one too. Case and outer spaces do not count. The line break keeps class and surname apart:
    // without it "7" + "аб" and "7а" + "б" would be one pupil.
    QHash<QString, int> seen;
    for (const TFoundRecord &found : contents.Records)
        ++seen[found.Record.Grade.trimmed().toLower() + u'\n' + found.Record.Surname.trimmed().toLower()];
    for (std::size_t i = 0; i < contents.Records.size(); ++i) {
        const TQuizRecord &r = contents.Records[i].Record;
        int right = 0;
        bool keyOk = true;
        for (std::size_t q = 0; q < r.Answers.size(); ++q) {
            // A question past the end of the key counts as not right by the key.
            const bool byKey = q < key.size() && r.Answers[q].Chosen == key[q];
            right += byKey ? 1 : 0;
            keyOk = keyOk && byKey == r.Answers[q].Right;
        }
        // The marks are looked at only when the score agrees: one right answer marked wrong and
        // one wrong answer marked right leave the total as it was. With no key neither check is
        // made.
        if (!key.empty() && right != r.Score)
            flags[i].push_back(
                {TFlagKind::ScoreMismatch,
                 QStringLiteral("По выбранным ответам баллов %1, а в записи %2.").arg(right).arg(r.Score)});
        else if (!key.empty() && !keyOk)
            flags[i].push_back(
                {TFlagKind::KeyMismatch, QStringLiteral("Отметки «верно» не сходятся с ключом ответов.")});
        if (seen.value(r.Grade.trimmed().toLower() + u'\n' + r.Surname.trimmed().toLower()) > 1)
            flags[i].push_back({TFlagKind::SamePupilAgain, QStringLiteral("Этот ученик в папке не один раз.")});
        if (r.End == TQuizEnd::EndedEarly)
            flags[i].push_back({TFlagKind::EndedEarly, QStringLiteral("Тест прерван до конца.")});
    }
    return flags;
}

void PaintFacilityChart(QPainter &painter, const QRectF &rect, const TGroupStats &stats)
{
    painter.save();
    const int n = int(stats.Questions.size());
    const QFontMetricsF metrics(painter.font());
    const qreal label = metrics.height() * 1.5;
    // Room on the left for the widest label of the scale and below for the question numbers; the
    // half label above keeps the text at 100% inside `rect`.
    const QRectF plot = rect.adjusted(metrics.horizontalAdvance(QStringLiteral("100%")) + 6, label / 2, 0, -label);
    painter.setPen(QPen(painter.pen().color(), 0));
    for (int pct = 0; pct <= 100; pct += 50) {
        const qreal y = plot.bottom() - plot.height() * pct / 100;
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.drawText(QRectF(rect.left(), y - label / 2, plot.left() - rect.left() - 4, label),
                         Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("%1%").arg(pct));
    }
    // The bar takes the middle 60% of its slot: in a slot 50 wide it starts at 10 and is 30 wide.
    // Nothing is drawn when the labels have used up the width.
    for (int q = 0; q < n && plot.width() > 0; ++q) {
        const qreal slot = plot.width() / n;
        const TQuestionStats &item = stats.Questions[std::size_t(q)];
        // With no records the share is NAN, which no rectangle can be made from: the bar gets no
        // height.
        const double f = std::isnan(item.Facility) ? 0 : item.Facility;
        const QRectF bar(plot.left() + slot * q + slot * 0.2, plot.bottom() - plot.height() * f, slot * 0.6,
                         plot.height() * f);
        painter.fillRect(bar, item.Weak ? QColor(0xc0, 0x30, 0x30) : QColor(0x30, 0x60, 0xb0));
        painter.drawText(QRectF(plot.left() + slot * q, plot.bottom(), slot, label), Qt::AlignCenter,
                         QString::number(item.Number));
    }
    painter.restore();
}

void PaintReport(QPagedPaintDevice &device, const TReportInput &input)
{
    QPainter painter(&device);
    const QRectF page(0, 0, device.width(), device.height());
    painter.drawText(page.adjusted(0, 0, 0, -page.height() * 0.9), Qt::AlignLeft | Qt::AlignTop,
                     QStringLiteral("%1 — %2").arg(input.Title, input.Classes));
    qreal y = page.height() * 0.1;
    const qreal line = painter.fontMetrics().height() * 1.2;
    for (const TFoundRecord &found : input.Records) {
        painter.drawText(
            QPointF(0, y),
            QStringLiteral("%1  %2  %3").arg(found.Record.Grade, found.Record.Surname).arg(found.Record.Score));
        y += line;
        // The list ends at 60% of the page, before the chart, which starts at 65%.
        if (y > page.height() * 0.6)
            break;
    }
    PaintFacilityChart(painter, QRectF(0, page.height() * 0.65, page.width(), page.height() * 0.3), input.Stats);
}

bool WritePdfReport(const QString &file, const TReportInput &input, QString *error)
{
    QPdfWriter writer(file);
    // Set before painting, since PaintReport takes all its measures from the width and height of
    // the device.
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(300);
    PaintReport(writer, input);
    if (!QFile::exists(file)) {
        if (error)
            *error = QStringLiteral("Файл не записан.");
        return false;
    }
    return true;
}

bool WriteXlsx(const QString &, const TReportInput &, QString *error)
{
    if (error)
        *error = QStringLiteral("Книга XLSX пока не записывается.");
    return false;
}
