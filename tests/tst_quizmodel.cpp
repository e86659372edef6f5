// The quiz model alone: what a run of choices, ticks and ends leaves in it.
#include "quiz/gift.h"
#include "quiz/quizmodel.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

// Drives TQuizModel through its public calls and compares the score, stored answers, clock and
// signals it leaves. runs() and nothingCountsBeforeStart() hand the constructor a bare answer key,
// while the typed and ticked tests take their model from oneQuestion, so there a GIFT text is
// parsed first and parser and scoring are checked together. QTest calls a test slot once for each
// row that its _data partner adds, and the two meet only through the column names. Models are
// built inside the test call, so no state passes from one row to the next.
class TestQuizModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void runs_data();
    void runs();
    void nothingCountsBeforeStart();
    void typedAnswers_data();
    void typedAnswers();
    void severalRight_data();
    void severalRight();
    void typedAnswerIsFinalAndCut();
};

namespace {

// A model of one question read from `gift`, started.
std::unique_ptr<TQuizModel> oneQuestion(const QByteArray &gift)
{
    const TGiftParsed parsed = ParseGift(gift, QStringLiteral("/tmp/set.gift"));
    // Failure is returned as null because QVERIFY leaves its function with a plain return and
    // cannot be used where a value is due. Callers must check the pointer before using it.
    if (!parsed.Good() || parsed.Set.Questions.size() != 1)
        return nullptr;
    // The key has one entry, taken from the same question that SetQuestions passes in, so key and
    // question list agree in length and in the right option.
    auto quiz = std::make_unique<TQuizModel>(std::vector<int>{parsed.Set.Questions.front().Right});
    quiz->SetQuestions(parsed.Set.Questions);
    quiz->Start(QStringLiteral("Иванов"), QStringLiteral("9 А"));
    return quiz;
}

} // namespace

// Steps, one word each: "s" Start, "c<Q>=<O>" chooses option O on question Q
// (1-based), "t<N>" N ticks, "f"/"o"/"e" finish, time out, end early.
void TestQuizModel::runs_data()
{
    // Values streamed into a row must follow the order and types of these columns; QFETCH then
    // finds them by name.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("score");
    QTest::addColumn<QString>("chosen"); // per question, "-" for none
    QTest::addColumn<int>("secondsUsed");
    QTest::addColumn<QString>("ended"); // "" while running
    QTest::addColumn<int>("scoreSignals");

    // Against the key 2 1 3 the first and third choices are right, so the score rises twice. The
    // wrong one in between is stored but emits no scoreChanged.
    QTest::addRow("right, wrong, right") << "s c1=2 c2=2 c3=3 f" << 2 << "2 2 3" << 0 << "f" << 2;
    // Both second choices would have been right, so a model that let them replace the first would
    // score 2 here.
    QTest::addRow("a second choice changes nothing") << "s c1=1 c1=2 c2=2 c2=1 f" << 0 << "1 2 -" << 0 << "f" << 0;
    QTest::addRow("a choice after the end changes nothing") << "s c1=2 f c2=1" << 1 << "2 - -" << 0 << "f" << 1;
    // 30 + 5 = 35 ticks count; the hundred after the time-out do not.
    QTest::addRow("the time used stops at the end") << "s t30 c3=3 t5 o t100" << 1 << "- - 3" << 35 << "o" << 1;
    QTest::addRow("only the first end counts") << "s t7 e t3 f" << 0 << "- - -" << 7 << "e" << 0;
    QTest::addRow("still running") << "s t61 c2=1" << 1 << "- 1 -" << 61 << "" << 1;
    // After the subtraction in runs() these are indexes -1 and 3, one off either end of three
    // questions, and both must be ignored.
    QTest::addRow("out of range choices") << "s c0=1 c4=1 f" << 0 << "- - -" << 0 << "f" << 0;
}

void TestQuizModel::runs()
{
    QFETCH(QString, steps);
    QFETCH(int, score);
    QFETCH(QString, chosen);
    QFETCH(int, secondsUsed);
    QFETCH(QString, ended);
    QFETCH(int, scoreSignals);

    // Options are numbered from 1, which leaves 0 free to mean that nothing was chosen.
    TQuizModel quiz({2, 1, 3}, 10);
    // A spy records only what is emitted after it is built, so both stand before the first step.
    QSignalSpy scores(&quiz, &TQuizModel::scoreChanged);
    QSignalSpy ends(&quiz, &TQuizModel::ended);
    // "c2=1" becomes Choose(1, 1): the question number is lowered to a 0-based index, the option
    // is passed as it is. A word that matches no earlier branch reaches Finish, and one other than
    // "f" or "o" ends the quiz early.
    for (const QString &step : steps.split(u' ')) {
        if (step == u"s")
            quiz.Start(QStringLiteral("Иванов"), QStringLiteral("5 Б"));
        else if (step.startsWith(u'c'))
            quiz.Choose(step.mid(1).section(u'=', 0, 0).toInt() - 1, step.section(u'=', 1).toInt());
        else if (step.startsWith(u't'))
            for (int i = step.mid(1).toInt(); i > 0; --i)
                quiz.Tick();
        else
            quiz.Finish(step == u"f" ? TQuizEnd::Finished : step == u"o" ? TQuizEnd::TimeOut : TQuizEnd::EndedEarly);
    }
    QStringList options;
    for (int q = 0; q < quiz.QuestionCount(); ++q)
        options << (quiz.Chosen(q) ? QString::number(quiz.Chosen(q)) : QStringLiteral("-"));
    QCOMPARE(quiz.Score(), score);
    QCOMPARE(options.join(u' '), chosen);
    QCOMPARE(quiz.SecondsUsed(), secondsUsed);
    QCOMPARE(scores.size(), scoreSignals);
    QCOMPARE(quiz.IsEnded(), !ended.isEmpty());
    // However many ends the steps ask for, the signal comes once at most.
    QCOMPARE(ends.size(), ended.isEmpty() ? 0 : 1);
    if (!ended.isEmpty()) {
        const TQuizEnd expected = ended == u"f" ? TQuizEnd::Finished
            : ended == u"o"                     ? TQuizEnd::TimeOut
                                                : TQuizEnd::EndedEarly;
        QCOMPARE(quiz.End(), expected);
        // The signal has to carry the same end that the model reports.
        QCOMPARE(ends.first().first().value<TQuizEnd>(), expected);
    }
}

void TestQuizModel::nothingCountsBeforeStart()
{
    TQuizModel quiz({1}, 1);
    QSignalSpy ends(&quiz, &TQuizModel::ended);
    quiz.Finish(TQuizEnd::Finished);
    QVERIFY(!quiz.IsEnded());
    QCOMPARE(ends.size(), 0);
    // The limit is given in minutes and read in seconds: 1 gives 60.
    QCOMPARE(quiz.TimeLimitSeconds(), 60);
}

// What a pupil types, scored against the answer key written here.
void TestQuizModel::typedAnswers_data()
{
    QTest::addColumn<QByteArray>("question");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("right");

    // Accepts 3.4 to 3.6, edges included. Both edges are delicate in binary: as doubles, 3.6 - 3.5
    // comes out slightly above 0.1, so a plain test of the difference against the tolerance would
    // refuse them.
    const QByteArray tolerance = "Сколько? {#3.5:0.1}";
    QTest::addRow("the number") << tolerance << "3.5" << true;
    QTest::addRow("with a comma") << tolerance << "3,5" << true;
    QTest::addRow("the lower edge") << tolerance << "3,4" << true;
    QTest::addRow("the upper edge") << tolerance << "3.6" << true;
    QTest::addRow("just above") << tolerance << "3.61" << false;
    QTest::addRow("just below") << tolerance << "3,39" << false;
    // Spaces are ignored even inside the number, so this reads as +3.5.
    QTest::addRow("spaces and a plus") << tolerance << "  + 3 ,5 " << true;
    QTest::addRow("a unit after it") << tolerance << "3,5 см" << false;
    QTest::addRow("two commas") << tolerance << "3,5,0" << false;
    // Equal in value to the key, yet a fraction is not worked out.
    QTest::addRow("a fraction is not a number") << QByteArray("Сколько? {#0.5}") << "1/2" << false;
    // The typed sign is the typographic minus, a different character from the hyphen in the key.
    QTest::addRow("a minus sign") << QByteArray("Сколько? {#-3}") << "−3" << true;
    QTest::addRow("a hyphen minus") << QByteArray("Сколько? {#-3}") << "-3" << true;
    QTest::addRow("exact: no tolerance") << QByteArray("Сколько? {#29}") << "29,01" << false;
    // Compared by value, not as text: the extra zeros do no harm.
    QTest::addRow("exact") << QByteArray("Сколько? {#29}") << "29,000" << true;
    QTest::addRow("range: low end") << QByteArray("Сколько? {#1..5}") << "1" << true;
    QTest::addRow("range: high end") << QByteArray("Сколько? {#1..5}") << "5" << true;
    QTest::addRow("range: beyond") << QByteArray("Сколько? {#1..5}") << "5,01" << false;
    QTest::addRow("range: short of it") << QByteArray("Сколько? {#1..5}") << "0.99" << false;
    QTest::addRow("the second of several") << QByteArray("Сколько? {#=7 =8}") << "8" << true;
    QTest::addRow("not a number") << QByteArray("Сколько? {#7}") << "семь" << false;
    const QByteArray word = "Сколько? {=5 =пять}";
    QTest::addRow("short: one of the answers") << word << "5" << true;
    QTest::addRow("short: in capitals") << word << "ПЯТЬ" << true;
    QTest::addRow("short: spaces about it") << word << "  пять  " << true;
    QTest::addRow("short: another word") << word << "пят" << false;
    // The two letters match in both directions, whichever of them the key uses, and case is
    // ignored as well.
    QTest::addRow("short: ё for е") << QByteArray("Что? {=елка}") << "ЁЛКА" << true;
    QTest::addRow("short: е for ё") << QByteArray("Что? {=ёлка}") << "елка" << true;
    QTest::addRow("short: doubled spaces") << QByteArray("Что? {=арифметическая прогрессия}")
                                           << "Арифметическая   прогрессия" << true;
    QTest::addRow("short: a word left out") << QByteArray("Что? {=арифметическая прогрессия}") << "прогрессия"
                                            << false;
}

void TestQuizModel::typedAnswers()
{
    QFETCH(QByteArray, question);
    QFETCH(QString, typed);
    QFETCH(bool, right);
    const auto quiz = oneQuestion(question);
    QVERIFY(quiz);
    QSignalSpy answered(quiz.get(), &TQuizModel::answered);
    quiz->Type(0, typed);
    QCOMPARE(answered.count(), 1);
    // The answer is kept just as typed, with its spaces and comma; any tidying serves the scoring
    // alone.
    QCOMPARE(quiz->Typed(0), std::optional<QString>(typed));
    QCOMPARE(quiz->Right(0), right);
    QCOMPARE(quiz->Score(), right ? 1 : 0);
}

// Right only when exactly the right options are ticked; one point.
void TestQuizModel::severalRight_data()
{
    QTest::addColumn<QByteArray>("question");
    QTest::addColumn<std::vector<int>>("ticked");
    QTest::addColumn<bool>("right");

    // Options 1 and 2 weigh 50 each, 3 weighs -100 and 4 nothing. Ticking 1, 2 and 4 still adds up
    // to 100, so a sum of weights is not enough to call an answer right.
    const QByteArray two = "Какие? {~%50%a ~%50%b ~%-100%c ~d}";
    QTest::addRow("both") << two << std::vector<int>{1, 2} << true;
    QTest::addRow("both, ticked the other way round") << two << std::vector<int>{2, 1} << true;
    QTest::addRow("one of them") << two << std::vector<int>{1} << false;
    QTest::addRow("both and a wrong one") << two << std::vector<int>{1, 2, 4} << false;
    QTest::addRow("both and the penalised one") << two << std::vector<int>{1, 2, 3} << false;
    QTest::addRow("all") << two << std::vector<int>{1, 2, 3, 4} << false;
    // Option 1 stands for true and option 2 for false, whichever is right.
    QTest::addRow("true/false: true") << QByteArray("Верно? {T}") << std::vector<int>{1} << true;
    QTest::addRow("true/false: false") << QByteArray("Верно? {T}") << std::vector<int>{2} << false;
    QTest::addRow("false/true: false") << QByteArray("Верно? {FALSE}") << std::vector<int>{2} << true;
}

void TestQuizModel::severalRight()
{
    QFETCH(QByteArray, question);
    QFETCH(std::vector<int>, ticked);
    QFETCH(bool, right);
    const auto quiz = oneQuestion(question);
    QVERIFY(quiz);
    // True/false takes a single choice through Choose; the other rows go through ChooseSeveral.
    if (quiz->SetQuestion(0)->Kind == TQuestionKind::TrueFalse) {
        QCOMPARE(ticked.size(), 1u);
        quiz->Choose(0, ticked.front());
    } else {
        quiz->ChooseSeveral(0, ticked);
        // Sorted only after the model has had the row's own order: {2, 1} must read back as {1,
        // 2}.
        std::sort(ticked.begin(), ticked.end());
        QCOMPARE(quiz->ChosenSeveral(0), ticked);
    }
    QCOMPARE(quiz->Right(0), right);
    QCOMPARE(quiz->Score(), right ? 1 : 0);
}

// Like a choice, the first answer given on Next is the answer; nothing but
// spaces is none; a huge paste is kept to its limit.
void TestQuizModel::typedAnswerIsFinalAndCut()
{
    const auto quiz = oneQuestion("Сколько? {#7}");
    QVERIFY(quiz);
    // Blank text leaves the question open, which is why the "6" after it is still accepted.
    quiz->Type(0, QStringLiteral("   "));
    QVERIFY(!quiz->Answered(0));
    quiz->Type(0, QStringLiteral("6"));
    quiz->Type(0, QStringLiteral("7"));
    QCOMPARE(quiz->Typed(0), std::optional<QString>(QStringLiteral("6")));
    QCOMPARE(quiz->Score(), 0);
    const auto other = oneQuestion("Что? {=слово}");
    QVERIFY(other);
    other->Type(0, QString(100000, u'ж'));
    // The text is shortened to exactly the limit, not refused.
    QCOMPARE(other->Typed(0)->size(), kMaxTypedAnswer);
    // Ticks on a question of typed answers, or none ticked, are no answer.
    const auto several = oneQuestion("Какие? {~%50%a ~%50%b ~c}");
    QVERIFY(several);
    several->ChooseSeveral(0, {});
    QVERIFY(!several->Answered(0));
}

// Runs without a GUI. The .moc include below is needed because the Q_OBJECT class is defined in a
// .cpp file.
QTEST_GUILESS_MAIN(TestQuizModel)
#include "tst_quizmodel.moc"
