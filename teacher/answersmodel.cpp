#include "teacher/answersmodel.h"

#include <QBrush>
#include <QColor>

namespace {

constexpr const char *kHeaders[] = {"№", "Вопрос", "Выбран", "Итог", "Верный"};

} // namespace

TAnswersModel::TAnswersModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void TAnswersModel::SetRecord(const TQuizRecord *record, const TSetInfo &set, const std::vector<int> &key)
{
    beginResetModel();
    m_answers.clear();
    if (record)
        m_answers.assign(record->Answers.begin(), record->Answers.end());
    m_set = set;
    m_key = key;
    endResetModel();
}

int TAnswersModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: cells have no children, so a valid parent gets 0 rows.
    return parent.isValid() ? 0 : int(m_answers.size());
}

int TAnswersModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

// "2 · 9,7", or the number alone where the words are not known.
QString TAnswersModel::OptionText(int question, int option) const
{
    const QString words = OptionWords(m_set, question, option);
    return words.isEmpty() ? QString::number(option) : QStringLiteral("%1 · %2").arg(option).arg(words);
}

QVariant TAnswersModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_answers.size()))
        return {};
    const TAnswer &answer = m_answers[std::size_t(index.row())];
    const std::size_t q = std::size_t(index.row());
    const int number = index.row() + 1;
    // By the set's key where it is known, else as the record says.
    const bool right = q < m_key.size() && m_key[q] ? answer.Chosen != 0 && answer.Chosen == m_key[q] : answer.Right;
    // Where the key has no one option (typed answers, several right), as the record says.
    if (role == Qt::ForegroundRole && index.column() == Verdict)
        return QBrush(right ? QColor(0x10, 0x70, 0x10) : QColor(0xa0, 0x10, 0x10));
    if (role == Qt::ToolTipRole && index.column() != Verdict)
        return data(index, Qt::DisplayRole); // whole, where the column cuts it
    if (role != Qt::DisplayRole)
        return {};
    switch (TColumn(index.column())) {
    case Number:
        return number;
    case Question: {
        const QString words = QuestionWords(m_set, number);
        return words.isEmpty() ? QStringLiteral("(текст неизвестен)") : words;
    }
    case Chosen: {
        // What was typed, as typed (a view's cell shows it as plain text),
        // or the options ticked, or the one chosen with its words.
        if (answer.Typed)
            return QStringLiteral("«%1»").arg(*answer.Typed);
        if (!answer.ChosenSeveral.empty()) {
            QStringList ticked;
            for (int option : answer.ChosenSeveral)
                ticked << OptionText(number, option);
            return ticked.join(m_set.Known() ? QStringLiteral("; ") : QStringLiteral(", "));
        }
        return answer.Chosen ? QVariant(OptionText(number, answer.Chosen)) : QVariant(QStringLiteral("не выбран"));
    }
    case Verdict:
        return right ? QStringLiteral("верно") : QStringLiteral("неверно");
    case RightOption:
        return q < m_key.size() && m_key[q] ? QVariant(OptionText(number, m_key[q]))
                                            : QVariant(QStringLiteral("неизвестен"));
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
