/*
 * Filters and sorts the class table for a view, leaving the source model as it is. Setters store a
 * condition and refilter only when it has changed; a row is shown when it meets every condition,
 * and an empty one lets all rows through. Sorting compares SortRole values and settles ties by
 * class, surname and start.
 */
#include "teacher/classfilter.h"

#include "teacher/classmodel.h"

#include "reports/classtable.h"

#include <QDateTime>
#include <QLocale>

TClassFilter::TClassFilter(QObject *parent)
    : QSortFilterProxyModel(parent)
    , m_collator(RussianCollator())
{
    setSortRole(TClassModel::SortRole);
    setDynamicSortFilter(true);
}

void TClassFilter::SetGrade(const QString &grade)
{
    if (grade == m_grade)
        return;
    m_grade = grade;
    invalidateFilter();
}

void TClassFilter::SetSet(const QString &set)
{
    if (set == m_set)
        return;
    m_set = set;
    invalidateFilter();
}

void TClassFilter::SetDate(std::optional<QDate> date)
{
    // No date becomes two invalid ones, which means no limit; a given date is both ends of a
    // one-day range.
    SetRange(date.value_or(QDate()), date.value_or(QDate()));
}

void TClassFilter::SetRange(const QDate &from, const QDate &to)
{
    if (from == m_from && to == m_to)
        return;
    m_from = from;
    m_to = to;
    invalidateFilter();
}

void TClassFilter::SetSearch(const QString &text)
{
    // Trimmed before the comparison, so typing a trailing space does not refilter.
    const QString search = text.trimmed();
    if (search == m_search)
        return;
    m_search = search;
    invalidateFilter();
}

bool TClassFilter::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const QAbstractItemModel *model = sourceModel();
    const auto at = [&](int column) { return model->index(sourceRow, column, sourceParent); };
    // Only the cell is trimmed here; m_grade is compared as it was given, so it must come without
    // outer spaces.
    if (!m_grade.isEmpty() && at(TClassModel::Grade).data().toString().trimmed() != m_grade)
        return false;
    if (!m_set.isEmpty() && at(TClassModel::Set).data(TClassModel::SetRole).toString() != m_set)
        return false;
    // Both ends are inclusive, and an invalid one leaves its side open.
    if (m_from.isValid() || m_to.isValid()) {
        const QDate day = at(TClassModel::Started).data(TClassModel::DateRole).toDate();
        if ((m_from.isValid() && day < m_from) || (m_to.isValid() && day > m_to))
            return false;
    }
    return m_search.isEmpty() || at(TClassModel::Surname).data().toString().contains(m_search, Qt::CaseInsensitive);
}

int TClassFilter::Compare(const QVariant &a, const QVariant &b) const
{
    // The type of a decides for both values, so a column must give one type throughout.
    if (a.typeId() == QMetaType::QString)
        return m_collator.compare(a.toString(), b.toString());
    if (a.typeId() == QMetaType::QDateTime)
        return a.toDateTime() < b.toDateTime() ? -1 : (b.toDateTime() < a.toDateTime() ? 1 : 0);
    return a.toLongLong() < b.toLongLong() ? -1 : (b.toLongLong() < a.toLongLong() ? 1 : 0);
}

bool TClassFilter::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    if (const int c = Compare(left.data(sortRole()), right.data(sortRole())))
        return c < 0;
    // Ties in the table's own order, whichever way the column is sorted.
    const bool descending = sortOrder() == Qt::DescendingOrder;
    // For a descending sort the proxy calls lessThan with the two rows swapped, so the answer is
    // turned round here to keep ties ascending. With equal scores in classes А and Б it asks
    // lessThan(Б, А); c is positive, the answer is true, and А still comes first.
    for (int column : {TClassModel::Grade, TClassModel::Surname, TClassModel::Started}) {
        const int c =
            Compare(left.siblingAtColumn(column).data(sortRole()), right.siblingAtColumn(column).data(sortRole()));
        if (c)
            return descending ? c > 0 : c < 0;
    }
    // Rows equal throughout must give false both ways round, as a strict ordering requires.
    return false;
}
