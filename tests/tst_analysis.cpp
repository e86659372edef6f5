// The question statistics on small groups whose figures were worked out by
// hand: facility, option counts, item–rest correlation, mean, spread, KR-20.
#include "reports/analysis.h"

#include <QTest>

#include <cmath>

namespace {

// "2+ 1+ 3-/2+ 0- 1-": records split by "/", one token per question: the
// option chosen (0: none; several digits: the options ticked; t: an answer
// typed) and + for right, - for wrong.
std::vector<TQuizRecord> recordsOf(const QString &text, bool builtIn)
{
    std::vector<TQuizRecord> records;
    for (const QString &line : text.split(u'/', Qt::SkipEmptyParts)) {
        TQuizRecord record;
        record.SetTitle = builtIn ? TQuizRecord::BuiltInSetTitle() : QStringLiteral("Прогрессии, вариант 2");
        record.SetSha256 = builtIn ? QString() : QString(64, u'a');
        for (const QString &token : line.split(u' ', Qt::SkipEmptyParts)) {
            TAnswer answer;
            const QString given = token.chopped(1);
            if (given == u't')
                answer.Typed = QStringLiteral("7");
            else if (given.size() > 1)
                for (QChar digit : given)
                    answer.ChosenSeveral.push_back(digit.digitValue());
            else
                answer.Chosen = given.toInt();
            answer.Right = token.endsWith(u'+');
            record.Score += answer.Right ? 1 : 0;
            record.Answers.push_back(answer);
        }
        records.push_back(record);
    }
    return records;
}

// Fixture A, four pupils on three questions with the key 2, 1, 3:
//   right 1 1 1 (3), 1 1 0 (2), 1 0 0 (1), 0 0 0 (0)
// facility .75 .5 .25; mean 1.5; squares about it 5, SD sqrt(5/3) = 1.290994;
// population variance 1.25, sum of pq .625, KR-20 = 3/2 (1 - .625/1.25) = .75;
// item–rest q1: x 1110, rest 2100: .75 / sqrt(.75 * 2.75) = .522233,
// q2: x 1100, rest 2110: 1 / sqrt(1 * 2) = .707107, q3 as q1 by symmetry.
const QString kFixtureA = QStringLiteral("2+ 1+ 3+/2+ 1+ 1-/2+ 3- 0-/1- 3- 2-");

} // namespace

class TestAnalysis : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void figures_data();
    void figures();
    void warning();
    void builtInKey();
};

void TestAnalysis::figures_data()
{
    QTest::addColumn<QString>("records");
    QTest::addColumn<bool>("builtIn");
    QTest::addColumn<QList<int>>("key");
    QTest::addColumn<QList<double>>("facility");
    QTest::addColumn<QString>("chosen"); // per question "none,1,2,...", ";" between questions
    QTest::addColumn<QList<double>>("discrimination");
    QTest::addColumn<QString>("weak"); // per question: ! weak, . not
    QTest::addColumn<double>("mean");
    QTest::addColumn<double>("sd");
    QTest::addColumn<double>("kr20");
    QTest::addColumn<bool>("tooSmall");

    const double n = NAN;
    QTest::addRow("empty folder, built-in key")
        << QString() << true << QList<int>{1, 4, 2, 2, 3, 4, 2, 3, 1, 4} << QList<double>(10, n)
        << "0,0,0,0,0;0,0,0,0,0;0,0,0,0,0;0,0,0,0,0;0,0,0,0,0;0,0,0,0,0;0,0,0,0,0;0,0,0,0,0;0,0,0,0,0;0,0,0,0,0"
        << QList<double>(10, n) << ".........." << n << n << n << true;
    QTest::addRow("empty folder, no key") << QString() << false << QList<int>{} << QList<double>{} << QString()
                                          << QList<double>{} << QString() << n << n << n << true;
    QTest::addRow("one record, built-in set (four options)")
        << "1+ 0- 2-" << true << QList<int>{} << QList<double>{1, 0, 0} << "0,1,0,0,0;1,0,0,0,0;0,0,1,0,0"
        << QList<double>{n, n, n} << "..." << 1.0 << n << n << true;
    QTest::addRow("hand-computed fixture")
        << kFixtureA << false << QList<int>{2, 1, 3} << QList<double>{0.75, 0.5, 0.25} << "0,1,3,0;0,2,0,2;1,1,1,1"
        << QList<double>{0.522233, 0.707107, 0.522233} << "..." << 1.5 << 1.290994 << 0.75 << true;
    QTest::addRow("the fixture three times over: the spread shrinks, the rest stays")
        << kFixtureA + u'/' + kFixtureA + u'/' + kFixtureA << false << QList<int>{2, 1, 3}
        << QList<double>{0.75, 0.5, 0.25} << "0,3,9,0;0,6,0,6;3,3,3,3" << QList<double>{0.522233, 0.707107, 0.522233}
        << "..." << 1.5 << 1.167748 << 0.75 << false;
    // Each pupil right on one question: the item against the rest is -1, the
    // scores do not spread, KR-20 is undefined.
    QTest::addRow("negative discrimination")
        << "1+ 2-/2- 1+/2- 1+" << false << QList<int>{1, 1} << QList<double>{1.0 / 3, 2.0 / 3} << "0,1,2;0,2,1"
        << QList<double>{-1, -1} << "!!" << 1.0 << 0.0 << n << true;
    QTest::addRow("all right") << "1+ 2+ 3+/1+ 2+ 3+/1+ 2+ 3+" << false << QList<int>{1, 2, 3} << QList<double>{1, 1, 1}
                               << "0,3,0,0;0,0,3,0;0,0,0,3" << QList<double>{n, n, n} << "..." << 3.0 << 0.0 << n
                               << true;
    QTest::addRow("all wrong, nothing chosen") << "0- 0-/0- 0-" << false << QList<int>{} << QList<double>{0, 0} << "2;2"
                                               << QList<double>{n, n} << ".." << 0.0 << 0.0 << n << true;
    // Right 110 (2), 011 (2), 100 (1), 001 (1): facility .5 each; q1 x 1010
    // against the rest 1201: sxy -1, sxx 1, syy 2, -.707107; q2 x 1100 against
    // the rest 1111, which does not vary: undefined, not weak; q3 as q1.
    // Mean 1.5, SD sqrt(1/3) = .577350; KR-20 3/2 (1 - .75/.25) = -3.
    // Typed answers are answers, in no option's place; each option ticked
    // counts. Scores 3 0 0: every item 100, its rest 200, correlation 1.
    // Mean 1, SD sqrt(6/2) = 1.732051; KR-20 3/2 (1 - (3 * 2/9) / 2) = 1.
    QTest::addRow("typed and ticked answers")
        << "t+ 13+ 2+/t- 12- 0-/0- 3- 1-" << false << QList<int>{} << QList<double>{1.0 / 3, 1.0 / 3, 1.0 / 3}
        << "1,0,0,0;0,2,1,2;1,1,1,0" << QList<double>{1, 1, 1} << "..." << 1.0 << 1.732051 << 1.0 << true;
    QTest::addRow("negative and undefined discrimination")
        << "1+ 1+ 0-/0- 1+ 1+/1+ 0- 0-/0- 0- 1+" << false << QList<int>{} << QList<double>{0.5, 0.5, 0.5}
        << "2,2;2,2;2,2" << QList<double>{-0.707107, n, -0.707107} << "!.!" << 1.5 << 0.577350 << -3.0 << true;
}

void TestAnalysis::figures()
{
    QFETCH(QString, records);
    QFETCH(bool, builtIn);
    QFETCH(QList<int>, key);
    QFETCH(QList<double>, facility);
    QFETCH(QString, chosen);
    QFETCH(QList<double>, discrimination);
    QFETCH(QString, weak);
    QFETCH(double, mean);
    QFETCH(double, sd);
    QFETCH(double, kr20);
    QFETCH(bool, tooSmall);

    const std::vector<TQuizRecord> group = recordsOf(records, builtIn);
    const TGroupStats stats = Analyse(group, std::vector<int>(key.begin(), key.end()));
    const auto same = [](double got, double want) {
        return (std::isnan(got) && std::isnan(want)) || std::abs(got - want) < 5e-6;
    };
    QCOMPARE(stats.Records, int(group.size()));
    QCOMPARE(qsizetype(stats.Questions.size()), facility.size());
    QStringList gotChosen;
    QString gotWeak;
    for (qsizetype q = 0; q < facility.size(); ++q) {
        const TQuestionStats &each = stats.Questions[std::size_t(q)];
        QCOMPARE(each.Number, int(q) + 1);
        QVERIFY2(same(each.Facility, facility[q]),
                 qPrintable(QStringLiteral("question %1 facility %2").arg(q + 1).arg(each.Facility)));
        QVERIFY2(same(each.Discrimination, discrimination[q]),
                 qPrintable(QStringLiteral("question %1 discrimination %2").arg(q + 1).arg(each.Discrimination)));
        QCOMPARE(each.CorrectOption, q < key.size() ? key[q] : 0);
        QStringList counts;
        for (int count : each.Chosen)
            counts << QString::number(count);
        gotChosen << counts.join(u',');
        gotWeak += each.Weak ? u'!' : u'.';
    }
    QCOMPARE(gotChosen.join(u';'), chosen);
    QCOMPARE(gotWeak, weak);
    QVERIFY2(same(stats.Mean, mean), qPrintable(QString::number(stats.Mean)));
    QVERIFY2(same(stats.StdDev, sd), qPrintable(QString::number(stats.StdDev)));
    QVERIFY2(same(stats.Kr20, kr20), qPrintable(QString::number(stats.Kr20)));
    QCOMPARE(stats.TooSmall, tooSmall);
}

void TestAnalysis::warning()
{
    QCOMPARE(TooSmallWarning(Analyse(recordsOf(kFixtureA, false))),
             QStringLiteral("Записей меньше 10 (4): различение и надёжность по такой группе мало что значат."));
    QCOMPARE(TooSmallWarning(Analyse(recordsOf(kFixtureA + u'/' + kFixtureA + u'/' + kFixtureA, false))), QString());
}

// The right options of the built-in questions, as their windows are designed.
void TestAnalysis::builtInKey()
{
    QCOMPARE(BuiltInAnswerKey(), (std::vector<int>{1, 4, 2, 2, 3, 4, 2, 3, 1, 4}));
}

QTEST_APPLESS_MAIN(TestAnalysis)
#include "tst_analysis.moc"
