// The question analysis as a table, one row a question: the share right,
// the right option, how many chose nothing and each option, the
// discrimination index, and a word when it is near zero or negative. The
// numbers come from the results library's analysis (TGroupStats).
#pragma once

#include "reports/analysis.h"

#include <QAbstractTableModel>

class TQuestionsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit TQuestionsModel(QObject *parent = nullptr);

    void SetStats(const TGroupStats &stats);
    const TGroupStats &Stats() const { return m_stats; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    // Columns: number, share right, right option, none chosen, then one per
    // option, then discrimination and the warning.
    int Options() const { return m_options; }

    TGroupStats m_stats;
    int m_options = 0;
};
