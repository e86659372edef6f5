#include "teacher/teacherwindow.h"

#include "teacher/answersmodel.h"
#include "teacher/chartview.h"
#include "teacher/classfilter.h"
#include "teacher/classmodel.h"
#include "teacher/folderwatch.h"
#include "teacher/lessonmodel.h"
#include "teacher/questionsmodel.h"

#include "reports/classtable.h"
#include "reports/lesson.h"
#include "reports/render.h"
#include "reports/xlsx.h"

#include <QAction>
#include <QApplication>
#include <QCollator>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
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

const QString kTitle = QStringLiteral("Результаты теста");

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
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Columns as wide as the rows on the screen and a few around them, not all
    // of a folder of thousands measured on every change.
    view->horizontalHeader()->setResizeContentsPrecision(100);
    view->horizontalHeader()->setStretchLastSection(true);
    return view;
}

QLabel *buddyLabel(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

QString dateText(const QDate &date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace

TTeacherWindow::TTeacherWindow(const QString &outbox, std::vector<int> key, QWidget *parent)
    : QMainWindow(parent)
    , m_outbox(outbox)
    , m_key(std::move(key))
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
    m_today = QDate::currentDate();
    m_filter->SetDate(m_today);
    m_skipped->setHorizontalHeaderLabels({QStringLiteral("Файл"), QStringLiteral("Почему не прочитан")});

    m_tabs = new QTabWidget(this);
    m_tabs->addTab(BuildClassTab(), QStringLiteral("&Ученики"));
    m_tabs->addTab(BuildLessonTab(), QStringLiteral("У&рок"));
    m_tabs->addTab(BuildQuestionsTab(), QStringLiteral("&Вопросы"));
    m_skippedTab = BuildSkippedTab();
    m_tabs->addTab(m_skippedTab, QStringLiteral("&Не прочитаны"));
    setCentralWidget(m_tabs);
    BuildMenu();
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
    m_saver = new TReportSaver(this);
    connect(m_saver, &TReportSaver::Waiting, this, &TTeacherWindow::SaveWaiting);
    connect(m_saver, &TReportSaver::Finished, this, &TTeacherWindow::SaveFinished);

    connect(m_watch, &TFolderWatch::ContentsChanged, this, &TTeacherWindow::ShowContents);
    connect(m_watch, &TFolderWatch::AnsweringChanged, this, &TTeacherWindow::ShowStatus);
    connect(m_filter, &QAbstractItemModel::rowsInserted, this, &TTeacherWindow::ShowStats);
    connect(m_filter, &QAbstractItemModel::rowsRemoved, this, &TTeacherWindow::ShowStats);
    connect(m_filter, &QAbstractItemModel::modelReset, this, &TTeacherWindow::ShowStats);
    connect(m_filter, &QAbstractItemModel::layoutChanged, this, &TTeacherWindow::ShowStats);
    connect(m_filter, &QAbstractItemModel::dataChanged, this, &TTeacherWindow::ShowPupil);
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TTeacherWindow::ShowPupil);
    // A window left open overnight moves on to the new day.
    auto *clock = new QTimer(this);
    clock->setInterval(60 * 1000);
    connect(clock, &QTimer::timeout, this, [this] {
        if (QDate::currentDate() != m_today)
            NewDay(QDate::currentDate());
    });
    clock->start();
    // Time left and silence go on with the teacher's clock between scans.
    auto *second = new QTimer(this);
    second->setInterval(1000);
    connect(second, &QTimer::timeout, this, &TTeacherWindow::ShowLesson);
    second->start();
    ShowStats();
    ShowPupil();
    ShowStatus();
    // Room for the table and the pupil's pane, within the screen (a school's
    // 1024 × 768 one too).
    const QSize room = screen()->availableSize() * 0.95;
    resize(QSize(fontMetrics().averageCharWidth() * 130, fontMetrics().height() * 44).boundedTo(room));
}

TTeacherWindow::~TTeacherWindow() = default;

QWidget *TTeacherWindow::BuildClassTab()
{
    auto *tab = new QWidget(this);
    m_grade = new QComboBox(tab);
    m_grade->setAccessibleName(QStringLiteral("Класс"));
    m_date = new QComboBox(tab);
    m_date->setAccessibleName(QStringLiteral("Дата"));
    m_search = new QLineEdit(tab);
    m_search->setAccessibleName(QStringLiteral("Поиск по фамилии"));
    m_search->setPlaceholderText(QStringLiteral("часть фамилии"));
    m_search->setClearButtonEnabled(true);
    FillGrades();
    FillDates();

    auto *filters = new QHBoxLayout;
    filters->addWidget(buddyLabel(QStringLiteral("&Класс:"), m_grade, tab));
    filters->addWidget(m_grade);
    filters->addSpacing(12);
    filters->addWidget(buddyLabel(QStringLiteral("&Дата:"), m_date, tab));
    filters->addWidget(m_date);
    filters->addSpacing(12);
    filters->addWidget(buddyLabel(QStringLiteral("&Фамилия:"), m_search, tab));
    filters->addWidget(m_search, 1);

    m_table = tableView(m_filter, QStringLiteral("Записи учеников"), tab);
    m_table->setSortingEnabled(true);
    m_table->sortByColumn(TClassModel::Grade, Qt::AscendingOrder);

    auto *pane = new QGroupBox(QStringLiteral("Ответы ученика"), tab);
    m_pupil = new QLabel(pane);
    m_pupil->setAccessibleDescription(QStringLiteral("Ученик"));
    m_pupil->setWordWrap(true);
    m_answerTable = tableView(m_answers, QStringLiteral("Ответы ученика"), pane);
    m_pupilFlags = new QLabel(pane);
    m_pupilFlags->setWordWrap(true);
    m_pupilFlags->setAccessibleDescription(QStringLiteral("Отметки записи"));
    m_pupilFlags->setTextFormat(Qt::PlainText);
    m_pupilFlags->setStyleSheet(QStringLiteral("color: #a01010"));
    auto *paneLayout = new QVBoxLayout(pane);
    paneLayout->addWidget(m_pupil);
    paneLayout->addWidget(m_answerTable, 1);
    paneLayout->addWidget(m_pupilFlags);

    auto *split = new QSplitter(Qt::Horizontal, tab);
    split->addWidget(m_table);
    split->addWidget(pane);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 0);
    // The table gets what the pupil's pane does not need.
    split->setSizes({fontMetrics().averageCharWidth() * 100, fontMetrics().averageCharWidth() * 40});
    split->setChildrenCollapsible(false);

    auto *layout = new QVBoxLayout(tab);
    layout->addLayout(filters);
    layout->addWidget(split, 1);

    connect(m_grade, &QComboBox::currentIndexChanged, this, [this] {
        m_filter->SetGrade(m_grade->currentData().toString());
        FiltersChanged();
    });
    connect(m_date, &QComboBox::currentIndexChanged, this, [this] {
        const QDate date = m_date->currentData().toDate();
        m_filter->SetDate(date.isValid() ? std::optional<QDate>(date) : std::nullopt);
        FiltersChanged();
    });
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_filter->SetSearch(text);
        FiltersChanged();
    });
    return tab;
}

QWidget *TTeacherWindow::BuildQuestionsTab()
{
    auto *tab = new QWidget(this);
    m_groupLine = new QLabel(tab);
    m_groupLine->setWordWrap(true);
    m_warning = new QLabel(tab);
    m_warning->setWordWrap(true);
    m_warning->setStyleSheet(QStringLiteral("color: #a01010"));
    m_chart = new TChartView(tab);
    m_questionTable = tableView(m_questions, QStringLiteral("Вопросы"), tab);
    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(m_groupLine);
    layout->addWidget(m_warning);
    layout->addWidget(m_chart, 1);
    layout->addWidget(m_questionTable, 1);
    return tab;
}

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
    m_lessonSort->setSortRole(TLessonModel::SortRole);
    m_lessonSort->setSortLocaleAware(true);
    m_lessonTable = tableView(m_lessonSort, QStringLiteral("Ход урока"), tab);
    m_lessonTable->setSortingEnabled(true);
    m_lessonTable->sortByColumn(TLessonModel::State, Qt::AscendingOrder);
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
    m_lessonBad->hide();
    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(m_lessonCounts);
    layout->addWidget(m_lessonTable, 1);
    layout->addWidget(m_lessonBad);
    layout->addWidget(note);
    return tab;
}

void TTeacherWindow::ShowLesson()
{
    TLesson lesson = m_contents ? BuildLesson(*m_contents, QDateTime::currentMSecsSinceEpoch(), m_silence, m_today)
                                : TLesson();
    m_lessonCounts->setText(m_contents ? LessonCountsText(lesson) : QStringLiteral("Папка ещё не прочитана."));
    QStringList bad;
    for (const TSkippedFile &file : lesson.Bad)
        bad << QStringLiteral("%1: %2").arg(file.File, file.Why);
    m_lessonBad->setText(bad.isEmpty() ? QString()
                                       : QStringLiteral("Не прочитаны файлы хода теста: ") + bad.join(QStringLiteral("; ")));
    m_lessonBad->setVisible(!bad.isEmpty());
    m_lesson->SetLesson(std::move(lesson));
}

void TTeacherWindow::BuildMenu()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("&Файл"));
    const auto add = [this, file](const QString &text, const QKeySequence &keys, auto handler) {
        QAction *action = file->addAction(text);
        action->setShortcut(keys);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    add(QStringLiteral("&Открыть папку…"), QKeySequence::Open, [this] { ChooseFolder(); });
    add(QStringLiteral("Открыть &неотправленные записи этого компьютера"), {}, [this] {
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
}

void TTeacherWindow::Open(const QString &folder)
{
    m_contents.reset();
    m_lesson->SetLesson({});
    m_readAt = {};
    m_model->SetContents({}, {});
    m_skipped->setRowCount(0);
    m_watch->Open(folder);
    setWindowTitle(QStringLiteral("%1 — %2").arg(kTitle, QDir::toNativeSeparators(folder)));
    FillGrades();
    FillDates();
    ShowStatus();
}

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

void TTeacherWindow::ShowContents(const std::shared_ptr<const TFolderContents> &contents)
{
    const bool records = !m_contents || contents->RecordsGeneration != m_generation;
    m_contents = contents;
    m_generation = contents->RecordsGeneration;
    m_readAt = QDateTime::currentDateTime();
    ShowLesson();
    if (!records) {
        ShowStatus();
        return; // only progress changed: the class table stays as it is
    }
    m_model->SetContents(contents->Records, FlagRecords(*contents, m_key));
    FillGrades();
    FillDates();
    m_skipped->setRowCount(0);
    for (const TSkippedFile &skipped : contents->Skipped)
        m_skipped->appendRow({new QStandardItem(skipped.File), new QStandardItem(skipped.Why)});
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
        const QString grade = m_model->Record(row).Record.Grade.trimmed();
        if (!grades.contains(grade))
            grades << grade;
    }
    QCollator collator{QLocale(QLocale::Russian, QLocale::Russia)};
    collator.setNumericMode(true);
    std::sort(grades.begin(), grades.end(), collator);
    const QString chosen = m_filter->Grade();
    if (!chosen.isEmpty() && !grades.contains(chosen))
        grades << chosen;
    const QSignalBlocker quiet(m_grade);
    m_grade->clear();
    m_grade->addItem(QStringLiteral("Все классы"), QString());
    for (const QString &grade : grades)
        m_grade->addItem(grade, grade);
    m_grade->setCurrentIndex(std::max(0, m_grade->findData(chosen)));
}

// "Все даты", today, and every other day of the folder, the latest first.
void TTeacherWindow::FillDates()
{
    std::set<QDate, std::greater<>> dates{m_today};
    for (int row = 0; row < m_model->rowCount(); ++row)
        dates.insert(m_model->Record(row).Record.Started.date());
    if (const std::optional<QDate> chosen = m_filter->Date())
        dates.insert(*chosen);
    const QSignalBlocker quiet(m_date);
    m_date->clear();
    m_date->addItem(QStringLiteral("Все даты"), QDate());
    for (const QDate &date : dates)
        m_date->addItem(
            date == m_today ? QStringLiteral("Сегодня, %1").arg(dateText(date)) : dateText(date), date);
    const std::optional<QDate> chosen = m_filter->Date();
    m_date->setCurrentIndex(chosen ? m_date->findData(*chosen) : 0);
}

void TTeacherWindow::NewDay(const QDate &today)
{
    const QDate before = std::exchange(m_today, today);
    if (m_filter->Date() == before)
        m_filter->SetDate(today);
    FillDates();
    FiltersChanged();
}

void TTeacherWindow::FiltersChanged()
{
    ShowStats();
    ShowPupil();
    ShowStatus();
}

std::vector<int> TTeacherWindow::ShownRows() const
{
    std::vector<int> rows;
    rows.reserve(std::size_t(m_filter->rowCount()));
    for (int row = 0; row < m_filter->rowCount(); ++row)
        rows.push_back(m_filter->mapToSource(m_filter->index(row, 0)).row());
    return rows;
}

void TTeacherWindow::ShowPupil()
{
    const QModelIndex current = m_table->selectionModel()->currentIndex();
    if (!current.isValid()) {
        m_pupil->setText(QStringLiteral("Выберите ученика в таблице."));
        m_answers->SetRecord(nullptr, m_key);
        m_pupilFlags->clear();
        return;
    }
    const int row = m_filter->mapToSource(current).row();
    const TFoundRecord &found = m_model->Record(row);
    const TQuizRecord &r = found.Record;
    m_pupil->setText(QStringLiteral("%1, %2 — баллов: %3, %4. Файл %5%6.")
                         .arg(r.Surname, r.Grade)
                         .arg(r.Score)
                         .arg(EndNameRu(r.End), found.File,
                              found.Owner.isEmpty() ? QString() : QStringLiteral(", владелец %1").arg(found.Owner))
                     + (found.KeptFor.isEmpty()
                            ? QString()
                            : QStringLiteral(" Ждёт отправки в папку %1.").arg(QDir::toNativeSeparators(found.KeptFor))));
    m_answers->SetRecord(&r, m_key);
    QStringList lines;
    for (const TFlag &flag : m_model->FlagsOf(row))
        lines << QStringLiteral("⚠ ") + flag.Text;
    m_pupilFlags->setText(lines.join(u'\n'));
}

void TTeacherWindow::ShowStats()
{
    // The questions of one set only: with records of several sets shown, the
    // set that has the most of them (the built-in one, whose key is known,
    // on a tie), and the others said apart.
    std::map<std::pair<QString, QString>, std::vector<TQuizRecord>> bySet;
    for (int row : ShownRows()) {
        const TQuizRecord &r = m_model->Record(row).Record;
        bySet[{r.SetSha256, r.SetTitle}].push_back(r);
    }
    const auto largest = std::max_element(bySet.begin(), bySet.end(), [](const auto &a, const auto &b) {
        return a.second.size() < b.second.size() || (a.second.size() == b.second.size() && !b.first.first.isEmpty());
    });
    const bool builtIn = largest == bySet.end() || largest->first.first.isEmpty();
    const TGroupStats stats = Analyse(largest == bySet.end() ? std::vector<TQuizRecord>() : largest->second,
                                      builtIn ? m_key : std::vector<int>());
    m_questions->SetStats(stats);
    m_chart->SetStats(stats);
    m_groupLine->setText(QStringLiteral("Записей: %1. Средний балл: %2, стандартное отклонение: %3, "
                                        "надёжность KR-20: %4.")
                             .arg(stats.Records)
                             .arg(Figure(stats.Mean, 1), Figure(stats.StdDev, 1), Figure(stats.Kr20)));
    QString warning = TooSmallWarning(stats);
    if (bySet.size() > 1)
        warning = QStringLiteral("В таблице записи разных тестов; здесь разобран тест «%1» (записей: %2).")
                      .arg(largest->first.second)
                      .arg(largest->second.size())
            + (warning.isEmpty() ? QString() : u' ' + warning);
    m_warning->setText(warning);
    m_warning->setVisible(!warning.isEmpty());
    ShowStatus();
}

void TTeacherWindow::ShowStatus()
{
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

const TGroupStats &TTeacherWindow::ShownStats() const
{
    return m_questions->Stats();
}

std::vector<TReportInput> TTeacherWindow::ReportInputs() const
{
    // One input per question set, in the order the sets first appear in the
    // table; within each, the table's order.
    std::vector<TReportInput> inputs;
    std::map<std::pair<QString, QString>, std::size_t> place;
    for (int row : ShownRows()) {
        const TFoundRecord &found = m_model->Record(row);
        const auto set = std::make_pair(found.Record.SetSha256, found.Record.SetTitle);
        const auto [at, added] = place.try_emplace(set, inputs.size());
        if (added) {
            inputs.emplace_back();
            inputs.back().Title = found.Record.SetTitle;
        }
        TReportInput &input = inputs[at->second];
        input.Records.push_back(found);
        input.Flags.push_back(m_model->FlagsOf(row));
        const QDate date = found.Record.Started.date();
        input.From = input.From.isValid() ? std::min(input.From, date) : date;
        input.To = input.To.isValid() ? std::max(input.To, date) : date;
    }
    if (inputs.empty()) {
        inputs.emplace_back();
        inputs.back().Title = TQuizRecord::BuiltInSetTitle();
    }
    for (TReportInput &input : inputs) {
        if (const std::optional<QDate> date = m_filter->Date())
            input.From = input.To = *date;
        input.Classes = m_filter->Grade().isEmpty() ? ClassesOf(input.Records) : m_filter->Grade();
        std::vector<TQuizRecord> records;
        for (const TFoundRecord &found : input.Records)
            records.push_back(found.Record);
        // The answer key is the built-in set's.
        const bool builtIn = input.Records.empty() || input.Records.front().Record.SetSha256.isEmpty();
        input.Stats = Analyse(records, builtIn ? m_key : std::vector<int>());
    }
    if (m_contents)
        inputs.front().Skipped = m_contents->Skipped; // the folder's, shown once
    return inputs;
}

QString TTeacherWindow::AskFileName(const QString &title, const QString &filter, const QString &suffix,
                                   const QString &start)
{
    // The teacher's own documents, not the results folder: a report put
    // there is safe too, but pupils write into that folder.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString folder = QDir(documents).exists() ? documents : QDir::homePath();
    const QString name = start.isEmpty() ? QStringLiteral("%1/результаты.%2").arg(folder, suffix) : start;
    // Links are not resolved: a link chosen is refused by the writing, not followed here.
    QString file = QFileDialog::getSaveFileName(this, title, name, filter, nullptr, QFileDialog::DontResolveSymlinks);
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
    PaintReport(printer, ReportInputs());
}

namespace {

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
        break;
    }
    return {QStringLiteral("Сохранить таблицу CSV"), QStringLiteral("CSV (*.csv)"), QStringLiteral("csv")};
}

} // namespace

void TTeacherWindow::Save(TSaveKind kind, const QString &start)
{
    const TSaveTexts texts = saveTexts(kind);
    const QString file = AskFileName(texts.Title, texts.Filter, texts.Suffix, start);
    if (!file.isEmpty())
        SaveTo(kind, file);
}

void TTeacherWindow::SaveTo(TSaveKind kind, const QString &file)
{
    m_saveStatus->setText(QStringLiteral("Сохраняется «%1»…").arg(QDir::toNativeSeparators(file)));
    m_saver->Save(kind, file, ReportInputs());
}

void TTeacherWindow::SaveWaiting(const QString &file)
{
    m_saveStatus->setText(QStringLiteral("Папка не отвечает: «%1» ещё не записан. Можно работать дальше "
                                         "и закрыть окно; файл запишется, когда папка ответит.")
                              .arg(QDir::toNativeSeparators(file)));
}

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
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *another = box->addButton(QStringLiteral("&Другое имя…"), QMessageBox::AcceptRole);
    box->addButton(QStringLiteral("&Закрыть"), QMessageBox::RejectRole);
    box->setDefaultButton(another);
    connect(box, &QMessageBox::finished, this, [this, box, another, kind, file] {
        if (box->clickedButton() == another)
            QTimer::singleShot(0, this, [this, kind, file] { Save(kind, file); });
    });
    box->open();
}
