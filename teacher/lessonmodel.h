// The lesson tab's rows: one per quiz of today (reports/lesson.h), with the
// values to sort by (the state in the order a teacher looks at it: out of
// touch first, then running, then ended; time left in seconds). Rows are
// kept by file name: a heartbeat changes cells, not the rows, so the
// selection and the keyboard focus stay where they were.
#pragma once

#include "reports/lesson.h"

#include <QAbstractTableModel>

class TLessonModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum TColumn { Grade, Surname, Set, Machine, Reached, Answered, Left, State, ColumnCount };
    static constexpr int SortRole = Qt::UserRole;

    explicit TLessonModel(QObject *parent = nullptr);

    void SetLesson(TLesson lesson);
    const TLesson &Lesson() const { return m_lesson; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    TLesson m_lesson;
};
