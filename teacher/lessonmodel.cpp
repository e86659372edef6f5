/*
 * Turns a lesson's rows into table cells, with separate values for display and for sorting.
 * SetLesson takes in a whole new lesson and compares its file names with the current ones: the
 * same list is announced as changed cells, any other as a model reset. The cell and header methods
 * then read from the stored lesson and the column enumeration.
 */
#include "teacher/lessonmodel.h"

#include <QBrush>
#include <QColor>

#include <algorithm>

namespace {

// Indexed by TColumn, so the order and number of entries must match that enumeration.
constexpr const char *kHeaders[] = {"Класс", "Фамилия", "Тест", "Машина", "Вопрос", "Ответов", "Осталось",
                                    "Состояние"};

// Out of touch first: what needs the teacher's eyes.
int stateOrder(TLessonState state)
{
    switch (state) {
    case TLessonState::Silent:
        return 0;
    case TLessonState::Running:
        return 1;
    case TLessonState::EndedEarly:
        return 2;
    case TLessonState::TimeOut:
        return 3;
    case TLessonState::Finished:
        return 4;
    }
    return 5;
}

bool sameFiles(const std::vector<TLessonRow> &a, const std::vector<TLessonRow> &b)
{
    // Order counts as well: the same files in another order are a different list and cause a
    // reset. The four-iterator form also compares the lengths, so a shorter list is not read past
    // its end.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const TLessonRow &x, const TLessonRow &y) { return x.File == y.File; });
}

} // namespace

TLessonModel::TLessonModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void TLessonModel::SetLesson(TLesson lesson)
{
    // Compared before the move, which would leave nothing to compare with.
    if (sameFiles(m_lesson.Rows, lesson.Rows)) {
        m_lesson = std::move(lesson);
        // Without rows the last index would be at row -1, so nothing is announced.
        if (!m_lesson.Rows.empty())
            Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
        return;
    }
    beginResetModel();
    m_lesson = std::move(lesson);
    endResetModel();
}

int TLessonModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_lesson.Rows.size());
}

int TLessonModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TLessonModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const TLessonRow &row = m_lesson.Rows[std::size_t(index.row())];
    if (role == Qt::DisplayRole) {
        switch (TColumn(index.column())) {
        case Grade:
            return row.Grade;
        case Surname:
            return row.Surname;
        case Set:
            return row.SetTitle;
        case Machine:
            return row.Machine;
        case Reached:
            return ReachedText(row);
        case Answered:
            return row.Answered;
        case Left:
            return LeftText(row);
        case State:
            return LessonStateText(row);
        case ColumnCount:
            break;
        }
        return {};
    }
    // Texts would sort "10" before "9", so these columns give numbers, and the state gives its
    // rank: Silent 0 comes before Running 1. The other columns sort by what they show. A proxy
    // must be set to SortRole to use this.
    if (role == SortRole) {
        switch (TColumn(index.column())) {
        case Reached:
            return row.Reached;
        case Answered:
            return row.Answered;
        case Left:
            return row.LeftSeconds;
        case State:
            return stateOrder(row.State);
        default:
            return data(index, Qt::DisplayRole);
        }
    }
    if (role == Qt::ForegroundRole && index.column() == State && row.State == TLessonState::Silent)
        return QBrush(QColor(0xa0, 0x10, 0x10));
    if (role == Qt::TextAlignmentRole
        && (index.column() == Answered || index.column() == Left || index.column() == Reached))
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant TLessonModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers and other roles keep Qt's defaults; the range check guards the array access
    // below.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromUtf8(kHeaders[section]);
}
