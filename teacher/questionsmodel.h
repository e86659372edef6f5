// The question analysis as a table, one row a question: its words, the
// share right, the right option with its words, how many chose nothing and
// each option the question has (the option's words on hover), the
// discrimination index, and what to look at in plain Russian: a question
// that hardly tells strong from weak, a wrong option chosen more than the
// right one or more by the strong than the weak. The numbers come from the
// report builder's analysis (TGroupStats), the words from the set.
#pragma once

#include "reports/analysis.h"
#include "reports/sets.h"

#include <QAbstractTableModel>

class TQuestionsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit TQuestionsModel(QObject *parent = nullptr);

    void SetStats(const TGroupStats &stats, const TSetInfo &set = {});
    const TGroupStats &Stats() const { return m_stats; }
    const TSetInfo &Set() const { return m_set; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Columns: number, words, share right, right option, none chosen, then
    // one per option, then discrimination and the remarks.
    static constexpr int kFirstOption = 5;
    int Options() const { return m_options; }
    QString Remarks(const TQuestionStats &q) const;

private:
    TGroupStats m_stats;
    TSetInfo m_set;
    int m_options = 0;
};
