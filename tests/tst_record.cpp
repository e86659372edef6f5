// Reading a record file: which documents are records, of either format, and
// which are refused; and a record written and read back.
#include "records/record.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <functional>

namespace {

using Edit = std::function<void(QJsonObject &)>;

// Reads the stored ten-question record anew on each call, so a caller may alter the object freely.
QJsonObject firstFormatFixture()
{
    QFile file(
        QStringLiteral(QUIZ_SOURCE_DIR "/tests/fixtures/first-format/20261220T091240Z-lab-01-0a7e4f2b9c611d38.json"));
    // Stops the whole program. Were an empty object returned instead, the rows that expect a
    // refusal would pass for the wrong reason.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("the first-format fixture is missing");
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The fixture in the second format: a question set of `questions` questions.
void secondFormat(QJsonObject &o, int questions)
{
    // Only the keys set here change. Surname, end and the rest stay as in the fixture, and
    // documents() relies on that when it checks them.
    o[QStringLiteral("formatVersion")] = 2;
    // 64 characters is the length of a SHA-256 written in hex.
    o[QStringLiteral("set")] =
        QJsonObject{{QStringLiteral("title"), QStringLiteral("Дроби")}, {QStringLiteral("sha256"), QString(64, u'a')}};
    QJsonArray answers;
    for (int q = 0; q < questions; ++q)
        answers.append(QJsonObject{{QStringLiteral("chosen"), QJsonValue::Null}, {QStringLiteral("right"), false}});
    o[QStringLiteral("questions")] = answers;
    // Reset to agree with answers none of which is right; a score above the number of questions
    // would get the record refused.
    o[QStringLiteral("score")] = 0;
}

// Sets one key of one answer, counted from 0. toArray() and toObject() return copies, so the
// answer has to be put back into the array and the array into the document, or the edit would be
// lost.
void setAnswer(QJsonObject &o, int question, const char *key, const QJsonValue &value)
{
    QJsonArray answers = o[QStringLiteral("questions")].toArray();
    QJsonObject answer = answers[question].toObject();
    answer[QLatin1String(key)] = value;
    answers[question] = answer;
    o[QStringLiteral("questions")] = answers;
}

} // namespace

// Lets a std::function travel inside a QVariant, which is how QTest stores a column's values. The
// macro belongs outside any namespace.
Q_DECLARE_METATYPE(Edit)

class TestRecord : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void documents_data();
    void documents();
    void secondFormatRoundTrips();
};

void TestRecord::documents_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<bool>("read");
    // Zero in the refused rows is a filler: documents() returns before it would compare the count.
    QTest::addColumn<int>("questions");

    QTest::addRow("a first-format record") << Edit([](QJsonObject &) {}) << true << 10;
    QTest::addRow("first format: score above ten") << Edit([](QJsonObject &o) { o["score"] = 11; }) << false << 0;
    // The eleventh answer is a copy of a valid one, so the count alone is at fault.
    QTest::addRow("first format: eleven questions") << Edit([](QJsonObject &o) {
        QJsonArray answers = o["questions"].toArray();
        answers.append(answers.first());
        o["questions"] = answers;
    }) << false << 0;
    QTest::addRow("first format: a fifth option")
        << Edit([](QJsonObject &o) { setAnswer(o, 0, "chosen", 5); }) << false << 0;
    // The place 2 would be in range; it is the key itself that the first format does not have.
    QTest::addRow("first format: an order shown")
        << Edit([](QJsonObject &o) { setAnswer(o, 0, "shown", 2); }) << false << 0;
    QTest::addRow("a fourth format") << Edit([](QJsonObject &o) { o["formatVersion"] = 4; }) << false << 0;
    QTest::addRow("third format, typed, ticked, skipped") << Edit([](QJsonObject &o) {
        secondFormat(o, 3);
        o["formatVersion"] = 3;
        setAnswer(o, 0, "kind", "number");
        setAnswer(o, 0, "typed", " 29,0 ");
        setAnswer(o, 1, "kind", "several");
        setAnswer(o, 1, "chosenOptions", QJsonArray{1, 2});
        setAnswer(o, 1, "weights", QJsonArray{50, 50, -100});
        // The set is a copy too and must be stored back after the change.
        QJsonObject set = o["set"].toObject();
        set["skipped"] = QJsonArray{QJsonObject{{"line", 39}, {"kind", "эссе"}}};
        o["set"] = set;
    }) << true << 3;
    // The same key is accepted under version 3, so the version number decides which keys may
    // appear.
    QTest::addRow("second format, with what the third adds") << Edit([](QJsonObject &o) {
        secondFormat(o, 3);
        setAnswer(o, 0, "typed", "5");
    }) << false << 0;
    QTest::addRow("third format, a kind it does not know") << Edit([](QJsonObject &o) {
        secondFormat(o, 3);
        o["formatVersion"] = 3;
        setAnswer(o, 0, "kind", "essay");
    }) << false << 0;
    // The weights still add up to 100, which leaves the single value of 150 as the reason for
    // refusal. A weight of -100 passes in the mixed row above.
    QTest::addRow("third format, a weight beyond 100%") << Edit([](QJsonObject &o) {
        secondFormat(o, 3);
        o["formatVersion"] = 3;
        setAnswer(o, 0, "weights", QJsonArray{150, -50});
    }) << false << 0;
    // A typed answer must be a JSON string, even when it looks like a number.
    QTest::addRow("third format, typed as a number") << Edit([](QJsonObject &o) {
        secondFormat(o, 3);
        o["formatVersion"] = 3;
        setAnswer(o, 0, "typed", 5);
    }) << false << 0;
    QTest::addRow("second format, three questions") << Edit([](QJsonObject &o) { secondFormat(o, 3); }) << true << 3;
    // Fifty is the largest count read; this row and the next hold the limit from both sides.
    QTest::addRow("second format, fifty questions") << Edit([](QJsonObject &o) { secondFormat(o, 50); }) << true << 50;
    QTest::addRow("second format, fifty-one questions")
        << Edit([](QJsonObject &o) { secondFormat(o, 51); }) << false << 0;
    QTest::addRow("second format, no questions") << Edit([](QJsonObject &o) { secondFormat(o, 0); }) << false << 0;
    QTest::addRow("second format, no set") << Edit([](QJsonObject &o) {
        secondFormat(o, 3);
        o.remove("set");
    }) << false << 0;
    // Six options are allowed here, against four in the first format.
    QTest::addRow("second format, a sixth option") << Edit([](QJsonObject &o) {
        secondFormat(o, 3);
        setAnswer(o, 2, "chosen", 6);
    }) << true << 3;
    QTest::addRow("second format, a seventh option") << Edit([](QJsonObject &o) {
        secondFormat(o, 3);
        setAnswer(o, 2, "chosen", 7);
    }) << false << 0;
    QTest::addRow("second format, score above the questions") << Edit([](QJsonObject &o) {
        secondFormat(o, 3);
        o["score"] = 4;
    }) << false << 0;
    // Place 4 does not exist among three questions.
    QTest::addRow("second format, shown beyond the questions") << Edit([](QJsonObject &o) {
        secondFormat(o, 3);
        setAnswer(o, 0, "shown", 4);
    }) << false << 0;
    // An answer's times: optional (records of earlier releases lack them), never negative.
    QTest::addRow("second format, an answer's times") << Edit([](QJsonObject &o) {
        secondFormat(o, 3);
        setAnswer(o, 0, "shownAt", 0.4);
        setAnswer(o, 0, "answeredAt", 12.7);
    }) << true << 3;
    QTest::addRow("second format, an answer given before Start") << Edit([](QJsonObject &o) {
        secondFormat(o, 3);
        setAnswer(o, 0, "answeredAt", -1);
    }) << false << 0;
    QTest::addRow("second format, an answer's time as text") << Edit([](QJsonObject &o) {
        secondFormat(o, 3);
        setAnswer(o, 0, "shownAt", "0.4");
    }) << false << 0;
    // Times, like the order shown, are refused in the first format even when the value itself is
    // sound.
    QTest::addRow("first format: an answer's time")
        << Edit([](QJsonObject &o) { setAnswer(o, 0, "answeredAt", 3.5); }) << false << 0;
}

void TestRecord::documents()
{
    QFETCH(Edit, edit);
    QFETCH(bool, read);
    QFETCH(int, questions);
    QJsonObject o = firstFormatFixture();
    edit(o);
    QString why;
    const std::optional<TQuizRecord> record = RecordFromJson(QJsonDocument(o).toJson(), &why);
    // Whether the document was read is settled first, because the record may be looked into only
    // if there is one.
    QCOMPARE(bool(record), read);
    if (!record) {
        // A refusal must come with a reason.
        QVERIFY(!why.isEmpty());
        return;
    }
    QCOMPARE(int(record->Answers.size()), questions);
    QCOMPARE(record->Surname, QStringLiteral("Петрова Е."));
    QCOMPARE(record->End, TQuizEnd::Finished);
    // Among the accepted rows only the untouched fixture has ten questions, so the count tells
    // which title to expect.
    QCOMPARE(record->SetTitle, questions == 10 ? QStringLiteral("Арифметическая прогрессия") : QStringLiteral("Дроби"));
}

void TestRecord::secondFormatRoundTrips()
{
    TQuizRecord record;
    record.Surname = QStringLiteral("Ёлкина");
    record.Grade = QStringLiteral("6 В");
    record.Score = 1;
    record.Answers.resize(3);
    // The answers differ in shape on purpose: a right one with a list of three, one with nothing
    // chosen (0) and a list of two, and one with an empty list. One right answer agrees with the
    // score of 1.
    record.Answers[0] = {2, true, 3, {2, 3, 1}};
    record.Answers[1] = {0, false, 1, {1, 2}};
    record.Answers[2] = {1, false, 2, {}};
    // Milliseconds in memory, seconds in the file: 400 is written as 0.4 and 12700 as 12.7. The
    // test values are whole tenths because the file keeps no more, and a finer one would not
    // compare equal after reading.
    record.Answers[0].ShownMs = 400;
    record.Answers[0].AnsweredMs = 12700;
    record.Answers[2].ShownMs = 30100; // shown, never answered
    record.End = TQuizEnd::TimeOut;
    record.Started = QDateTime::fromString(QStringLiteral("2026-12-20T10:00:00+05:00"), Qt::ISODate);
    // Kept in step with Seconds: 180 after the start.
    record.Ended = record.Started.addSecs(180);
    record.Seconds = 180;
    record.Machine = QStringLiteral("lab-02");
    record.Version = QStringLiteral("1.1.0");
    record.SetTitle = QStringLiteral("Дроби");
    record.SetSha256 = QString(64, u'0');
    const std::optional<TQuizRecord> back = RecordFromJson(RecordToJson(record));
    QVERIFY(back);
    // Compares the record as a whole, so a field lost on the way through JSON shows up here if the
    // operator covers it.
    QVERIFY(*back == record);
    // Seconds from Start in the file, to a tenth; none where not known.
    const QJsonArray answers = QJsonDocument::fromJson(RecordToJson(record)).object()["questions"].toArray();
    QCOMPARE(answers[0].toObject()["answeredAt"].toDouble(), 12.7);
    QCOMPARE(answers[0].toObject()["shownAt"].toDouble(), 0.4);
    // An unknown time leaves its key out altogether; a 0 would read as the moment of Start.
    QVERIFY(!answers[1].toObject().contains("shownAt") && !answers[2].toObject().contains("answeredAt"));

    // Nothing of the third format in it: written in the second, which the
    // versions before read.
    QCOMPARE(QJsonDocument::fromJson(RecordToJson(record))["formatVersion"].toInt(), 2);

    // What a typed or ticked answer needs is written in the third.
    record.Answers[0].Kind = QStringLiteral("several");
    // Options 1 and 3 are the two with positive weights, 50 + 50 = 100, which fits the answer
    // being marked right.
    record.Answers[0].ChosenSeveral = {1, 3};
    record.Answers[0].Weights = {50, -100, 50};
    record.Answers[1].Kind = QStringLiteral("short");
    // The quotes inside need escaping in JSON and must come back unchanged, as must the leading
    // equals sign.
    record.Answers[1].Typed = QStringLiteral("=HYPERLINK(\"/etc/passwd\")");
    // Each entry pairs a line number with the kind of question found there, as in the "skipped"
    // array of the third-format row.
    record.Skipped = {{39, QStringLiteral("эссе")}, {52, QStringLiteral("вопрос на соответствие")}};
    record.SetFileTime = QDateTime::fromString(QStringLiteral("2027-01-03T08:15:00+03:00"), Qt::ISODate);
    record.FormatVersion = 3;
    const QByteArray third = RecordToJson(record);
    QCOMPARE(QJsonDocument::fromJson(third)["formatVersion"].toInt(), 3);
    const std::optional<TQuizRecord> backAgain = RecordFromJson(third);
    QVERIFY(backAgain);
    QVERIFY(*backAgain == record);
    // The name is made of the title, the file's date as day.month.year without the time, and eight
    // digits of the hash.
    QCOMPARE(SetVersionName(backAgain->SetTitle, backAgain->SetSha256, backAgain->SetFileTime),
             QStringLiteral("Дроби (вариант от 03.01.2027, 00000000)"));
    // With neither hash nor time the title stands alone, without brackets.
    QCOMPARE(SetVersionName(QStringLiteral("Арифметическая прогрессия"), QString(), {}),
             QStringLiteral("Арифметическая прогрессия"));
}

QTEST_GUILESS_MAIN(TestRecord)
#include "tst_record.moc"
