/*
 * Lays out a group's question statistics as a table whose width depends on the question with the
 * most options. SetStats stores the statistics and the set and works out that width; the column,
 * cell and header methods all derive their positions from it, so they must change together. Cells
 * take their numbers from the statistics and their words from the set, with a substitute text
 * where words are missing.
 */
#include "teacher/questionsmodel.h"

#include "reports/classtable.h"

#include <QBrush>
#include <QColor>
#include <QFont>

#include <algorithm>

TQuestionsModel::TQuestionsModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void TQuestionsModel::SetStats(const TGroupStats &stats, const TSetInfo &set)
{
    // A full reset, because the number of columns may change along with the rows.
    beginResetModel();
    m_stats = stats;
    m_set = set;
    m_options = 0;
    // Entry 0 of Chosen counts those who chose nothing, so without a stated option count, 5
    // entries mean 4 options. An empty Chosen gives -1, which the maximum with 0 discards.
    for (const TQuestionStats &q : m_stats.Questions)
        m_options = std::max(m_options, q.Options > 0 ? q.Options : int(q.Chosen.size()) - 1);
    endResetModel();
}

int TQuestionsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_stats.Questions.size());
}

int TQuestionsModel::columnCount(const QModelIndex &parent) const
{
    // With 4 options there are 5 + 4 + 2 = 11 columns: options at 5 to 8, discrimination at 9 and
    // remarks at 10.
    return parent.isValid() ? 0 : kFirstOption + Options() + 2;
}

QString TQuestionsModel::Remarks(const TQuestionStats &q) const
{
    QStringList remarks;
    if (q.Weak)
        remarks << QStringLiteral("Слабо различает сильных и слабых.");
    remarks << DistractorNotes(q, [this, &q](int option) { return OptionWords(m_set, q.Number, option); });
    return remarks.join(u' ');
}

QVariant TQuestionsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const TQuestionStats &q = m_stats.Questions[std::size_t(index.row())];
    const int column = index.column();
    const int discrimination = kFirstOption + Options();
    // This question's own option count, which may be below the table's width; the cells past it
    // stay blank.
    const int has = q.Options > 0 ? q.Options : int(q.Chosen.size()) - 1;
    // Options are numbered from 1: column 5 is option 1, column 8 is option 4.
    const int option = column - kFirstOption + 1; // for the options' columns
    const bool optionColumn = column >= kFirstOption && column < discrimination;
    if (role == Qt::ForegroundRole && column > discrimination)
        return QBrush(QColor(0xa0, 0x10, 0x10));
    if (role == Qt::ForegroundRole && q.Weak && column == discrimination)
        return QBrush(QColor(0xa0, 0x10, 0x10));
    // The count of the right option stands out among the options' counts.
    if (role == Qt::FontRole && q.CorrectOption && optionColumn && option == q.CorrectOption) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    // Columns 1 and 3 and the remarks hold words and keep the default alignment; the figures go to
    // the right.
    if (role == Qt::TextAlignmentRole && column != 1 && column != 3 && column <= discrimination)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::ToolTipRole) {
        if (optionColumn && option <= has) {
            const QString words = OptionWords(m_set, q.Number, option);
            return QStringLiteral("Вариант %1%2%3")
                .arg(option)
                .arg(words.isEmpty() ? QString() : QStringLiteral(": ") + words)
                .arg(option == q.CorrectOption ? QStringLiteral(" (верный)") : QString());
        }
        if (column == 1 || column == 3 || column > discrimination)
            return data(index, Qt::DisplayRole); // whole, where the column cuts it
        return {};
    }
    if (role != Qt::DisplayRole)
        return {};
    // Chosen may be shorter than the option count; an option it has no entry for counts as chosen
    // by 0.
    const auto chosen = [&q](int o) { return o < int(q.Chosen.size()) ? q.Chosen[std::size_t(o)] : 0; };
    switch (column) {
    case 0:
        return q.Number;
    case 1: {
        const QString words = QuestionWords(m_set, q.Number);
        return words.isEmpty() ? QStringLiteral("(текст неизвестен)") : words;
    }
    case 2:
        return Share(q.Facility);
    case 3: {
        // Option numbers start at 1, so 0 stands for a right option that is not known.
        if (!q.CorrectOption)
            return QStringLiteral("неизвестен");
        const QString words = OptionWords(m_set, q.Number, q.CorrectOption);
        return words.isEmpty() ? QString::number(q.CorrectOption)
                               : QStringLiteral("%1 · %2").arg(q.CorrectOption).arg(words);
    }
    case 4:
        return chosen(0);
    default:
        break;
    }
    if (optionColumn)
        return option <= has ? QVariant(chosen(option)) : QVariant(); // an option the question does not have
    if (column == discrimination)
        return Figure(q.Discrimination);
    return Remarks(q);
}

QVariant TQuestionsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    const int discrimination = kFirstOption + Options();
    switch (section) {
    case 0:
        return QStringLiteral("№");
    case 1:
        return QStringLiteral("Вопрос");
    case 2:
        return QStringLiteral("Верно");
    case 3:
        return QStringLiteral("Верный ответ");
    case 4:
        return QStringLiteral("Без ответа");
    default:
        break;
    }
    // The fixed headings have returned by now, so section 5 reads "Выбрали 1". The order here must
    // match the columns in data.
    if (section < discrimination)
        return QStringLiteral("Выбрали %1").arg(section - kFirstOption + 1);
    if (section == discrimination)
        return QStringLiteral("Различение");
    return QStringLiteral("Обратите внимание");
}
