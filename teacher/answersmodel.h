// The answers of one pupil, one row a question: the option chosen, right or
// wrong, and the right option from the set's answer key.
#pragma once

#include "records/record.h"

#include <QAbstractTableModel>

#include <vector>

class TAnswersModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum TColumn { Number, Chosen, Verdict, RightOption, ColumnCount };

    explicit TAnswersModel(QObject *parent = nullptr);

    // Nothing shown for `record` null. `key`: the right option of each question, empty when unknown.
    void SetRecord(const TQuizRecord *record, const std::vector<int> &key);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<TAnswer> m_answers;
    std::vector<int> m_key;
};
