// The class table's rows: one per record of the folder, with the flags the
// results library raised about it. The model holds the records; the window's
// views, the filter (TClassFilter), the report and the files all read them
// from here. New contents are merged by file name, so a record written while
// the window is open is one inserted row and the teacher's selection stays.
#pragma once

#include "reports/flags.h"
#include "reports/folder.h"

#include <QAbstractTableModel>

#include <vector>

class TClassModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // KeptFor is there only while a record says where it waits to go (the
    // window on a pupil's outbox).
    enum TColumn { Grade, Surname, Score, End, Started, Time, Machine, Flags, KeptFor, ColumnCount };
    enum TRole {
        SortRole = Qt::UserRole, // the value to sort by: text, number or time
        DateRole,                // the start's date, for the date filter
        FlagCountRole,
    };

    explicit TClassModel(QObject *parent = nullptr);

    // `flags`: one list per record, in the same order.
    void SetContents(std::vector<TFoundRecord> records, std::vector<std::vector<TFlag>> flags);

    const TFoundRecord &Record(int row) const { return m_rows[std::size_t(row)].Found; }
    const std::vector<TFlag> &FlagsOf(int row) const { return m_rows[std::size_t(row)].Flags; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct TRow {
        TFoundRecord Found;
        std::vector<TFlag> Flags;
    };
    static bool sameRow(const TRow &row, const TFoundRecord &found, const std::vector<TFlag> &flags);
    QVariant Display(const TRow &row, int column) const;
    QVariant SortValue(const TRow &row, int column) const;

    std::vector<TRow> m_rows;
    bool m_keptFor = false; // the KeptFor column is there (a pupil's outbox)
};

// The flags in a few words each ("баллы, повтор"), for the table's column.
QString FlagWords(const std::vector<TFlag> &flags);
