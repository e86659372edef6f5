// The answers of one pupil, one row a question: the question's words, the
// option chosen and the right one, each as its number and words from the
// record's own set (reports/sets.h), and right or wrong. Where the set's
// file is not known, the numbers only, and the pane says so.
#pragma once

#include "records/record.h"
#include "reports/sets.h"

#include <QAbstractTableModel>

#include <vector>

class TAnswersModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum TColumn { Number, Question, Chosen, Verdict, RightOption, ColumnCount };

    explicit TAnswersModel(QObject *parent = nullptr);

    // Nothing shown for `record` null. `key`: the right option of each
    // question (the set's, or the teacher's corrected one), empty when unknown.
    void SetRecord(const TQuizRecord *record, const TSetInfo &set, const std::vector<int> &key);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QString OptionText(int question, int option) const;

    std::vector<TAnswer> m_answers;
    TSetInfo m_set;
    std::vector<int> m_key;
};
