// The quiz model alone: what a run of choices, ticks and ends leaves in it.
#include "quiz/quizmodel.h"

#include <QSignalSpy>
#include <QTest>

// Every run plays its steps into a fresh model, then compares the model's getters with what two
// signal spies counted, so a change that is stored but not signalled, or signalled twice, shows
// up.
class TestQuizModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void runs_data();
    void runs();
    void nothingCountsBeforeStart();
};

// Steps, one word each: "s" Start, "c<Q>=<O>" chooses option O on question Q
// (1-based), "t<N>" N ticks, "f"/"o"/"e" finish, time out, end early.
void TestQuizModel::runs_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("score");
    QTest::addColumn<QString>("chosen"); // per question, "-" for none
    QTest::addColumn<int>("secondsUsed");
    QTest::addColumn<QString>("ended"); // "" while running
    QTest::addColumn<int>("scoreSignals");

    // The model is built with right options 2, 1 and 3, so c1=2 and c3=3 score and c2=2 does not;
    // the score signal comes for the two scoring choices alone.
    QTest::addRow("right, wrong, right") << "s c1=2 c2=2 c3=3 f" << 2 << "2 2 3" << 0 << "f" << 2;
    // c1=1 is wrong and settles question 1, so the right c1=2 after it earns nothing.
    QTest::addRow("a second choice changes nothing") << "s c1=1 c1=2 c2=2 c2=1 f" << 0 << "1 2 -" << 0 << "f" << 0;
    QTest::addRow("a choice after the end changes nothing") << "s c1=2 f c2=1" << 1 << "2 - -" << 0 << "f" << 1;
    // 30 + 5 ticks make 35; the 100 after the time-out are not counted.
    QTest::addRow("the time used stops at the end") << "s t30 c3=3 t5 o t100" << 1 << "- - 3" << 35 << "o" << 1;
    QTest::addRow("only the first end counts") << "s t7 e t3 f" << 0 << "- - -" << 7 << "e" << 0;
    QTest::addRow("still running") << "s t61 c2=1" << 1 << "- 1 -" << 61 << "" << 1;
    // These become indexes -1 and 3, one step outside the three questions at either side.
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

    TQuizModel quiz({2, 1, 3}, 10);
    QSignalSpy scores(&quiz, &TQuizModel::scoreChanged);
    QSignalSpy ends(&quiz, &TQuizModel::ended);
    // For "c3=3" the question becomes index 2 while the option stays 3, since options count from
    // 1. A word that is none of s, c or t is an end, and one other than "f" or "o" ends early.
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
    // Option 0 stands for no choice, which is why it can be tested as false here.
    for (int q = 0; q < quiz.QuestionCount(); ++q)
        options << (quiz.Chosen(q) ? QString::number(quiz.Chosen(q)) : QStringLiteral("-"));
    QCOMPARE(quiz.Score(), score);
    QCOMPARE(options.join(u' '), chosen);
    QCOMPARE(quiz.SecondsUsed(), secondsUsed);
    QCOMPARE(scores.size(), scoreSignals);
    QCOMPARE(quiz.IsEnded(), !ended.isEmpty());
    QCOMPARE(ends.size(), ended.isEmpty() ? 0 : 1);
    if (!ended.isEmpty()) {
        const TQuizEnd expected = ended == u"f" ? TQuizEnd::Finished
            : ended == u"o"                     ? TQuizEnd::TimeOut
                                                : TQuizEnd::EndedEarly;
        QCOMPARE(quiz.End(), expected);
        // The signal must carry the same reason as the getter.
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
    // The limit is given in minutes: 1 becomes 60 seconds.
    QCOMPARE(quiz.TimeLimitSeconds(), 60);
}

QTEST_GUILESS_MAIN(TestQuizModel)
#include "tst_quizmodel.moc"
