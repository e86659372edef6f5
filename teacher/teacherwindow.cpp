/*
 * Shows one folder of test records to a teacher and lets the teacher filter, judge, print and save
 * them. m_watch delivers the folder's contents to ShowContents, which hands records and flags to
 * m_model; m_filter narrows and sorts them, and the tables, charts and texts are drawn from what
 * passes. Screen, printer and saved files take their figures from ReportInputs, so they agree
 * about the rows shown. A teacher's decision is written to the decisions file first, then kept in
 * m_decisions and handed to the model by ApplyContext, which counts the records anew. Code outside
 * m_model uses the model's row numbers, never the table's, so a table row goes through mapToSource
 * first.
 */
#include "teacher/teacherwindow.h"

#include "teacher/answersmodel.h"
#include "teacher/chartview.h"
#include "teacher/classfilter.h"
#include "teacher/classmodel.h"
#include "teacher/folderwatch.h"
#include "teacher/guide.h"
#include "teacher/lessonmodel.h"
#include "teacher/questionsmodel.h"

#include "reports/classtable.h"
#include "records/schoolsettings.h"
#include "reports/decisions.h"
#include "reports/lesson.h"
#include "reports/render.h"
#include "reports/xlsx.h"

#include <QAction>
#include <QApplication>
#include <QCollator>
#include <QCryptographicHash>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QMessageBox>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QShortcut>
#include <QDateEdit>
#include <QInputDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QStandardPaths>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace {

// Also the title of the warning boxes and the name of the print job.
const QString kTitle = QStringLiteral("Результаты теста");

// One look for all the tables. The parent owns the view, but the view does not own the model.
// Callers that want a column of fixed width must take it out of ResizeToContents afterwards, as
// BuildClassTab does.
QTableView *tableView(QAbstractItemModel *model, const QString &name, QWidget *parent)
{
    auto *view = new QTableView(parent);
    view->setModel(model);
    view->setAccessibleName(name);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setAlternatingRowColors(true);
    view->setTabKeyNavigation(false); // Tab leaves the table, the arrows move in it
    view->verticalHeader()->hide();
    // Rows as high as a line of text, fixed: measuring each row would cost
    // a folder of thousands of records its speed.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Six pixels over the text: a font 16 pixels high gives rows of 22.
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Columns as wide as the rows on the screen and a few around them, not all
    // of a folder of thousands measured on every change.
    view->horizontalHeader()->setResizeContentsPrecision(100);
    view->horizontalHeader()->setStretchLastSection(true);
    return view;
}

// The letter after "&" in the text becomes an access key that moves the focus to the buddy, since
// a label takes no focus itself.
QLabel *buddyLabel(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

// The same form as the display format of the two date boxes, so that a day reads alike in the list
// and in the boxes.
QString dateText(const QDate &date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace

// The order of the body matters: the day is set before the tabs that show it, the tabs stand
// before the guide places and the connections that need their widgets, and the first texts come
// last. A null catalogue is replaced by an empty one, because ShowContents dereferences m_sets
// without a check.
TTeacherWindow::TTeacherWindow(const QString &outbox, std::shared_ptr<const TSetCatalogue> sets, TMarkScale marks,
                               QWidget *parent)
    : QMainWindow(parent)
    , m_outbox(outbox)
    , m_sets(sets ? std::move(sets) : std::make_shared<const TSetCatalogue>())
    , m_marks(marks)
    , m_watch(new TFolderWatch(this))
    , m_model(new TClassModel(this))
    , m_filter(new TClassFilter(this))
    , m_answers(new TAnswersModel(this))
    , m_questions(new TQuestionsModel(this))
    , m_skipped(new QStandardItemModel(0, 2, this))
    , m_lesson(new TLessonModel(this))
    , m_lessonSort(new QSortFilterProxyModel(this))
    , m_silence(LessonSilenceSeconds())
{
    setWindowTitle(kTitle);
    m_filter->setSourceModel(m_model);
    // Set before BuildClassTab, whose date boxes start on m_today and whose FillDates reads the
    // day back from the filter.
    m_today = QDate::currentDate();
    m_filter->SetDate(m_today);
    m_skipped->setHorizontalHeaderLabels({QStringLiteral("Файл"), QStringLiteral("Почему не прочитан")});

    m_tabs = new QTabWidget(this);
    m_tabs->addTab(BuildClassTab(), QStringLiteral("&Ученики"));
    m_tabs->addTab(BuildLessonTab(), QStringLiteral("У&рок"));
    m_tabs->addTab(BuildQuestionsTab(), QStringLiteral("&Вопросы"));
    // Kept apart from the other tabs because ShowContents later writes the number of unread files
    // into its title.
    m_skippedTab = BuildSkippedTab();
    m_tabs->addTab(m_skippedTab, QStringLiteral("&Не прочитаны"));
    setCentralWidget(m_tabs);
    BuildMenu();
    // After every addTab: the guide places are found by walking the tabs and the tables already in
    // them.
    AddGuideHelp();
    m_status = new QLabel(this);
    // A label's text is its accessible name: the description says what it is.
    m_status->setAccessibleDescription(QStringLiteral("Состояние"));
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    statusBar()->addWidget(m_status, 1);
    m_saveStatus = new QLabel(this);
    m_saveStatus->setAccessibleDescription(QStringLiteral("Сохранение"));
    m_saveStatus->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_saveStatus->setWordWrap(true);
    statusBar()->addWidget(m_saveStatus, 1);
    // The saver reports back by signals, so both connections are made before a save can start.
    m_saver = new TReportSaver(this);
    connect(m_saver, &TReportSaver::Waiting, this, &TTeacherWindow::SaveWaiting);
    connect(m_saver, &TReportSaver::Finished, this, &TTeacherWindow::SaveFinished);

    connect(m_watch, &TFolderWatch::ContentsChanged, this, &TTeacherWindow::ShowContents);
    connect(m_watch, &TFolderWatch::AnsweringChanged, this, &TTeacherWindow::ShowStatus);
    // Rows that come, go or change their order all alter the report, which follows the table's
    // rows and their order. A sort arrives as layoutChanged.
    connect(m_filter, &QAbstractItemModel::rowsInserted, this, &TTeacherWindow::ShowStats);
    connect(m_filter, &QAbstractItemModel::rowsRemoved, this, &TTeacherWindow::ShowStats);
    connect(m_filter, &QAbstractItemModel::modelReset, this, &TTeacherWindow::ShowStats);
    connect(m_filter, &QAbstractItemModel::layoutChanged, this, &TTeacherWindow::ShowStats);
    // A change inside a row redraws only the pupil's pane here; ApplyContext calls ShowStats
    // itself when the counting changes.
    connect(m_filter, &QAbstractItemModel::dataChanged, this, &TTeacherWindow::ShowPupil);
    // The selection model belongs to the view's present model: calling setModel on m_table later
    // would make a new one and leave this connection on the old.
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TTeacherWindow::ShowPupil);
    // Ctrl+Tab moves between the tabs whichever box has the focus.
    for (const auto &[keys, step] : {std::pair{QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
                                     std::pair{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1},
                                     std::pair{QKeySequence(Qt::CTRL | Qt::Key_Backtab), -1}}) {
        auto *shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, [this, step = step] {
            // The count is added before the remainder, since in C++ the remainder of a negative
            // number is negative. With four tabs, one step back from the first is (0 - 1 + 4) % 4
            // = 3, the last.
            m_tabs->setCurrentIndex((m_tabs->currentIndex() + step + m_tabs->count()) % m_tabs->count());
        });
    }
    // m_status exists by now, so this also draws the figures and the pupil's pane.
    ApplyContext();
    // A window left open overnight moves on to the new day.
    auto *clock = new QTimer(this);
    // Once a minute is enough: a new date is noticed within about a minute of midnight.
    clock->setInterval(60 * 1000);
    connect(clock, &QTimer::timeout, this, [this] {
        if (QDate::currentDate() != m_today)
            NewDay(QDate::currentDate());
    });
    clock->start();
    // Time left and silence go on with the teacher's clock between scans.
    auto *second = new QTimer(this);
    // Each tick works the lesson out again from the contents last delivered, with the present
    // time; it does not ask the watcher for a new reading.
    second->setInterval(1000);
    connect(second, &QTimer::timeout, this, &TTeacherWindow::ShowLesson);
    second->start();
    ShowStats();
    ShowPupil();
    ShowStatus();
    // Room for the table and the pupil's pane, within the screen (a school's
    // 1024 × 768 one too).
    const QSize room = screen()->availableSize() * 0.95;
    // The wish is 130 average characters by 44 lines, cut to 95% of the screen's free area. On
    // 1024 × 768 with nothing taken by panels the limit is 973 × 730, so a font 8 pixels wide,
    // which asks for 1040, gets 973.
    resize(QSize(fontMetrics().averageCharWidth() * 130, fontMetrics().height() * 44).boundedTo(room));
}

TTeacherWindow::~TTeacherWindow() = default;

// Builds the filter boxes, the table of records, the pupil's pane and the figures under them. The
// handlers are connected at the end, when all the widgets they touch exist. Of these, m_table and
// the date boxes are needed by other methods from the start.
QWidget *TTeacherWindow::BuildClassTab()
{
    auto *tab = new QWidget(this);
    m_set = new QComboBox(tab);
    m_set->setAccessibleName(QStringLiteral("Тест"));
    // The width follows the minimum length set next and not the longest title, so that a long test
    // name cannot push the window wider.
    m_set->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_set->setMinimumContentsLength(34);
    m_grade = new QComboBox(tab);
    m_grade->setAccessibleName(QStringLiteral("Класс"));
    m_grade->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_grade->setMinimumContentsLength(8);
    m_date = new QComboBox(tab);
    m_date->setAccessibleName(QStringLiteral("Даты"));
    m_from = new QDateEdit(m_today, tab);
    m_from->setAccessibleName(QStringLiteral("С даты"));
    m_from->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    m_from->setCalendarPopup(true);
    m_to = new QDateEdit(m_today, tab);
    m_to->setAccessibleName(QStringLiteral("По дату"));
    m_to->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    m_to->setCalendarPopup(true);
    m_search = new QLineEdit(tab);
    m_search->setAccessibleName(QStringLiteral("Поиск по фамилии"));
    m_search->setPlaceholderText(QStringLiteral("часть фамилии"));
    m_search->setClearButtonEnabled(true);
    // The filter already holds today's date, so the first filling selects "Сегодня" although no
    // record has been read.
    FillSets();
    FillGrades();
    FillDates();

    // One access key a label, none taken by the menus (Ф is "Файл", З is "Запись").
    auto *filters = new QGridLayout;
    filters->addWidget(buddyLabel(QStringLiteral("&Тест:"), m_set, tab), 0, 0);
    // Spans columns 1 to 3, above the date box and the start of the range row.
    filters->addWidget(m_set, 0, 1, 1, 3);
    filters->addWidget(buddyLabel(QStringLiteral("&Класс:"), m_grade, tab), 0, 4);
    filters->addWidget(m_grade, 0, 5);
    filters->addWidget(buddyLabel(QStringLiteral("По&иск:"), m_search, tab), 0, 6);
    filters->addWidget(m_search, 0, 7);
    filters->addWidget(buddyLabel(QStringLiteral("&Даты:"), m_date, tab), 1, 0);
    filters->addWidget(m_date, 1, 1);
    auto *range = new QHBoxLayout;
    range->addWidget(buddyLabel(QStringLiteral("&с"), m_from, tab));
    range->addWidget(m_from);
    range->addWidget(buddyLabel(QStringLiteral("&по"), m_to, tab));
    range->addWidget(m_to);
    range->addStretch(1);
    filters->addLayout(range, 1, 2, 1, 6);
    // The search box takes the spare width; the other columns keep what they need.
    filters->setColumnStretch(7, 1);

    m_table = tableView(m_filter, QStringLiteral("Записи учеников"), tab);
    m_table->setSortingEnabled(true);
    // Sets the order the table opens in; a click on a header changes it. The order reaches the
    // reports too, as ShownRows follows the table.
    m_table->sortByColumn(TClassModel::Grade, Qt::AscendingOrder);
    m_table->setTextElideMode(Qt::ElideRight);
    m_table->setWordWrap(false);
    // Sends the table's events through eventFilter, which picks a record when the focus arrives.
    m_table->installEventFilter(this);
    // Texts a pupil types may be long: their columns keep a width and are
    // cut with "…" (whole on hover), so that "Баллы" and "Отметка" stay in view.
    QHeaderView *header = m_table->horizontalHeader();
    // Widths are counted in average characters of the table's font, so they grow with it. At 7
    // pixels a character the surname column of 24 gets 168.
    const int chars = m_table->fontMetrics().averageCharWidth();
    for (const auto &[column, width] : {std::pair{TClassModel::Grade, 7}, {TClassModel::Surname, 24},
                                        {TClassModel::Set, 18}, {TClassModel::Machine, 10},
                                        {TClassModel::Flags, 14}}) {
        // Interactive first: a column left on ResizeToContents would be measured again and lose
        // the width set on the next line.
        header->setSectionResizeMode(column, QHeaderView::Interactive);
        m_table->setColumnWidth(column, chars * width);
    }

    auto *pane = new QGroupBox(QStringLiteral("Ответы ученика"), tab);
    m_pupil = new QLabel(pane);
    m_pupil->setAccessibleDescription(QStringLiteral("Ученик"));
    m_pupil->setWordWrap(true);
    // Stays empty until ShowPupil gives m_answers a record.
    m_answerTable = tableView(m_answers, QStringLiteral("Ответы ученика"), pane);
    // The words are cut to fit (whole on hover), so that right or wrong stays in view.
    m_answerTable->setTextElideMode(Qt::ElideRight);
    m_answerTable->setWordWrap(false);
    for (const auto &[column, width] : {std::pair{TAnswersModel::Question, 16}, {TAnswersModel::Chosen, 12}}) {
        m_answerTable->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Interactive);
        m_answerTable->setColumnWidth(column, chars * width);
    }
    m_pupilDecision = new QLabel(pane);
    m_pupilDecision->setWordWrap(true);
    m_pupilDecision->setAccessibleDescription(QStringLiteral("Решение учителя"));
    // As plain text, signs such as "<" in a reason are shown as typed and not read as markup.
    m_pupilDecision->setTextFormat(Qt::PlainText);
    m_pupilDecision->setStyleSheet(QStringLiteral("color: #10507a"));
    m_pupilFlags = new QLabel(pane);
    m_pupilFlags->setWordWrap(true);
    m_pupilFlags->setAccessibleDescription(QStringLiteral("Замечания к записи"));
    m_pupilFlags->setTextFormat(Qt::PlainText);
    m_pupilFlags->setStyleSheet(QStringLiteral("color: #a01010"));
    auto *paneLayout = new QVBoxLayout(pane);
    paneLayout->addWidget(m_pupil);
    paneLayout->addWidget(m_answerTable, 1);
    paneLayout->addWidget(m_pupilDecision);
    paneLayout->addWidget(m_pupilFlags);

    auto *split = new QSplitter(Qt::Horizontal, tab);
    split->addWidget(m_table);
    split->addWidget(pane);
    // When the window grows, the table takes the extra width and the pane keeps its own.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 0);
    // The table gets what the pupil's pane does not need.
    split->setSizes({fontMetrics().averageCharWidth() * 90, fontMetrics().averageCharWidth() * 50});
    split->setChildrenCollapsible(false);

    m_figures = new QLabel(tab);
    m_figures->setWordWrap(true);
    m_figures->setTextFormat(Qt::PlainText);
    m_figures->setAccessibleDescription(QStringLiteral("Итоги по классам"));
    m_figures->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    auto *layout = new QVBoxLayout(tab);
    layout->addLayout(filters);
    layout->addWidget(split, 1);
    layout->addWidget(m_figures);

    // Runs when the choice is changed in the box, not when FillSets refills it, because FillSets
    // blocks the signals. That is why m_setChosen may be raised here: from now on a newer test in
    // the folder does not replace the teacher's choice.
    connect(m_set, &QComboBox::currentIndexChanged, this, [this] {
        m_setChosen = true;
        m_filter->SetSet(m_set->currentData().toString());
        FiltersChanged();
    });
    // The item's data is the bare class name; "Все классы" carries an empty string, which lifts
    // the filter.
    connect(m_grade, &QComboBox::currentIndexChanged, this, [this] {
        m_filter->SetGrade(m_grade->currentData().toString());
        FiltersChanged();
    });
    connect(m_date, &QComboBox::currentIndexChanged, this, &TTeacherWindow::DatesChosen);
    // Editing either end of the range chooses the range.
    for (QDateEdit *edit : {m_from, m_to})
        connect(edit, &QDateEdit::dateChanged, this, [this] {
            // Looked up by its data and not by a fixed position. If the range is not yet chosen,
            // setCurrentIndex emits the signal that runs DatesChosen; if it is, no signal would
            // come, so DatesChosen is called directly.
            const int range = m_date->findData(QStringLiteral("range"));
            if (m_date->currentIndex() != range)
                m_date->setCurrentIndex(range);
            else
                DatesChosen();
        });
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Filters with each letter typed; the search is not tied to the other boxes and stays when
        // they change.
        m_filter->SetSearch(text);
        FiltersChanged();
    });
    return tab;
}

// Builds the widgets empty; ShowStats fills the texts, both charts and the table from a single
// test, even when the class table shows several.
QWidget *TTeacherWindow::BuildQuestionsTab()
{
    auto *tab = new QWidget(this);
    m_groupLine = new QLabel(tab);
    m_groupLine->setWordWrap(true);
    m_groupLine->setTextFormat(Qt::PlainText);
    m_warning = new QLabel(tab);
    m_warning->setWordWrap(true);
    m_warning->setTextFormat(Qt::PlainText);
    m_warning->setStyleSheet(QStringLiteral("color: #a01010"));
    m_chart = new TChartView(tab);
    m_histogram = new TChartView(tab);
    m_histogram->SetHistogram({});
    m_questionTable = tableView(m_questions, QStringLiteral("Вопросы"), tab);
    m_questionTable->setTextElideMode(Qt::ElideRight);
    m_questionTable->setWordWrap(false);
    const int chars = m_questionTable->fontMetrics().averageCharWidth();
    // Columns 1 and 3 leave the sizing by contents, which would override the widths of 30 and 14
    // characters.
    m_questionTable->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Interactive);
    m_questionTable->setColumnWidth(1, chars * 30);
    m_questionTable->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Interactive);
    m_questionTable->setColumnWidth(3, chars * 14);
    auto *charts = new QHBoxLayout;
    // The two charts share the width 3 to 2: of 1000 pixels, about 600 and 400.
    charts->addWidget(m_chart, 3);
    charts->addWidget(m_histogram, 2);
    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(m_groupLine);
    layout->addWidget(m_warning);
    layout->addLayout(charts, 1);
    layout->addWidget(m_questionTable, 1);
    return tab;
}

// The rows are put in by ShowContents. The table has no member of its own; AddGuideHelp recognises
// it by its model.
QWidget *TTeacherWindow::BuildSkippedTab()
{
    auto *tab = new QWidget(this);
    auto *note = new QLabel(QStringLiteral("Файлы *.json в папке, которые не читаются как записи теста: "
                                           "повреждённые, чужие или неизвестной версии."),
                            tab);
    note->setWordWrap(true);
    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(note);
    layout->addWidget(tableView(m_skipped, QStringLiteral("Непрочитанные файлы"), tab), 1);
    return tab;
}

// Builds the lesson's table over m_lessonSort, so the sort chosen by the teacher holds while
// ShowLesson replaces the lesson beneath it every second.
QWidget *TTeacherWindow::BuildLessonTab()
{
    auto *tab = new QWidget(this);
    m_lessonCounts = new QLabel(tab);
    m_lessonCounts->setAccessibleDescription(QStringLiteral("Итог урока"));
    m_lessonCounts->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QFont big = m_lessonCounts->font();
    big.setBold(true);
    m_lessonCounts->setFont(big);
    m_lessonSort->setSourceModel(m_lesson);
    // Sorting compares the values the model gives under SortRole, not the texts displayed in the
    // cells.
    m_lessonSort->setSortRole(TLessonModel::SortRole);
    // Compares strings by the rules of the system's language instead of by character codes.
    m_lessonSort->setSortLocaleAware(true);
    m_lessonTable = tableView(m_lessonSort, QStringLiteral("Ход урока"), tab);
    m_lessonTable->setSortingEnabled(true);
    m_lessonTable->sortByColumn(TLessonModel::State, Qt::AscendingOrder);
    // The seconds named here are the same m_silence that ShowLesson passes on. It is set once in
    // the constructor, so a changed setting shows in a newly made window.
    auto *note = new QLabel(QStringLiteral("Тесты сегодняшнего дня, пока они идут. «Нет связи»: от компьютера "
                                           "ученика не было известий дольше %1 с (настройка lesson/silence). "
                                           "Осталось — по часам этого компьютера.")
                                .arg(m_silence),
                            tab);
    note->setWordWrap(true);
    m_lessonBad = new QLabel(tab);
    m_lessonBad->setWordWrap(true);
    m_lessonBad->setTextFormat(Qt::PlainText);
    m_lessonBad->setStyleSheet(QStringLiteral("color: #a01010"));
    m_lessonBad->setAccessibleDescription(QStringLiteral("Непрочитанные файлы хода теста"));
    // Out of sight, and out of the layout, until ShowLesson has an unread file to name.
    m_lessonBad->hide();
    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(m_lessonCounts);
    layout->addWidget(m_lessonTable, 1);
    layout->addWidget(m_lessonBad);
    layout->addWidget(note);
    return tab;
}

// Called by the one-second timer and by ShowContents. Before the first reading, and again after
// Open, m_contents is null: the table is then empty and the line says that the folder has not been
// read yet.
void TTeacherWindow::ShowLesson()
{
    TLesson lesson = m_contents ? BuildLesson(*m_contents, QDateTime::currentMSecsSinceEpoch(), m_silence, m_today)
                                : TLesson();
    m_lessonCounts->setText(m_contents ? LessonCountsText(lesson) : QStringLiteral("Папка ещё не прочитана."));
    QStringList bad;
    // Files are joined into one line, such as "a.json: причина; b.json: причина".
    for (const TSkippedFile &file : lesson.Bad)
        bad << QStringLiteral("%1: %2").arg(file.File, file.Why);
    m_lessonBad->setText(bad.isEmpty() ? QString()
                                       : QStringLiteral("Не прочитаны файлы хода теста: ") + bad.join(QStringLiteral("; ")));
    m_lessonBad->setVisible(!bad.isEmpty());
    // Last, because the lesson is moved away here, and the counts and the bad files above are read
    // from it.
    m_lesson->SetLesson(std::move(lesson));
}

// Fills the two menus. Commands for the folder and the report go under "Файл", decisions about
// records under "Запись".
void TTeacherWindow::BuildMenu()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("&Файл"));
    // The handler may be a lambda or a pointer to a member taking no arguments; Qt drops the
    // "checked" value that the signal carries.
    const auto add = [this, file](const QString &text, const QKeySequence &keys, auto handler) {
        QAction *action = file->addAction(text);
        action->setShortcut(keys);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    add(QStringLiteral("&Открыть папку…"), QKeySequence::Open, [this] { ChooseFolder(); });
    add(QStringLiteral("Открыть &неотправленные записи этого компьютера"), {}, [this] {
        // Open keeps the filter's date, so the date is lifted after it. FillDates must follow, as
        // it reads the filter to put "Все даты" into the box.
        Open(m_outbox);
        // Kept records wait from any day: all of them shown.
        m_filter->SetDate(std::nullopt);
        FillDates();
        FiltersChanged();
    });
    file->addSeparator();
    add(QStringLiteral("&Печать…"), QKeySequence::Print, &TTeacherWindow::Print);
    add(QStringLiteral("Сохранить P&DF…"), {}, [this] { Save(TSaveKind::Pdf); });
    add(QStringLiteral("Сохранить &XLSX…"), {}, [this] { Save(TSaveKind::Xlsx); });
    add(QStringLiteral("Сохранить &CSV…"), {}, [this] { Save(TSaveKind::Csv); });
    file->addSeparator();
    add(QStringLiteral("В&ыход"), QKeySequence::Quit, &QWidget::close);

    // The first three commands act on the current record of the class table. The last acts on that
    // record's test, or, with no record current, on the test analysed in the questions tab.
    QMenu *record = menuBar()->addMenu(QStringLiteral("&Запись"));
    const auto decide = [this, record](const QString &text, const QKeySequence &keys, auto handler) {
        QAction *action = record->addAction(text);
        action->setShortcut(keys);
        connect(action, &QAction::triggered, this, handler);
    };
    decide(QStringLiteral("&Исключить из итогов…"), QKeySequence(Qt::CTRL | Qt::Key_E), &TTeacherWindow::ExcludeCurrent);
    decide(QStringLiteral("Исправить &баллы…"), QKeySequence(Qt::CTRL | Qt::Key_B), &TTeacherWindow::CorrectCurrent);
    decide(QStringLiteral("&Отменить решение"), {}, &TTeacherWindow::UndoCurrent);
    record->addSeparator();
    decide(QStringLiteral("&Перепроверить тест по исправленному набору…"), {}, &TTeacherWindow::RemarkSet);
}

// F1 opens the guide where it explains the part with the focus; the flags
// and the figures have an entry of their own in their context menus.
void TTeacherWindow::AddGuideHelp()
{
    // Each tab by what it holds, wherever it stands among the tabs.
    const auto tabPlace = [this](const QWidget *inside, const QString &place) {
        for (int i = 0; i < m_tabs->count(); ++i)
            if (m_tabs->widget(i)->isAncestorOf(inside))
                SetGuidePlace(m_tabs->widget(i), place);
    };
    tabPlace(m_table, QStringLiteral("window.md#classes"));
    tabPlace(m_lessonTable, QStringLiteral("lesson.md#lesson-tab"));
    tabPlace(m_questionTable, QStringLiteral("window.md#stats"));
    // The table of unread files is found by the model it shows, since no member points to it.
    // findChildren goes down through all levels, so the tabs must have been built.
    for (const QTableView *table : findChildren<QTableView *>())
        if (table->model() == m_skipped)
            tabPlace(table, QStringLiteral("window.md#skipped"));
    AddGuideMenu(this);
    AddGuideEntry(m_table, QStringLiteral("Что значат замечания?"), QStringLiteral("window.md#flags"));
    AddGuideEntry(m_pupilFlags, QStringLiteral("Что значат замечания?"), QStringLiteral("window.md#flags"));
    AddGuideEntry(m_questionTable, QStringLiteral("Что значат эти числа?"), QStringLiteral("window.md#stats"));
    AddGuideEntry(m_groupLine, QStringLiteral("Что значат эти числа?"), QStringLiteral("window.md#stats"));
}

// Forgets everything read from the former folder before the new one is shown. The date, class and
// search filters stay as they are; the choice of test does not, so the newest test of the new
// folder is shown when it has been read.
void TTeacherWindow::Open(const QString &folder)
{
    // A null m_contents means "nothing read yet" for the status and the lesson. It also makes the
    // next ShowContents take the records as new, even if their generation number equals the old
    // one.
    m_contents.reset();
    m_lesson->SetLesson({});
    // An invalid time lets ShowStatus tell a folder that was never read from one that stopped
    // answering later.
    m_readAt = {};
    m_model->SetContents({}, {});
    m_skipped->setRowCount(0);
    m_watch->Open(folder);
    // Decisions are kept by file name, so those of the old folder could otherwise fall on files of
    // the same name in the new one. ApplyContext below passes the empty set to the model.
    m_decisions = {};
    m_setChosen = false;
    ApplyContext();
    setWindowTitle(QStringLiteral("%1 — %2").arg(kTitle, QDir::toNativeSeparators(folder)));
    // The model is empty here, so the boxes keep only their fixed items and the choices still held
    // by the filter.
    FillSets();
    FillGrades();
    FillDates();
    ShowStatus();
}

// Returns false when the teacher cancels, and then the present folder stays open and untouched.
bool TTeacherWindow::ChooseFolder()
{
    // The chooser lists the folder it starts in on this thread: never one
    // that does not answer.
    const QString start = m_watch->Answering() && !m_watch->Folder().isEmpty() ? m_watch->Folder() : QDir::homePath();
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Папка с результатами"), start);
    if (folder.isEmpty())
        return false;
    Open(folder);
    return true;
}

// Takes in each reading from the watcher. The lesson is refreshed every time, the decisions only
// if they differ, and the class table with its boxes only if the records have a new generation.
void TTeacherWindow::ShowContents(const std::shared_ptr<const TFolderContents> &contents)
{
    // Worked out before m_contents and m_generation are overwritten below, as it compares the new
    // reading with the old.
    const bool records = !m_contents || contents->RecordsGeneration != m_generation;
    m_contents = contents;
    m_generation = contents->RecordsGeneration;
    // The time that ShowStatus names if the folder stops answering and old records stay on the
    // screen.
    m_readAt = QDateTime::currentDateTime();
    ShowLesson();
    // The decisions as the folder's reader found them there, and the teacher's
    // own file; the rows are counted again only when they changed, so that a
    // new record in a folder of thousands does not sort the table again.
    TDecisionsRead decisions = DecisionsOf(m_watch->Folder(), contents->Decisions);
    // A decision the teacher has just made is already in m_decisions, so when the reader brings
    // the same content back nothing is counted twice.
    if (!(decisions.Decisions == m_decisions.Decisions) || decisions.Problem != m_decisions.Problem
        || decisions.Path != m_decisions.Path) {
        // Stored before ApplyContext, which takes the decisions from m_decisions and not as an
        // argument.
        m_decisions = std::move(decisions);
        ApplyContext();
    }
    if (!records) {
        ShowStatus();
        return; // only progress changed: the class table stays as it is
    }
    // The model is filled first: the three boxes below are built from its rows.
    m_model->SetContents(contents->Records, FlagRecords(*contents, *m_sets));
    FillSets();
    FillGrades();
    FillDates();
    // The list is rebuilt whole, as a file unread last time may be readable or gone now.
    m_skipped->setRowCount(0);
    for (const TSkippedFile &skipped : contents->Skipped)
        m_skipped->appendRow({new QStandardItem(skipped.File), new QStandardItem(skipped.Why)});
    // With three unread files the title ends in "(3)"; with none it has no number. The tab is
    // found by its widget, so its position may change.
    m_tabs->setTabText(m_tabs->indexOf(m_skippedTab),
                       contents->Skipped.empty() ? QStringLiteral("&Не прочитаны")
                                                 : QStringLiteral("&Не прочитаны (%1)").arg(contents->Skipped.size()));
    ShowStats();
    ShowPupil();
    ShowStatus();
}

// The classes of the folder, in the table's order, "Все классы" first; the one
// chosen stays chosen.
void TTeacherWindow::FillGrades()
{
    QStringList grades;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        // Spaces around the name are dropped, so "5А" and "5А " make one item.
        const QString grade = m_model->Record(row).Record.Grade.trimmed();
        if (!grades.contains(grade))
            grades << grade;
    }
    const QCollator collator = RussianCollator();
    std::sort(grades.begin(), grades.end(), collator);
    // The filter, not the box, holds the choice. A class chosen earlier is listed even without a
    // record, since otherwise the box would say "Все классы" while the filter still hid the
    // others.
    const QString chosen = m_filter->Grade();
    if (!chosen.isEmpty() && !grades.contains(chosen))
        grades << chosen;
    // Clearing and refilling change the current item, and each change would run the handler, set
    // the filter to a passing value and draw everything again.
    const QSignalBlocker quiet(m_grade);
    m_grade->clear();
    m_grade->addItem(QStringLiteral("Все классы"), QString());
    for (const QString &grade : grades)
        m_grade->addItem(grade, grade);
    // findData gives -1 for a value that is absent; the maximum turns it into 0, "Все классы".
    m_grade->setCurrentIndex(std::max(0, m_grade->findData(chosen)));
}

// "Сегодня", "Все даты", "Период" (the two date boxes), and every other day
// of the folder, the latest first; the choice stays.
void TTeacherWindow::FillDates()
{
    // The set drops repeated days, and the reversed comparison puts the latest first.
    std::set<QDate, std::greater<>> dates;
    for (int row = 0; row < m_model->rowCount(); ++row)
        dates.insert(m_model->Record(row).Record.Started.date());
    const QVariant chosen = m_date->currentData();
    const std::optional<QDate> day = m_filter->Date();
    // Different ends mean a period. With equal or absent ends the choice below falls to the single
    // day, if there is one, or to all dates.
    const bool range = m_filter->From() != m_filter->To();
    // A day chosen earlier stays in the list even if no record shown by the model was made on it,
    // so that the box can still name it.
    if (day && *day != m_today)
        dates.insert(*day);
    // Today has its own item at the top and must not appear a second time among the days.
    dates.erase(m_today);
    // Without this, refilling the box would run DatesChosen and overwrite the filter that the box
    // is being matched to.
    const QSignalBlocker quiet(m_date);
    m_date->clear();
    m_date->addItem(QStringLiteral("Сегодня, %1").arg(dateText(m_today)), m_today);
    m_date->addItem(QStringLiteral("Все даты"), QStringLiteral("all"));
    m_date->addItem(QStringLiteral("Период: с … по …"), QStringLiteral("range"));
    for (const QDate &date : dates)
        m_date->addItem(dateText(date), date);
    if (range)
        m_date->setCurrentIndex(m_date->findData(QStringLiteral("range")));
    else if (day)
        m_date->setCurrentIndex(std::max(0, m_date->findData(*day)));
    else
        m_date->setCurrentIndex(m_date->findData(QStringLiteral("all")));
    Q_UNUSED(chosen);
}

// Turns the chosen item into the filter's dates. The item's data decides: a QDate is one day,
// "range" takes the two boxes, and "all" lifts the limit.
void TTeacherWindow::DatesChosen()
{
    const QVariant chosen = m_date->currentData();
    // A date turned into a string reads like "2024-03-05", so a day is never mistaken for the
    // range.
    const bool range = chosen.toString() == u"range";
    m_from->setEnabled(true);
    m_to->setEnabled(true);
    // The ends may be given in either order: from 10.03 to 05.03 means 05.03 to 10.03.
    if (range)
        m_filter->SetRange(std::min(m_from->date(), m_to->date()), std::max(m_from->date(), m_to->date()));
    else if (chosen.typeId() == QMetaType::QDate)
        m_filter->SetDate(chosen.toDate());
    else
        m_filter->SetDate(std::nullopt);
    // The boxes show the range shown.
    if (!range && m_filter->Date()) {
        // Setting the dates would otherwise emit dateChanged, whose handler switches the box to
        // the range and so undoes the choice of a single day.
        const QSignalBlocker quietFrom(m_from), quietTo(m_to);
        m_from->setDate(*m_filter->Date());
        m_to->setDate(*m_filter->Date());
    }
    FiltersChanged();
}

// Moves the filter only if it stood on the day that was today until now; another day, a longer
// period or all dates remain as chosen. A window showing 05.03 as today goes on to 06.03, and
// 05.03 becomes an ordinary item if it has records.
void TTeacherWindow::NewDay(const QDate &today)
{
    const QDate before = std::exchange(m_today, today);
    if (m_filter->Date() == before)
        m_filter->SetDate(today);
    // Needed even when the filter stays, because the item "Сегодня" carries the date in its text
    // and data.
    FillDates();
    FiltersChanged();
}

// The sets of the folder, the newest first (by their latest record), and
// "Все тесты"; the newest is shown until the teacher chooses another.
void TTeacherWindow::FillSets()
{
    // For each test the row is that of its first record in the model and serves only to get the
    // label; the time grows to the latest start.
    std::map<QString, std::pair<QDateTime, int>> sets; // key: latest start, a row
    std::map<QString, int> counts;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const TQuizRecord &r = m_model->Record(row).Record;
        const QString key = SetKey(r.SetTitle, r.SetSha256);
        // try_emplace adds a test once and reports whether it did; for a test already there only
        // the time may need raising.
        auto [at, added] = sets.try_emplace(key, r.Started, row);
        if (!added && r.Started > at->second.first)
            at->second.first = r.Started;
        ++counts[key];
    }
    std::vector<std::pair<QString, std::pair<QDateTime, int>>> order(sets.begin(), sets.end());
    // The map hands the tests over in the order of their keys, and the stable sort keeps that
    // order for equal times, so equal tests do not change places from one reading to the next.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto &a, const auto &b) { return a.second.first > b.second.first; });
    // An empty choice made by the teacher means "Все тесты" and is kept. The newest test is taken
    // when nothing was chosen by hand, or when the chosen test has no record left.
    QString chosen = m_filter->Set();
    if (!m_setChosen || (!chosen.isEmpty() && !sets.count(chosen)))
        chosen = order.empty() ? QString() : order.front().first;
    // Keeps the handler from running, which would set m_setChosen and so mistake this refilling
    // for the teacher's choice.
    const QSignalBlocker quiet(m_set);
    m_set->clear();
    for (const auto &[key, seen] : order)
        m_set->addItem(QStringLiteral("%1 (записей: %2)").arg(m_model->SetLabel(seen.second)).arg(counts[key]), key);
    m_set->addItem(QStringLiteral("Все тесты"), QString());
    m_set->setCurrentIndex(std::max(0, m_set->findData(chosen)));
    // Passed on by hand, because the blocked signal did not do it. Box and filter then agree even
    // when the choice has just moved to the newest test.
    m_filter->SetSet(m_set->currentData().toString());
}

// Redraws all that depends on which rows pass the filter. It does not refill the boxes, so it may
// be called from their handlers.
void TTeacherWindow::FiltersChanged()
{
    ShowStats();
    ShowPupil();
    ShowStatus();
}

// The model's rows in the order of the table: if the table shows model row 2 above row 0, the
// result is 2, 0.
std::vector<int> TTeacherWindow::ShownRows() const
{
    std::vector<int> rows;
    rows.reserve(std::size_t(m_filter->rowCount()));
    for (int row = 0; row < m_filter->rowCount(); ++row)
        rows.push_back(m_filter->mapToSource(m_filter->index(row, 0)).row());
    return rows;
}

// The model's row of the current record, or -1 if there is none. It follows the current index,
// which can exist without a visible selection.
int TTeacherWindow::CurrentRow() const
{
    const QModelIndex current = m_table->selectionModel()->currentIndex();
    return current.isValid() ? m_filter->mapToSource(current).row() : -1;
}

// Redraws the pane for the current record. It is called whenever the record, its counting or the
// filter may have changed, so it reads everything afresh.
void TTeacherWindow::ShowPupil()
{
    const int row = CurrentRow();
    if (row < 0 || row >= m_model->rowCount()) {
        m_pupil->setText(QStringLiteral("Выберите ученика в таблице."));
        // No record: the answers table is emptied, so that answers of the pupil shown before do
        // not stay under the request to choose one.
        m_answers->SetRecord(nullptr, {}, {});
        m_pupilFlags->clear();
        m_pupilDecision->clear();
        return;
    }
    const TReportRow &counted = m_model->Counted(row);
    const TFoundRecord &found = counted.Found;
    const TQuizRecord &r = found.Record;
    const TSetInfo &set = m_model->SetOf(row);
    // All nine texts go in by one call of arg, which replaces them in a single pass; a "%1" inside
    // a name or file is then left as it is. A mark of 0 stands for no mark and its part is left
    // out.
    m_pupil->setText(QStringLiteral("%1, %2 — тест «%3», баллы: %4%5, %6. Файл %7%8.%9")
                         .arg(r.Surname, r.Grade, m_model->SetLabel(row), ScoreOutOf(counted),
                              counted.Mark ? QStringLiteral(", отметка %1").arg(counted.Mark) : QString(),
                              EndNameRu(r.End), found.File,
                              found.Owner.isEmpty() ? QString() : QStringLiteral(", владелец %1").arg(found.Owner),
                              set.Known() ? QString()
                                          : QStringLiteral(" Файл набора вопросов не найден: показаны номера."))
                     + (found.KeptFor.isEmpty()
                            ? QString()
                            : QStringLiteral(" Ждёт отправки в папку %1.").arg(QDir::toNativeSeparators(found.KeptFor))));
    // If the teacher has marked this test again by a corrected set, its key judges the answers
    // here in place of the set's own.
    const TRemarkDecision *remark = m_decisions.Decisions.RemarkOf(r.SetTitle, r.SetSha256);
    m_answers->SetRecord(&r, set, remark ? remark->Key : set.Key);
    m_pupilDecision->setText(counted.Decision.isEmpty() ? QString()
                                                        : QStringLiteral("Решение учителя: %1.").arg(counted.Decision));
    m_pupilDecision->setVisible(!counted.Decision.isEmpty());
    QStringList lines;
    for (const TFlag &flag : counted.Flags)
        lines << QStringLiteral("⚠ ") + flag.Text;
    m_pupilFlags->setText(lines.join(u'\n'));
}

// Draws the questions tab for one test and the lines under the class table for all the tests
// shown. It changes no filter, which lets the filter's own signals call it.
void TTeacherWindow::ShowStats()
{
    // The questions of one set only: the set shown, or with every set shown
    // the newest of them, and the others said apart.
    const std::vector<TReportInput> inputs = ReportInputs();
    // Taken without a check, so BuildReport has to return at least one input even when no row is
    // shown.
    const TReportInput *shown = &inputs.front();
    // The later To wins, and with equal To the one with more rows: of 12 and 20 rows the second is
    // taken. If both are equal, the first in the list stays.
    for (const TReportInput &input : inputs)
        if (input.To > shown->To || (input.To == shown->To && input.Rows.size() > shown->Rows.size()))
            shown = &input;
    const TGroupStats &stats = shown->Stats;
    // Kept beyond this call, in which the inputs end: ShownSet returns it, and RemarkSet uses it
    // when no record is current.
    m_shownSet = shown->Set;
    m_questions->SetStats(stats, shown->Set);
    m_chart->SetStats(stats);
    m_histogram->SetHistogram(shown->Histogram);
    m_groupLine->setText(QStringLiteral("Тест «%1». %2 По ответам: средний балл %3, стандартное отклонение %4, "
                                        "надёжность KR-20: %5.")
                             .arg(shown->Title, ClassFiguresLine(shown->All, shown->Set.Questions),
                                  Figure(stats.Mean, 1), Figure(stats.StdDev, 1), Figure(stats.Kr20)));
    QStringList warnings;
    if (inputs.size() > 1)
        warnings << QStringLiteral("В таблице записи разных тестов; здесь разобран тест «%1» (записей: %2). "
                                   "Другой тест — в поле «Тест».")
                        .arg(shown->Title)
                        .arg(shown->Rows.size());
    if (const QString warning = TooSmallWarning(stats); !warning.isEmpty())
        warnings << warning;
    warnings << shown->Notes;
    m_warning->setText(warnings.join(u'\n'));
    m_warning->setVisible(!warnings.isEmpty());

    // Under the table: each set's classes, their figures and what they leave out.
    QStringList figures;
    // A title is written only when several tests are shown, and a total only when a test has
    // several classes, as for one class it would repeat the line above. One test with 5А and 5Б
    // gives two class lines and a total.
    for (const TReportInput &input : inputs) {
        if (input.Rows.empty())
            continue;
        if (inputs.size() > 1)
            figures << QStringLiteral("Тест «%1»:").arg(input.Title);
        for (const TClassFigures &each : input.ByClass)
            figures << ClassFiguresLine(each, input.Set.Questions);
        if (input.ByClass.size() > 1)
            figures << ClassFiguresLine(input.All, input.Set.Questions);
    }
    // The scale of marks explains the figures, so it is left out when there are none.
    if (!figures.isEmpty())
        figures << m_marks.Describe();
    // Stands outside the check above: a problem with the decisions is told even when no record is
    // shown.
    if (!m_decisions.Problem.isEmpty())
        figures << QStringLiteral("⚠ ") + m_decisions.Problem;
    m_figures->setText(figures.join(u'\n'));
    ShowStatus();
}

// The cases are tried in order and the first that holds is told. A folder that does not answer
// comes before the tests of m_contents, because records read earlier may still be on the screen
// and the line must give their time.
void TTeacherWindow::ShowStatus()
{
    // Lets the method be called before the constructor has made the label.
    if (!m_status)
        return;
    const QString folder = QDir::toNativeSeparators(m_watch->Folder());
    QString text;
    if (folder.isEmpty())
        text = QStringLiteral("Папка не выбрана: «Файл» → «Открыть папку…».");
    else if (!m_watch->Answering())
        text = m_readAt.isValid() ? QStringLiteral("Папка %1 не отвечает; показано прочитанное в %2.")
                                        .arg(folder, m_readAt.toString(QStringLiteral("HH:mm:ss")))
                                  : QStringLiteral("Папка %1 не отвечает; записи пока не прочитаны.").arg(folder);
    else if (!m_contents)
        text = QStringLiteral("Папка %1 читается…").arg(folder);
    else if (!m_contents->Readable)
        text = QStringLiteral("Папку %1 не удаётся прочитать: %2.").arg(folder, m_contents->Error);
    else
        text = QStringLiteral("Папка %1: записей %2, показано %3, не прочитано файлов %4.")
                   .arg(folder)
                   .arg(m_model->rowCount())
                   .arg(m_filter->rowCount())
                   .arg(m_contents->Skipped.size());
    m_status->setText(text);
}

// The figures that the last ShowStats put into the questions table; they are not worked out here.
const TGroupStats &TTeacherWindow::ShownStats() const
{
    return m_questions->Stats();
}

const TSetInfo &TTeacherWindow::ShownSet() const
{
    return m_shownSet;
}

// Adds to the model's context what depends on the moment: the class and dates of the filter. It is
// made anew for each report and not stored back.
TReportContext TTeacherWindow::Context() const
{
    TReportContext context = m_model->Context();
    context.Grade = m_filter->Grade();
    context.From = m_filter->From();
    context.To = m_filter->To();
    // Taken from every record of the folder, not only those shown, so the result does not change
    // with the filters.
    if (m_contents)
        context.SharedTitles = SharedTitles(m_contents->Records);
    return context;
}

// Makes the report from the rows on the screen. ShowStats, Print and SaveTo all call it, so a
// change here reaches the window, paper and files together.
std::vector<TReportInput> TTeacherWindow::ReportInputs() const
{
    // The rows shown, in the order shown, through the one builder.
    std::vector<TShownRecord> rows;
    // The builder gets pointers into the model's records and flags, so the model must not change
    // between here and the end of BuildReport.
    for (int row : ShownRows())
        rows.push_back({&m_model->Record(row), &m_model->FlagsOf(row)});
    std::vector<TReportInput> inputs = BuildReport(rows, Context());
    if (m_contents)
        inputs.front().Skipped = m_contents->Skipped; // the folder's, shown once
    return inputs;
}

// Hands the model everything that counting depends on. It has to be called after each change of
// m_decisions, since the model does not watch that member.
void TTeacherWindow::ApplyContext()
{
    TReportContext context;
    context.Sets = m_sets;
    context.Marks = m_marks;
    context.Decisions = m_decisions.Decisions;
    context.DecisionsProblem = m_decisions.Problem;
    // Read again on each call, so a changed teacher's name or subject is taken up at the next
    // recount.
    const QSettings settings = SchoolSettings();
    context.Teacher = settings.value(QStringLiteral("report/teacher")).toString();
    context.Subject = settings.value(QStringLiteral("report/subject")).toString();
    m_model->SetContext(context);
    // The label is made after the tabs, so its presence shows that the widgets used by the two
    // methods exist.
    if (m_status) {
        ShowStats();
        ShowPupil();
    }
}

// Saves a decision about one record and returns true only when it has been written and applied. On
// a refusal or a failed write the decisions in use stay as they were.
bool TTeacherWindow::Decide(int row, const TRecordDecision &decision)
{
    if (row < 0 || row >= m_model->rowCount() || m_watch->Folder().isEmpty())
        return false;
    // Asked before writing, so that the window does not wait on a folder that is not answering.
    if (!m_watch->Answering()) {
        QMessageBox::warning(this, kTitle, QStringLiteral("Папка не отвечает: решение не сохранено, попробуйте позже."));
        return false;
    }
    // The change is made in a copy, which replaces m_decisions only after the write has succeeded;
    // the screen never shows a decision that was not saved.
    TDecisions decisions = m_decisions.Decisions;
    const QString file = m_model->Record(row).File;
    // A decision that neither excludes nor gives a score means "none": the entry is removed, and
    // removing one that is not there does nothing. A reason alone does not keep it.
    if (!decision.Exclude && !decision.Score)
        decisions.Records.erase(file);
    else
        decisions.Records[file] = decision;
    QString error;
    if (m_decisions.Path.isEmpty() || !WriteDecisionsTo(m_decisions.Path, decisions, &error)) {
        QMessageBox::warning(this, kTitle, QStringLiteral("Решение не сохранено: %1").arg(error));
        return false;
    }
    m_decisions.Decisions = std::move(decisions);
    ApplyContext();
    return true;
}

// Saves a new marking of a whole test in the same way as Decide: a copy, the write, and only then
// the recount.
bool TTeacherWindow::Remark(const TRemarkDecision &remark)
{
    if (m_watch->Folder().isEmpty())
        return false;
    if (!m_watch->Answering()) {
        QMessageBox::warning(this, kTitle, QStringLiteral("Папка не отвечает: решение не сохранено, попробуйте позже."));
        return false;
    }
    TDecisions decisions = m_decisions.Decisions;
    // Added behind the earlier ones, which stay in the file.
    decisions.Remarks.push_back(remark);
    QString error;
    if (m_decisions.Path.isEmpty() || !WriteDecisionsTo(m_decisions.Path, decisions, &error)) {
        QMessageBox::warning(this, kTitle, QStringLiteral("Решение не сохранено: %1").arg(error));
        return false;
    }
    m_decisions.Decisions = std::move(decisions);
    ApplyContext();
    return true;
}

void TTeacherWindow::ExcludeCurrent()
{
    const int row = CurrentRow();
    if (row < 0)
        return;
    const TQuizRecord &r = m_model->Record(row).Record;
    // Tells a cancelled question from an empty answer: an empty reason is accepted, a cancel ends
    // the command with nothing saved.
    bool ok = false;
    const QString reason = QInputDialog::getText(
        this, QStringLiteral("Исключить из итогов"),
        QStringLiteral("Запись %1, %2 не войдёт в итоги; файл ученика не меняется.\nПричина:").arg(r.Surname, r.Grade),
        QLineEdit::Normal, QStringLiteral("повтор"), &ok);
    if (!ok)
        return;
    // Begins from an empty decision, so it takes the place of whatever was decided about the
    // record before, a corrected score included.
    TRecordDecision decision;
    decision.Exclude = true;
    decision.Reason = reason.trimmed();
    decision.Made = QDateTime::currentDateTime();
    Decide(row, decision);
}

// Asks for the score, then for the reason; cancelling either leaves the record as it was.
void TTeacherWindow::CorrectCurrent()
{
    const int row = CurrentRow();
    if (row < 0)
        return;
    const TReportRow &counted = m_model->Counted(row);
    const TQuizRecord &r = counted.Found.Record;
    bool ok = false;
    // Starts from the score counted now and accepts 0 up to the record's maximum: with a maximum
    // of 20, from 0 to 20.
    const int score = QInputDialog::getInt(this, QStringLiteral("Исправить баллы"),
                                           QStringLiteral("Баллы записи %1, %2 (сейчас %3):")
                                               .arg(r.Surname, r.Grade, ScoreOutOf(counted)),
                                           counted.Score, 0, counted.Max, 1, &ok);
    if (!ok)
        return;
    const QString reason = QInputDialog::getText(this, QStringLiteral("Исправить баллы"), QStringLiteral("Причина:"),
                                                 QLineEdit::Normal, QString(), &ok);
    if (!ok)
        return;
    // Builds on the earlier decision if there is one, so an excluded record stays excluded when
    // its score is corrected.
    TRecordDecision decision = m_decisions.Decisions.Records.count(counted.Found.File)
        ? m_decisions.Decisions.Records.at(counted.Found.File)
        : TRecordDecision{};
    decision.Score = score;
    decision.Reason = reason.trimmed();
    decision.Made = QDateTime::currentDateTime();
    Decide(row, decision);
}

// An empty decision makes Decide remove the entry, so the record is counted from the pupil's file
// again. With no current record nothing happens.
void TTeacherWindow::UndoCurrent()
{
    const int row = CurrentRow();
    if (row >= 0)
        Decide(row, TRecordDecision{});
}

// Takes the answer key from a corrected question file and stores it as a decision for the whole
// test. The records and the set first used are not changed.
void TTeacherWindow::RemarkSet()
{
    const int row = CurrentRow();
    // A copy, since it is needed after several dialogs, and readings of the folder can change the
    // model while they are open.
    const TSetInfo set = row >= 0 ? m_model->SetOf(row) : m_shownSet;
    const QString file = QFileDialog::getOpenFileName(
        this, QStringLiteral("Исправленный набор вопросов теста «%1»").arg(set.Title), QDir::homePath(),
        QStringLiteral("Набор вопросов GIFT (*.gift *.txt);;Все файлы (*)"));
    if (file.isEmpty())
        return;
    // A catalogue of its own, so that the corrected set does not join m_sets and is not taken for
    // the one the pupils answered.
    TSetCatalogue corrected;
    QString why;
    if (!corrected.AddFile(file, &why)) {
        QMessageBox::warning(this, kTitle, why);
        return;
    }
    QFile in(file);
    in.open(QIODevice::ReadOnly);
    // The set just added is asked for by the SHA-256 of the file's bytes, written in hexadecimal;
    // no title is given.
    const auto fixed = corrected.Find(QString(), QString::fromLatin1(QCryptographicHash::hash(in.readAll(), QCryptographicHash::Sha256).toHex()));
    // The number of questions must match: a key of 19 answers cannot mark a test of 20.
    if (!fixed || int(fixed->Questions.size()) != set.Questions) {
        QMessageBox::warning(this, kTitle,
                             QStringLiteral("В наборе %1 другое число вопросов, чем в тесте «%2» (%3): перепроверить "
                                            "по нему нельзя.")
                                 .arg(file, set.Title)
                                 .arg(set.Questions));
        return;
    }
    bool ok = false;
    const QString reason = QInputDialog::getText(this, QStringLiteral("Перепроверить тест"), QStringLiteral("Причина:"),
                                                 QLineEdit::Normal, QStringLiteral("исправлен ключ"), &ok);
    if (!ok)
        return;
    TRemarkDecision remark;
    // The decision names the test by the title and hash of the set the records were made with, by
    // which RemarkOf finds it again; only the key comes from the corrected file.
    remark.Title = set.Title;
    remark.Sha256 = set.Sha256;
    remark.Key = KeyOf(*fixed);
    remark.Reason = reason.trimmed();
    remark.Made = QDateTime::currentDateTime();
    Remark(remark);
}

bool TTeacherWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The table taking the focus selects its first row, so that the first
    // Down goes to the second and a decision has a record to be about.
    if (watched == m_table && event->type() == QEvent::FocusIn && m_filter->rowCount() > 0
        && !m_table->selectionModel()->hasSelection()) {
        // After a filter has taken the selection away the current row may remain; it is preferred,
        // and the first row is used only without one.
        const QModelIndex current = m_table->selectionModel()->currentIndex();
        const QModelIndex first = current.isValid() ? current : m_filter->index(0, 0);
        m_table->selectionModel()->setCurrentIndex(first,
                                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // The event always goes on to the base class, so the table still receives its focus as usual.
    return QMainWindow::eventFilter(watched, event);
}

// Returns the full path with the right suffix, or an empty string if the teacher cancels.
QString TTeacherWindow::AskFileName(const QString &title, const QString &filter, const QString &suffix,
                                   const QString &start)
{
    // The teacher's own documents, not the results folder: a report put
    // there is safe too, but pupils write into that folder.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The documents folder may be unnamed or missing on a machine; the home folder then takes its
    // place.
    const QString folder = QDir(documents).exists() ? documents : QDir::homePath();
    // A start is given when a refused save is tried again, so that the teacher edits the former
    // name instead of typing it anew.
    const QString name = start.isEmpty() ? QStringLiteral("%1/результаты.%2").arg(folder, suffix) : start;
    // Links are not resolved: a link chosen is refused by the writing, not followed here.
    QString file = QFileDialog::getSaveFileName(this, title, name, filter, nullptr, QFileDialog::DontResolveSymlinks);
    // SaveFinished tells the kind of file by this ending. For PDF "итоги" becomes "итоги.pdf",
    // "итоги.v2" becomes "итоги.v2.pdf", and "итоги.PDF" stays as it is.
    if (!file.isEmpty() && !file.endsWith(u'.' + suffix, Qt::CaseInsensitive))
        file += u'.' + suffix;
    return file;
}

void TTeacherWindow::Print()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setDocName(kTitle);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Печать отчёта"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The report is built after the dialog is accepted, so it holds the rows shown at that moment.
    PaintReport(printer, ReportInputs());
}

namespace {

// The words of the file dialog for one kind of file; the suffix has no dot, which AskFileName
// adds.
struct TSaveTexts {
    QString Title, Filter, Suffix;
};

TSaveTexts saveTexts(TSaveKind kind)
{
    switch (kind) {
    case TSaveKind::Pdf:
        return {QStringLiteral("Сохранить отчёт в PDF"), QStringLiteral("PDF (*.pdf)"), QStringLiteral("pdf")};
    case TSaveKind::Xlsx:
        return {QStringLiteral("Сохранить книгу XLSX"), QStringLiteral("Книга Excel (*.xlsx)"), QStringLiteral("xlsx")};
    case TSaveKind::Csv:
        // Leaves the switch for the return below, so the function returns a value on every path
        // while the compiler can still warn of a kind not listed.
        break;
    }
    return {QStringLiteral("Сохранить таблицу CSV"), QStringLiteral("CSV (*.csv)"), QStringLiteral("csv")};
}

} // namespace

// Asks for a name and starts the save; a cancelled dialog does nothing. An empty start leads to
// the usual name in the documents folder.
void TTeacherWindow::Save(TSaveKind kind, const QString &start)
{
    const TSaveTexts texts = saveTexts(kind);
    const QString file = AskFileName(texts.Title, texts.Filter, texts.Suffix, start);
    if (!file.isEmpty())
        SaveTo(kind, file);
}

void TTeacherWindow::SaveTo(TSaveKind kind, const QString &file)
{
    // Written before the saver is called: if a signal came during the call, its newer text would
    // otherwise be overwritten by this one.
    m_saveStatus->setText(QStringLiteral("Сохраняется «%1»…").arg(QDir::toNativeSeparators(file)));
    m_saver->Save(kind, file, ReportInputs());
}

// Only tells of the delay. The save goes on, and SaveFinished replaces this text when it ends.
void TTeacherWindow::SaveWaiting(const QString &file)
{
    m_saveStatus->setText(QStringLiteral("Папка не отвечает: «%1» ещё не записан. Можно работать дальше "
                                         "и закрыть окно; файл запишется, когда папка ответит.")
                              .arg(QDir::toNativeSeparators(file)));
}

// Ends a save begun by SaveTo. Success changes only the status line; a refusal also opens a box
// that offers to save under another name.
void TTeacherWindow::SaveFinished(const QString &file, const TTeacherFileOutcome &outcome)
{
    // Another name for the same kind of file: the kind its name ends in.
    const TSaveKind kind = file.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive) ? TSaveKind::Xlsx
        : file.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)                    ? TSaveKind::Csv
                                                                                        : TSaveKind::Pdf;
    if (outcome.Written()) {
        m_saveStatus->setText(QStringLiteral("Сохранено: %1").arg(QDir::toNativeSeparators(file)));
        return;
    }
    const QString why = TeacherFileWindowText(file, outcome);
    m_saveStatus->setText(why);
    // Not modal for the program: the window goes on; another name is the teacher's choice.
    auto *box = new QMessageBox(QMessageBox::Warning, kTitle, why, QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("saveRefused"));
    // The box is made on the heap because this method returns while it is still open; it deletes
    // itself when closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *another = box->addButton(QStringLiteral("&Другое имя…"), QMessageBox::AcceptRole);
    box->addButton(QStringLiteral("&Закрыть"), QMessageBox::RejectRole);
    box->setDefaultButton(another);
    // The button is read here, while the box still exists. The new save is put off to the next
    // turn of the event loop, so that the box has finished closing before the file dialog opens.
    connect(box, &QMessageBox::finished, this, [this, box, another, kind, file] {
        if (box->clickedButton() == another)
            QTimer::singleShot(0, this, [this, kind, file] { Save(kind, file); });
    });
    // Shows the box and returns at once, unlike exec, so the saver's signal is not held up until
    // the teacher answers.
    box->open();
}
