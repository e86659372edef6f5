// What the class table shows of the model: one question set or all, one
// class or all, a range of days (one day, or all days), and surnames
// containing a search text; sorted by any column, with ties in the table's
// own order (class, surname, start), texts compared as a Russian reader
// expects ("5 Б" before "10 А", case ignored).
#pragma once

#include <QCollator>
#include <QDate>
#include <QSortFilterProxyModel>

#include <optional>

class TClassFilter : public QSortFilterProxyModel {
    Q_OBJECT

public:
    explicit TClassFilter(QObject *parent = nullptr);

    // Empty: every set; else SetKey(title, sha) of reports' classmodel.h.
    void SetSet(const QString &set);
    // Empty: every class.
    void SetGrade(const QString &grade);
    // Nothing: every date.
    void SetDate(std::optional<QDate> date);
    // From `from` to `to`, both included; an invalid end is open.
    void SetRange(const QDate &from, const QDate &to);
    void SetSearch(const QString &text);

    QString Set() const { return m_set; }
    QString Grade() const { return m_grade; }
    // The one day shown, when the range is one day.
    std::optional<QDate> Date() const
    {
        return m_from.isValid() && m_from == m_to ? std::optional<QDate>(m_from) : std::nullopt;
    }
    QDate From() const { return m_from; }
    QDate To() const { return m_to; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    int Compare(const QVariant &a, const QVariant &b) const;

    QString m_set;
    QString m_grade;
    QDate m_from, m_to;
    QString m_search;
    QCollator m_collator;
};
