// What looks wrong about a record, flagged: a table of small results folders,
// each made here as a pupil with write access to the folder would make it,
// and each showing exactly its flags; and what the folder reader skips.
#include "reports/flags.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The built-in set's answer key.
const std::vector<int> kKey{1, 4, 2, 2, 3, 4, 2, 3, 1, 4};

// Turns a flag's kind into the short word used in the "flags" column of the table. The switch has
// no default label, so a compiler that checks enum switches can point out a kind added later. A
// value outside the listed ones gives an empty string, which would show as a missing word in the
// comparison.
QString kindName(TFlagKind kind)
{
    switch (kind) {
    case TFlagKind::ScoreMismatch:
        return QStringLiteral("score");
    case TFlagKind::KeyMismatch:
        return QStringLiteral("key");
    case TFlagKind::SamePupilAgain:
        return QStringLiteral("again");
    case TFlagKind::EndedEarly:
        return QStringLiteral("early");
    case TFlagKind::ChangedAfterWritten:
        return QStringLiteral("changed");
    case TFlagKind::TimesDisagree:
        return QStringLiteral("times");
    case TFlagKind::FastAnswers:
        return QStringLiteral("fast");
    case TFlagKind::CopyOf:
        return QStringLiteral("copy");
    }
    return {};
}

// "surname;class;answers;score;end;started;set;file":
//   answers  ten pairs of the option chosen (0: none; t: an answer typed,
//            s: options ticked) and + or -;
//   score    a number, or "=" for the number of + in the answers;
//   end      finished, time-out or ended early;
//   started  minutes before now (the quiz lasts six);
//   set      "built-in", or another set's title;
//   file     what happened to the file after it was written: "" nothing,
//            "modified +N" / "modified -N" its modification time moved N minutes;
// and optionally ";pace;machine":
//   pace     "S:G": question q (0-based) shown at q × G s + S tenths, answered
//            half a second before the next one shows; "" no times (a record
//            of an earlier release);
//   machine  "lab-01" where not given.
struct TSpec {
    // The field order matters: specOf fills this struct by position, with the number of minutes
    // after all seven strings, although it stands sixth in the text.
    QString Surname, Grade, Answers, Score, End, Set, File;
    int StartedAgo = 0;
    QString Pace, Machine;
};

// Needs at least eight fields, since f[0] to f[7] are read without a check: a spec whose file was
// left alone still ends in a semicolon. Pace and machine go through value(), so they may be
// absent. A title or name must not contain a semicolon, or every later field shifts.
TSpec specOf(const QString &text)
{
    const QStringList f = text.split(u';');
    return {f[0], f[1], f[2], f[3], f[4], f[6], f[7], f[5].toInt(), f.value(8),
            f.value(9, QStringLiteral("lab-01"))};
}

// Builds the record a spec describes, with nothing corrected: marks, score and options are taken
// as written, so a row can make them contradict each other. Times are counted back from the
// caller's now, so specs with the same number of minutes get exactly the same start.
TQuizRecord recordOf(const TSpec &spec, const QDateTime &now)
{
    TQuizRecord record;
    record.Surname = spec.Surname;
    record.Grade = spec.Grade;
    // Two characters make one answer, so i / 2 is the 0-based question. The bound i + 1 keeps the
    // mark readable and drops an unpaired last character.
    for (qsizetype i = 0; i + 1 < spec.Answers.size(); i += 2) {
        TAnswer answer;
        // The letters t and s are no numbers, so toInt gives 0 for them: such answers have no
        // chosen option, and their Kind tells them from a question left blank.
        answer.Chosen = spec.Answers.mid(i, 1).toInt();
        if (spec.Answers[i] == u't') {
            answer.Kind = QStringLiteral("number");
            answer.Typed = QStringLiteral("29");
        } else if (spec.Answers[i] == u's') {
            answer.Kind = QStringLiteral("several");
            answer.ChosenSeveral = {1, 3};
        }
        answer.Right = spec.Answers[i + 1] == u'+';
        // With "3:20", question 2 is shown at 2 × 20000 + 300 = 40300 ms and answered at 40300 +
        // 20000 - 500 = 59800 ms, 500 ms before question 3 shows at 60300 ms. Without a pace both
        // times keep their defaults.
        if (!spec.Pace.isEmpty()) {
            const qint64 q = i / 2;
            const qint64 gap = spec.Pace.section(u':', 1).toInt() * 1000;
            answer.ShownMs = q * gap + spec.Pace.section(u':', 0, 0).toInt() * 100;
            answer.AnsweredMs = answer.ShownMs + gap - 500;
        }
        record.Answers.push_back(answer);
    }
    // "=" keeps the score in step with the marks, so that a row testing something else does not
    // raise the score flag as well.
    record.Score = spec.Score == u"=" ? int(spec.Answers.count(u'+')) : spec.Score.toInt();
    // Any word other than the first two counts as ended early, so a misspelt end would not be
    // reported here.
    record.End = spec.End == u"finished" ? TQuizEnd::Finished
        : spec.End == u"time-out"        ? TQuizEnd::TimeOut
                                         : TQuizEnd::EndedEarly;
    // Seconds has to equal the distance from Started to Ended, here 360. A quiz started 7 minutes
    // ago thus ended one minute before now, while one started 1500 minutes ago ended almost 25
    // hours before its file is written.
    record.Started = now.addSecs(-60 * spec.StartedAgo);
    record.Ended = record.Started.addSecs(360);
    record.Seconds = 360;
    record.Machine = spec.Machine;
    record.Version = QStringLiteral("1.0.0");
    record.SetTitle = spec.Set == u"built-in" ? TQuizRecord::BuiltInSetTitle() : spec.Set;
    // The built-in set carries no hash; every other set gets the same 64 characters, so rows tell
    // other sets apart by title alone.
    record.SetSha256 = spec.Set == u"built-in" ? QString() : QString(64, u'c');
    return record;
}

// The options here repeat kKey in order. The next two strings follow the key for seven and three
// questions and then choose wrong options marked "-", so the marks in all three agree with the
// key.
const QString kAllRight = QStringLiteral("1+4+2+2+3+4+2+3+1+4+");
const QString kSevenRight = QStringLiteral("1+4+2+2+3+4+2+1-2-1-");
const QString kThreeRight = QStringLiteral("1+4+2+1-1-1-1-1-2-1-");

} // namespace

class TestFlags : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs the two slots by name: folders() runs once for each row that folders_data()
    // adds.
    void folders_data();
    void folders();
};

void TestFlags::folders_data()
{
    // Each row must stream its values in the order of these columns and with their types. An empty
    // text means that the wording is not compared, not that no flag is expected.
    QTest::addColumn<QStringList>("records"); // specs as above, one file each, in this order
    QTest::addColumn<QStringList>("others");  // "name=content" files that are not records
    QTest::addColumn<QString>("flags");       // per record, its flags' kinds; " / " between records
    QTest::addColumn<QStringList>("skipped"); // the files the reader lists apart
    QTest::addColumn<QString>("text");        // the first flag's line, where it holds no time

    const QString early = QStringLiteral("ended early");
    QTest::addRow("a genuine record") << QStringList{"Иванов С.;7 А;" + kSevenRight + ";=;finished;7;built-in;"}
                                      << QStringList{} << "" << QStringList{} << "";
    QTest::addRow("a genuine time-out") << QStringList{"Иванов С.;7 А;" + kThreeRight + ";=;time-out;11;built-in;"}
                                        << QStringList{} << "" << QStringList{} << "";
    // Ten plus marks and a score of 10 agree with each other, so only the key check can notice
    // that no option was chosen.
    QTest::addRow("planted for another pupil: no option chosen, every answer right")
        << QStringList{"Петров П.;7 А;0+0+0+0+0+0+0+0+0+0+;10;finished;7;built-in;"} << QStringList{} << "key"
        << QStringList{}
        << "Пометки «верно/неверно» не сходятся с выбранными ответами и ключом в вопросах 1, 2, 3, 4, 5, "
           "6, 7, 8, 9, 10: по ключу баллов 0.";
    QTest::addRow("own record edited to 10")
        << QStringList{"Сидоров В.;7 А;" + kThreeRight + ";10;finished;7;built-in;"} << QStringList{} << "score"
        << QStringList{} << "Баллы в записи (10) не равны числу верных ответов в ней (3).";
    QTest::addRow("own record edited to 10, answers marked right too")
        << QStringList{"Сидоров В.;7 А;1+4+2+1+1+1+1+1+2+1+;10;finished;7;built-in;"} << QStringList{} << "key"
        << QStringList{}
        << "Пометки «верно/неверно» не сходятся с выбранными ответами и ключом в вопросах 4, 5, 6, 7, "
           "8, 9, 10: по ключу баллов 3.";
    // The options all match the key but are marked wrong. The key check therefore has to work in
    // both directions, not just catch wrong answers marked right.
    QTest::addRow("a classmate's record replaced with 0")
        << QStringList{"Орлова А.;7 А;1-4-2-2-3-4-2-3-1-4-;0;finished;7;built-in;"} << QStringList{} << "key"
        << QStringList{} << "";
    QTest::addRow("the same pupil twice, typed a little differently")
        << QStringList{"Иванов С.;7 А;" + kSevenRight + ";=;finished;30;built-in;",
                       " иванов  с. ;7 а;" + kAllRight + ";=;finished;7;built-in;"}
        << QStringList{} << "again / again" << QStringList{}
        << "Тот же ученик (фамилия и класс) записан в этом тесте 2 раза.";
    // Three records without flags give three empty words joined by " / ", hence the doubled space
    // in the middle of the expected string.
    QTest::addRow("the same surname in two classes, and in two sets")
        << QStringList{"Иванов С.;7 А;" + kSevenRight + ";=;finished;30;built-in;",
                       "Иванов С.;7 Б;" + kSevenRight + ";=;finished;20;built-in;",
                       "Иванов С.;7 А;1+1+;=;finished;7;Прогрессии, вариант 2;"}
        << QStringList{} << " /  / " << QStringList{} << "";
    QTest::addRow("ended early") << QStringList{"Иванов С.;7 А;1+4+1-0-0-0-0-0-0-0-;=;" + early + ";7;built-in;"}
                                 << QStringList{} << "early" << QStringList{}
                                 << "Тест не окончен (прерван): баллы только за ответы, данные до того.";
    // Two plus marks match the score of 2, but question 3 has option 0 and a plus. Leaving it out
    // gives the 1 in the text.
    QTest::addRow("another set: no key, yet an answer with no option cannot be right")
        << QStringList{"Иванов С.;7 А;1+2-0+;2;finished;7;Прогрессии, вариант 2;"} << QStringList{} << "key"
        << QStringList{}
        << "Пометки «верно/неверно» не сходятся с выбранными ответами и ключом в вопросе 3: по ключу баллов 1.";
    QTest::addRow("another set: a typed and a ticked answer can be right")
        << QStringList{"Иванов С.;7 А;t+s+1+t-;=;finished;7;Прогрессии, вариант 2;"} << QStringList{} << ""
        << QStringList{} << "";
    QTest::addRow("another set: the built-in key does not apply")
        << QStringList{"Иванов С.;7 А;3+3+3+3+3+3+3+3+3+3+;=;finished;7;Прогрессии, вариант 2;"} << QStringList{} << ""
        << QStringList{} << "";
    QTest::addRow("the file modified ten minutes after it was written")
        << QStringList{"Иванов С.;7 А;" + kSevenRight + ";=;finished;7;built-in;modified +10"} << QStringList{}
        << "changed" << QStringList{} << "";
    QTest::addRow("written a day after the quiz")
        << QStringList{"Иванов С.;7 А;" + kSevenRight + ";=;finished;1500;built-in;"} << QStringList{} << "times"
        << QStringList{} << "";
    // The modification time lands 120 minutes before now and the quiz began 7 minutes before now,
    // so the file appears 113 minutes older than the quiz's start.
    QTest::addRow("the file dated two hours before the quiz")
        << QStringList{"Иванов С.;7 А;" + kSevenRight + ";=;finished;7;built-in;modified -120"} << QStringList{}
        << "times" << QStringList{} << "";
    // Fixes the order of flags within one record too, as the words are compared as one string. The
    // marks hold three pluses against a score of 9, and the score flag comes first, so its text is
    // the one compared.
    QTest::addRow("planted, ended early and edited later")
        << QStringList{"Петров П.;7 А;0+0+0+1-1-1-1-1-2-1-;9;" + early + ";7;built-in;modified +20"} << QStringList{}
        << "score key early changed" << QStringList{} << "Баллы в записи (9) не равны числу верных ответов в ней (3).";
    // Copies: both records named, each in the other's flags.
    QTest::addRow("a classmate's record copied, the surname changed")
        << QStringList{"Петров П.;7 А;" + kSevenRight + ";=;finished;9;built-in;;3:20",
                       "Сидоров В.;7 А;" + kSevenRight + ";=;finished;9;built-in;;3:20"}
        << QStringList{} << "copy / copy" << QStringList{}
        << "Совпадает с записью «Сидоров В.» (7 А) (файл r1.json): то же время начала на том же компьютере — копия?";
    QTest::addRow("a record of an earlier release copied, the surname changed")
        << QStringList{"Петров П.;7 А;" + kSevenRight + ";=;finished;9;built-in;",
                       "Сидоров В.;7 Б;" + kSevenRight + ";=;finished;9;built-in;"}
        << QStringList{} << "copy / copy" << QStringList{}
        << "Совпадает с записью «Сидоров В.» (7 Б) (файл r1.json): то же время начала на том же компьютере — копия?";
    // Machine and start both differ here, so equal answers with equal times must be enough to
    // report a copy.
    QTest::addRow("answers and their times copied onto another machine's record")
        << QStringList{"Петров П.;7 А;" + kSevenRight + ";=;finished;20;built-in;;3:20;lab-01",
                       "Сидоров В.;7 А;" + kSevenRight + ";=;finished;8;built-in;;3:20;lab-02"}
        << QStringList{} << "copy / copy" << QStringList{}
        << "Совпадает с записью «Сидоров В.» (7 А) (файл r1.json): те же ответы в те же секунды — копия?";
    // All four share start, answers and score. The first two have times 100 ms apart at every
    // question, and the last two have no times at all: equal answers without times must not count
    // as a copy.
    QTest::addRow("honest records with equal answers and scores")
        << QStringList{"Петров П.;7 А;" + kSevenRight + ";=;finished;9;built-in;;3:20;lab-01",
                       "Сидоров В.;7 А;" + kSevenRight + ";=;finished;9;built-in;;4:20;lab-02",
                       "Орлова А.;7 А;" + kSevenRight + ";=;finished;9;built-in;;;lab-03",
                       "Кузнецова Е.;7 А;" + kSevenRight + ";=;finished;9;built-in;;;lab-04"}
        << QStringList{} << " /  /  / " << QStringList{} << "";
    // With "1:1" question 0 is shown at 100 ms and answered at 600 ms, so every answer takes 500
    // ms, under the 2 s named in the text.
    QTest::addRow("answers given within moments of their question, ten in a row")
        << QStringList{"Петров П.;7 А;" + kAllRight + ";=;finished;7;built-in;;1:1"} << QStringList{} << "fast"
        << QStringList{}
        << "Ответы на вопросы 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 выбраны меньше чем через 2 с после показа вопроса, "
           "10 подряд: успел ли ученик их прочитать?";
    QTest::addRow("two quick answers are not yet several")
        << QStringList{"Петров П.;7 А;1+1+;=;finished;7;Прогрессии, вариант 2;;1:1"} << QStringList{} << ""
        << QStringList{} << "";
    // The skipped names are compared in this order, and notes.txt must appear neither among the
    // records nor among the skipped files.
    QTest::addRow("foreign, damaged and unknown-version files, listed apart")
        << QStringList{"Иванов С.;7 А;" + kSevenRight + ";=;finished;7;built-in;"}
        << QStringList{"x-foreign.json={\"name\": \"something else\"}", "x-half.json={\"format\": \"arithquiz-re",
                       "x-new.json={\"format\": \"arithquiz-result\", \"formatVersion\": 3}",
                       "notes.txt=not a record, not read"}
        << "" << QStringList{"x-foreign.json", "x-half.json", "x-new.json"} << "";
}

void TestFlags::folders()
{
    QFETCH(QStringList, records);
    QFETCH(QStringList, others);
    QFETCH(QString, flags);
    QFETCH(QStringList, skipped);
    QFETCH(QString, text);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // Taken once for the whole folder: the copy rows need identical start times, which separate
    // clock readings would not give.
    const QDateTime now = QDateTime::currentDateTime();
    for (qsizetype i = 0; i < records.size(); ++i) {
        const TSpec spec = specOf(records[i]);
        // The number in the name ties each file to its spec, and the copy texts quote it. Results
        // are later matched to specs by position, so the reader has to return the files in this
        // order.
        QFile file(folder.filePath(QStringLiteral("r%1.json").arg(i)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(RecordToJson(recordOf(spec, now))) > 0);
        file.close();
        if (spec.File.startsWith(QStringLiteral("modified "))) {
            // setFileTime needs an open file, and the earlier close has already flushed the
            // content, so no later write disturbs the new time. ReadWrite matters: WriteOnly alone
            // would truncate the record just written.
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(now.addSecs(60 * spec.File.section(u' ', 1).toInt()),
                                     QFileDevice::FileModificationTime));
        }
        // The flags weigh the file's creation time: without it the test would prove less than it says.
        QVERIFY2(QFileInfo(file.fileName()).birthTime().isValid(), "the file system keeps no creation time");
    }
    for (const QString &other : others) {
        QFile file(folder.filePath(other.section(u'=', 0, 0)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Everything after the first "=" is content, so the content may itself contain that
        // character. The file is closed at the end of each pass, before the folder is read.
        file.write(other.section(u'=', 1).toUtf8());
    }

    const TFolderContents contents = ReadResultsFolder(folder.path());
    QVERIFY(contents.Readable);
    QStringList gotSkipped;
    for (const TSkippedFile &each : contents.Skipped)
        gotSkipped << each.File;
    QCOMPARE(gotSkipped, skipped);
    QCOMPARE(qsizetype(contents.Records.size()), records.size());

    const std::vector<std::vector<TFlag>> got = FlagRecords(contents, kKey);
    // One list is expected per record, including an empty list for a record with nothing to flag.
    QCOMPARE(got.size(), contents.Records.size());
    QStringList kinds;
    for (const std::vector<TFlag> &list : got) {
        QStringList names;
        for (const TFlag &flag : list) {
            names << kindName(flag.Kind);
            QVERIFY(!flag.Text.isEmpty());
            QVERIFY2(!flag.Text.contains(u'\n'), qPrintable(flag.Text));
            // These two texts contain times that change with each run, so the table cannot hold
            // them; the part naming the file's owner is checked here instead. The temporary folder
            // and its files are made by the same process, so the folder's owner serves as the
            // expected name.
            if (flag.Kind == TFlagKind::ChangedAfterWritten || flag.Kind == TFlagKind::TimesDisagree)
                QVERIFY2(flag.Text.contains(QStringLiteral("владелец файла ") + QFileInfo(folder.path()).owner()),
                         qPrintable(flag.Text));
        }
        kinds << names.join(u' ');
    }
    QCOMPARE(kinds.join(QStringLiteral(" / ")), flags);
    // A row with a text must also expect a flag on its first record. The comparison above returns
    // from the test when the kinds differ, so the first list is not empty by this point.
    if (!text.isEmpty())
        QCOMPARE(got.front().front().Text, text);
}

// Runs the tests without creating an application object, so code tested here cannot rely on one.
QTEST_APPLESS_MAIN(TestFlags)
#include "tst_flags.moc"
