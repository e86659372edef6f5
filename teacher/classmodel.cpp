#include "teacher/classmodel.h"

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

} // namespace

QString MinutesSeconds(int seconds)
{
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QChar(u'0'));
}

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

void TClassModel::SetContents(std::vector<TFoundRecord> records, std::vector<std::vector<TFlag>> flags)
{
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
    // Rows still there take the file's new record and flags.
    std::vector<bool> placed(records.size(), false);
    for (std::size_t row = 0; row < m_rows.size(); ++row) {
        const std::size_t i = incoming.value(m_rows[row].Found.File);
        placed[i] = true;
        m_rows[row] = {std::move(records[i]), std::move(flags[i])};
    }
    if (!m_rows.empty())
        Q_EMIT dataChanged(index(0, 0), index(int(m_rows.size()) - 1, ColumnCount - 1));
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
    return parent.isValid() ? 0 : ColumnCount;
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
        return MinutesSeconds(r.Seconds);
    case Machine:
        return r.Machine;
    case Flags:
        return FlagWords(row.Flags);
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
