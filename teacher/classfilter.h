// What the class table shows of the model: one class or all, one day or all
// days, and surnames containing a search text; sorted by any column, with
// ties in the table's own order (class, surname, start), texts compared as a
// Russian reader expects ("5 Б" before "10 А", case ignored).
#pragma once

#include <QCollator>
#include <QDate>
#include <QSortFilterProxyModel>

#include <optional>

class TClassFilter : public QSortFilterProxyModel {
    Q_OBJECT

public:
    explicit TClassFilter(QObject *parent = nullptr);

    // Empty: every class.
    void SetGrade(const QString &grade);
    // Nothing: every date.
    void SetDate(std::optional<QDate> date);
    void SetSearch(const QString &text);

    QString Grade() const { return m_grade; }
    std::optional<QDate> Date() const { return m_date; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    int Compare(const QVariant &a, const QVariant &b) const;

    QString m_grade;
    std::optional<QDate> m_date;
    QString m_search;
    QCollator m_collator;
};
