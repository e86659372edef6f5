#include "teacher/answersmodel.h"

#include <QBrush>
#include <QColor>

namespace {

constexpr const char *kHeaders[] = {"Вопрос", "Выбран", "Итог", "Верный"};

} // namespace

TAnswersModel::TAnswersModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void TAnswersModel::SetRecord(const TQuizRecord *record, const std::vector<int> &key)
{
    beginResetModel();
    m_answers.clear();
    if (record)
        m_answers.assign(record->Answers.begin(), record->Answers.end());
    m_key = key;
    endResetModel();
}

int TAnswersModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_answers.size());
}

int TAnswersModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TAnswersModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_answers.size()))
        return {};
    const TAnswer &answer = m_answers[std::size_t(index.row())];
    if (role == Qt::ForegroundRole && index.column() == Verdict)
        return QBrush(answer.Right ? QColor(0x10, 0x70, 0x10) : QColor(0xa0, 0x10, 0x10));
    if (role != Qt::DisplayRole)
        return {};
    switch (TColumn(index.column())) {
    case Number:
        return index.row() + 1;
    case Chosen:
        // What was typed, as typed (a view's cell shows it as plain text),
        // or the options ticked.
        if (answer.Typed)
            return QStringLiteral("«%1»").arg(*answer.Typed);
        if (!answer.ChosenSeveral.empty()) {
            QStringList ticked;
            for (int option : answer.ChosenSeveral)
                ticked << QString::number(option);
            return ticked.join(QStringLiteral(", "));
        }
        return answer.Chosen ? QVariant(answer.Chosen) : QVariant(QStringLiteral("не выбран"));
    case Verdict:
        return answer.Right ? QStringLiteral("верно") : QStringLiteral("неверно");
    case RightOption: {
        const std::size_t q = std::size_t(index.row());
        return q < m_key.size() && m_key[q] ? QVariant(m_key[q]) : QVariant(QStringLiteral("неизвестен"));
    }
    case ColumnCount:
        break;
    }
    return {};
}

QVariant TAnswersModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromUtf8(kHeaders[section]);
}
