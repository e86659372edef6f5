// A teacher's set in the quiz's windows, offscreen: the exported built-in set
// shows and scores as the built-in ten; a shuffled set's record maps every
// answer back to the file's own options; the rules, the clock and the
// time-out follow the set's count and minutes.
#include "quiz/clock.h"
#include "quiz/questions.h"
#include "quiz/registration.h"
#include "quiz/result.h"
#include "quiz/setcheck.h"
#include "quiz/setexport.h"
#include "quiz/setwindows.h"
#include "quiz/timeup.h"
#include "quiz/windowset.h"
#include "records/record.h"

#include "frame/application.h"
#include "quizfixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(TShuffle)

namespace {

constexpr char kThree[] =
    "$CATEGORY: Три вопроса\n"
    "\n"
    "::Разность::[html]Найдите d, если a<sub>1</sub> \\= 3 и a<sub>2</sub> \\= 7. {=4 ~-4 ~10 ~3}\n"
    "\n"
    "Чему равна сумма 1 + 3 + 5 + 7? {~12 =16 ~7}\n"
    "\n"
    "Какая точка лежит на прямой? {~A & B =C}\n";

// A set file written into `dir`, loaded as the quiz loads it.
TLoadedSet loadSet(const QTemporaryDir &dir, const QByteArray &gift)
{
    const QString file = dir.filePath(QStringLiteral("set.gift"));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(gift) != gift.size())
        qFatal("cannot write %s", qPrintable(file));
    out.close();
    return LoadQuestionSet(file);
}

struct SetQuiz {
    SetQuiz(const TLoadedSet &set, TShuffle shuffle, int minutes = 0)
        : Choice{&set, Present(set.Set, shuffle, [](int) { return 0; }), minutes}
    {
        Application.SetTitle(QStringLiteral("Тест"));
    }

    TQuizChoice Choice;
    TApplication Application;
    TWindowSet Forms{Application, Choice};

    void Start()
    {
        Forms.Form1->Show();
        Forms.Form1->Edit1->SetText(QStringLiteral("Иванов"));
        QTest::mouseClick(Forms.Form1->BitBtn1, Qt::LeftButton);
    }
    // Chooses the shown option `option` (1-based) on the window shown, then Next.
    void Answer(int option)
    {
        TSetQuestionForm *shown = nullptr;
        for (TSetQuestionForm *question : Forms.SetQuestions)
            if (question->isVisible())
                shown = question;
        QVERIFY(shown);
        QTest::mouseClick(shown->Options().at(std::size_t(option - 1)), Qt::LeftButton);
        QTest::mouseClick(shown->BitBtn1, Qt::LeftButton);
    }
};

} // namespace

class TestSetWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { SilenceOffscreenWarnings(); }
    void exportedBuiltInSetShowsAndScoresAsTheBuiltIn();
    void shuffledRecordMapsBackToTheFile_data();
    void shuffledRecordMapsBackToTheFile();
    void windowsStandWhereTheDesignsPutThings();
    void newKindsInTheDesignedWindow();
    void rulesClockAndTimeOutFollowTheSet();
    void builtInTenWithAnotherLimit();
};

void TestSetWindows::exportedBuiltInSetShowsAndScoresAsTheBuiltIn()
{
    QTemporaryDir dir;
    const TExported exported = ExportBuiltInSet(dir.path());
    QCOMPARE(exported.Error, QString());
    const TLoadedSet set = LoadQuestionSet(exported.File);
    QVERIFY(set.Good());
    SetQuiz quiz(set, TShuffle::None);
    QCOMPARE(quiz.Forms.SetQuestions.size(), 10u);
    QVERIFY(!quiz.Forms.Form2); // the designed windows are not made

    const TSetQuestionForm *fifth = quiz.Forms.SetQuestions[4];
    QCOMPARE(fifth->Caption(), QStringLiteral("Вопрос 5"));
    QCOMPARE(fifth->Control<TLabel>("Label2")->Caption(), QStringLiteral("1"));
    QCOMPARE(fifth->Control<TLabel>("Label3")->Caption(), QStringLiteral("2"));
    QCOMPARE(fifth->Label1->Caption().simplified(),
             QStringLiteral("Первый член арифметической прогрессии а ; a ; 4; 8;... равен"));
    QStringList captions;
    for (const TRadioButton *option : fifth->Options())
        captions << option->Caption();
    QCOMPARE(captions, (QStringList{"1", "12", "-4", "-1"}));
    // The formulas' question: its picture, and four options without captions.
    const TSetQuestionForm *third = quiz.Forms.SetQuestions[2];
    QCOMPARE(third->Control<TImage>("Image1")->Picture().Image().size(), QSize(171, 140));
    QCOMPARE(third->Options().size(), 4u);
    QCOMPARE(third->Options()[1]->Caption(), QString());

    quiz.Start();
    for (int right : {1, 4, 2, 2, 3, 4, 2, 3, 1, 4})
        quiz.Answer(right);
    QVERIFY(quiz.Forms.Form14->isVisible());
    QCOMPARE(quiz.Forms.Form14->Label3->Caption(), QStringLiteral("10"));
}

// With a "random" that always says 0, a shuffle of 1..n is 2, 3, ..., n, 1.
void TestSetWindows::shuffledRecordMapsBackToTheFile_data()
{
    QTest::addColumn<TShuffle>("shuffle");
    QTest::addColumn<QString>("titles");    // of the windows in the order shown
    QTest::addColumn<QList<int>>("chosen"); // in the file's numbering, file's order
    QTest::addColumn<QList<int>>("shown");
    QTest::addColumn<QList<QList<int>>>("optionsShown");
    QTest::addColumn<int>("score");
    QTest::addRow("not shuffled") << TShuffle::None << "Разность;;" << QList<int>{1, 1, 1} << QList<int>{0, 0, 0}
                                  << QList<QList<int>>{{}, {}, {}} << 1;
    QTest::addRow("options shuffled") << TShuffle::Options << "Разность;;" << QList<int>{2, 2, 2} << QList<int>{0, 0, 0}
                                      << QList<QList<int>>{{2, 3, 4, 1}, {2, 3, 1}, {2, 1}} << 2;
    QTest::addRow("options and questions shuffled")
        << TShuffle::All << ";;Разность" << QList<int>{2, 2, 2} << QList<int>{3, 1, 2}
        << QList<QList<int>>{{2, 3, 4, 1}, {2, 3, 1}, {2, 1}} << 2;
}

void TestSetWindows::shuffledRecordMapsBackToTheFile()
{
    QFETCH(TShuffle, shuffle);
    QFETCH(QString, titles);
    QFETCH(QList<int>, chosen);
    QFETCH(QList<int>, shown);
    QFETCH(QList<QList<int>>, optionsShown);
    QFETCH(int, score);
    QTemporaryDir dir;
    const TLoadedSet set = loadSet(dir, kThree);
    QVERIFY(set.Good());
    SetQuiz quiz(set, shuffle);
    QStringList order;
    for (const TSetQuestionForm *question : quiz.Forms.SetQuestions)
        order << set.Set.Questions[std::size_t(question->Question())].Title;
    QCOMPARE(order.join(u';'), titles);

    quiz.Start();
    for (int i = 0; i < 3; ++i)
        quiz.Answer(1); // the option shown first
    QCOMPARE(quiz.Forms.Form14->Label3->Caption(), QString::number(score));
    const TQuizRecord record = RecordOf(quiz.Forms.Quiz, TQuizEnd::Finished);
    QCOMPARE(record.SetTitle, QStringLiteral("Три вопроса"));
    QCOMPARE(record.SetSha256, set.Set.Sha256);
    QCOMPARE(record.Score, score);
    QCOMPARE(record.Answers.size(), 3u);
    for (std::size_t q = 0; q < 3; ++q) {
        QCOMPARE(record.Answers[q].Chosen, chosen[qsizetype(q)]);
        QCOMPARE(record.Answers[q].Shown, shown[qsizetype(q)]);
        const QList<int> options(record.Answers[q].OptionsShown.begin(), record.Answers[q].OptionsShown.end());
        QCOMPARE(options, optionsShown[qsizetype(q)]);
    }
    // The file's right options are 1, 2, 2.
    QCOMPARE(record.Answers[1].Right, chosen[1] == 2);
}

// The designed measures: the text at 8, 9 in a box 672 wide; the options 24
// pixels apart from 88 (a text of one or two lines leaves more than 21 above
// them); Next at 592, 328; the picture at 40, 88, the options 21 under it.
void TestSetWindows::windowsStandWhereTheDesignsPutThings()
{
    QTemporaryDir dir;
    QImage picture(120, 60, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    QVERIFY(picture.save(dir.filePath(QStringLiteral("p.png"))));
    const TLoadedSet set = loadSet(dir, QByteArray(kThree) + "\n[html]Где? <img src=\"p.png\"> {=1 ~2}\n");
    QVERIFY2(set.Good(), qPrintable(ProblemLines("set.gift", set.Problems).join(u'\n')));
    SetQuiz quiz(set, TShuffle::None);
    const TSetQuestionForm *first = quiz.Forms.SetQuestions[0];
    QCOMPARE(first->size(), QSize(700, 400));
    QCOMPARE(first->Label1->geometry(), QRect(8, 9, 672, 27)); // one line of the stand-in face
    QCOMPARE(first->BitBtn1->geometry(), QRect(592, 328, 75, 25));
    // Question 2 of the built-in ten has its options where this one should:
    // left 24, tops 88, 112, 136 and 160 in its design.
    TApplication builtInApplication;
    TWindowSet builtIn(builtInApplication);
    for (std::size_t i = 0; i < 4; ++i) {
        const TRadioButton *designed = builtIn.Form3->Options()[i];
        QCOMPARE(first->Options()[i]->pos(), designed->pos());
        QCOMPARE(first->Options()[i]->height(), designed->height());
    }
    const TSetQuestionForm *fourth = quiz.Forms.SetQuestions[3];
    QCOMPARE(fourth->Control<TImage>("Image1")->geometry(), QRect(40, 88, 120, 60));
    // 21 under the picture, 24 apart, as the designed options stand (a few
    // pixels higher, where the option button fits its taller caption).
    QCOMPARE(fourth->Options()[1]->y() - fourth->Options()[0]->y(), 24);
    QCOMPARE(fourth->Options()[0]->y() - first->Options()[0]->y(), 169 - 88);
}

// Check boxes and the edit box stand where the options would; a picture
// larger than its room is scaled into it, keeping its proportions; a bold
// word covers the room left for it; ticked and typed answers count on Next.
void TestSetWindows::newKindsInTheDesignedWindow()
{
    QTemporaryDir dir;
    QImage picture(1300, 400, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    QVERIFY(picture.save(dir.filePath(QStringLiteral("wide.png"))));
    const TLoadedSet set = loadSet(dir, "[html]Найдите <b>разность</b>: {=4 ~-4 ~10 ~3}\n\n"
                                        "Какие? {~%50%a ~%50%b ~%-100%c}\n\n"
                                        "Сколько? {#3.5:0.1}\n\n"
                                        "[html]Что? <img src=\"wide.png\"> {=пять}\n");
    QVERIFY2(set.Good(), qPrintable(ProblemLines("set.gift", set.Problems).join(u'\n')));
    SetQuiz quiz(set, TShuffle::None);
    const std::vector<TSetQuestionForm *> &windows = quiz.Forms.SetQuestions;
    const TRadioButton *firstOption = windows[0]->Options()[0];
    // The bold word: a label of the bold face over the room in the text.
    TLabel *bold = windows[0]->Control<TLabel>("Label2");
    QCOMPARE(bold->Caption(), QStringLiteral("разность"));
    QVERIFY(bold->font().bold());
    QVERIFY(!windows[0]->Label1->font().bold());
    QCOMPARE(bold->y(), windows[0]->Label1->y());
    QVERIFY(bold->x() > windows[0]->Label1->x() + 50);
    QVERIFY(!windows[0]->Label1->Caption().contains(QStringLiteral("разность")));
    // Check boxes, in the options' places.
    QCOMPARE(windows[1]->Options().size(), 0u);
    QCOMPARE(windows[1]->Boxes().size(), 3u);
    QCOMPARE(windows[1]->Boxes()[0]->pos(), firstOption->pos());
    QCOMPARE(windows[1]->Boxes()[1]->y() - windows[1]->Boxes()[0]->y(), 24);
    // The edit box where the options start, Next where it is.
    QVERIFY(windows[2]->Answer());
    QCOMPARE(windows[2]->Answer()->x(), 24);
    QCOMPARE(windows[2]->Answer()->y(), 88);
    QCOMPARE(windows[2]->BitBtn1->geometry(), QRect(592, 328, 75, 25));
    // The picture scaled down into the window's width, proportions kept.
    const QRect shown = windows[3]->Control<TImage>("Image1")->geometry();
    QCOMPARE(shown.left(), 40);
    QVERIFY2(shown.right() <= 684, qPrintable(QString::number(shown.right())));
    QVERIFY(std::abs(shown.width() * 400 - shown.height() * 1300) <= 1300);
    QVERIFY(windows[3]->Answer()->geometry().top() > shown.bottom());
    QVERIFY(windows[3]->Answer()->geometry().bottom() <= 320);

    quiz.Start();
    QTest::mouseClick(windows[0]->Options()[0], Qt::LeftButton);
    QTest::mouseClick(windows[0]->BitBtn1, Qt::LeftButton);
    QTest::mouseClick(windows[1]->Boxes()[0], Qt::LeftButton);
    QTest::mouseClick(windows[1]->Boxes()[1], Qt::LeftButton);
    QCOMPARE(quiz.Forms.Quiz.Score(), 1); // a tick is no answer until Next
    QTest::mouseClick(windows[1]->BitBtn1, Qt::LeftButton);
    QCOMPARE(quiz.Forms.Quiz.Score(), 2);
    QVERIFY(!windows[1]->Boxes()[2]->isEnabled());
    QTest::keyClicks(windows[2]->Answer(), QStringLiteral("3,45"));
    QTest::keyClick(windows[2]->Answer(), Qt::Key_Return); // Enter presses Next
    QCOMPARE(quiz.Forms.Quiz.Typed(2), std::optional<QString>(QStringLiteral("3,45")));
    QCOMPARE(quiz.Forms.Quiz.Score(), 3);
    QVERIFY(windows[3]->isVisible());
    windows[3]->Answer()->SetText(QStringLiteral("Пять")); // QTest types ASCII only
    QTest::mouseClick(windows[3]->BitBtn1, Qt::LeftButton);
    QCOMPARE(quiz.Forms.Quiz.Score(), 4);
    const TQuizRecord record = RecordOf(quiz.Forms.Quiz, TQuizEnd::Finished);
    QCOMPARE(record.Answers[1].ChosenSeveral, (std::vector<int>{1, 2}));
    QCOMPARE(record.Answers[3].Typed, std::optional<QString>(QStringLiteral("Пять")));
}

void TestSetWindows::rulesClockAndTimeOutFollowTheSet()
{
    QTemporaryDir dir;
    const TLoadedSet set = loadSet(dir, kThree);
    SetQuiz quiz(set, TShuffle::None);
    QVERIFY(quiz.Forms.Form1->Label7->Caption().startsWith(
        QStringLiteral("Далее Вам будут представлены 3 вопроса, на которые будут отведены 3 минуты. ")));
    // The registration and the result windows name the teacher's set.
    QCOMPARE(quiz.Forms.Form1->Caption(), set.Set.Title);
    QCOMPARE(quiz.Forms.Form14->Caption(), QStringLiteral("Результат: ") + set.Set.Title);
    QCOMPARE(quiz.Forms.Form7->Label8->Caption(), QStringLiteral("2"));
    QCOMPARE(quiz.Forms.Form7->ProgressBar1->Max(), 180000);
    // An ampersand of an option is shown as itself, not as a shortcut mark.
    QCOMPARE(quiz.Forms.SetQuestions[2]->Options()[0]->text(), QStringLiteral("A && B"));
    RealTicksHeld held(quiz.Forms.Form7->Timer1);
    quiz.Start();
    quiz.Answer(1);
    for (int i = 0; i < 179; ++i)
        quiz.Forms.Form7->Timer1Timer();
    QCOMPARE(quiz.Forms.Form7->Label8->Caption(), QStringLiteral("0"));
    QVERIFY(!quiz.Forms.Form8->isVisible());
    quiz.Forms.Form7->Timer1Timer();
    QVERIFY(quiz.Forms.Form8->isVisible());
    for (const TSetQuestionForm *question : quiz.Forms.SetQuestions) {
        QVERIFY(!question->isVisible());
        QVERIFY(!question->Options().front()->isEnabled());
    }
    QTest::mouseClick(quiz.Forms.Form8->BitBtn1, Qt::LeftButton);
    QCOMPARE(quiz.Forms.Form14->Label3->Caption(), QStringLiteral("1"));
    QCOMPARE(quiz.Forms.Quiz.End(), TQuizEnd::TimeOut);
}

void TestSetWindows::builtInTenWithAnotherLimit()
{
    TApplication application;
    TQuizChoice choice;
    choice.Minutes = 5;
    TWindowSet forms(application, choice);
    QVERIFY(forms.Form2);
    QVERIFY(forms.SetQuestions.empty());
    QCOMPARE(forms.Form1->Label7->Caption(),
             QStringLiteral("Далее Вам будут представлены 10 вопросов, на которые будет отведено 5 минут. "
                            "Отвечайте на вопросы вдумчиво, не торопясь, но учитывая время. Ответы на вопросы не "
                            "исправляются. Если Вы не успеете справиться с заданием за 5 минут, то будут зачтены "
                            "только правильные ответы.              Закрывать программу, не закончив, запрещается!"
                            "                                          Удачи!"));
    QCOMPARE(forms.Form7->Label8->Caption(), QStringLiteral("4"));
    QCOMPARE(forms.Form7->ProgressBar1->Position(), 300000);
}

QTEST_MAIN(TestSetWindows)
#include "tst_setwindows.moc"
