// The quiz on a fresh window set: start-up, registration, the questions,
// the clock, time-up and the result.
#include "tests/quizfixture.h"

#include "frame/convert.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

// Run with this argument, the test program shows the registration window,
// types one letter of a surname and prints the date label: the date as a
// pupil sees it under whatever locale the process was started with.
constexpr char kPrintRegistrationDate[] = "--print-registration-date";

// Runs in the child process that registrationDateWhateverTheLocale starts, and is reached before
// main sets its own locale, so the date is formed under the environment the parent chose. argc is
// taken by reference because QApplication keeps that reference for as long as it lives.
int printRegistrationDate(int &argc, char **argv)
{
    QApplication qt(argc, argv);
    TApplication application;
    TWindowSet forms(application);
    forms.Form1->Show();
    // One letter is enough, since a change of the surname is what fills Label6; without it the
    // label would still be empty and the parent would read nothing.
    Type(forms.Form1->Edit1, QStringLiteral("И"));
    // No line end is written, because the parent compares the whole output with the bare date. The
    // temporary byte array lives until the end of the full expression, so the pointer handed to
    // fputs stays valid during the call.
    std::fputs(forms.Form1->Label6->Caption().toUtf8().constData(), stdout);
    return 0;
}

// A fixed text of a window, read through the member that names it.
using CaptionOf = QString (*)(const TWindowSet &);

} // namespace

// Lets a plain function pointer travel through QTest::addColumn and QFETCH. The macro specialises
// a Qt template and so has to stand at global scope, after the unnamed namespace is closed.
Q_DECLARE_METATYPE(CaptionOf)

class TestQuiz : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this once before the first test. With C as Qt's default locale, a date that
    // merely followed the default would not come out as day.month.year, so the date tests can tell
    // a fixed Russian format from a lucky environment.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // Start-up
    void windowsAreCreatedInOrder_data();
    // QtTest pairs this slot with the one of the same name ending in _data: the table is filled
    // first, then this runs once per row. Renaming one without the other breaks the pairing, and
    // QFETCH then finds no columns.
    void windowsAreCreatedInOrder();
    void onlyTheRegistrationWindowIsMainAndNothingTicks();
    void everyDesignControlIsBoundByItsOwnName();
    void fixedTextsAreTheDesignedOnes_data();
    void fixedTextsAreTheDesignedOnes();

    // Registration
    void dateIsShortAndRussian_data();
    void dateIsShortAndRussian();
    void registrationDateWhateverTheLocale_data();
    void registrationDateWhateverTheLocale();
    void dateFollowsTheSurnameOnly();
    void startShowsTheQuestionAndStartsTheClock();
    void focusStartsWhereThePupilExpects();
    void enterInEitherBoxStarts_data();
    void enterInEitherBoxStarts();
    void exitEndsTheProgram();
    void rulesTextPutsItsLastSentencesOnLinesOfTheirOwn();
    void picturesComeDecodedWithTheProgram_data();
    void picturesComeDecodedWithTheProgram();

    // Questions
    void questionsShowFourFreeOptions();
    void textsUseOnlyTheIntendedLatinLetters();
    void indexLabelsCoverTheSpacesAfterTheirLetter();
    void scoring_data();
    void scoring();
    void keyboardChoiceScoresOnce();
    void nextWalksTheChain();
    void lastNextFinishesTheQuiz();

    // Clock
    void clockDisplay_data();
    void clockDisplay();
    void clockNumbersKeepAGapBeforeTheirUnits_data();
    void clockNumbersKeepAGapBeforeTheirUnits();
    void timeOutComesOnTheLastTickAndRepeats();
    void timeUpExitShowsTheScoreAndStopsTheClock();

    // Result
    void handOverCarriesAnyText_data();
    void handOverCarriesAnyText();
    void resultExitEndsTheProgramWhileMainIsHidden_data();
    void resultExitEndsTheProgramWhileMainIsHidden();
    void resultCaptionsStandApart();
    void resultRowsHoldTheirValues_data();
    void resultRowsHoldTheirValues();
};

namespace {

// The quiz walked to the result window with the first `correct` questions
// answered right and the others left.
void FinishWithScore(Quiz &quiz, int correct, const QString &surname, const QString &grade)
{
    // Start leaves the first question on screen, and each press of Next below brings up the
    // following one, so the loop has to visit the questions in the order the quiz shows them.
    quiz.Start(surname, grade);
    int answered = 0;
    for (TQuestionForm *question : quiz.Forms.Questions()) {
        // The count goes up for each question, answered or not. With correct = 3 the test passes
        // for 0, 1 and 2 and fails from 3 on, so the first three are answered and the other seven
        // only passed by.
        if (answered++ < correct) {
            // Correct counts the options from 1 while Options() is indexed from 0: a right answer
            // of 4 is element 3.
            TRadioButton *option = question->Options()[std::size_t(question->Question().Correct - 1)];
            // The click lands six pixels from the left edge at half height, on the button's round
            // mark and not at the centre of the control, which is where mouseClick aims by
            // default.
            QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(6, option->height() / 2));
        }
        QTest::mouseClick(question->BitBtn1, Qt::LeftButton);
    }
}

// The result window as drawn.
QImage Shot(TForm14 *form)
{
    // One fixed format without alpha lets two shots be compared pixel by pixel. The picture starts
    // at the window's inner top-left corner, so child positions can be used as pixel positions as
    // long as one logical pixel is one device pixel.
    return form->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

void TestQuiz::windowsAreCreatedInOrder_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("frame");
    // The rectangles are x, y, width and height of the outer frame. The rows stand in creation
    // order, with Form7 and Form8 between the fifth and sixth questions, and this order has to
    // match Forms.All().
    const struct {
        const char *name, *caption;
        QRect frame;
    } rows[] = {
        {"Form1", "Арифметическая прогрессия", {35, 173, 700, 400}},
        {"Form2", "Вопрос 1", {33, 171, 700, 400}},
        {"Form3", "Вопрос 2", {33, 171, 700, 400}},
        {"Form4", "Вопрос 3", {32, 171, 700, 400}},
        {"Form5", "Вопрос 4", {34, 173, 700, 400}},
        {"Form6", "Вопрос 5", {30, 169, 700, 400}},
        {"Form7", "Время", {35, 23, 400, 150}},
        {"Form8", "Время истекло", {233, 289, 260, 150}},
        {"Form9", "Вопрос 6", {33, 173, 700, 400}},
        {"Form10", "Вопрос 7", {33, 171, 700, 400}},
        {"Form11", "Вопрос 8", {31, 171, 700, 400}},
        {"Form12", "Вопрос 9", {33, 171, 700, 400}},
        {"Form13", "Вопрос 10", {35, 173, 700, 400}},
        {"Form14", "Результат", {191, 265, 700, 400}},
    };
    // The index is taken from the row's position, not from the digits in its name, so moving a row
    // changes which window it is checked against: "Form9" is index 8.
    int index = 0;
    for (const auto &row : rows)
        QTest::addRow("%s", row.name) << index++ << row.name << QString::fromUtf8(row.caption) << row.frame;
}

void TestQuiz::windowsAreCreatedInOrder()
{
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QRect, frame);
    Quiz quiz;
    TForm *form = quiz.Forms.All()[std::size_t(index)];
    QCOMPARE(form->objectName(), name);
    QCOMPARE(form->Caption(), caption);
    // Checked before Show, since creating the window set must not put a window on screen by
    // itself.
    QVERIFY(!form->isVisible());
    form->Show();
    // The frame around a window is settled only once the window system has mapped it, so
    // frameGeometry is read after this wait.
    QVERIFY(QTest::qWaitForWindowExposed(form));
    // frameGeometry counts the title bar and borders, unlike geometry, so the designed 700 by 400
    // is the outer size and the inner area is smaller wherever the platform draws a frame.
    QCOMPARE(form->frameGeometry(), frame);
    QCOMPARE(form->palette().color(QPalette::Window), QApplication::palette().color(QPalette::Button));
    QCOMPARE(form->font().pixelSize(), 11);
}

void TestQuiz::onlyTheRegistrationWindowIsMainAndNothingTicks()
{
    Quiz quiz;
    QCOMPARE(quiz.Application.MainForm(), quiz.Forms.Form1);
    QCOMPARE(quiz.Application.Title(), QStringLiteral("Тест"));
    // Building the set shows nothing, not even the main window; the tests that need Form1 show it
    // themselves or go through quiz.Start.
    QCOMPARE(quiz.Visible(), QStringList());
    QCOMPARE(quiz.Forms.Form7->Timer1->Interval(), 0);
    QVERIFY(!quiz.Forms.Form7->Timer1->Running());
}

// Every control of every design is the kind its row says, and the window
// class holds exactly one member for it, bound to the control of its own name.
void TestQuiz::everyDesignControlIsBoundByItsOwnName()
{
    // Keyed by the design's kind, with the name that the meta-object reports. A const QHash gives
    // an empty string for a missing key, so a new kind without a row here fails the comparison
    // below instead of being passed over.
    const QHash<TControlKind, QString> classOf = {
        {TControlKind::Label, "TLabel"},         {TControlKind::Edit, "TEdit"},
        {TControlKind::RadioButton, "TRadioButton"}, {TControlKind::BitBtn, "TBitBtn"},
        {TControlKind::Image, "TImage"},         {TControlKind::ProgressBar, "TProgressBar"},
        {TControlKind::Timer, "TTimer"},         {TControlKind::GroupBox, "TGroupBox"},
    };
    Quiz quiz;
    for (TForm *form : quiz.Forms.All()) {
        QStringList designed, bound;
        for (const TControlDesign &control : form->Design().Controls) {
            const QString where = form->objectName() + "->" + control.Name;
            // The search goes through nested children as well, so controls inside a group box are
            // found. The size check comes first, because found[0] is read right after it.
            const auto found = form->findChildren<QObject *>(QString::fromLatin1(control.Name));
            QVERIFY2(found.size() == 1, qPrintable(where));
            QVERIFY2(classOf[control.Kind] == found[0]->metaObject()->className(), qPrintable(where));
            designed << control.Name;
        }
        // The reverse direction: the loop above starts from the design, this one from the members
        // of the window class. The null check has to precede the reading of objectName.
        for (const TForm::TBinding &binding : form->Bindings()) {
            const QString where = form->objectName() + "->" + binding.Name;
            QVERIFY2(binding.Control, qPrintable(where));
            QCOMPARE(binding.Control->objectName(), QString::fromLatin1(binding.Name));
            QVERIFY2(binding.Control == form->findChild<QObject *>(binding.Name), qPrintable(where));
            bound << binding.Name;
        }
        // Design and members may list the controls in different orders, so both are sorted. They
        // stay lists and are not made sets, so a name bound twice makes bound longer than designed
        // and fails.
        designed.sort();
        bound.sort();
        QCOMPARE(bound, designed);
    }
}

// The texts that never change, read through the members the handlers use.
void TestQuiz::fixedTextsAreTheDesignedOnes_data()
{
    QTest::addColumn<CaptionOf>("caption");
    QTest::addColumn<QString>("expected");
// Each use makes one row, named like "Form1->Label2" by stringizing. The lambda captures nothing
// and so converts to the function pointer CaptionOf; it names the member directly, so a renamed or
// removed control stops the build. The window set is a parameter because no Quiz exists yet while
// the table is filled.
#define TEXT(form, control, text)                                                          \
    QTest::addRow(#form "->" #control) << CaptionOf([](const TWindowSet &forms) {          \
        return forms.form->control->Caption();                                              \
    }) << QStringLiteral(text)
    TEXT(Form1, Label2, "Введите вашу фамилию и класс");
    TEXT(Form1, Label3, "Фамилия");
    TEXT(Form1, Label4, "Класс");
    TEXT(Form1, Label5, "Дата:");
    // Empty at start: the date is filled in only when the surname changes, as
    // dateFollowsTheSurnameOnly checks.
    TEXT(Form1, Label6, "");
    TEXT(Form1, Label8, "(например, Примеров Е.Ж.)");
    TEXT(Form1, Label9, "(например, 5 Б)");
    TEXT(Form1, BitBtn1, "Начать");
    TEXT(Form1, BitBtn2, "Выход");
    TEXT(Form2, Label2, "Выберите правильный ответ:");
    TEXT(Form6, Label2, "1");
    TEXT(Form6, Label3, "2");
    TEXT(Form9, Label2, "3");
    TEXT(Form9, Label3, "4");
    TEXT(Form10, Label2, "1");
    TEXT(Form13, Label2, "к");
    TEXT(Form13, Label3, "n");
    TEXT(Form13, Label4, "к");
    TEXT(Form7, Label1, "Прошло");
    TEXT(Form7, Label2, "0");
    TEXT(Form7, Label3, "мин.");
    TEXT(Form7, Label4, "0");
    TEXT(Form7, Label5, "сек.");
    // This label holds the running score. It is kept hidden, as clockDisplay checks, and
    // keyboardChoiceScoresOnce reads it to see a right answer counted.
    TEXT(Form7, Label6, "0");
    TEXT(Form7, Label7, "Осталось");
    // Together with the 60 below, this shows the full ten minutes as 9 min. 60 sec., the same form
    // the display returns to at every full minute.
    TEXT(Form7, Label8, "9");
    TEXT(Form7, Label9, "60");
    TEXT(Form7, Label10, "мин.");
    TEXT(Form7, Label11, "сек.");
    TEXT(Form8, Label1, "Вы не уложились в отведенное Вам время!");
    TEXT(Form8, Label4, "Пригласите учителя!");
    TEXT(Form8, BitBtn1, "Выход");
    TEXT(Form14, GroupBox1, "Тестирование окончено");
    TEXT(Form14, Label1, "");
    TEXT(Form14, Label2, "Количество баллов:");
    TEXT(Form14, Label3, "");
    TEXT(Form14, Label4, "Класс:");
    TEXT(Form14, Label5, "");
    TEXT(Form14, Label6, "Пригласите учителя!");
    TEXT(Form14, Label7, "Результат запишите в итоговую таблицу.");
    TEXT(Form14, BitBtn2, "Выход");
#undef TEXT
}

void TestQuiz::fixedTextsAreTheDesignedOnes()
{
    QFETCH(CaptionOf, caption);
    QFETCH(QString, expected);
    Quiz quiz;
    QCOMPARE(caption(quiz.Forms), expected);
}

void TestQuiz::dateIsShortAndRussian_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("expected");
    // A one-digit day and month, so both need their leading zero; the next row has two digits in
    // each and shows that nothing is added there.
    QTest::addRow("first of September") << QDate(2026, 9, 1) << "01.09.2026";
    QTest::addRow("last day of a year") << QDate(2027, 12, 31) << "31.12.2027";
}

void TestQuiz::dateIsShortAndRussian()
{
    QFETCH(QDate, date);
    QFETCH(QString, expected);
    QCOMPARE(DateToStr(date), expected);
}

// The machine's locale, as a login or its absence leaves it; under C and
// en_US the system's short format would read "5 Jan 2026" and "1/5/26".
void TestQuiz::registrationDateWhateverTheLocale_data()
{
    QTest::addColumn<QStringList>("environment");
    // An empty list still gives the child the few variables that registrationDateWhateverTheLocale
    // adds itself, but nothing that names a locale.
    QTest::addRow("no locale at all") << QStringList{};
    QTest::addRow("LANG=C") << QStringList{"LANG=C"};
    QTest::addRow("LC_ALL=POSIX") << QStringList{"LC_ALL=POSIX"};
    QTest::addRow("LC_ALL=C.UTF-8") << QStringList{"LC_ALL=C.UTF-8"};
    QTest::addRow("LANG=en_US.UTF-8") << QStringList{"LANG=en_US.UTF-8"};
    // LC_TIME outranks LANG for dates, so this is a Russian login whose dates alone are American.
    // LC_ALL, used in the rows above, outranks both.
    QTest::addRow("LC_TIME=en_US.UTF-8 under ru_RU") << QStringList{"LANG=ru_RU.UTF-8", "LC_TIME=en_US.UTF-8"};
    QTest::addRow("LANG=ru_RU.UTF-8") << QStringList{"LANG=ru_RU.UTF-8"};
}

void TestQuiz::registrationDateWhateverTheLocale()
{
    QFETCH(QStringList, environment);
    // An empty path means the tool was not found. The test then fails rather than being skipped,
    // since without a fixed date it has nothing definite to compare with.
    const QString faketime = QStandardPaths::findExecutable(QStringLiteral("faketime"));
    QVERIFY2(!faketime.isEmpty(), "faketime (Debian's faketime) is needed to fix today's date");
    // The sanitizers' settings of tools/test-sanitized.sh reach the child too.
    QStringList sanitizers;
    for (const char *name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
        if (qEnvironmentVariableIsSet(name))
            sanitizers << QString::fromLatin1(name) + QLatin1Char('=') + qEnvironmentVariable(name);
    QProcess child;
    // setEnvironment replaces the whole environment, so the child does not inherit the LC_ALL that
    // main puts in this process. For the same reason the offscreen platform and a search path have
    // to be given again.
    child.setEnvironment(environment + sanitizers
                         + QStringList{QStringLiteral("QT_QPA_PLATFORM=offscreen"), QStringLiteral("PATH=/usr/bin:/bin")});
    // The arguments go to the tool one by one without a shell, so the space inside the time needs
    // no quoting. The program started under the fixed time is this test program itself, in its
    // printing mode.
    child.start(faketime,
                {QStringLiteral("2026-01-05 10:00:00"), QCoreApplication::applicationFilePath(),
                 QString::fromLatin1(kPrintRegistrationDate)});
    // Also false when the child could not be started, so this covers a failed launch as well as
    // one that takes longer than thirty seconds.
    QVERIFY(child.waitForFinished(30000));
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             child.readAllStandardError().constData());
    // The day and the month differ and both have one digit, so a swapped order (01.05.2026) and a
    // missing zero (5.1.2026) would each show.
    QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()), QStringLiteral("05.01.2026"));
}

void TestQuiz::dateFollowsTheSurnameOnly()
{
    Quiz quiz;
    TForm1 *form = quiz.Forms.Form1;
    form->Show();
    QCOMPARE(form->Label6->Caption(), QString());
    Type(form->Edit2, QStringLiteral("5 Б"));
    QCOMPARE(form->Label6->Caption(), QString()); // the class does not touch it
    // Today as the Russian short date writes it, day.month.year.
    const auto today = [] {
        // Built by hand and not with DateToStr, so the expectation does not depend on the function
        // behind the label. The width of 2 with '0' as the fill turns 5 into "05"; the year is
        // written as it is.
        const QDate date = QDate::currentDate();
        return QStringLiteral("%1.%2.%3").arg(date.day(), 2, 10, QChar('0')).arg(date.month(), 2, 10, QChar('0')).arg(date.year());
    };
    Type(form->Edit1, QStringLiteral("Ив"));
    QCOMPARE(form->Label6->Caption(), today());
    // Emptied by hand first: the date from the typing above is the same text, so without this the
    // next comparison would pass even if erasing did nothing.
    form->Label6->SetCaption(QString());
    QTest::keyClick(form->Edit1, Qt::Key_Backspace);
    QCOMPARE(form->Label6->Caption(), today()); // erasing refreshes it too
    // The label was empty when it was laid out. Had it kept the width of an empty text, the
    // caption would be right and nothing of it readable.
    QVERIFY(form->Label6->width() > 3);
}

void TestQuiz::startShowsTheQuestionAndStartsTheClock()
{
    Quiz quiz;
    quiz.Forms.Form1->Show();
    // Made after Form1 is shown, so that showing does not appear among the events. The function is
    // called at every event, and its text follows the window's name; here it tells whether the
    // clock already ran when a window appeared or went.
    WindowLog log(quiz.Forms.All(), [&] { return QString::number(quiz.Forms.Form7->Timer1->Interval()); });
    quiz.Start(QString(), QString()); // empty boxes are accepted
    QCOMPARE(log.Events, (QStringList{"+Form2 0", "-Form1 0", "+Form7 0"})); // the clock starts last
    QCOMPARE(quiz.Visible(), (QStringList{"Form2", "Form7"}));
    // In milliseconds: one tick a second, which the counts in clockDisplay rely on.
    QCOMPARE(quiz.Forms.Form7->Timer1->Interval(), 1000);
    QVERIFY(quiz.Forms.Form7->Timer1->Running());
}

void TestQuiz::focusStartsWhereThePupilExpects()
{
    Quiz quiz;
    QCOMPARE(quiz.Forms.Form1->FirstFocus(), quiz.Forms.Form1->Edit1);
    // Next has the focus and not an option, so a key pressed as the question opens does not choose
    // an answer by accident.
    for (TQuestionForm *question : quiz.Forms.Questions())
        QCOMPARE(question->FirstFocus(), question->BitBtn1);
    QCOMPARE(quiz.Forms.Form8->FirstFocus(), quiz.Forms.Form8->BitBtn1);
    QCOMPARE(quiz.Forms.Form14->FirstFocus(), quiz.Forms.Form14->BitBtn2);
    // The clock window has nothing to type in or press, so there is no control to begin with.
    QCOMPARE(quiz.Forms.Form7->FirstFocus(), nullptr);
}

void TestQuiz::enterInEitherBoxStarts_data()
{
    QTest::addColumn<bool>("inClass");
    QTest::addRow("surname box") << false;
    QTest::addRow("class box") << true;
}

void TestQuiz::enterInEitherBoxStarts()
{
    QFETCH(bool, inClass);
    Quiz quiz;
    TForm1 *form = quiz.Forms.Form1;
    form->Show();
    // QApplication::focusWidget gives null while no window of the program is active, so the focus
    // checks below need this wait.
    QVERIFY(QTest::qWaitForWindowActive(form));
    QCOMPARE(QApplication::focusWidget(), form->Edit1);
    Type(form->Edit1, QStringLiteral("Петрова"));
    QWidget *box = form->Edit1;
    if (inClass) {
        // Tab has to lead straight from the surname to the class; the comparison after it would
        // catch a control that slipped in between.
        QTest::keyClick(form->Edit1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form->Edit2);
        Type(form->Edit2, QStringLiteral("7 А"));
        box = form->Edit2;
    }
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(quiz.Visible(), (QStringList{"Form2", "Form7"}));
}

void TestQuiz::exitEndsTheProgram()
{
    Quiz quiz;
    quiz.Forms.Form1->Show();
    QTest::mouseClick(quiz.Forms.Form1->BitBtn2, Qt::LeftButton);
    // The click only marks the application as ended. The test process runs on, so the flag can be
    // read afterwards and the next test can make its own Quiz.
    QVERIFY(quiz.Application.Terminated());
}

// The two runs of spaces in the rules text put its last two sentences on
// lines of their own, and show no gap; the caption keeps them.
void TestQuiz::rulesTextPutsItsLastSentencesOnLinesOfTheirOwn()
{
    Quiz quiz;
    TLabel *rules = quiz.Forms.Form1->Label7;
    const QString closing = QStringLiteral("Закрывать программу, не закончив, запрещается!");
    const QString luck = QStringLiteral("Удачи!");
    // The exact runs of 14 and 42 spaces are part of the caption. They are given as counts, since
    // a changed number would be hard to see inside a literal.
    QCOMPARE(rules->Caption(),
             QStringLiteral("Далее Вам будут представлены 10 вопросов, на которые будет отведено 10 минут. "
                            "Отвечайте на вопросы вдумчиво, не торопясь, но учитывая время. Ответы на вопросы "
                            "не исправляются. Если Вы не успеете справиться с заданием за 10 минут, то будут "
                            "зачтены только правильные ответы.") + QString(14, ' ') + closing + QString(42, ' ') + luck);
    const QString text = rules->Caption();
    // The position of a sentence in the text is turned into the rectangle of its first character;
    // a left edge of 0 then means that the sentence begins a line.
    const QRect closingStart = rules->CharacterRect(int(text.indexOf(closing)));
    const QRect luckStart = rules->CharacterRect(int(text.indexOf(luck)));
    QCOMPARE(closingStart.left(), 0);
    QCOMPARE(luckStart.left(), 0);
    QCOMPARE(luckStart.top(), closingStart.top() + 20); // "Удачи!" on the next line
    QVERIFY(closingStart.top() > 0);
    const auto lines = rules->DrawnLines();
    QCOMPARE(lines.last().Top, luckStart.top());
    for (int i = 0; i < lines.size(); ++i)
        QCOMPARE(lines[i].Top, i * 20); // a font of cell height 20: lines 20 pixels apart
    // The label is exactly as high as its lines, so the text is neither cut nor followed by empty
    // space; the next check keeps that height from reaching the button below.
    QCOMPARE(rules->height(), int(lines.size()) * 20);
    QVERIFY(rules->geometry().bottom() < quiz.Forms.Form1->BitBtn1->y());
    // No line shows a gap wider than two spaces.
    const int space = QFontMetrics(rules->font()).horizontalAdvance(' ');
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Lets through only the first space of each run, so a run of 42 is measured once.
        if (text[i] != ' ' || (i > 0 && text[i - 1] == ' '))
            continue;
        qsizetype next = i;
        while (next < text.size() && text[next] == ' ')
            ++next;
        // i - 1 is valid because the caption, compared above, begins with a letter; it also ends
        // with a character that is not a space, so next stops inside the text.
        const QRect before = rules->CharacterRect(int(i - 1));
        const QRect after = rules->CharacterRect(int(next));
        // When the run falls at a line break, its two neighbours are on different lines and there
        // is no gap to measure. On one line the limit is two spaces' width plus one pixel for
        // rounding.
        if (before.top() == after.top())
            QVERIFY2(after.left() - before.right() <= 2 * space + 1, qPrintable(text.mid(i - 10, 20)));
    }
}

// The windows' pictures are made when the program is built as their controls
// draw them: drawn as the picture decoded now and drawn then, stretched too;
// the picture itself is still the JPEG as decoded.
void TestQuiz::picturesComeDecodedWithTheProgram_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("path");
    QTest::addRow("the emblem, stretched") << "Form1" << "Image1" << ":/assets/emblem.jpg";
    QTest::addRow("the banner") << "Form1" << "Image2" << ":/assets/banner.jpg";
    QTest::addRow("the formulas") << "Form4" << "Image1" << ":/assets/formulas.jpg";
}

void TestQuiz::picturesComeDecodedWithTheProgram()
{
    QFETCH(QString, form);
    QFETCH(QString, control);
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The reference is decoded here from the same resource, so the comparison follows the asset
    // when it is replaced and needs no stored result.
    const TJPEGDecoded now = DecodeJpeg(file.readAll());
    QVERIFY(now.Error.isEmpty());

    Quiz quiz;
    TForm *window = nullptr;
    for (TForm *one : quiz.Forms.All())
        if (one->objectName() == form)
            window = one;
    QVERIFY(window);
    auto *image = window->findChild<TImage *>(control);
    QVERIFY(image);
    // Made by the build for the size the design shows it at (a stretched one's
    // size is in quiz/CMakeLists.txt).
    QVERIFY2(!image->Picture().ShownAtBuild(image->Stretch() ? image->size() : QSize()).isNull(),
             qPrintable(QStringLiteral("%1.rgb32 is not made for %2 x %3").arg(path).arg(image->width()).arg(image->height())));
    // A second control without a parent, given the same geometry and stretch setting, draws the
    // freshly decoded picture. Both are then drawn by the same class at the same size, so a
    // difference can only come from the picture.
    TImage before(nullptr);
    before.setGeometry(image->geometry());
    before.SetStretch(image->Stretch());
    TJPEGImage decoded;
    decoded.SetImage(now.Image);
    before.SetPicture(decoded);
    QCOMPARE(image->grab().toImage().convertToFormat(QImage::Format_RGB32),
             before.grab().toImage().convertToFormat(QImage::Format_RGB32));
    // Compares the undrawn pictures at their own size. A control that held only the stretched copy
    // could still pass the check on the drawing but would fail here.
    QCOMPARE(image->Picture().Image(), now.Image);
}

void TestQuiz::questionsShowFourFreeOptions()
{
    Quiz quiz;
    for (TQuestionForm *question : quiz.Forms.Questions()) {
        // Counts the radio buttons actually in the window, so a fifth one that Options() does not
        // list would be noticed.
        QCOMPARE(question->findChildren<TRadioButton *>().size(), 4);
        for (TRadioButton *option : question->Options()) {
            QVERIFY(option->Enabled());
            QVERIFY(!option->Checked());
        }
        QCOMPARE(question->BitBtn1->Caption(), QStringLiteral("Далее"));
        QCOMPARE(question->BitBtn1->Kind(), TBitBtnKind::bkOK);
        QCOMPARE(question->Label1->font().pixelSize(), 24);
        QVERIFY(question->Label1->wordWrap());
    }
    QCOMPARE(quiz.Forms.Form2->Label2->Caption(), QStringLiteral("Выберите правильный ответ:"));
    QVERIFY(!quiz.Forms.Form4->Image1->Picture().Empty());
    // The formulas have to be decoded to their full size; a picture that failed to load would have
    // none.
    QCOMPARE(quiz.Forms.Form4->Image1->Picture().Image().size(), QSize(171, 140));
}

// Latin letters appear only where the questions mean them: n, d and one a.
void TestQuiz::textsUseOnlyTheIntendedLatinLetters()
{
    // Several Cyrillic letters look just like Latin ones, so a slip of the keyboard cannot be seen
    // on screen. The loop gathers every ASCII letter with its window's name; digits and signs are
    // not letters and pass.
    Quiz quiz;
    QString latin;
    for (TQuestionForm *question : quiz.Forms.Questions())
        for (TLabel *label : question->findChildren<TLabel *>())
            for (QChar c : label->Caption())
                if (c.isLetter() && c.unicode() < 128)
                    latin += QStringLiteral("%1:%2 ").arg(question->objectName(), c);
    QCOMPARE(latin, QStringLiteral("Form4:n Form6:a Form10:d Form13:n "));
}

// Each index reads as a subscript of its own letter: it starts right after
// the letter, on the letter's line, lies over the spaces left after it and
// leaves the character that follows readable.
void TestQuiz::indexLabelsCoverTheSpacesAfterTheirLetter()
{
    Quiz quiz;
    for (TQuestionForm *question : quiz.Forms.Questions()) {
        const TQuestion &q = question->Question();
        const QString text = QString::fromUtf8(q.Text);
        for (const TQuestion::Index &index : q.Indices) {
            // Letter is a position in the decoded text, not in its UTF-8 bytes, where a Cyrillic
            // letter takes two.
            QVERIFY(text[index.Letter].isLetter());
            QCOMPARE(text[index.Letter + 1], QChar(' '));
            int next = index.Letter + 1;
            // Stops at the first character after the gap, so the question text must go on after
            // every index; a text ending in spaces would run past its end here.
            while (text[next] == ' ')
                ++next;
            const QPoint origin = question->Label1->pos();
            // CharacterRect answers in the coordinates of Label1, while childAt below and the
            // index label's geometry use the window's, hence the shift by the label's position.
            const QRect letter = question->Label1->CharacterRect(index.Letter).translated(origin);
            const QRect following = question->Label1->CharacterRect(next).translated(origin);
            // childAt gives the topmost control at the point. An index label lying beneath the
            // question's text would therefore give Label1 itself, which the check below refuses.
            auto *label = qobject_cast<TLabel *>(question->childAt(letter.right() + 3, letter.bottom() - 2));
            const QString where = question->objectName() + ' ' + QString::fromUtf8(index.Text);
            QVERIFY2(label && label != question->Label1, qPrintable(where));
            QCOMPARE(label->Caption(), QString::fromUtf8(index.Text));
            QCOMPARE(label->font().pixelSize(), 11);
            // right() is the last column inside the rectangle. With the letter ending at column
            // 50, the index may start at 50, 51 or 52: sharing that column, touching it, or
            // leaving one column free.
            QVERIFY2(label->x() > letter.right() - 1 && label->x() <= letter.right() + 2, qPrintable(where));
            QCOMPARE(label->geometry().bottom(), letter.bottom());
            // The index may reach over the spaces and a little of the next character's box, but
            // not as far as its middle.
            QVERIFY2(label->geometry().right() < following.center().x(), qPrintable(where));
        }
    }
}

// A script of choices over the ten questions ("-" leaves one unanswered) and the score.
void TestQuiz::scoring_data()
{
    QTest::addColumn<QString>("choices");
    QTest::addColumn<int>("score");
    // This row is the key: the option that is right for each question in turn. The other scores
    // follow by comparing with it place by place.
    QTest::addRow("all ten right") << "1 4 2 2 3 4 2 3 1 4" << 10;
    QTest::addRow("all wrong") << "2 1 1 1 1 1 1 1 2 1" << 0;
    QTest::addRow("nothing chosen") << "- - - - - - - - - -" << 0;
    // Agrees with the key at the first, third, fifth, seventh and ninth places (1, 2, 3, 2, 1) and
    // nowhere else, which gives 5.
    QTest::addRow("every other one") << "1 1 2 1 3 1 2 1 1 1" << 5;
    // "21" clicks option 2 and then option 1 on one question. Option 1 is right, but the first
    // choice has already locked the question, so it earns nothing.
    QTest::addRow("wrong then right scores nothing") << "21 14 - - - - - - - -" << 0;
    // "11" clicks the right option twice. Together with the right 4 of the second question the
    // score is 2; a click counted twice would make it 3.
    QTest::addRow("right then more clicks scores once") << "11 4 - - - - - - - -" << 2;
}

void TestQuiz::scoring()
{
    QFETCH(QString, choices);
    QFETCH(int, score);
    Quiz quiz;
    quiz.Start();
    const auto questions = quiz.Forms.Questions();
    const QStringList perQuestion = choices.split(' ');
    for (std::size_t q = 0; q < questions.size(); ++q) {
        TQuestionForm *question = questions[q];
        // Each turn depends on the Next pressed in the turn before, so this also proves that the
        // questions follow one another in the order of Questions().
        QVERIFY(question->isVisible());
        for (TRadioButton *option : question->Options())
            QVERIFY(option->Enabled() && !option->Checked()); // a fresh question every time
        const QString script = perQuestion[qsizetype(q)];
        for (QChar c : script) {
            if (c == '-')
                continue;
            // The script counts options from 1: '4' is element 3.
            TRadioButton *option = question->Options()[std::size_t(c.digitValue() - 1)];
            QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(6, option->height() / 2));
        }
        if (script != "-") {
            // script[0] is the first choice, whatever was clicked after it. With "21" option 2 has
            // to stay marked, and all four options have to be disabled.
            TRadioButton *first = question->Options()[std::size_t(script[0].digitValue() - 1)];
            QVERIFY(first->Checked()); // the first choice stays marked
            for (TRadioButton *option : question->Options())
                QVERIFY(!option->Enabled());
        }
        QTest::mouseClick(question->BitBtn1, Qt::LeftButton);
    }
    QCOMPARE(quiz.Forms.Form14->Label3->Caption(), QString::number(score));
}

void TestQuiz::keyboardChoiceScoresOnce()
{
    Quiz quiz;
    quiz.Start();
    TQuestionForm *question = quiz.Forms.Form2;
    // Keys and focus reach only an active window, so the question is activated and waited for
    // before the focus is checked.
    question->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(question));
    QCOMPARE(QApplication::focusWidget(), question->BitBtn1);
    // The focus is put on the option directly, with Tab given as the reason, so that the choice
    // itself is made by the Space key that follows.
    question->RadioButton1->setFocus(Qt::TabFocusReason);
    QTest::keyClick(question->RadioButton1, Qt::Key_Space);
    QCOMPARE(quiz.Forms.Form7->Label6->Caption(), QStringLiteral("1"));
    QCOMPARE(QApplication::focusWidget(), question); // back to the window...
    // Space and Down now go to the window and have to change nothing. Had the focus moved to Next,
    // this Space would have pressed it and left the question too early.
    QTest::keyClick(question, Qt::Key_Space);
    QTest::keyClick(question, Qt::Key_Down);
    QCOMPARE(quiz.Forms.Form7->Label6->Caption(), QStringLiteral("1"));
    QTest::keyClick(question, Qt::Key_Return); // ...so Enter presses Next
    QVERIFY(quiz.Forms.Form3->isVisible());
    QVERIFY(!question->isVisible());
}

void TestQuiz::nextWalksTheChain()
{
    Quiz quiz;
    quiz.Start();
    const auto questions = quiz.Forms.Questions();
    // Visible() lists the windows in creation order, and the clock, Form7, was created among the
    // questions. The number is read after the four letters of "Form": Form6 gives Form6, Form7,
    // while Form9 gives Form7, Form9.
    const auto shown = [&](TForm *question) {
        QStringList names{question->objectName(), QStringLiteral("Form7")};
        if (question->objectName().mid(4).toInt() > 7)
            names.swapItemsAt(0, 1); // listed in creation order
        return names;
    };
    // Stops before the last question, whose Next leads to the result and not to another question;
    // lastNextFinishesTheQuiz covers that step.
    for (std::size_t i = 0; i + 1 < questions.size(); ++i) {
        QCOMPARE(quiz.Visible(), shown(questions[i]));
        QTest::mouseClick(questions[i]->BitBtn1, Qt::LeftButton);
        QCOMPARE(quiz.Visible(), shown(questions[i + 1]));
    }
    QCOMPARE(quiz.Forms.Form7->Timer1->Interval(), 1000); // walking does not touch the clock
}

void TestQuiz::lastNextFinishesTheQuiz()
{
    Quiz quiz;
    quiz.Start(QStringLiteral("Сидоров"), QStringLiteral("9 В"));
    // 75 seconds make 1 minute 15, so both parts of the frozen time differ from their start values
    // and from each other.
    quiz.Ticks(75);
    // Leaves Form13 on screen with its button unpressed, so the log below is made before the press
    // that matters and records that press alone.
    for (TQuestionForm *question : quiz.Questions9())
        QTest::mouseClick(question->BitBtn1, Qt::LeftButton);
    // The result window is shown before it is filled, the clock hidden after it stopped.
    WindowLog log(quiz.Forms.All(), [&] {
        return quiz.Forms.Form14->Label1->Caption() + '/' + QString::number(quiz.Forms.Form7->Timer1->Interval());
    });
    QTest::mouseClick(quiz.Forms.Form13->BitBtn1, Qt::LeftButton);
    // Each event carries the surname on the result window and the clock's interval at that moment.
    // "+Form14 /1000" is shown still empty with the clock running; by "-Form7" the surname is in
    // place and the interval is 0.
    QCOMPARE(log.Events, (QStringList{"-Form13 /1000", "+Form14 /1000", "-Form7 Сидоров/0"}));
    QCOMPARE(quiz.Visible(), QStringList{"Form14"});
    QCOMPARE(quiz.Forms.Form7->Timer1->Interval(), 0);
    QVERIFY(!quiz.Forms.Form7->Timer1->Running());
    QCOMPARE(quiz.Forms.Form14->Label1->Caption(), QStringLiteral("Сидоров"));
    QCOMPARE(quiz.Forms.Form14->Label5->Caption(), QStringLiteral("9 В"));
    QCOMPARE(quiz.Forms.Form14->Label3->Caption(), QStringLiteral("0"));
    QCOMPARE(quiz.Forms.Form7->Label2->Caption(), QStringLiteral("1")); // the clock froze at 1:15
    QCOMPARE(quiz.Forms.Form7->Label4->Caption(), QStringLiteral("15"));
}

// After `ticks`: elapsed minutes and seconds, remaining minutes and seconds
// (empty where the seconds are hidden), and the bar's position.
void TestQuiz::clockDisplay_data()
{
    QTest::addColumn<int>("ticks");
    QTest::addColumn<QString>("elapsed");
    QTest::addColumn<QString>("remaining");
    QTest::addColumn<int>("bar");
    // Elapsed time starts at 0 0. The remaining part shows 9 less the elapsed minutes and 60 less
    // the elapsed seconds, so the ten minutes read as 9 60. The bar holds the remaining
    // milliseconds.
    QTest::addRow("before the first") << 0 << "0 0" << "9 60" << 600000;
    QTest::addRow("1") << 1 << "0 1" << "9 59" << 599000;
    QTest::addRow("58") << 58 << "0 58" << "9 2" << 542000;
    // 60 - 59 would leave 1, but at this second the label is hidden, so "1" is not shown.
    QTest::addRow("59 hides the seconds") << 59 << "0 59" << "9 " << 541000;
    QTest::addRow("60") << 60 << "1 0" << "8 60" << 540000;
    QTest::addRow("61") << 61 << "1 1" << "8 59" << 539000;
    QTest::addRow("119") << 119 << "1 59" << "8 " << 481000;
    QTest::addRow("120") << 120 << "2 0" << "7 60" << 480000;
    // 317 ticks are 5 min 17 s: 9 - 5 = 4, 60 - 17 = 43, and the bar stands at 600000 - 317000 =
    // 283000.
    QTest::addRow("317") << 317 << "5 17" << "4 43" << 283000;
    QTest::addRow("540") << 540 << "9 0" << "0 60" << 60000;
    QTest::addRow("599") << 599 << "9 59" << "0 " << 1000;
    // The tick of the time-out. The minutes go on below zero, 9 - 10 = -1, while the bar stays at
    // 0 from here on.
    QTest::addRow("600") << 600 << "10 0" << "-1 60" << 0;
    QTest::addRow("659 after time-out") << 659 << "10 59" << "-1 " << 0;
    QTest::addRow("1260 far after") << 1260 << "21 0" << "-12 60" << 0;
}

void TestQuiz::clockDisplay()
{
    QFETCH(int, ticks);
    QFETCH(QString, elapsed);
    QFETCH(QString, remaining);
    QFETCH(int, bar);
    Quiz quiz;
    quiz.Start();
    quiz.Ticks(ticks);
    TForm7 *clock = quiz.Forms.Form7;
    QCOMPARE(clock->Label2->Caption() + ' ' + clock->Label4->Caption(), elapsed);
    // Visible() has to be the label's own setting and not whether it can be seen on screen: from
    // tick 600 the clock window is hidden, and the rows from there on still expect the 60.
    QCOMPARE(clock->Label8->Caption() + ' ' + (clock->Label9->Visible() ? clock->Label9->Caption() : QString()),
             remaining);
    QCOMPARE(clock->ProgressBar1->Position(), bar);
    for (TLabel *fixed : {clock->Label1, clock->Label3, clock->Label5, clock->Label7, clock->Label10, clock->Label11})
        QVERIFY(fixed->Visible());
    // The running score is kept in this label and must not be seen by the pupil at any point of
    // the clock.
    QVERIFY(!clock->Label6->Visible());
    QCOMPARE(clock->Label1->Caption() + clock->Label3->Caption() + clock->Label7->Caption(),
             QStringLiteral("Прошломин.Осталось"));
}

// The columns of `image` within `box` that hold ink: a pixel that stands out
// from the ground (the box's top-left pixel) by more than a faint shade.
static QList<int> inkColumns(const QImage &image, const QRect &box)
{
    // The top-left pixel stands for the background, so the box has to be chosen with an empty
    // corner; ink there would turn the result around.
    const int ground = qGray(image.pixel(box.topLeft()));
    QList<int> columns;
    for (int x = box.left(); x <= box.right(); ++x)
        for (int y = box.top(); y <= box.bottom(); ++y)
            if (std::abs(qGray(image.pixel(x, y)) - ground) > 40) {
                columns << x;
                // One inked pixel settles the column, so each is listed once and from left to
                // right. Callers use the first and the last entry as the edges of the ink.
                break;
            }
    return columns;
}

void TestQuiz::clockNumbersKeepAGapBeforeTheirUnits_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<int>("unitLeft"); // by design
    QTest::addColumn<int>("lowest");   // the values the number takes from Start to time-out
    QTest::addColumn<int>("highest");
    QTest::addRow("elapsed minutes") << "Label2"
                                     << "Label3" << 88 << 0 << 10;
    QTest::addRow("elapsed seconds") << "Label4"
                                     << "Label5" << 144 << 0 << 59;
    QTest::addRow("remaining minutes") << "Label8"
                                       << "Label10" << 88 << -1 << 9;
    // The lowest is 2 because the label is hidden in the second when it would read 1; the highest
    // is 60, at every full minute.
    QTest::addRow("remaining seconds") << "Label9"
                                       << "Label11" << 144 << 2 << 60;
}

// On every tick from Start to time-out, the last column of the number's ink
// and the first of its unit's, as the window draws them, stand at least three
// blank columns apart; a one-digit number leaves the unit where it was designed.
void TestQuiz::clockNumbersKeepAGapBeforeTheirUnits()
{
    QFETCH(QString, number);
    QFETCH(QString, unit);
    QFETCH(int, unitLeft);
    QFETCH(int, lowest);
    QFETCH(int, highest);
    Quiz quiz;
    quiz.Start();
    TForm7 *clock = quiz.Forms.Form7;
    auto *value = clock->findChild<TLabel *>(number);
    auto *name = clock->findChild<TLabel *>(unit);
    QVERIFY(value && name);
    QSet<int> seen;
    // Begins at 0 to see the display as Start leaves it and includes 600, the time-out tick, when
    // the minutes reach 10 and -1. The clock window is hidden by then, but grab still draws it.
    for (int tick = 0; tick <= 600; ++tick) {
        if (tick > 0)
            quiz.Ticks(1);
        if (!value->Visible())
            continue; // the remaining seconds at the turn of a minute
        seen << value->Caption().toInt();
        const QImage drawn = clock->grab().toImage();
        // The number's ink is taken from the label drawn alone. In the picture of the whole window
        // a unit lying over the number would hide its end, and the gap would look larger than it
        // is.
        const QList<int> own = inkColumns(value->grab().toImage(), value->rect());
        const QList<int> unitInk = inkColumns(drawn, name->geometry());
        QVERIFY(!own.isEmpty() && !unitInk.isEmpty());
        // Columns in the label's own picture start at 0, so its x is added to get a column of the
        // window.
        const int numberEnd = value->x() + own.constLast();
        // The number's last column is on the screen, not under the unit.
        QVERIFY2(inkColumns(drawn, QRect(numberEnd, value->y(), 1, value->height())).size() == 1,
                 qPrintable(value->Caption()));
        // Counts the columns strictly between the two: ink ending at 80 and beginning at 84 leaves
        // 81, 82 and 83, which is 3.
        const int gap = unitInk.constFirst() - numberEnd - 1;
        QVERIFY2(
            gap >= 3,
            qPrintable(QStringLiteral("\"%1 %2\": %3 blank columns").arg(value->Caption(), name->Caption()).arg(gap)));
        // "10" and "-1" both have two characters, so the unit may move aside for them; for a
        // single digit it has to be back at its designed place.
        if (value->Caption().size() == 1)
            QCOMPARE(name->x(), unitLeft);
    }
    QSet<int> expected;
    for (int v = lowest; v <= highest; ++v)
        expected << v;
    // Shows that the loop really met every value of the range. Without it, a label hidden all the
    // time would be skipped on each tick and the test would pass with nothing measured.
    QCOMPARE(seen, expected);
}

void TestQuiz::timeOutComesOnTheLastTickAndRepeats()
{
    Quiz quiz;
    quiz.Start();
    // One tick short of ten minutes, the question and the clock are still there; the log made next
    // then holds only what the last tick does.
    quiz.Ticks(599);
    QCOMPARE(quiz.Visible(), (QStringList{"Form2", "Form7"}));
    WindowLog log(quiz.Forms.All());
    quiz.Ticks(1);
    // The clock goes first, the time-up window appears, and only then is the question hidden, so
    // at no point is the screen empty after the clock has gone.
    QCOMPARE(log.Events, (QStringList{"-Form7", "+Form8", "-Form2"}));
    QCOMPARE(quiz.Visible(), QStringList{"Form8"});
    QVERIFY(quiz.Forms.Form7->Timer1->Running()); // time-out does not stop the clock
    QVERIFY(quiz.Forms.Form8->close());              // the title bar only hides it
    QCOMPARE(quiz.Visible(), QStringList());
    QVERIFY(!quiz.Application.Terminated());
    quiz.Ticks(1);
    QCOMPARE(quiz.Visible(), QStringList{"Form8"}); // and the next tick brings it back
}

void TestQuiz::timeUpExitShowsTheScoreAndStopsTheClock()
{
    Quiz quiz;
    quiz.Start(QStringLiteral("Кузнецова"), QStringLiteral("8 Г"));
    QTest::mouseClick(quiz.Forms.Form2->RadioButton1, Qt::LeftButton, {}, QPoint(6, 8)); // right
    QTest::mouseClick(quiz.Forms.Form2->BitBtn1, Qt::LeftButton);
    // By the key in scoring_data the right options are 1, 4 and 2 for the first three questions,
    // so the two clicks so far score and the next one, option 1 of the third, does not.
    QTest::mouseClick(quiz.Forms.Form3->RadioButton4, Qt::LeftButton, {}, QPoint(6, 8)); // right, then time runs out
    QTest::mouseClick(quiz.Forms.Form3->BitBtn1, Qt::LeftButton);
    QTest::mouseClick(quiz.Forms.Form4->RadioButton1, Qt::LeftButton, {}, QPoint(6, 8)); // wrong
    // Five ticks beyond the time-out, so the clock has gone on running and showing the time-up
    // window before Exit is pressed.
    quiz.Ticks(605);
    QCOMPARE(quiz.Visible(), QStringList{"Form8"});
    // Filled and stopped first, then every window hidden in order, then the result.
    WindowLog log(quiz.Forms.All(), [&] {
        return quiz.Forms.Form14->Label3->Caption() + '/' + QString::number(quiz.Forms.Form7->Timer1->Interval());
    });
    QTest::mouseClick(quiz.Forms.Form8->BitBtn1, Qt::LeftButton);
    // The first event already reads 2/0: score filled in and clock stopped before anything moves.
    // The question and the clock were hidden at the time-out, so hiding them again adds no events.
    QCOMPARE(log.Events, (QStringList{"-Form8 2/0", "+Form14 2/0"}));
    QCOMPARE(quiz.Visible(), QStringList{"Form14"});
    QCOMPARE(quiz.Forms.Form14->Label3->Caption(), QStringLiteral("2"));
    QCOMPARE(quiz.Forms.Form14->Label1->Caption(), QStringLiteral("Кузнецова"));
    QVERIFY(!quiz.Forms.Form7->Timer1->Running()); // no more ticks arrive
    QCOMPARE(quiz.Forms.Form7->Label2->Caption(), QStringLiteral("10"));
}

void TestQuiz::handOverCarriesAnyText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addRow("empty") << QString();
    QTest::addRow("100000 characters") << QString(100000, QChar(u'ы'));
    // Characters outside the basic plane take two QChars each, and the family is several emoji
    // held together by joiners; cutting or copying by single units would break them.
    QTest::addRow("emoji") << QStringLiteral("Ива😀нов 👩‍👩‍👧");
    QTest::addRow("combining marks") << QStringLiteral("Ё̈й̆ a\u0301\u0302\u0303");
    QTest::addRow("right to left") << QStringLiteral("\u05e9\u05dc\u05d5\u05dd \u0645\u0631\u062d\u0628\u0627");
    QTest::addRow("control characters") << QStringLiteral("a\tb\u0001c\u007f\u200bd");
    // A Qt label may take text that looks like HTML for rich text, so a surname written this way
    // tests that it is carried as typed.
    QTest::addRow("markup stays text") << QStringLiteral("<b>Иванов</b> &amp;");
}

void TestQuiz::handOverCarriesAnyText()
{
    QFETCH(QString, text);
    Quiz quiz;
    TForm1 *form = quiz.Forms.Form1;
    form->Show();
    form->Edit1->setFocus();
    form->Edit1->insert(text); // as a paste does
    form->Edit2->insert(text);
    // Inserting an empty text changes nothing in the box, so no date may appear; any other text
    // brings it.
    QCOMPARE(form->Label6->Caption().isEmpty(), text.isEmpty());
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    for (TQuestionForm *question : quiz.Forms.Questions())
        QTest::mouseClick(question->BitBtn1, Qt::LeftButton);
    // Compared with what the box holds and not with the text put in, because an edit box may
    // itself shorten or alter what it is given. The hand-over has to be exact from that point on.
    QCOMPARE(quiz.Forms.Form14->Label1->Caption(), form->Edit1->Text());
    QCOMPARE(quiz.Forms.Form14->Label5->Caption(), form->Edit2->Text());
    QCOMPARE(quiz.Forms.Form14->Label3->Caption(), QStringLiteral("0"));
    QCOMPARE(quiz.Visible(), QStringList{"Form14"});
}

void TestQuiz::resultExitEndsTheProgramWhileMainIsHidden_data()
{
    QTest::addColumn<bool>("byTitleBar");
    QTest::addRow("Exit button") << false;
    QTest::addRow("title bar") << true;
}

void TestQuiz::resultExitEndsTheProgramWhileMainIsHidden()
{
    QFETCH(bool, byTitleBar);
    Quiz quiz;
    quiz.Start();
    for (TQuestionForm *question : quiz.Forms.Questions())
        QTest::mouseClick(question->BitBtn1, Qt::LeftButton);
    QVERIFY(!quiz.Forms.Form1->isVisible());
    // Reaching the result must not end the program, even though the main window is hidden; only
    // the step below may do so, by the button or by the title bar.
    QVERIFY(!quiz.Application.Terminated());
    if (byTitleBar)
        quiz.Forms.Form14->close();
    else
        QTest::mouseClick(quiz.Forms.Form14->BitBtn2, Qt::LeftButton);
    QVERIFY(quiz.Application.Terminated());
}

// Each caption stands clear of the value after it, whatever the score: at
// least a space's width of clear pixel columns between the caption's last ink
// and the value's first.
void TestQuiz::resultCaptionsStandApart()
{
    Quiz quiz;
    FinishWithScore(quiz, 0, QStringLiteral("Иванов"), QStringLiteral("5 Б"));
    TForm14 *form = quiz.Forms.Form14;
    QVERIFY(QTest::qWaitForWindowExposed(form));
    // Any pixel that differs from the window's face colour counts as ink, without the threshold of
    // inkColumns, so the faint edges of smoothed letters count too.
    const QRgb face = form->palette().color(QPalette::Window).rgb();
    // The labels lie inside the group box and their positions are relative to it, while the shot
    // is of the whole window.
    const QPoint box = form->GroupBox1->pos();
    const int space = QFontMetrics(form->Label2->font()).horizontalAdvance(' ');
    for (int score = 0; score <= 10; ++score) {
        // Written straight to the label, so that one walk through the quiz serves all eleven
        // scores, including the wider 10.
        form->Label3->SetCaption(QString::number(score));
        const QImage shot = Shot(form);
        for (auto [caption, value] : {std::pair{form->Label4, form->Label5}, std::pair{form->Label2, form->Label3}}) {
            QCOMPARE(caption->y(), value->y());
            int lastInk = -1;
            int firstInk = shot.width();
            for (int y = caption->y(); y < caption->y() + caption->height(); ++y) {
                // Ends before the value's left edge, so a caption's box reaching under the value
                // does not add the value's own ink to the caption's. With last ink at 120 and
                // first at 126, five columns are clear.
                for (int x = caption->x(); x < value->x(); ++x)
                    if (shot.pixel(box.x() + x, box.y() + y) != face)
                        lastInk = std::max(lastInk, x);
                for (int x = value->x(); x <= value->geometry().right(); ++x)
                    if (shot.pixel(box.x() + x, box.y() + y) != face)
                        firstInk = std::min(firstInk, x);
            }
            QVERIFY2(firstInk - lastInk - 1 >= space,
                     qPrintable(QStringLiteral("%1 %2: %3 clear columns")
                                    .arg(caption->Caption(), value->Caption()).arg(firstInk - lastInk - 1)));
        }
    }
    // No two labels of the window overlap, and all lie below the frame's top line.
    const auto labels = form->GroupBox1->findChildren<TLabel *>();
    for (TLabel *a : labels) {
        // The frame's top line runs through the middle of the title's height, so a label has to
        // start at least two pixels below that half.
        QVERIFY(a->y() >= QFontMetrics(form->GroupBox1->font()).height() / 2 + 2);
        for (TLabel *b : labels)
            QVERIFY2(a == b || !a->geometry().intersects(b->geometry()), qPrintable(a->objectName() + b->objectName()));
    }
}

// Hostile texts on the value labels: whatever they hold, each is drawn in its
// own row only, the score row shows the real score, and the captions keep
// the texts as given.
void TestQuiz::resultRowsHoldTheirValues_data()
{
    QTest::addColumn<QString>("text");
    // Copies the look of the score row. If any text in this table could open a second line, the
    // pupil's own input would put a false score of 10 on the window.
    const QString forged = QStringLiteral("Количество баллов:10");
    QTest::addRow("line feed") << QStringLiteral("5 Б\n") + forged;
    QTest::addRow("carriage return") << QStringLiteral("5 Б\r") + forged;
    QTest::addRow("CR LF") << QStringLiteral("5 Б\r\n") + forged;
    QTest::addRow("vertical tab, form feed") << QStringLiteral("5 Б\v\f") + forged;
    QTest::addRow("next line") << QStringLiteral("5 Б\u0085") + forged;
    QTest::addRow("line separator") << QStringLiteral("5 Б\u2028") + forged;
    QTest::addRow("paragraph separator") << QStringLiteral("5 Б\u2029") + forged;
    QTest::addRow("many line breaks") << QStringLiteral("5 Б") + QString(40, '\n') + forged;
    QTest::addRow("right-to-left override") << QStringLiteral("\u202e5 Б ") + forged;
    // Begins with two closing marks that have nothing to close and ends with direction marks still
    // open, which must not affect the text drawn in the other rows.
    QTest::addRow("embeddings and isolates left open")
        << QStringLiteral("\u2069\u2069\u202b\u2067\u202d5 Б\u202c\u2066") + forged;
    QTest::addRow("right-to-left letters") << QStringLiteral("\u05e9\u05dc\u05d5\u05dd 10 \u0645\u0631\u062d\u0628\u0627");
    QTest::addRow("NUL and control characters") << QStringLiteral("5") + QChar(0) + QStringLiteral("Б\u0001\u001b\u007f\u009c\u009c") + forged;
    QTest::addRow("wider than the window") << QString(500, QChar(u'Ж'));
    // 1 << 20 is 1,048,576 characters, all on one line; the next row has as many line breaks
    // before the false score.
    QTest::addRow("1 MB") << QString(1 << 20, QChar(u'Ж'));
    QTest::addRow("1 MB of line breaks") << QString(1 << 20, QChar(u'\n')) + forged;
}

void TestQuiz::resultRowsHoldTheirValues()
{
    QFETCH(QString, text);
    Quiz quiz;
    // Surname and class are left empty, so the first shot shows both value boxes blank and
    // whatever is drawn there later comes from the text under test. The score of 3 differs from
    // the forged 10.
    FinishWithScore(quiz, 3, QString(), QString());
    TForm14 *form = quiz.Forms.Form14;
    QVERIFY(QTest::qWaitForWindowExposed(form));
    const QImage plain = Shot(form);
    // The rectangles are kept before the texts are set, since the labels may change their width
    // with the caption; position and height are then checked against these.
    const QRect surnameRow = form->Label1->geometry();
    const QRect classRow = form->Label5->geometry();

    form->Label1->SetCaption(text);
    form->Label5->SetCaption(text);
    QCOMPARE(form->Label1->Caption(), text);
    QCOMPARE(form->Label5->Caption(), text);
    QCOMPARE(form->Label3->Caption(), QStringLiteral("3"));
    const QRect inside = form->GroupBox1->contentsRect();
    for (auto [value, designed] : {std::pair{form->Label1, surnameRow}, std::pair{form->Label5, classRow}}) {
        QCOMPARE(value->pos(), designed.topLeft());
        QCOMPARE(value->height(), designed.height()); // one line, never grown downwards
        QVERIFY(value->geometry().right() <= inside.right()); // cut at the group box's edge
    }
    // Only the two value boxes look any different: the score row, the other
    // rows, the captions and the frame are drawn exactly as before.
    const QImage hostile = Shot(form);
    // Brings the labels' rectangles from the group box into the window's coordinates, in which the
    // shots are compared.
    const QPoint box = form->GroupBox1->pos();
    const QRect surname = form->Label1->geometry().translated(box);
    const QRect grade = form->Label5->geometry().translated(box);
    int changed = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            if (plain.pixel(x, y) != hostile.pixel(x, y)) {
                ++changed;
                QVERIFY2(surname.contains(x, y) || grade.contains(x, y),
                         qPrintable(QStringLiteral("pixel %1,%2 changed").arg(x).arg(y)));
            }
    QVERIFY(changed > 0); // the values are drawn
}

int main(int argc, char **argv)
{
    // Has to come before the locale is set below: in the child this mode must see the environment
    // its parent gave it. The argument is handled here and is not passed on to QtTest, which would
    // not know it.
    if (argc == 2 && qstrcmp(argv[1], kPrintRegistrationDate) == 0)
        return printRegistrationDate(argc, argv);
    // The tests' own locale is C: the date must be Russian there too.
    qputenv("LC_ALL", "C.UTF-8");
    // LANGUAGE can outrank the locale when a language is chosen, so a value left over from the
    // login would undo the neutral setting above. These three variables are set before
    // QApplication is made, as it reads them while starting.
    qunsetenv("LANGUAGE");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    TestQuiz test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_quiz.moc"
