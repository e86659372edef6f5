#include "teacher/questionsmodel.h"

#include "reports/classtable.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QLocale>

#include <algorithm>

TQuestionsModel::TQuestionsModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void TQuestionsModel::SetStats(const TGroupStats &stats)
{
    beginResetModel();
    m_stats = stats;
    m_options = 0;
    for (const TQuestionStats &q : m_stats.Questions)
        m_options = std::max(m_options, int(q.Chosen.size()) - 1);
    endResetModel();
}

int TQuestionsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_stats.Questions.size());
}

int TQuestionsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 6 + Options();
}

QVariant TQuestionsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const TQuestionStats &q = m_stats.Questions[std::size_t(index.row())];
    const int column = index.column();
    const int discrimination = 4 + Options();
    if (role == Qt::ForegroundRole && q.Weak && column >= discrimination)
        return QBrush(QColor(0xa0, 0x10, 0x10));
    // The count of the right option stands out among the options' counts.
    if (role == Qt::FontRole && q.CorrectOption && column == 3 + q.CorrectOption) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    if (role == Qt::TextAlignmentRole && column < discrimination + 1)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    const auto chosen = [&q](int option) { return option < int(q.Chosen.size()) ? q.Chosen[std::size_t(option)] : 0; };
    if (column == 0)
        return q.Number;
    if (column == 1)
        return Share(q.Facility);
    if (column == 2)
        return q.CorrectOption ? QVariant(q.CorrectOption) : QVariant(QStringLiteral("—"));
    if (column == 3)
        return chosen(0);
    if (column < discrimination)
        return chosen(column - 3);
    if (column == discrimination)
        return Figure(q.Discrimination);
    return q.Weak ? QStringLiteral("слабо различает") : QString();
}

QVariant TQuestionsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    const int discrimination = 4 + Options();
    switch (section) {
    case 0:
        return QStringLiteral("Вопрос");
    case 1:
        return QStringLiteral("Верно");
    case 2:
        return QStringLiteral("Верный ответ");
    case 3:
        return QStringLiteral("Без ответа");
    default:
        break;
    }
    if (section < discrimination)
        return QStringLiteral("Выбрали %1").arg(section - 3);
    if (section == discrimination)
        return QStringLiteral("Различение");
    return QStringLiteral("Замечание");
}
