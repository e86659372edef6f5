// The teacher's window on a results folder: the class table (filtered by
// question set, class, dates and surname, sorted by any column), the chosen
// pupil's answers in words and flags, the teacher's decisions about a record,
// the per-class figures, the question analysis of the set shown with its
// charts, the files that are not records, and the report printed or saved as
// PDF, XLSX or CSV. The folder is read off the main thread (TFolderWatch);
// the rows, figures and files come from the report builder
// (reports/builder.h) fed with the rows shown; this window only shows them.
#pragma once

#include "reports/builder.h"
#include "reports/report.h"
#include "teacher/reportsaver.h"

#include <QMainWindow>

#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class TAnswersModel;
class TChartView;
class TClassFilter;
class TClassModel;
class TFolderWatch;
class TLessonModel;
class QSortFilterProxyModel;
class TQuestionsModel;

class TTeacherWindow : public QMainWindow {
    Q_OBJECT

public:
    // `outbox`: the folder of this machine's records not yet delivered.
    // `sets`: the question sets known (null: the built-in set only); `marks`: the school's.
    TTeacherWindow(const QString &outbox, std::shared_ptr<const TSetCatalogue> sets = {}, TMarkScale marks = {},
                   QWidget *parent = nullptr);
    ~TTeacherWindow() override;

    void Open(const QString &folder);
    // The folder chooser; true when a folder was opened.
    bool ChooseFolder();

    TClassModel *Model() const { return m_model; }
    TClassFilter *Filter() const { return m_filter; }
    TFolderWatch *Watch() const { return m_watch; }
    // The lesson tab's rows, as last shown.
    TLessonModel *LessonModel() const { return m_lesson; }
    // What the report and the files get: the rows shown, in the order shown,
    // one input per question set.
    std::vector<TReportInput> ReportInputs() const;
    // The analysis the questions tab shows, and the set it is of.
    const TGroupStats &ShownStats() const;
    const TSetInfo &ShownSet() const;
    // The context of the report: sets, marks, the folder's decisions, the filters.
    TReportContext Context() const;
    // The teacher's decision about the record of the model's `row` (an empty
    // one takes the decision back), and a set's records marked again by a
    // corrected key; written to the decisions file and shown at once. False,
    // with a message to the teacher, when they cannot be kept.
    bool Decide(int row, const TRecordDecision &decision);
    bool Remark(const TRemarkDecision &remark);
    const TDecisionsRead &Decisions() const { return m_decisions; }
    // A new day (the window checks the clock every minute): "Сегодня" is
    // that day, and a table showing the day before shows the new one.
    void NewDay(const QDate &today);
    // Saves the report as `kind` to `file` without asking: the outcome shows
    // in the status line, and a refusal in a message that offers another name.
    void SaveTo(TSaveKind kind, const QString &file);
    TReportSaver *Saver() const { return m_saver; }

private:
    QWidget *BuildClassTab();
    QWidget *BuildQuestionsTab();
    QWidget *BuildSkippedTab();
    QWidget *BuildLessonTab();
    // The lesson tab from the last contents, on the teacher's clock now.
    void ShowLesson();
    void BuildMenu();
    void AddGuideHelp();

    void ShowContents(const std::shared_ptr<const TFolderContents> &contents);
    void FillSets();
    void FillGrades();
    void FillDates();
    void DatesChosen();
    void ApplyContext();
    int CurrentRow() const;
    void ExcludeCurrent();
    void CorrectCurrent();
    void UndoCurrent();
    void RemarkSet();
    bool eventFilter(QObject *watched, QEvent *event) override;
    void FiltersChanged();
    void ShowPupil();
    void ShowStats();
    void ShowStatus();
    std::vector<int> ShownRows() const;

    void Print();
    // Asks for a file name (starting at `start`, or in the teacher's
    // documents) and saves there.
    void Save(TSaveKind kind, const QString &start = {});
    void SaveWaiting(const QString &file);
    void SaveFinished(const QString &file, const TTeacherFileOutcome &outcome);
    QString AskFileName(const QString &title, const QString &filter, const QString &suffix, const QString &start);

    QString m_outbox;
    std::shared_ptr<const TSetCatalogue> m_sets;
    TMarkScale m_marks;
    TDecisionsRead m_decisions;
    TSetInfo m_shownSet;
    TFolderWatch *m_watch;
    TClassModel *m_model;
    TClassFilter *m_filter;
    TAnswersModel *m_answers;
    TQuestionsModel *m_questions;
    QStandardItemModel *m_skipped;
    TLessonModel *m_lesson;
    QSortFilterProxyModel *m_lessonSort;
    int m_silence;
    quint64 m_generation = 0;
    std::shared_ptr<const TFolderContents> m_contents;
    QDateTime m_readAt;
    QDate m_today;

    QTabWidget *m_tabs = nullptr;
    QComboBox *m_set = nullptr;
    QComboBox *m_grade = nullptr;
    QComboBox *m_date = nullptr;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QLabel *m_figures = nullptr;
    QLabel *m_pupilDecision = nullptr;
    TChartView *m_histogram = nullptr;
    bool m_setChosen = false; // the teacher chose the set: it stays while it is in the folder
    QLineEdit *m_search = nullptr;
    QTableView *m_table = nullptr;
    QLabel *m_pupil = nullptr;
    QTableView *m_answerTable = nullptr;
    QLabel *m_pupilFlags = nullptr;
    QLabel *m_groupLine = nullptr;
    QLabel *m_warning = nullptr;
    TChartView *m_chart = nullptr;
    QTableView *m_questionTable = nullptr;
    QLabel *m_status = nullptr;
    QWidget *m_skippedTab = nullptr;
    QLabel *m_lessonCounts = nullptr;
    QLabel *m_lessonBad = nullptr;
    QTableView *m_lessonTable = nullptr;
    QLabel *m_saveStatus = nullptr;
    TReportSaver *m_saver = nullptr;
};
