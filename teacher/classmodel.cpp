/*
 * Keeps one counted row per record file and serves it to Qt views as text, sort keys, colours and
 * fonts. SetContents merges a new folder reading into the rows in a fixed order: the optional
 * column, the table of sets, vanished files, changed rows, new files. Rows are built in MakeRow,
 * which counts a record against its set and the current context, and SetContext runs the rows
 * through it again. Set details are cached by title and hash, and a count of sets per title
 * decides how a set is labelled; both must be filled before a row is displayed.
 */
#include "teacher/classmodel.h"

#include "reports/classtable.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QHash>

#include <algorithm>

namespace {

struct TColumnText {
    TClassModel::TColumn Column;
    const char *Header;
};
// headerData picks the header by position, so the entries must stand in the order of TColumn; a
// column added to the enum needs its entry at the same place here.
constexpr TColumnText kColumns[] = {
    {TClassModel::Grade, "Класс"},       {TClassModel::Surname, "Фамилия"}, {TClassModel::Score, "Баллы"},
    {TClassModel::Percent, "%"},         {TClassModel::Mark, "Отметка"},    {TClassModel::Set, "Тест"},
    {TClassModel::End, "Окончание"},     {TClassModel::Started, "Начало"},  {TClassModel::Time, "Время"},
    {TClassModel::Machine, "Машина"},    {TClassModel::Flags, "Замечания"}, {TClassModel::Decision, "Решение"},
    {TClassModel::KeptFor, "Ждёт отправки в папку"},
};

struct TFlagWord {
    TFlagKind Kind;
    const char *Word;
};
// A kind with no entry here adds nothing to the text FlagWords makes, though it still counts in
// FlagCountRole and shows its full text in the tooltip.
constexpr TFlagWord kFlagWords[] = {
    {TFlagKind::ScoreMismatch, "баллы"},         {TFlagKind::KeyMismatch, "ключ"},
    {TFlagKind::SamePupilAgain, "повтор"},       {TFlagKind::EndedEarly, "прерван"},
    {TFlagKind::ChangedAfterWritten, "изменён"}, {TFlagKind::TimesDisagree, "время"},
    {TFlagKind::FastAnswers, "быстро"},          {TFlagKind::CopyOf, "копия"},
};

// The record read again from an unchanged file is the same one; a changed
// file has a new modification time. The flags change with the rest of the
// folder (a second record of the same pupil).
bool sameFlags(const std::vector<TFlag> &a, const std::vector<TFlag> &b)
{
    // The form with both ends makes lists of different lengths unequal without reading past the
    // shorter one. Order counts too: the same flags in another order are a change.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const TFlag &x, const TFlag &y) { return x.Kind == y.Kind && x.Text == y.Text; });
}

} // namespace

// Words come in the order of the flags, not of the table, and a word is given once: flags
// SamePupilAgain, ScoreMismatch, SamePupilAgain give "повтор, баллы". No flags give an empty
// string.
QString FlagWords(const std::vector<TFlag> &flags)
{
    QStringList words;
    for (const TFlag &flag : flags)
        for (const TFlagWord &each : kFlagWords)
            if (each.Kind == flag.Kind && !words.contains(QString::fromUtf8(each.Word)))
                words << QString::fromUtf8(each.Word);
    return words.join(QStringLiteral(", "));
}

// The newline is what SetContents later splits the key at: the part before the first one is taken
// as the title, the rest as the hash. Changing the separator means changing it there as well.
QString SetKey(const QString &title, const QString &sha256)
{
    return title + u'\n' + sha256;
}

TClassModel::TClassModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

// Looks in the cache first and asks the catalogue on a miss, which is why m_sets is mutable. The
// reference points into the hash, so don't keep it over a SetContents or SetContext, which clear
// the cache. The row must exist; it isn't checked.
const TSetInfo &TClassModel::SetOf(int row) const
{
    const TQuizRecord &r = Record(row).Record;
    const QString key = SetKey(r.SetTitle, r.SetSha256);
    auto it = m_sets.find(key);
    if (it == m_sets.end()) {
        // Stands in while the context names no catalogue; built once, at the first need.
        static const TSetCatalogue builtIn;
        const TSetCatalogue &sets = m_context.Sets ? *m_context.Sets : builtIn;
        it = m_sets.insert(key, sets.Info(r.SetTitle, r.SetSha256, int(r.Answers.size())));
    }
    return *it;
}

QString TClassModel::SetLabel(int row) const
{
    const TSetInfo &set = SetOf(row);
    // The flag says that the folder has several sets of this title. Two files titled "Дроби" with
    // different hashes make two keys, m_titles holds 2 and the label is asked for with true.
    return set.Label(m_titles.value(set.Title) > 1);
}

// Takes the record and flags by value so that callers can move them in, even out of the very row
// that the result then replaces.
TClassModel::TRow TClassModel::MakeRow(TFoundRecord found, std::vector<TFlag> flags)
{
    TRow row;
    row.Counted.Found = std::move(found);
    const TQuizRecord &r = row.Counted.Found.Record;
    const QString key = SetKey(r.SetTitle, r.SetSha256);
    // SetContents has normally filled the cache by now; after SetContext has cleared it, the first
    // row of each set fills it again here.
    if (!m_sets.contains(key)) {
        static const TSetCatalogue builtIn;
        const TSetCatalogue &sets = m_context.Sets ? *m_context.Sets : builtIn;
        m_sets.insert(key, sets.Info(r.SetTitle, r.SetSha256, int(r.Answers.size())));
    }
    row.Counted = CountRow(row.Counted.Found, flags, m_sets.value(key), m_context);
    return row;
}

void TClassModel::SetContext(const TReportContext &context)
{
    m_context = context;
    // The cached details came from the catalogue of the context before, so they must go before the
    // rows are counted again.
    m_sets.clear();
    for (TRow &row : m_rows)
        row = MakeRow(std::move(row.Counted.Found), std::move(row.Counted.Flags));
    if (!m_rows.empty())
        Q_EMIT dataChanged(index(0, 0), index(int(m_rows.size()) - 1, ColumnCount - 1));
}

// Tells whether a row can stay as it is. The modification time comes first, then the record's
// fields, where it waits to go and the flags. What CountRow derives from the context isn't
// compared, since a new context recounts the rows in SetContext.
bool TClassModel::sameRow(const TRow &row, const TFoundRecord &found, const std::vector<TFlag> &flags)
{
    const TQuizRecord &a = row.Counted.Found.Record;
    const TQuizRecord &b = found.Record;
    return row.Counted.Found.Modified == found.Modified && a.Score == b.Score && a.Surname == b.Surname && a.Grade == b.Grade
        && a.Started == b.Started && a.End == b.End && a.Seconds == b.Seconds && a.Machine == b.Machine
        && std::equal(a.Answers.begin(), a.Answers.end(), b.Answers.begin(), b.Answers.end(),
                      [](const TAnswer &x, const TAnswer &y) { return x.Chosen == y.Chosen && x.Right == y.Right; })
        && a.SetTitle == b.SetTitle && a.SetSha256 == b.SetSha256 && row.Counted.Found.KeptFor == found.KeptFor
        && sameFlags(row.Counted.Flags, flags);
}

void TClassModel::SetContents(std::vector<TFoundRecord> records, std::vector<std::vector<TFlag>> flags)
{
    // The outbox's column comes and goes with the records that need it.
    const bool keptFor = std::any_of(records.begin(), records.end(),
                                     [](const TFoundRecord &found) { return !found.KeptFor.isEmpty(); });
    // Qt wants the change of columnCount between the begin and end calls, so m_keptFor flips just
    // there. Nothing is announced when the column stays as it was.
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
    // Pads a short list with empty flag lists, so that flags[i] exists for each record below.
    flags.resize(records.size());
    QHash<QString, std::size_t> incoming;
    incoming.reserve(qsizetype(records.size()));
    for (std::size_t i = 0; i < records.size(); ++i)
        incoming.insert(records[i].File, i);
    // The sets of the folder, and which titles two of them share.
    m_sets.clear();
    m_titles.clear();
    QHash<QString, int> answered;
    for (const TFoundRecord &found : records) {
        const QString key = SetKey(found.Record.SetTitle, found.Record.SetSha256);
        // Records of one set may hold different numbers of answers; the largest is handed to the
        // catalogue. With 8 and then 10 answers it gets 10.
        answered[key] = std::max(answered.value(key), int(found.Record.Answers.size()));
    }
    static const TSetCatalogue builtIn;
    const TSetCatalogue &sets = m_context.Sets ? *m_context.Sets : builtIn;
    for (auto it = answered.begin(); it != answered.end(); ++it) {
        const QString title = it.key().section(u'\n', 0, 0);
        m_sets.insert(it.key(), sets.Info(title, it.key().section(u'\n', 1), it.value()));
        // Each key is one set, so this counts sets by title, not records.
        ++m_titles[title];
    }

    // Rows whose file is gone, in runs from the end so that the rows before stay put.
    for (int row = int(m_rows.size()) - 1; row >= 0;) {
        if (incoming.contains(m_rows[std::size_t(row)].Counted.Found.File)) {
            --row;
            continue;
        }
        int first = row;
        while (first > 0 && !incoming.contains(m_rows[std::size_t(first - 1)].Counted.Found.File))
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
    // Goes one step past the last row on purpose: there changed stays false, which closes a run
    // reaching the end of the table.
    for (std::size_t row = 0; row <= m_rows.size(); ++row) {
        bool changed = false;
        if (row < m_rows.size()) {
            // The lookup always finds its file, because the loop above removed the rows whose
            // names aren't in incoming.
            const std::size_t i = incoming.value(m_rows[row].Counted.Found.File);
            placed[i] = true;
            // Must be compared before the move below empties records[i] and flags[i]. Marking it
            // placed keeps the last loop from using the emptied record.
            changed = !sameRow(m_rows[row], records[i], flags[i]);
            if (changed)
                m_rows[row] = MakeRow(std::move(records[i]), std::move(flags[i]));
        }
        if (changed && changedFrom < 0)
            changedFrom = int(row);
        if (!changed && changedFrom >= 0) {
            // The row that ended the run is unchanged, so the run stops one before it: changes in
            // rows 2, 3 and 4 are announced at row 5 as 2 to 4.
            Q_EMIT dataChanged(index(changedFrom, 0), index(int(row) - 1, columnCount() - 1));
            changedFrom = -1;
        }
    }
    // New files at the end.
    const int added = int(std::count(placed.begin(), placed.end(), false));
    if (added == 0)
        return;
    // Both ends are included: 2 new files after 3 rows are announced as rows 3 to 4.
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size()) + added - 1);
    for (std::size_t i = 0; i < records.size(); ++i)
        if (!placed[i])
            m_rows.push_back(MakeRow(std::move(records[i]), std::move(flags[i])));
    endInsertRows();
}

int TClassModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TClassModel::columnCount(const QModelIndex &parent) const
{
    // The table is flat, so a valid parent has no children. KeptFor is the last real column, and
    // its value, 12, is also the number of columns before it.
    return parent.isValid() ? 0 : m_keptFor ? ColumnCount : KeptFor;
}

QVariant TClassModel::Display(const TRow &row, int column) const
{
    const TReportRow &c = row.Counted;
    const TQuizRecord &r = c.Found.Record;
    switch (TColumn(column)) {
    case Grade:
        return r.Grade;
    case Surname:
        return r.Surname;
    case Score:
        return ScoreOutOf(c);
    case Percent:
        return Share(c.Share());
    case Mark:
        return MarkText(c);
    case Set: {
        const TSetInfo &set = m_sets.value(SetKey(r.SetTitle, r.SetSha256));
        return set.Label(m_titles.value(set.Title) > 1);
    }
    case End:
        return EndNameRu(r.End);
    case Started:
        return r.Started.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    case Time:
        return MinutesAndSeconds(r.Seconds);
    case Machine:
        return r.Machine;
    case Flags:
        return FlagWords(c.Flags);
    case Decision:
        return c.Decision;
    case KeptFor:
        return c.Found.KeptFor;
    case ColumnCount:
        break;
    }
    return {};
}

// Gives numbers and times where the shown text would sort wrongly: as text, "01.02.2024" would
// come before "15.01.2024". For the share, 5 of 5 gives 100000005, 5 of 10 gives 50000005 and 10
// of 10 gives 100000010, just above 5 of 5. A maximum of zero leaves the bare score and avoids the
// division.
QVariant TClassModel::SortValue(const TRow &row, int column) const
{
    const TReportRow &c = row.Counted;
    const TQuizRecord &r = c.Found.Record;
    switch (TColumn(column)) {
    case Score:
    case Percent:
        // By share of the maximum, so that 5 of 5 comes before 5 of 10; then by score.
        return c.Max > 0 ? qint64(c.Score) * 1000000 / c.Max * 100 + c.Score : qint64(c.Score);
    case Mark:
        return c.Mark;
    case Started:
        return r.Started;
    case Time:
        return r.Seconds;
    case Flags:
        return int(c.Flags.size());
    default:
        return Display(row, column);
    }
}

QVariant TClassModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()) || index.column() >= ColumnCount)
        return {};
    const TRow &row = m_rows[std::size_t(index.row())];
    const TReportRow &c = row.Counted;
    switch (role) {
    case Qt::DisplayRole:
        return Display(row, index.column());
    case Qt::ToolTipRole:
        // The column has room for short words only; the tooltip gives each flag's full text on its
        // own line.
        if (index.column() == Flags && !c.Flags.empty()) {
            QStringList lines;
            for (const TFlag &flag : c.Flags)
                lines << flag.Text;
            return lines.join(u'\n');
        }
        // A long surname, class or title is cut on the screen, whole here.
        if (index.column() == Grade || index.column() == Surname || index.column() == Set
            || index.column() == Machine || index.column() == Decision)
            return Display(row, index.column());
        return {};
    case Qt::ForegroundRole:
        // Tested before Excluded, so flags and a decision stay red in a row that is otherwise
        // grey.
        if (index.column() == Flags || (index.column() == Decision && !c.Decision.isEmpty()))
            return QBrush(QColor(0xa0, 0x10, 0x10));
        return c.Excluded ? QVariant(QBrush(QColor(0x70, 0x70, 0x70))) : QVariant();
    case Qt::FontRole:
        if (c.Excluded) {
            QFont struck;
            // An excluded row has only its result struck out; the pupil and the rest stay
            // readable.
            struck.setStrikeOut(index.column() == Score || index.column() == Percent || index.column() == Mark);
            return struck;
        }
        return {};
    case Qt::TextAlignmentRole:
        return index.column() == Score || index.column() == Percent || index.column() == Mark || index.column() == Time
            ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
            : QVariant();
    case SortRole:
        return SortValue(row, index.column());
    case DateRole:
        return c.Found.Record.Started.date();
    case FlagCountRole:
        return int(c.Flags.size());
    case SetRole:
        return SetKey(c.Found.Record.SetTitle, c.Found.Record.SetSha256);
    default:
        return {};
    }
}

QVariant TClassModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers and other roles go to the base class, which numbers the rows from 1.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromUtf8(kColumns[section].Header);
}
