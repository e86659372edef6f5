// The teacher's window on a results folder: the class table (filtered by
// class, date and surname, sorted by any column), the chosen pupil's answers
// and flags, the question analysis with its chart, the files that are not
// records, and the report printed or saved as PDF, XLSX or CSV. The folder is
// read off the main thread (TFolderWatch); the numbers, flags and files come
// from the results library; this window only shows them.
#pragma once

#include "reports/report.h"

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
    // What the report and the files get: the rows shown, in the order shown,
    // one input per question set.
    std::vector<TReportInput> ReportInputs() const;
    // The analysis the questions tab shows.
    const TGroupStats &ShownStats() const;
    // A new day (the window checks the clock every minute): "Сегодня" is
    // that day, and a table showing the day before shows the new one.
    void NewDay(const QDate &today);

private:
    QWidget *BuildClassTab();
    QWidget *BuildQuestionsTab();
    QWidget *BuildSkippedTab();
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
    void SavePdf();
    void SaveXlsx();
    void SaveCsv();
    QString AskFileName(const QString &title, const QString &filter, const QString &suffix);

    QString m_outbox;
    std::vector<int> m_key;
    TFolderWatch *m_watch;
    TClassModel *m_model;
    TClassFilter *m_filter;
    TAnswersModel *m_answers;
    TQuestionsModel *m_questions;
    QStandardItemModel *m_skipped;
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
};
