// The class table's rows: one per record of the folder, counted as the
// report counts it (reports/builder.h: its set's maximum, the teacher's
// decisions, the school's mark), with the flags the results library raised
// about it. The model holds the records; the window's views, the filter
// (TClassFilter), the report and the files all read them from here. New
// contents are merged by file name, so a record written while the window is
// open is one inserted row and the teacher's selection stays.
#pragma once

#include "reports/builder.h"

#include <QAbstractTableModel>
#include <QHash>

#include <vector>

class TClassModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // "Баллы" and "Отметка" come right after the surname, so that they stay
    // on the screen. KeptFor is there only while a record says where it waits
    // to go (the window on a pupil's outbox).
    enum TColumn {
        Grade, Surname, Score, Percent, Mark, Set, End, Started, Time, Machine, Flags, Decision, KeptFor, ColumnCount
    };
    enum TRole {
        SortRole = Qt::UserRole, // the value to sort by: text, number or time
        DateRole,                // the start's date, for the date filter
        FlagCountRole,
        SetRole, // the set's title and hash, "title\nsha", for the set filter
    };

    explicit TClassModel(QObject *parent = nullptr);

    // `flags`: one list per record, in the same order.
    void SetContents(std::vector<TFoundRecord> records, std::vector<std::vector<TFlag>> flags);
    // The sets, marks and decisions the rows are counted by; every row is counted again.
    void SetContext(const TReportContext &context);
    const TReportContext &Context() const { return m_context; }

    const TFoundRecord &Record(int row) const { return m_rows[std::size_t(row)].Counted.Found; }
    const std::vector<TFlag> &FlagsOf(int row) const { return m_rows[std::size_t(row)].Counted.Flags; }
    const TReportRow &Counted(int row) const { return m_rows[std::size_t(row)].Counted; }
    // The set of a row's record, as the report names it.
    const TSetInfo &SetOf(int row) const;
    QString SetLabel(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct TRow {
        TReportRow Counted;
    };
    static bool sameRow(const TRow &row, const TFoundRecord &found, const std::vector<TFlag> &flags);
    TRow MakeRow(TFoundRecord found, std::vector<TFlag> flags);
    QVariant Display(const TRow &row, int column) const;
    QVariant SortValue(const TRow &row, int column) const;

    std::vector<TRow> m_rows;
    TReportContext m_context;
    mutable QHash<QString, TSetInfo> m_sets; // by "title\nsha"
    QHash<QString, int> m_titles;           // how many sets of the folder have each title
    bool m_keptFor = false;                 // the KeptFor column is there (a pupil's outbox)
};

// The flags in a few words each ("баллы, повтор"), for the table's column.
QString FlagWords(const std::vector<TFlag> &flags);
// "title\nsha": a set's key for the filter and the window.
QString SetKey(const QString &title, const QString &sha256);
