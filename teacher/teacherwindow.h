// The teacher's window on a results folder: the class table (filtered by
// class, date and surname, sorted by any column), the chosen pupil's answers
// and flags, the question analysis with its chart, the files that are not
// records, and the report printed or saved as PDF, XLSX or CSV. The folder is
// read off the main thread (TFolderWatch); the numbers, flags and files come
// from the results library; this window only shows them.
#pragma once

#include "reports/report.h"
#include "teacher/reportsaver.h"

#include <QMainWindow>

#include <memory>
#include <optional>
#include <vector>

class QComboBox;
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
    // `key`: the right option of each question of the set.
    TTeacherWindow(const QString &outbox, std::vector<int> key, QWidget *parent = nullptr);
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
    // The analysis the questions tab shows.
    const TGroupStats &ShownStats() const;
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

    void ShowContents(const std::shared_ptr<const TFolderContents> &contents);
    void FillGrades();
    void FillDates();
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
    std::vector<int> m_key;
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
    QComboBox *m_grade = nullptr;
    QComboBox *m_date = nullptr;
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
