#include "teacher/classmodel.h"

#include "reports/classtable.h"

#include <QBrush>
#include <QColor>
#include <QHash>

#include <algorithm>

namespace {

struct TColumnText {
    TClassModel::TColumn Column;
    const char *Header;
};
constexpr TColumnText kColumns[] = {
    {TClassModel::Grade, "Класс"},    {TClassModel::Surname, "Фамилия"}, {TClassModel::Score, "Баллы"},
    {TClassModel::End, "Окончание"},  {TClassModel::Started, "Начало"},  {TClassModel::Time, "Время"},
    {TClassModel::Machine, "Машина"}, {TClassModel::Flags, "Отметки"},
    {TClassModel::KeptFor, "Ждёт отправки в папку"},
};

struct TFlagWord {
    TFlagKind Kind;
    const char *Word;
};
constexpr TFlagWord kFlagWords[] = {
    {TFlagKind::ScoreMismatch, "баллы"},         {TFlagKind::KeyMismatch, "ключ"},
    {TFlagKind::SamePupilAgain, "повтор"},       {TFlagKind::EndedEarly, "прерван"},
    {TFlagKind::ChangedAfterWritten, "изменён"}, {TFlagKind::TimesDisagree, "время"},
};

// The record read again from an unchanged file is the same one; a changed
// file has a new modification time. The flags change with the rest of the
// folder (a second record of the same pupil).
bool sameFlags(const std::vector<TFlag> &a, const std::vector<TFlag> &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const TFlag &x, const TFlag &y) { return x.Kind == y.Kind && x.Text == y.Text; });
}

} // namespace

QString FlagWords(const std::vector<TFlag> &flags)
{
    QStringList words;
    for (const TFlag &flag : flags)
        for (const TFlagWord &each : kFlagWords)
            if (each.Kind == flag.Kind && !words.contains(QString::fromUtf8(each.Word)))
                words << QString::fromUtf8(each.Word);
    return words.join(QStringLiteral(", "));
}

TClassModel::TClassModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

bool TClassModel::sameRow(const TRow &row, const TFoundRecord &found, const std::vector<TFlag> &flags)
{
    const TQuizRecord &a = row.Found.Record;
    const TQuizRecord &b = found.Record;
    return row.Found.Modified == found.Modified && a.Score == b.Score && a.Surname == b.Surname && a.Grade == b.Grade
        && a.Started == b.Started && a.End == b.End && a.Seconds == b.Seconds && a.Machine == b.Machine
        && std::equal(a.Answers.begin(), a.Answers.end(), b.Answers.begin(), b.Answers.end(),
                      [](const TAnswer &x, const TAnswer &y) { return x.Chosen == y.Chosen && x.Right == y.Right; })
        && row.Found.KeptFor == found.KeptFor && sameFlags(row.Flags, flags);
}

void TClassModel::SetContents(std::vector<TFoundRecord> records, std::vector<std::vector<TFlag>> flags)
{
    // The outbox's column comes and goes with the records that need it.
    const bool keptFor = std::any_of(records.begin(), records.end(),
                                     [](const TFoundRecord &found) { return !found.KeptFor.isEmpty(); });
    if (keptFor != m_keptFor) {
        if (keptFor)
            beginInsertColumns({}, KeptFor, KeptFor);
        else
            beginRemoveColumns({}, KeptFor, KeptFor);
        m_keptFor = keptFor;
        if (keptFor)
            endInsertColumns();
        else
            endRemoveColumns();
    }
    flags.resize(records.size());
    QHash<QString, std::size_t> incoming;
    incoming.reserve(qsizetype(records.size()));
    for (std::size_t i = 0; i < records.size(); ++i)
        incoming.insert(records[i].File, i);

    // Rows whose file is gone, in runs from the end so that the rows before stay put.
    for (int row = int(m_rows.size()) - 1; row >= 0;) {
        if (incoming.contains(m_rows[std::size_t(row)].Found.File)) {
            --row;
            continue;
        }
        int first = row;
        while (first > 0 && !incoming.contains(m_rows[std::size_t(first - 1)].Found.File))
            --first;
        beginRemoveRows({}, first, row);
        m_rows.erase(m_rows.begin() + first, m_rows.begin() + row + 1);
        endRemoveRows();
        row = first - 1;
    }
    // Rows still there take the file's new record and flags; only the rows
    // that changed are said to, in runs, so that the sorted and filtered view
    // does not sort a folder of thousands again for one new record.
    std::vector<bool> placed(records.size(), false);
    int changedFrom = -1;
    for (std::size_t row = 0; row <= m_rows.size(); ++row) {
        bool changed = false;
        if (row < m_rows.size()) {
            const std::size_t i = incoming.value(m_rows[row].Found.File);
            placed[i] = true;
            changed = !sameRow(m_rows[row], records[i], flags[i]);
            if (changed)
                m_rows[row] = {std::move(records[i]), std::move(flags[i])};
        }
        if (changed && changedFrom < 0)
            changedFrom = int(row);
        if (!changed && changedFrom >= 0) {
            Q_EMIT dataChanged(index(changedFrom, 0), index(int(row) - 1, columnCount() - 1));
            changedFrom = -1;
        }
    }
    // New files at the end.
    const int added = int(std::count(placed.begin(), placed.end(), false));
    if (added == 0)
        return;
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size()) + added - 1);
    for (std::size_t i = 0; i < records.size(); ++i)
        if (!placed[i])
            m_rows.push_back({std::move(records[i]), std::move(flags[i])});
    endInsertRows();
}

int TClassModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TClassModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_keptFor ? ColumnCount : KeptFor;
}

QVariant TClassModel::Display(const TRow &row, int column) const
{
    const TQuizRecord &r = row.Found.Record;
    switch (TColumn(column)) {
    case Grade:
        return r.Grade;
    case Surname:
        return r.Surname;
    case Score:
        return r.Score;
    case End:
        return EndNameRu(r.End);
    case Started:
        return r.Started.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    case Time:
        return MinutesAndSeconds(r.Seconds);
    case Machine:
        return r.Machine;
    case Flags:
        return FlagWords(row.Flags);
    case KeptFor:
        return row.Found.KeptFor;
    case ColumnCount:
        break;
    }
    return {};
}

QVariant TClassModel::SortValue(const TRow &row, int column) const
{
    const TQuizRecord &r = row.Found.Record;
    switch (TColumn(column)) {
    case Score:
        return r.Score;
    case Started:
        return r.Started;
    case Time:
        return r.Seconds;
    case Flags:
        return int(row.Flags.size());
    default:
        return Display(row, column);
    }
}

QVariant TClassModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()) || index.column() >= ColumnCount)
        return {};
    const TRow &row = m_rows[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return Display(row, index.column());
    case Qt::ToolTipRole:
        if (index.column() == Flags && !row.Flags.empty()) {
            QStringList lines;
            for (const TFlag &flag : row.Flags)
                lines << flag.Text;
            return lines.join(u'\n');
        }
        return {};
    case Qt::ForegroundRole:
        return index.column() == Flags ? QVariant(QBrush(QColor(0xa0, 0x10, 0x10))) : QVariant();
    case Qt::TextAlignmentRole:
        return index.column() == Score || index.column() == Time ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                                 : QVariant();
    case SortRole:
        return SortValue(row, index.column());
    case DateRole:
        return row.Found.Record.Started.date();
    case FlagCountRole:
        return int(row.Flags.size());
    default:
        return {};
    }
}

QVariant TClassModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromUtf8(kColumns[section].Header);
}
