// Question sets: the GIFT parser on the forms it reads and the forms it
// refuses, the exported built-in set read back, the Russian plural forms of
// the rules text, the pictures of a set and the fit of its texts.
#include "quiz/gift.h"
#include "quiz/plural.h"
#include "quiz/setcheck.h"
#include "quiz/setexport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A text in a short written form: _{x} a subscript, ^{x} a superscript, | a
// break, *x* bold, /x/ italic.
QString written(const TRichText &text)
{
    // Runs are joined with nothing between them and signs in the text are not escaped, so two
    // neighbouring text runs "a" and "b" read the same as one run "ab". A test that cares how the
    // text is split has to count or compare the runs themselves, as exportedSetReadsBack does.
    QString out;
    for (const TRun &run : text) {
        switch (run.Kind) {
        case TRun::TKind::Text:
            // Bold is asked about first, so a run that is both bold and italic comes out as *x*
            // and its italic does not show in the result.
            out += run.Bold ? QStringLiteral("*%1*").arg(run.Text) : run.Italic ? QStringLiteral("/%1/").arg(run.Text) : run.Text;
            break;
        case TRun::TKind::Sub:
            out += QStringLiteral("_{%1}").arg(run.Text);
            break;
        case TRun::TKind::Sup:
            out += QStringLiteral("^{%1}").arg(run.Text);
            break;
        case TRun::TKind::Break:
            // A break carries no text into the written form: "строка", a break and "ещё" give
            // "строка|ещё".
            out += u'|';
            break;
        }
    }
    return out;
}

QStringList writtenOptions(const TSetQuestion &question)
{
    // An option without text still gives an empty string, so the list keeps the number and the
    // places of the options. That matters where the options stand for rows of a picture: {~ = ~}
    // gives three empty strings, not an empty list.
    QStringList options;
    for (const TRichText &option : question.Options)
        options << written(option);
    return options;
}

// A question in a short written form: its kind, text, picture, and what is right.
QString described(const TSetQuestion &question)
{
    // Which fields are printed depends on the kind, so a field that means nothing for a kind
    // cannot fail a row. "Сколько? {=5 =пять}" comes out as "short: Сколько? | 5; пять", and a
    // choice as its text, its options and the number of the right one.
    QString out;
    switch (question.Kind) {
    case TQuestionKind::Choice:
        out = QStringLiteral("choice: ");
        break;
    case TQuestionKind::Several:
        out = QStringLiteral("several: ");
        break;
    case TQuestionKind::TrueFalse:
        out = QStringLiteral("truefalse: ");
        break;
    case TQuestionKind::Number:
        out = QStringLiteral("number: ");
        break;
    case TQuestionKind::Short:
        out = QStringLiteral("short: ");
        break;
    }
    out += written(question.Text);
    if (!question.Picture.isEmpty())
        out += QStringLiteral(" [%1]").arg(question.Picture);
    if (question.Kind == TQuestionKind::Choice || question.Kind == TQuestionKind::Several)
        out += QStringLiteral(" | ") + writtenOptions(question).join(QStringLiteral("; "));
    // The number of the right option counts from 1. A true-or-false question shares the field: 1
    // means true and 2 means false, so {F} ends in "| 2".
    if (question.Kind == TQuestionKind::Choice || question.Kind == TQuestionKind::TrueFalse)
        out += QStringLiteral(" | %1").arg(question.Right);
    if (question.Kind == TQuestionKind::Several) {
        QStringList weights;
        // QString::number keeps six significant digits, so a weight of 33.33333 is written
        // 33.3333. The rows of platformExport_data expect the rounded form.
        for (double weight : question.Weights)
            weights << QString::number(weight);
        out += QStringLiteral(" | ") + weights.join(u' ');
    }
    if (question.Kind == TQuestionKind::Number) {
        QStringList ranges;
        // A single number is held as a range with equal ends, so 29 with a tolerance of 0 is
        // written 29..29, and 3.5:0.1 is written 3.4..3.6.
        for (const TNumberRange &range : question.Numbers)
            ranges << QStringLiteral("%1..%2").arg(range.Low).arg(range.High);
        out += QStringLiteral(" | ") + ranges.join(QStringLiteral("; "));
    }
    if (question.Kind == TQuestionKind::Short)
        out += QStringLiteral(" | ") + question.Answers.join(QStringLiteral("; "));
    return out;
}

QByteArray utf16(const QString &text, bool bigEndian, bool mark)
{
    // Builds the bytes by hand so that the byte order and the mark can be chosen apart from each
    // other. A QChar is one UTF-16 unit, so each takes two bytes: "В" is U+0412 and goes out as 12
    // 04 little-endian or 04 12 big-endian.
    QByteArray out;
    if (mark)
        out += bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (const QChar c : text) {
        const char high = char(c.unicode() >> 8), low = char(c.unicode() & 0xff);
        out.append(bigEndian ? high : low).append(bigEndian ? low : high);
    }
    return out;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // Opening with WriteOnly empties a file that is already there, which the export test uses to
    // put its own text in place of the exported one. The checks return from this helper and not
    // from the test that called it: the test is marked failed but runs on.
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray png(int width, int height)
{
    // A new QImage holds whatever was in memory, so it is filled before it is saved. The buffer
    // writes straight into the byte array, which is therefore complete when it is returned. Only
    // the size matters to the tests that use it.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::gray);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

namespace QTest {
// QCOMPARE calls this to print two lists of problems that differ; without it a failure would not
// say what was in them. It has to stand before the first comparison of such lists, since a
// template may not be specialised after it has been used.
template <>
char *toString(const std::vector<TSetProblem> &problems)
{
    // Each problem becomes "line: message", with "notice " in front when it is not an error, and
    // all go on one line: "3: … / notice 8: …".
    QStringList lines;
    for (const TSetProblem &problem : problems)
        lines << QStringLiteral("%1%2: %3").arg(problem.Notice ? "notice " : "").arg(problem.Line).arg(problem.Message);
    // Qt Test frees the returned string with delete[], so it has to be a copy made by qstrdup and
    // not a pointer into the temporary byte array.
    return qstrdup(lines.join(QStringLiteral(" / ")).toUtf8().constData());
}
} // namespace QTest

// Qt Test finds the private slots by their names and runs them in the order declared here. A slot
// that ends in _data fills a table, and the slot of the same name without the ending runs once for
// each row. A new test has to be declared here to be run at all.
class TestSets : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void accepted_data();
    void accepted();
    void platformExport_data();
    void platformExport();
    void formulas_data();
    void formulas();
    void skippedKinds();
    void refused_data();
    void refused();
    void severalProblemsEachOnItsLine();
    void fiftyQuestionsAtMost();
    void titleFromCategoryOrFileName();
    void exportedBuiltInSetReadsBack();
    void exportedSetReadsBack_data();
    void exportedSetReadsBack();
    void exportWritesFileAndPictureAndNeverOverwrites();
    void rulesText_data();
    void rulesText();
    void designedRulesTextUnchanged();
    void pictures_data();
    void pictures();
    void textOneWordTooLongIsRefused();
    void optionTooWideIsRefused();
    void wordWiderThanTheWindowIsRefused();
    void problemLines();
};

void TestSets::accepted_data()
{
    // The values of a row are matched to the columns by order, and their types have to be those
    // that accepted fetches. A bare literal goes into the table as a QString, which is why the
    // file's text is wrapped in QByteArray. The text and options are in the form that written
    // gives, and the number of the right option counts from 1.
    QTest::addColumn<QByteArray>("gift");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("right");

    QTest::addRow("plain, on one line") << QByteArray("Сколько будет 2+2? {~3 =4 ~5}") << ""
                                        << "Сколько будет 2+2?"
                                        << "" << QStringList{"3", "4", "5"} << 2;
    QTest::addRow("title, options on lines of their own")
        << QByteArray("::Разность::Найдите d {\n  =2\n  ~3\n}") << "Разность"
        << "Найдите d"
        << "" << QStringList{"2", "3"} << 1;
    QTest::addRow("comments and a blank line before")
        << QByteArray("// набор для 9 А\n\n// первый вопрос\nВопрос {=да ~нет}\n") << ""
        << "Вопрос"
        << "" << QStringList{"да", "нет"} << 1;
    // A line end and the spaces that begin the next line become one space together. The next row
    // shows that this is not a general squeezing of spaces: two spaces inside a line stay two.
    QTest::addRow("text over two lines joins with one space")
        << QByteArray("Первая строка\n   вторая строка {=а ~б}") << ""
        << "Первая строка вторая строка"
        << "" << QStringList{"а", "б"} << 1;
    QTest::addRow("a run of two spaces kept") << QByteArray("Найдите  x {=1 ~2}") << ""
                                              << "Найдите  x"
                                              << "" << QStringList{"1", "2"} << 1;
    // The backslashes are doubled for C++: the file holds a\=b\~c and so on, and \\h for a
    // backslash before h. Among the answers, \= and \~ are the text of the options, while the bare
    // = and ~ before them begin the options.
    QTest::addRow("escapes") << QByteArray("a\\=b\\~c\\{d\\}e\\#f\\:g\\\\h {=\\= ~\\~}") << ""
                             << "a=b~c{d}e#f:g\\h"
                             << "" << QStringList{"=", "~"} << 1;
    QTest::addRow("escaped :: in a title") << QByteArray("::a\\:\\:b::текст {=1 ~2}") << "a::b"
                                           << "текст"
                                           << "" << QStringList{"1", "2"} << 1;
    // The file holds a backslash and the letter n here, not a line end. A real line end in the
    // text would become a space.
    QTest::addRow("\\n is a line break") << QByteArray("строка\\nещё {=1 ~2}") << ""
                                         << "строка|ещё"
                                         << "" << QStringList{"1", "2"} << 1;
    // Outside the braces a bare = is plain text, so "= 4" and the escaped "\= 3" both give an
    // equals sign. The tags of the options are read as those of the text are, and the = before the
    // second option makes it the right one.
    QTest::addRow("html: sub, sup, br") << QByteArray(
        "[html]Найдите a<sub>n</sub>, если x<sup>2</sup> = 4<br>и n \\= 3 {~a<sub>1</sub> =a<sub>2</sub>}")
                                        << ""
                                        << "Найдите a_{n}, если x^{2} = 4|и n = 3"
                                        << "" << QStringList{"a_{1}", "a_{2}"} << 2;
    QTest::addRow("html: tags in capitals, <br/>") << QByteArray("[html]a<SUB>1</SUB><br/>b {=1 ~2}") << ""
                                                   << "a_{1}|b"
                                                   << "" << QStringList{"1", "2"} << 1;
    QTest::addRow("html: entities") << QByteArray("[html]a &lt; b &amp;&amp; c &gt; d {=&quot;да&quot; ~нет}") << ""
                                    << "a < b && c > d"
                                    << "" << QStringList{"\"да\"", "нет"} << 1;
    // With [plain] these signs need no entity. The same "a < b" after [html] is refused, because
    // there < has to begin a tag.
    QTest::addRow("plain: < and & are themselves") << QByteArray("[plain]a < b & c {=1 ~2}") << ""
                                                   << "a < b & c"
                                                   << "" << QStringList{"1", "2"} << 1;
    QTest::addRow("html: a picture") << QByteArray("[html]Какая формула? <img src=\"f.png\"> {=1 ~2}") << ""
                                     << "Какая формула?"
                                     << "f.png" << QStringList{"1", "2"} << 1;
    // Taking the picture out leaves the space before it and the space after it side by side, and
    // one of them goes. The two spaces in "лежит  на" have nothing to do with the picture and
    // stay.
    QTest::addRow("html: a picture amid the text, one space left")
        << QByteArray("[html]Какая из точек <img src=\"f.png\"> лежит  на прямой? {=1 ~2}") << ""
        << "Какая из точек лежит  на прямой?"
        << "f.png" << QStringList{"1", "2"} << 1;
    // Braces in the file name are escaped like any others in the file, since a bare { would begin
    // the answers. The name comes out without the backslashes.
    QTest::addRow("html: a picture with a space and a brace in its name")
        << QByteArray("[html]Что? <img src=\"рис \\{1\\}.png\"> {=1 ~2}") << ""
        << "Что?"
        << "рис {1}.png" << QStringList{"1", "2"} << 1;
    QTest::addRow("html: a picture in a subfolder, single quotes, />")
        << QByteArray("[html]<img src='pics/f.jpg' /> Какая? {=1 ~2}") << ""
        << "Какая?"
        << "pics/f.jpg" << QStringList{"1", "2"} << 1;
    // The options may be empty when all of them are, and their number still counts: here there are
    // three and the second is right. One empty option among options with text is refused, as a row
    // of refused_data shows.
    QTest::addRow("options without text point at the picture's rows")
        << QByteArray("[html]Какая? <img src=\"f.jpeg\"> {~ = ~}") << ""
        << "Какая?"
        << "f.jpeg" << QStringList{"", "", ""} << 2;
    // Six is the most that is read; the row with seven options in refused_data holds the other
    // side of the limit.
    QTest::addRow("six options") << QByteArray("В {~1 ~2 ~3 ~4 ~5 =6}") << ""
                                 << "В"
                                 << "" << QStringList{"1", "2", "3", "4", "5", "6"} << 6;
    // The mark must not become part of the first word, and the \r must not stay at the end of an
    // option: "да\r\n" has to give "да".
    QTest::addRow("byte order mark, CRLF") << QByteArray("\xEF\xBB\xBFВопрос\r\n{=да\r\n~нет}\r\n") << ""
                                           << "Вопрос"
                                           << "" << QStringList{"да", "нет"} << 1;
    QTest::addRow("[moodle] is plain") << QByteArray("[moodle]Вопрос {=1 ~2}") << ""
                                       << "Вопрос"
                                       << "" << QStringList{"1", "2"} << 1;
}

void TestSets::accepted()
{
    QFETCH(QByteArray, gift);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QString, picture);
    QFETCH(QStringList, options);
    QFETCH(int, right);
    // The text is handed over as bytes, and the path serves here as a name alone: no such file is
    // written by the test.
    const TGiftParsed parsed = ParseGift(gift, QStringLiteral("/tmp/set.gift"));
    // Stricter than asking whether the set is good: a notice fails the row too, so these forms
    // have to be read without a word said.
    QVERIFY2(parsed.Problems.empty(), qPrintable(ProblemLines("set.gift", parsed.Problems).join(u'\n')));
    // The size is checked first because front() of an empty vector is undefined. QCOMPARE leaves
    // the test when it fails, so the lines below are not reached.
    QCOMPARE(parsed.Set.Questions.size(), 1u);
    const TSetQuestion &question = parsed.Set.Questions.front();
    QCOMPARE(question.Title, title);
    QCOMPARE(written(question.Text), text);
    QCOMPARE(question.Picture, picture);
    QCOMPARE(writtenOptions(question), options);
    QCOMPARE(question.Right, right);
}

// What learning platforms export, and what teachers save from their
// editors: each read to the question a pupil sees, with the notices said.
void TestSets::platformExport_data()
{
    // The title here is that of the set, where accepted_data has that of the question: a question
    // called Разность still gives "set", from the file's name. The question is in the form that
    // described gives, and each notice is written "line: message".
    QTest::addColumn<QByteArray>("gift");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QStringList>("notices");

    const QString feedback =
        QStringLiteral("отзывы к ответам (#…) прочитаны, но ученику не показываются: во время теста отзывов нет");
    QTest::addRow("an exported question: paragraph, bold, italic, escaped style, entities, feedback")
        << QByteArray("// question: 85  name: Разность\n"
                      "::Разность::[html]<p dir\\=\"ltr\" style\\=\"text-align\\: left;\">Найдите <b>разность</b>, "
                      "если <i>a</i><sub>1</sub> \\= 3&nbsp;и &laquo;d&raquo; &#8722; &#x2212; &minus;</p>{\n"
                      "\t=%100%4#Верно\n\t~%0%&minus;4#\n\t~%0%10#\n\t####<p>Общий отзыв</p>\n}\n")
        << "set"
        << "choice: Найдите *разность*, если /a/_{1} = 3\u00a0и «d» − − − | 4; −4; 10 | 1"
        << QStringList{"3: " + feedback};
    // A bare # in an answer begins feedback, so the one inside the entity is escaped in the file.
    // The escape has to be undone before the entity is read: &\#8722; becomes &#8722; and then the
    // minus sign.
    QTest::addRow("a numeric entity in an answer, its # escaped") << QByteArray("[html]Сколько? {=&\\#8722;4 ~4}") << "set"
                                                                 << "choice: Сколько? | −4; 4 | 1" << QStringList();
    // The path of the category is cut at its slashes and the last part kept. The comment above it
    // names the same path but is not in ::…::, so it does not give the title.
    QTest::addRow("the category's last part names the set")
        << QByteArray("// question: 0  name: Switch category to $course$/top/9 класс/Прогрессии/Арифметическая\n"
                      "$CATEGORY: $course$/top/9 класс/Прогрессии/Арифметическая\n\n\nВ {=1 ~2}\n")
        << "Арифметическая" << "choice: В | 1; 2 | 1" << QStringList();
    QTest::addRow("a comment's ::title:: names the set before the category")
        << QByteArray("// ::Прогрессии, 9 А::\n$CATEGORY: $course$/top/По умолчанию\n\nВ {=1 ~2}\n")
        << "Прогрессии, 9 А" << "choice: В | 1; 2 | 1" << QStringList();
    // The @@PLUGINFILE@@/ in front is dropped and the percent signs are decoded as UTF-8, with %20
    // as a space, which gives "график 1.png". The picture's own paragraph leaves no break behind
    // at the end of the text.
    QTest::addRow("a picture the platform holds, its name as in an address")
        << QByteArray("[html]<p>Что на рисунке?</p><p><img src\\=\"@@PLUGINFILE@@/%D0%B3%D1%80%D0%B0%D1%84%D0%B8%D0%BA%201.png\" "
                      "alt\\=\"\" width\\=\"900\" height\\=\"300\" class\\=\"img-responsive\"></p>{=1 ~2}")
        << "set" << "choice: Что на рисунке? [график 1.png] | 1; 2 | 1" << QStringList();
    // The border between two paragraphs becomes one break, and the first and last tags add none.
    // The span and the underlining are read and leave only their text, so "абзац" stays in one
    // piece with the words around it.
    QTest::addRow("two paragraphs, a span and underlining")
        << QByteArray("[html]<p>Первый <span style\\=\"color: red\">абзац</span>.</p><p><u>Второй</u>.</p>{=1 ~2}")
        << "set" << "choice: Первый абзац.|Второй. | 1; 2 | 1" << QStringList();
    QTest::addRow("[markdown] is plain text") << QByteArray("[markdown]**Вопрос** {=1 ~2}") << "set"
                                              << "choice: **Вопрос** | 1; 2 | 1" << QStringList();
    QTest::addRow("UTF-16 with its mark") << utf16(QStringLiteral("Вопрос\r\n{=да ~нет}\r\n"), false, true) << "set"
                                          << "choice: Вопрос | да; нет | 1"
                                          << QStringList{"0: файл в кодировке UTF-16: прочитан"};
    // Nothing before the first letter tells the byte order here, so it has to be found from the
    // bytes themselves. In this Latin text the first byte of each pair is 0.
    QTest::addRow("UTF-16 big-endian without its mark") << utf16(QStringLiteral("Question {=yes ~no}"), true, false)
                                                        << "set" << "choice: Question | yes; no | 1"
                                                        << QStringList{"0: файл в кодировке UTF-16: прочитан"};
    // These bytes cannot be taken for UTF-8: \xc2 has to be followed by a byte from \x80 to \xbf,
    // and \xee is not one. The notice asks the teacher to look at the letters because bytes of
    // this kind do not say which encoding they are in.
    QTest::addRow("Windows-1251") << QByteArray("\xc2\xee\xef\xf0\xee\xf1 {=\xe4\xe0 ~\xed\xe5\xf2}") << "set"
                                  << "choice: Вопрос | да; нет | 1"
                                  << QStringList{"0: файл не в UTF-8: прочитан как Windows-1251; если буквы в вопросах "
                                                 "не те, сохраните файл в UTF-8"};
    // A lone \r ends a line as \n does: it joins the two lines of the text with a space, ends the
    // comment before them, and two in a row make the blank line that ends the question.
    QTest::addRow("old Mac line ends") << QByteArray("// комментарий\rПервая\rвторая {=1\r~2}\r\r// конец\r") << "set"
                                       << "choice: Первая вторая | 1; 2 | 1" << QStringList();
    QTest::addRow("true, with feedback") << QByteArray("::В::[html]<p>2, 4, 6 — прогрессия.</p>{TRUE#Нет#Да}") << "set"
                                         << "truefalse: 2, 4, 6 — прогрессия. | 1" << QStringList{"1: " + feedback};
    QTest::addRow("false") << QByteArray("Земля плоская {F}") << "set" << "truefalse: Земля плоская | 2" << QStringList();
    QTest::addRow("a number with a tolerance") << QByteArray("Сколько? {#3.5:0.1}") << "set"
                                               << "number: Сколько? | 3.4..3.6" << QStringList();
    QTest::addRow("a range") << QByteArray("Сколько? {#1..5}") << "set" << "number: Сколько? | 1..5" << QStringList();
    // Only an answer of full weight or of no weight counts, so 28 at 50% is left out with a notice
    // on its own line, 3. The comma of -2,5 is read as a decimal point.
    QTest::addRow("numbers as a platform exports them, one with part of the points")
        << QByteArray("Сколько? {#\n\t=%100%29:0#Верно\n\t=%50%28:0#\n\t=-2,5\n}") << "set"
        << "number: Сколько? | 29..29; -2.5..-2.5"
        << QStringList{"2: " + feedback,
                       "3: ответ «28:0» с весом 50% не засчитывается: верны только ответы без веса или с весом 100%"};
    // The kind follows from the signs. Answers that all begin with = make a short answer; one =
    // among ~ makes a choice, and two of them among ~ are refused.
    QTest::addRow("a short answer") << QByteArray("Сколько? {=5 =пять}") << "set" << "short: Сколько? | 5; пять"
                                    << QStringList();
    QTest::addRow("a short answer as exported") << QByteArray("Как называется d? {\n\t=%100%разность#\n\t=%100%Разность прогрессии#\n}")
                                                << "set" << "short: Как называется d? | разность; Разность прогрессии"
                                                << QStringList{"2: " + feedback};
    // Weighted ~ options make a question with several right answers. The weights above zero have
    // to come to 100, here 50 + 50; the penalty of -100 is kept with its option and does not enter
    // that sum.
    QTest::addRow("several right, one penalised")
        << QByteArray("Какие? {\n\t~%50%1; 3; 5#\n\t~%50%2; 4; 6#\n\t~%-100%1; 2; 4#\n}") << "set"
        << "several: Какие? | 1; 3; 5; 2; 4; 6; 1; 2; 4 | 50 50 -100" << QStringList{"2: " + feedback};
    // The three weights add up to 99.99999, which has to pass as 100: a third has no exact decimal
    // form. The option without a weight gets 0.
    QTest::addRow("three right, a third each") << QByteArray("Какие? {~%33.33333%a ~%33.33333%b ~%33.33333%c ~d}") << "set"
                                               << "several: Какие? | a; b; c; d | 33.3333 33.3333 33.3333 0"
                                               << QStringList();
    // The = decides: with one fully right option the question stays a choice of one, and the 50%
    // of the other is reported and left out. The same weights without the = would be judged by
    // their sum.
    QTest::addRow("one right and part of the points for another")
        << QByteArray("Какой? {=a ~%50%b ~c}") << "set" << "choice: Какой? | a; b; c | 1"
        << QStringList{"1: частичные баллы (веса меньше 100%) не учитываются: верен только вариант 1"};
}

void TestSets::platformExport()
{
    QFETCH(QByteArray, gift);
    QFETCH(QString, title);
    QFETCH(QString, question);
    QFETCH(QStringList, notices);
    const TGiftParsed parsed = ParseGift(gift, QStringLiteral("/tmp/set.gift"));
    // The notices are gathered in the order they were given and compared as one list, so a missing
    // one, an extra one and a wrong line all fail the row. An error stops the test at once with
    // its own text.
    QStringList said;
    for (const TSetProblem &problem : parsed.Problems) {
        QVERIFY2(problem.Notice, qPrintable(problem.Message));
        said << QStringLiteral("%1: %2").arg(problem.Line).arg(problem.Message);
    }
    QCOMPARE(said, notices);
    QCOMPARE(parsed.Set.Title, title);
    QCOMPARE(parsed.Set.Questions.size(), 1u);
    QCOMPARE(described(parsed.Set.Questions.front()), question);
    // And written out, it reads back the same.
    const TGiftParsed again = ParseGift(ExportGift(parsed.Set), QStringLiteral("/tmp/set.gift"));
    // Only errors fail the second reading; a notice may come again. The title has to be carried in
    // the exported text, since the path would give "set" where a row expects "Арифметическая".
    QVERIFY2(!AnyError(again.Problems), qPrintable(ProblemLines("again", again.Problems).join(u'\n')));
    QCOMPARE(again.Set.Questions, parsed.Set.Questions);
    QCOMPARE(again.Set.Title, parsed.Set.Title);
}

// School formulas in TeX, drawn with the runs of the text; other TeX
// refused with its line.
void TestSets::formulas_data()
{
    // A row fills either drawn or refusal, and an empty drawn is what sends formulas down the
    // branch that expects an error.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("drawn"); // empty: refused
    QTest::addColumn<QString>("refusal");

    const QString supported = QStringLiteral("в формулах допускаются индексы _ и степени ^, \\cdot, \\times, \\pm, "
                                             "\\le, \\ge, \\ne, \\sqrt{…}, \\frac{…}{…} и греческие буквы");
    // Braces inside $$…$$ stand as they are, though elsewhere in the text they would have to be
    // escaped. The platform's row below escapes them, and both ways have to give the same runs.
    QTest::addRow("an index") << QByteArray("Найдите $$a_{n}$$.") << "Найдите a_{n}." << "";
    // A power of one sign may go without braces: ^2 and ^{2} come out alike. The $$…$$ and \(…\)
    // around a formula are both understood.
    QTest::addRow("a power") << QByteArray("\\(a^{2}\\) и \\(b^2\\)") << "a^{2} и b^{2}" << "";
    // The hyphen of n-1 becomes a true minus sign inside a formula, while the spaces around = and
    // + are kept as typed.
    QTest::addRow("the n-th term") << QByteArray("$$a_{n} = a_{1} + d(n-1)$$") << "a_{n} = a_{1} + d(n−1)" << "";
    QTest::addRow("as a platform escapes it") << QByteArray("\\\\(a_\\{10\\} \\= 2 \\\\cdot 3\\\\)") << "a_{10} = 2 · 3" << "";
    QTest::addRow("operators") << QByteArray("$$2 \\cdot 3 \\times 4 \\pm 1$$") << "2 · 3 × 4 ± 1" << "";
    QTest::addRow("comparisons") << QByteArray("$$x \\le y \\ge z \\ne w$$") << "x ≤ y ≥ z ≠ w" << "";
    // Round brackets are put in where the meaning would change without them: √2 needs none, but
    // the root of a+b written as √a+b would cover a alone. The fractions in the next row follow
    // the same rule, with n+1 over 2 drawn as (n+1)/2.
    QTest::addRow("roots") << QByteArray("$$\\sqrt{2}$$ и $$\\sqrt{a+b}$$") << "√2 и √(a+b)" << "";
    QTest::addRow("fractions") << QByteArray("$$\\frac{a}{b}$$ и $$\\frac{n+1}{2}$$") << "a/b и (n+1)/2" << "";
    QTest::addRow("Greek letters") << QByteArray("$$\\alpha + \\Delta$$") << "α + Δ" << "";
    // The refusal quotes the whole formula with its $$, then names the command, so a teacher can
    // find it on a line that holds several formulas.
    QTest::addRow("an integral") << QByteArray("$$\\int x$$") << ""
                                 << "формула «$$\\int x$$»: команда «\\int» в формуле не поддерживается: " + supported;
    QTest::addRow("an index in an index") << QByteArray("$$a_{b_{c}}$$") << ""
                                          << "формула «$$a_{b_{c}}$$»: индекс или степень в индексе в формуле не "
                                             "записать: упростите формулу";
    QTest::addRow("an empty power") << QByteArray("$$x^$$") << ""
                                    << "формула «$$x^$$»: пустой показатель степени в формуле";
    QTest::addRow("a fraction of one argument") << QByteArray("$$\\frac{1}$$") << ""
                                                << "формула «$$\\frac{1}$$»: у «\\frac» в формуле нет аргумента в скобках { }";
    QTest::addRow("a brace not closed") << QByteArray("$${x$$") << "" << "формула «$${x$$»: не закрыта «{» в формуле";
}

void TestSets::formulas()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, drawn);
    QFETCH(QString, refusal);
    const TGiftParsed parsed = ParseGift("\n" + text + " {=1 ~2}", QStringLiteral("/tmp/set.gift"));
    if (drawn.isEmpty()) {
        // The whole list is compared, so a formula that is refused has to give this one problem
        // and nothing that follows from it. There is no text to look at after that, hence the
        // return.
        QCOMPARE(parsed.Problems, (std::vector<TSetProblem>{{2, refusal}}));
        return;
    }
    QCOMPARE(parsed.Problems, std::vector<TSetProblem>());
    QCOMPARE(written(parsed.Set.Questions.front().Text), drawn);
}

// A bank with each kind the quiz cannot ask: each skipped with a notice on
// its line, the rest asked; a bank of those alone is refused.
void TestSets::skippedKinds()
{
    // What decides each kind is its form: -> in the answers is matching, text after } is a missing
    // word, {} is an essay, no braces at all is a description, and a title with no text is an
    // empty question. A question stands on each odd line, so the skipped ones are 3, 5, 7, 9 and
    // 11.
    const QByteArray gift = "Первый {=1 ~2}\n"
                            "\n"
                            "Пары {=a -> 1 =b -> 2 =c -> 3}\n"
                            "\n"
                            "Москва {=столица ~деревня} России\n"
                            "\n"
                            "Опишите {}\n"
                            "\n"
                            "::Описание::Просто текст\n"
                            "\n"
                            "::Пустой::{=1 ~2}\n"
                            "\n"
                            "Последний {T}\n";
    const TGiftParsed parsed = ParseGift(gift, QStringLiteral("/tmp/set.gift"));
    const auto skipped = [](int line, const char *kind) {
        return TSetProblem{line, QStringLiteral("вопрос пропущен — %1: тест такие вопросы не задаёт").arg(kind), true};
    };
    QCOMPARE(parsed.Problems, (std::vector<TSetProblem>{skipped(3, "вопрос на соответствие"),
                                                        skipped(5, "вопрос с пропущенным словом"), skipped(7, "эссе"),
                                                        skipped(9, "описание (текст без ответа)"),
                                                        skipped(11, "пустой вопрос")}));
    // The set is good in spite of the five notices, since only an error makes it bad.
    QVERIFY(parsed.Good());
    QCOMPARE(parsed.Set.Questions.size(), 2u);
    QCOMPARE(parsed.Set.Questions[1].Kind, TQuestionKind::TrueFalse);
    QCOMPARE(CheckSummary(parsed.Set),
             QStringLiteral("OK: 2 вопроса (пропущено 5: строки 3, 5, 7, 9, 11 — вопрос на соответствие, вопрос с "
                            "пропущенным словом, эссе, описание (текст без ответа), пустой вопрос)"));

    const TGiftParsed none = ParseGift("Опишите {}\n\nПросто текст\n", QStringLiteral("/tmp/set.gift"));
    QVERIFY(!none.Good());
    QVERIFY(AnyError(none.Problems));
    QCOMPARE(none.Problems.front(),
             (TSetProblem{0, QStringLiteral("в файле нет ни одного вопроса, который тест может задать")}));
}

void TestSets::refused_data()
{
    // The line is where the teacher has to look: the answers' own line when they are wrong as a
    // whole, the line of the sign or tag when one thing in them is wrong, and 0 when the trouble
    // is with the file.
    QTest::addColumn<QByteArray>("gift");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("message");

    QTest::addRow("no right answer") << QByteArray("\nВопрос {\n~1\n~2\n}") << 2
                                     << "у вопроса нет верного варианта: отметьте один знаком = (или несколько весами ~%50%)";
    QTest::addRow("two right answers") << QByteArray("Вопрос\n{=1 =2 ~3}") << 2
                                       << "у вопроса 2 верных варианта, а нужен один; несколько верных отмечаются весами: "
                                          "~%50%первый ~%50%второй";
    QTest::addRow("seven options") << QByteArray("Вопрос {=1 ~2 ~3 ~4 ~5 ~6 ~7}") << 1
                                   << "у вопроса 7 вариантов, а нужно от 2 до 6";
    QTest::addRow("answers not closed") << QByteArray("Вопрос {\n=1\n~2") << 1 << "варианты ответа не закрыты «}»";
    QTest::addRow("title not closed") << QByteArray("::Название Вопрос {=1 ~2}") << 1
                                      << "название вопроса не закрыто «::»";
    QTest::addRow("text before the first option")
        << QByteArray("Вопрос {\nвот =1 ~2}") << 2
        << "текст перед первым вариантом: каждый вариант начинается с = или ~";
    QTest::addRow("unknown escape") << QByteArray("Вопрос \\q {=1 ~2}") << 1
                                    << "неизвестная последовательность «\\q»: допускаются \\=, \\~, \\{, \\}, \\#, "
                                       "\\:, \\\\ и \\n";
    QTest::addRow("another tag") << QByteArray("[html]Вопрос\n<font size=7>крупный</font> {=1 ~2}") << 2
                                 << "тег «<font size=7>» не поддерживается: допускаются <p>, <b>, <strong>, <i>, "
                                    "<em>, <u>, <span>, <sub>, <sup>, <br> и <img src=\"...\">";
    QTest::addRow("an unknown format") << QByteArray("[latex]Вопрос {=1 ~2}") << 1
                                       << "формат текста «[latex]» не поддерживается: допускаются [html], [plain], "
                                          "[moodle] и [markdown]";
    QTest::addRow("} alone") << QByteArray("Вопрос } {=1 ~2}") << 1
                             << "«}» без «{»: чтобы написать её саму, напишите \\}";
    // The name of a row goes through printf formatting, so a percent sign in it is written twice.
    // The texts after << are not formatted and keep their single ones. The sum is 50 + 40 = 90,
    // with the -100 left out of it.
    QTest::addRow("weights of the right ones short of 100%%") << QByteArray("Вопрос {~%50%1 ~%40%2 ~%-100%3}") << 1
                                                           << "веса верных вариантов в сумме 90%, а нужно 100%";
    QTest::addRow("the one right option weighs less than 100%%") << QByteArray("Вопрос {~%50%1 ~2}") << 1
                                                              << "у единственного верного варианта вес 50%, а нужно 100%";
    QTest::addRow("a weight beyond 100%%") << QByteArray("Вопрос {~%150%1 ~%-50%2}") << 1
                                          << "вес ответа 150% вне пределов от -100% до 100%";
    QTest::addRow("a number not read") << QByteArray("Сколько? {#пять}") << 1
                                       << "числовой ответ «пять» не прочитать: пишется 7, 3.5:0.1 (с допуском) или "
                                          "1..5 (от и до)";
    // The first number of a range has to be no greater than the second. It is not turned round but
    // refused, with the same message as a text that is no number.
    QTest::addRow("a range upside down") << QByteArray("Сколько? {#5..1}") << 1
                                         << "числовой ответ «5..1» не прочитать: пишется 7, 3.5:0.1 (с допуском) или "
                                            "1..5 (от и до)";
    // The one answer has 50%, so it does not count and the question is left with none. A notice
    // about that answer would not matter to refused, which looks at the errors alone.
    QTest::addRow("a number with no full weight") << QByteArray("Сколько? {#=%50%5}") << 1
                                                  << "у числового вопроса нет верного ответа";
    QTest::addRow("a numeric entity of no character") << QByteArray("[html]a &#0; b {=1 ~2}") << 1
                                                      << "знак «&#0;» не записать: такого символа нет";
    // After the mark and one whole letter a single byte remains, and half a unit cannot be read.
    // The length is given beside the bytes to make the odd number plain.
    QTest::addRow("UTF-16 cut short") << QByteArray("\xFF\xFE\x12\x04\x3E", 5) << 0
                                      << "файл в кодировке UTF-16 повреждён: сохраните его в UTF-8";
    QTest::addRow("< with no >") << QByteArray("[html]a < b {=1 ~2}") << 1
                                 << "знак «<» без «>»: чтобы написать его сам, напишите &lt;";
    QTest::addRow("unknown entity") << QByteArray("[html]a &bogus; b {=1 ~2}") << 1
                                    << "обозначение «&bogus;» не поддерживается: напишите сам знак";
    QTest::addRow("& alone") << QByteArray("[html]a & b {=1 ~2}") << 1
                             << "знак «&» не начинает обозначение вроде &lt;, &nbsp; или &#8722;: чтобы написать его "
                                "сам, напишите &amp;";
    QTest::addRow("sub not closed") << QByteArray("[html]a<sub>1 {=1 ~2}") << 1 << "не закрыт тег «<sub>»";
    QTest::addRow("closing tag alone") << QByteArray("[html]a</sup> {=1 ~2}") << 1
                                       << "закрывающий тег «</sup>» без открывающего";
    QTest::addRow("sub in sup") << QByteArray("[html]a<sup>1<sub>2</sub></sup> {=1 ~2}") << 1
                                << "тег «<sub>» внутри другого индекса";
    // The tag is quoted as it reads once the escape is undone, without the backslash before the =
    // of src.
    QTest::addRow("picture in an option") << QByteArray("[html]Какая?\n{=<img src\\=\"a.png\"> ~2}") << 2
                                          << "картинка «<img src=\"a.png\">» допускается только в тексте вопроса";
    QTest::addRow("two pictures") << QByteArray("[html]<img src=\"a.png\"><img src=\"b.png\"> {=1 ~2}") << 1
                                  << "вторая картинка в вопросе «<img src=\"b.png\">»: допускается одна";
    // This row and the two after it are one rule met in three ways: a step up, a full path and an
    // address. The name alone is enough to refuse them, and no picture is made for these rows.
    QTest::addRow("picture climbing out") << QByteArray("[html]<img src=\"../secret.png\"> {=1 ~2}") << 1
                                          << "картинка «../secret.png» вне папки набора: допускается только файл в "
                                             "папке набора, без «..» и без полного пути";
    QTest::addRow("picture by full path") << QByteArray("[html]<img src=\"/etc/a.png\"> {=1 ~2}") << 1
                                          << "картинка «/etc/a.png» вне папки набора: допускается только файл в "
                                             "папке набора, без «..» и без полного пути";
    QTest::addRow("picture by address") << QByteArray("[html]<img src=\"http://x/a.png\"> {=1 ~2}") << 1
                                        << "картинка «http://x/a.png» вне папки набора: допускается только файл в "
                                           "папке набора, без «..» и без полного пути";
    QTest::addRow("picture of another kind")
        << QByteArray("[html]<img src=\"a.gif\"> {=1 ~2}") << 1 << "картинка «a.gif» не PNG и не JPEG";
    // Single quotes around the name let a double quote stand inside it, so the name is read whole
    // first and refused afterwards.
    QTest::addRow("picture with a quote in its name") << QByteArray("[html]<img src='a\"b.png'> {=1 ~2}") << 1
                                                      << "в имени файла картинки «a\"b.png» есть кавычка или знак < >: "
                                                         "переименуйте файл";
    QTest::addRow("picture without src") << QByteArray("[html]<img alt=\"x\"> {=1 ~2}") << 1
                                         << "у картинки «<img alt=\"x\">» нет src=\"имя файла\"";
    QTest::addRow("break in an option") << QByteArray("[html]Вопрос {=1<br>2 ~3}") << 1
                                        << "перенос строки допускается только в тексте вопроса";
    QTest::addRow("empty option with text options") << QByteArray("Вопрос {=1\n~\n~3}") << 2
                                                    << "пустой вариант ответа (без текста варианты бывают, только "
                                                       "когда все они указывают на строки картинки)";
    QTest::addRow("a control character") << QByteArray("Вопрос\n\x01 {=1 ~2}") << 2
                                         << "управляющий символ U+0001 в тексте";
    QTest::addRow("empty file") << QByteArray("// только комментарий\n") << 0 << "в файле нет ни одного вопроса";
    // One byte over the limit. The size is reported alone, with nothing said about what the bytes
    // would have been read as.
    QTest::addRow("huge file") << QByteArray(kMaxGiftBytes + 1, 'x') << 0 << "файл больше 1 МБ: это не набор вопросов";
}

void TestSets::refused()
{
    QFETCH(QByteArray, gift);
    QFETCH(int, line);
    QFETCH(QString, message);
    const TGiftParsed parsed = ParseGift(gift, QStringLiteral("/tmp/set.gift"));
    // Notices may come along with an error and are left out here, so that a row names the one
    // thing that makes the file refused.
    std::vector<TSetProblem> errors;
    for (const TSetProblem &problem : parsed.Problems)
        if (!problem.Notice)
            errors.push_back(problem);
    // One mistake has to give one error. A list with a second error that merely follows from the
    // first would fail the row.
    QCOMPARE(errors, (std::vector<TSetProblem>{{line, message}}));
    QVERIFY(!parsed.Good());
}

// Every problem of every question at once, each on its line, errors apart
// from notices; the questions that have none are read all the same.
void TestSets::severalProblemsEachOnItsLine()
{
    const QByteArray gift = "Хороший {=1 ~2}\n"
                            "\n"
                            "[html]Плохой <font color=red>a</font>\n"
                            "и &bogus; ещё {~1 ~2\n"
                            "~3 ~4 ~5 ~6 ~7}\n"
                            "\n"
                            "// комментарий\n"
                            "Ещё хороший {=1 ~2 #отзыв}\n"
                            "\n"
                            "::Т::Без\n"
                            "скобок\n";
    const TGiftParsed parsed = ParseGift(gift, QStringLiteral("/tmp/set.gift"));
    const QString font = QStringLiteral("тег «<font color=red>» не поддерживается: допускаются <p>, <b>, <strong>, "
                                        "<i>, <em>, <u>, <span>, <sub>, <sup>, <br> и <img src=\"...\">");
    const std::vector<TSetProblem> expected = {
        {3, font},
        {4, QStringLiteral("обозначение «&bogus;» не поддерживается: напишите сам знак")},
        {4, QStringLiteral("у вопроса 7 вариантов, а нужно от 2 до 6")},
        {4, QStringLiteral("у вопроса нет верного варианта: отметьте один знаком = (или несколько весами ~%50%)")},
        {8, QStringLiteral("отзывы к ответам (#…) прочитаны, но ученику не показываются: во время теста отзывов нет"),
         true},
        {10, QStringLiteral("вопрос пропущен — описание (текст без ответа): тест такие вопросы не задаёт"), true}};
    QCOMPARE(parsed.Problems, expected);
    QCOMPARE(parsed.Set.Questions.size(), 2u);
    QCOMPARE(parsed.Set.Questions[1].Line, 8);
    QCOMPARE(parsed.Set.Skipped, (std::vector<TSkippedQuestion>{{10, QStringLiteral("описание (текст без ответа)")}}));
}

void TestSets::fiftyQuestionsAtMost()
{
    QByteArray fifty;
    for (int i = 0; i < 50; ++i)
        fifty += "Вопрос {=1 ~2}\n\n";
    QVERIFY(ParseGift(fifty, QStringLiteral("a.gift")).Problems.empty());
    const TGiftParsed more = ParseGift(fifty + "Лишний {=1 ~2}\n", QStringLiteral("a.gift"));
    const std::vector<TSetProblem> expected = {{101, QStringLiteral("вопросов больше 50")}};
    QCOMPARE(more.Problems, expected);
}

void TestSets::titleFromCategoryOrFileName()
{
    // A category without slashes is taken whole and wins over the name of the file. The next check
    // has no category, and there the file's name gives the title without its folder and its .gift.
    QCOMPARE(ParseGift("$CATEGORY: Прогрессии, 9 класс\n\nВ {=1 ~2}", QStringLiteral("/x/y.gift")).Set.Title,
             QStringLiteral("Прогрессии, 9 класс"));
    QCOMPARE(ParseGift("В {=1 ~2}", QStringLiteral("/x/Прогрессии 9А.gift")).Set.Title,
             QStringLiteral("Прогрессии 9А"));
    QCOMPARE(ParseGift("В {=1 ~2}", QStringLiteral("/x/y.gift")).Set.Sha256,
             QStringLiteral("630095c8b4a606ef122742d2315ddba7efe94516335da71b8ee2479660d840ff"));
}

// Sets written out read back as the same questions, run for run: the cases
// are texts where the two ways of writing one thing once parted.
void TestSets::exportedSetReadsBack_data()
{
    // The number of runs is given because the written form cannot tell one run from two that stand
    // side by side.
    QTest::addColumn<QByteArray>("gift");
    QTest::addColumn<int>("runs"); // of the first question's text

    // The empty index is dropped, and the "а" before it and the ">" after it have to grow together
    // into one run. Left as two they would look the same, yet the set read back would hold one and
    // differ.
    QTest::addRow("an empty index between two pieces of text") << QByteArray("[html]а<sub></sub>>{~8=6}") << 1;
    // The two indices become one run, so there are two runs and not three: the text "a" and the
    // index "12". In the row with a break between them they stay apart, which makes three.
    QTest::addRow("two indices side by side") << QByteArray("[html]a<sub>1</sub><sub>2</sub> {=1 ~2}") << 2;
    QTest::addRow("an index, then text") << QByteArray("[html]a<sub>n</sub>+1 {=1 ~2}") << 3;
    QTest::addRow("a break between indices") << QByteArray("[html]<sup>2</sup><br><sup>3</sup> {=1 ~2}") << 3;
    // An editor's soft hyphen goes in a formula as it goes in the text: it
    // once stayed there, and went when the set written out was read back.
    QTest::addRow("a soft hyphen in a formula") << QByteArray("Сколько $$\\frac{1}\u00ad{2}$$ {=1 ~2}") << 1;
}

void TestSets::exportedSetReadsBack()
{
    QFETCH(QByteArray, gift);
    QFETCH(int, runs);
    const TGiftParsed parsed = ParseGift(gift, QStringLiteral("/tmp/set.gift"));
    QVERIFY2(parsed.Problems.empty(), qPrintable(ProblemLines("set.gift", parsed.Problems).join(u'\n')));
    // Checked before the export, so a failure here points to the reading and one further down to
    // the writing or to the second reading.
    QCOMPARE(int(parsed.Set.Questions.front().Text.size()), runs);
    const QByteArray exported = ExportGift(parsed.Set);
    const TGiftParsed again = ParseGift(exported, QStringLiteral("/tmp/set.gift"));
    QVERIFY2(again.Problems.empty(), exported.constData());
    // Compared with == inside QVERIFY2 and not with QCOMPARE, so that a failure shows the exported
    // text, which is what one needs to see where the two parted.
    QVERIFY2(again.Set.Questions == parsed.Set.Questions, exported.constData());
}

void TestSets::exportedBuiltInSetReadsBack()
{
    // The set goes through text and back in memory, with no file written. The name of the path is
    // "arithquiz", so the Russian title checked below can have come only from the exported text.
    const TQuestionSet builtIn = BuiltInSet();
    const TGiftParsed parsed = ParseGift(ExportGift(builtIn), QStringLiteral("/tmp/arithquiz.gift"));
    QVERIFY(parsed.Problems.empty());
    QCOMPARE(parsed.Set.Title, QStringLiteral("Арифметическая прогрессия"));
    // This has to come before the loops below, which index the questions read back by the number
    // of the built-in ones.
    QCOMPARE(parsed.Set.Questions.size(), 10u);
    for (std::size_t i = 0; i < builtIn.Questions.size(); ++i)
        QVERIFY2(parsed.Set.Questions[i] == builtIn.Questions[i], qPrintable(QString::number(i + 1)));
    // The built-in set itself, as its windows show it.
    QCOMPARE(written(builtIn.Questions[0].Text),
             QStringLiteral("Арифметическая прогрессия - это числовая последовательность, в которой каждый член, "
                            "начиная со второго, равен предыдущему|Выберите правильный ответ:"));
    QCOMPARE(written(builtIn.Questions[4].Text),
             QStringLiteral("Первый член арифметической прогрессии а_{1}; a_{2}; 4; 8;... равен"));
    QCOMPARE(written(builtIn.Questions[6].Text),
             QStringLiteral("Найдите четвертый член арифметической прогрессии, если  а_{1}=10; d=-0,1"));
    QCOMPARE(written(builtIn.Questions[9].Text),
             QStringLiteral("Найдите  в_{к}, если ( в_{n}) - арифметическая прогрессия 4; в_{к}; 9..."));
    QCOMPARE(builtIn.Questions[2].Picture, QStringLiteral("formulas.jpg"));
    // The options have no text of their own: the four answers are rows in formulas.jpg, and the
    // empty strings keep their number.
    QCOMPARE(writtenOptions(builtIn.Questions[2]), (QStringList{"", "", "", ""}));
    QCOMPARE(writtenOptions(builtIn.Questions[5]), (QStringList{"-4", "0,5", "6", "4"}));
    // Written down here by hand and not taken from the built-in set. The comparison above would
    // also pass if both sides held the same wrong answer.
    const int rights[] = {1, 4, 2, 2, 3, 4, 2, 3, 1, 4};
    for (std::size_t i = 0; i < 10; ++i)
        QCOMPARE(parsed.Set.Questions[i].Right, rights[i]);
}

void TestSets::exportWritesFileAndPictureAndNeverOverwrites()
{
    QTemporaryDir dir;
    // The folder does not exist yet, so the export has to make it, and its name is not ASCII, so
    // the path has to survive that too.
    const QString folder = dir.filePath(QStringLiteral("набор"));
    const TExported exported = ExportBuiltInSet(folder);
    QCOMPARE(exported.Error, QString());
    QCOMPARE(exported.File, folder + QStringLiteral("/arithquiz.gift"));
    // Unlike the tests that parse bytes in memory, this one reads from the disk, so the picture
    // has to lie where the exported text says it does. The pictures go by the index of their
    // question: the third question is the one that has formulas.jpg.
    const TLoadedSet loaded = LoadQuestionSet(exported.File);
    QVERIFY2(loaded.Good(), qPrintable(ProblemLines(exported.File, loaded.Problems).join(u'\n')));
    QCOMPARE(loaded.Pictures[2].size(), QSize(171, 140));

    // Stands for a teacher who has changed the exported file. A second export into the same folder
    // has to report an error, and the file has to hold the teacher's bytes afterwards.
    writeFile(exported.File, "Мой вопрос {=1 ~2}");
    const TExported again = ExportBuiltInSet(folder);
    QVERIFY(!again.Error.isEmpty());
    QFile file(exported.File);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("Мой вопрос {=1 ~2}"));
}

void TestSets::rulesText_data()
{
    // The opening has the count of questions and of minutes as subjects with their verbs, and
    // within has the minutes in the accusative, where one minute is "минуту" and not "минута". The
    // rows go by the last digit: 1 and 21 are singular, 2 and 22 take the form for few, 5 and 25
    // the form for many, and 11 takes the form for many although it ends in 1.
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("opening");
    QTest::addColumn<QString>("within");
    QTest::addRow("1") << 1 << "Далее Вам будет представлен 1 вопрос, на который будет отведена 1 минута."
                       << "за 1 минуту, то";
    QTest::addRow("2") << 2 << "Далее Вам будут представлены 2 вопроса, на которые будут отведены 2 минуты."
                       << "за 2 минуты, то";
    QTest::addRow("5") << 5 << "Далее Вам будут представлены 5 вопросов, на которые будет отведено 5 минут."
                       << "за 5 минут, то";
    QTest::addRow("11") << 11 << "Далее Вам будут представлены 11 вопросов, на которые будет отведено 11 минут."
                        << "за 11 минут, то";
    QTest::addRow("21") << 21 << "Далее Вам будет представлен 21 вопрос, на который будет отведена 21 минута."
                        << "за 21 минуту, то";
    QTest::addRow("22") << 22 << "Далее Вам будут представлены 22 вопроса, на которые будут отведены 22 минуты."
                        << "за 22 минуты, то";
    QTest::addRow("25") << 25 << "Далее Вам будут представлены 25 вопросов, на которые будет отведено 25 минут."
                        << "за 25 минут, то";
}

void TestSets::rulesText()
{
    QFETCH(int, count);
    QFETCH(QString, opening);
    QFETCH(QString, within);
    const QString text = RulesText(count, count);
    // The space after the opening makes sure that the sentence ends where the row ends, and that
    // no longer form begins with the same letters.
    QVERIFY2(text.startsWith(opening + u' '), qPrintable(text));
    QVERIFY2(text.contains(within), qPrintable(text));
    QCOMPARE(QuestionCount(count).section(u' ', 0, 0).toInt(), count);
}

void TestSets::designedRulesTextUnchanged()
{
    // The whole text is compared, with its long runs of spaces: they are part of the text as it is
    // shown, and tidying them here or in the code fails the test.
    QCOMPARE(RulesText(10, 10),
             QStringLiteral("Далее Вам будут представлены 10 вопросов, на которые будет отведено 10 минут. "
                            "Отвечайте на вопросы вдумчиво, не торопясь, но учитывая время. Ответы на вопросы не "
                            "исправляются. Если Вы не успеете справиться с заданием за 10 минут, то будут зачтены "
                            "только правильные ответы.              Закрывать программу, не закончив, запрещается!"
                            "                                          Удачи!"));
    QCOMPARE(QuestionCount(3), QStringLiteral("3 вопроса"));
    // 12 and 14 end in digits that would take the form for few, but the numbers from 11 to 14 take
    // the form for many. 101 does not end in 11, so it is singular again.
    QCOMPARE(QuestionCount(12), QStringLiteral("12 вопросов"));
    QCOMPARE(MinutesAccusative(14), QStringLiteral("14 минут"));
    QCOMPARE(MinutesAccusative(101), QStringLiteral("101 минуту"));
}

void TestSets::pictures_data()
{
    // The picture is named in the question as src, and an empty problem means that it has to be
    // read. Each refused row meets one obstacle, and its message says which.
    QTest::addColumn<QString>("src");
    QTest::addColumn<QString>("problem"); // empty: read
    QTest::addRow("a PNG beside the file") << "f.png"
                                           << "";
    QTest::addRow("missing") << "gone.png"
                             << "картинки «gone.png» нет в папке набора";
    // The name passes the check of its ending, so the bytes have to be looked at as well. A file
    // that is no picture at all and a picture that is damaged get different messages.
    QTest::addRow("text named .png") << "text.png"
                                     << "файл «text.png» не картинка PNG или JPEG";
    QTest::addRow("a broken PNG") << "broken.png"
                                  << "картинка «broken.png» повреждена";
    QTest::addRow("a broken JPEG") << "broken.jpg"
                                   << "картинка «broken.jpg» повреждена";
    QTest::addRow("a link out of the folder") << "link.png"
                                              << "картинка «link.png» ведёт за пределы папки набора";
    // "set-old" begins with "set": a check of the path's start alone lets it through.
    QTest::addRow("a link into a sibling folder whose name begins with the set's")
        << "old.png"
        << "картинка «old.png» ведёт за пределы папки набора";
    QTest::addRow("a folder") << "folder.png"
                              << "картинка «folder.png» не файл";
    QTest::addRow("a PNG too large to decode") << "huge.png"
                                               << "картинка «huge.png» слишком велика (3000x10 пикс.)";
}

void TestSets::pictures()
{
    QFETCH(QString, src);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    const QString set = dir.filePath(QStringLiteral("set"));
    // The path is made with all its folders, so this line also makes the set's own folder. It has
    // to come first, because opening a file does not create the folder it is in.
    QVERIFY(QDir().mkpath(set + QStringLiteral("/folder.png")));
    writeFile(set + QStringLiteral("/f.png"), png(40, 30));
    writeFile(set + QStringLiteral("/text.png"), "not a picture");
    // Thirty bytes keep the 8 of the PNG signature and cut the 25 of the header that follow it.
    // The file is thus known for a PNG but cannot be decoded. The JPEG below does the same with
    // its opening bytes and filler after them.
    writeFile(set + QStringLiteral("/broken.png"), png(40, 30).left(30));
    writeFile(set + QStringLiteral("/broken.jpg"), QByteArray("\xff\xd8\xff\xe0") + QByteArray(100, 'x'));
    // Three thousand pixels across and ten down: the width alone makes it too large, though the
    // file itself is small.
    writeFile(set + QStringLiteral("/huge.png"), png(3000, 10));
    // A whole picture, as is the one in set-old, so nothing but the place the link leads to can be
    // the reason for refusing it.
    writeFile(dir.filePath(QStringLiteral("outside.png")), png(10, 10));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("outside.png")), set + QStringLiteral("/link.png")));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("set-old"))));
    writeFile(dir.filePath(QStringLiteral("set-old/old.png")), png(10, 10));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("set-old/old.png")), set + QStringLiteral("/old.png")));
    const QString file = set + QStringLiteral("/set.gift");
    writeFile(file, QStringLiteral("\n[html]Вопрос <img src=\"%1\"> {=1 ~2}\n").arg(src).toUtf8());

    const TLoadedSet loaded = LoadQuestionSet(file);
    if (problem.isEmpty()) {
        QVERIFY2(loaded.Good(), qPrintable(ProblemLines(file, loaded.Problems).join(u'\n')));
        QCOMPARE(loaded.Pictures.front().size(), QSize(40, 30));
        return;
    }
    const std::vector<TSetProblem> expected = {{2, problem}};
    QCOMPARE(loaded.Problems, expected);
}

// 81 words of the text and two options fill the window down to Next's row;
// one word more takes a line more.
void TestSets::textOneWordTooLongIsRefused()
{
    TSetQuestion question;
    // The space after the last word is trimmed, so the text is 81 words and 80 spaces. The longer
    // one is made by adding a space and a word, and differs by that alone.
    question.Text = {{TRun::TKind::Text, QStringLiteral("слово ").repeated(81).trimmed()}};
    question.Options = {{{TRun::TKind::Text, QStringLiteral("1")}}, {{TRun::TKind::Text, QStringLiteral("2")}}};
    question.Right = 1;
    QCOMPARE(LayOutSetQuestion(question, {}).Problems, QStringList());
    question.Text.front().Text += QStringLiteral(" слово");
    QCOMPARE(LayOutSetQuestion(question, {}).Problems,
             QStringList{"вопрос не помещается в окно по высоте: не хватает 20 пикс.; сократите текст, варианты или "
                         "картинку"});
}

// Eight words of the option fit beside the window's right margin, nine do not.
void TestSets::optionTooWideIsRefused()
{
    const QString fits = QStringLiteral("ширина ").repeated(8).trimmed();
    TSetQuestion question;
    question.Text = {{TRun::TKind::Text, QStringLiteral("Вопрос")}};
    question.Options = {{{TRun::TKind::Text, QStringLiteral("1")}}, {{TRun::TKind::Text, fits}}};
    question.Right = 1;
    QCOMPARE(LayOutSetQuestion(question, {}).Problems, QStringList());
    // Kept to be compared with the wrapped layout, where the same option has to be taller.
    const TSetLayout oneLine = LayOutSetQuestion(question, {});
    // One word more: the option wraps onto a second line, between words,
    // and the option under it moves down by that line.
    question.Options[1].front().Text += QStringLiteral(" ширина");
    question.Options.push_back({{TRun::TKind::Text, QStringLiteral("3")}});
    const TSetLayout wrapped = LayOutSetQuestion(question, {});
    QCOMPARE(wrapped.Problems, QStringList());
    // The space where the option wraps gives way to the line end, so neither line begins or ends
    // with a space.
    QCOMPARE(wrapped.Options[1].Caption, fits + QStringLiteral("\nширина"));
    QVERIFY(wrapped.Options[1].Box.height() > oneLine.Options[1].Box.height());
    // From the top of one option to the top of the next is the pitch plus whatever the box has
    // grown beyond one line. For an option of one line the two heights cancel and the pitch alone
    // is left.
    QCOMPARE(wrapped.Options[2].Box.top() - wrapped.Options[1].Box.top(),
             TSetLayout::OptionPitch + wrapped.Options[1].Box.height() - TSetLayout::OptionHeight);
    // What does not fit in two lines is refused, saying by how much.
    question.Options[1].front().Text = fits + u' ' + fits + QStringLiteral(" ширинаширина");
    // Two lines hold eight words each, and the long word at the end is left over with no third
    // line to go to. How many pixels are missing depends on the font, so the beginning and the end
    // of the message are checked and the number between them is not.
    const QStringList problems = LayOutSetQuestion(question, {}).Problems;
    QCOMPARE(problems.size(), 1);
    QVERIFY2(problems.front().startsWith(QStringLiteral("вариант 2 «%1 %1 ширинаширина» не помещается в окно по "
                                                        "ширине и в две строки: он шире на ")
                                             .arg(fits)),
             qPrintable(problems.front()));
    QVERIFY(problems.front().endsWith(QStringLiteral(" пикс.; сократите его")));
}

void TestSets::wordWiderThanTheWindowIsRefused()
{
    TSetQuestion question;
    // Sixty letters in a row offer no place to break the line, so wrapping cannot help as it does
    // with ordinary text.
    question.Text = {{TRun::TKind::Text, QStringLiteral("Слово ") + QString(60, u'ж')}};
    question.Options = {{{TRun::TKind::Text, QStringLiteral("1")}}, {{TRun::TKind::Text, QStringLiteral("2")}}};
    question.Right = 1;
    const QStringList problems = LayOutSetQuestion(question, {}).Problems;
    QCOMPARE(problems.size(), 1);
    // Sixty letters of some 16 pixels each in a box of 672: a few hundred too wide.
    const QRegularExpression said(QStringLiteral("^слово «%1» шире окна на (\\d+) пикс\\.: разбейте его пробелом$")
                                      .arg(QString(60, u'ж')));
    const QRegularExpressionMatch match = said.match(problems.front());
    QVERIFY2(match.hasMatch(), qPrintable(problems.front()));
    // The bounds are wide because the width of a letter depends on the font. At 16 pixels a letter
    // the word is 960 wide, which is 288 more than the 672 of the box.
    QVERIFY2(match.captured(1).toInt() > 100 && match.captured(1).toInt() < 1000, qPrintable(problems.front()));
    // Half the letters, some 480 pixels, fit on a line of their own, so the same text with a
    // shorter word raises no problem.
    question.Text.front().Text = QStringLiteral("Слово ") + QString(30, u'ж');
    QCOMPARE(LayOutSetQuestion(question, {}).Problems, QStringList());
}

void TestSets::problemLines()
{
    QCOMPARE(ProblemLines(QStringLiteral("9a.gift"), {{3, QStringLiteral("плохо")}, {0, QStringLiteral("совсем")}}),
             (QStringList{"9a.gift:3: плохо", "9a.gift: совсем"}));
}

// Makes the main function that runs the tests, with an application object set up before them,
// which measuring text in a font needs. The generated file included after it has to come after the
// class, because its code uses the full definition.
QTEST_MAIN(TestSets)
#include "tst_sets.moc"
