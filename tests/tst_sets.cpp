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
#include <QTemporaryDir>
#include <QTest>

namespace {

// A text in a short written form: _{x} a subscript, ^{x} a superscript, | a break.
QString written(const TRichText &text)
{
    QString out;
    for (const TRun &run : text) {
        switch (run.Kind) {
        case TRun::TKind::Text:
            out += run.Text;
            break;
        case TRun::TKind::Sub:
            out += QStringLiteral("_{%1}").arg(run.Text);
            break;
        case TRun::TKind::Sup:
            out += QStringLiteral("^{%1}").arg(run.Text);
            break;
        case TRun::TKind::Break:
            out += u'|';
            break;
        }
    }
    return out;
}

QStringList writtenOptions(const TSetQuestion &question)
{
    QStringList options;
    for (const TRichText &option : question.Options)
        options << written(option);
    return options;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::gray);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

class TestSets : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void accepted_data();
    void accepted();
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
    QTest::addRow("text over two lines joins with one space")
        << QByteArray("Первая строка\n   вторая строка {=а ~б}") << ""
        << "Первая строка вторая строка"
        << "" << QStringList{"а", "б"} << 1;
    QTest::addRow("a run of two spaces kept") << QByteArray("Найдите  x {=1 ~2}") << ""
                                              << "Найдите  x"
                                              << "" << QStringList{"1", "2"} << 1;
    QTest::addRow("escapes") << QByteArray("a\\=b\\~c\\{d\\}e\\#f\\:g\\\\h {=\\= ~\\~}") << ""
                             << "a=b~c{d}e#f:g\\h"
                             << "" << QStringList{"=", "~"} << 1;
    QTest::addRow("escaped :: in a title") << QByteArray("::a\\:\\:b::текст {=1 ~2}") << "a::b"
                                           << "текст"
                                           << "" << QStringList{"1", "2"} << 1;
    QTest::addRow("\\n is a line break") << QByteArray("строка\\nещё {=1 ~2}") << ""
                                         << "строка|ещё"
                                         << "" << QStringList{"1", "2"} << 1;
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
    QTest::addRow("plain: < and & are themselves") << QByteArray("[plain]a < b & c {=1 ~2}") << ""
                                                   << "a < b & c"
                                                   << "" << QStringList{"1", "2"} << 1;
    QTest::addRow("html: a picture") << QByteArray("[html]Какая формула? <img src=\"f.png\"> {=1 ~2}") << ""
                                     << "Какая формула?"
                                     << "f.png" << QStringList{"1", "2"} << 1;
    QTest::addRow("html: a picture amid the text, one space left")
        << QByteArray("[html]Какая из точек <img src=\"f.png\"> лежит  на прямой? {=1 ~2}") << ""
        << "Какая из точек лежит  на прямой?"
        << "f.png" << QStringList{"1", "2"} << 1;
    QTest::addRow("html: a picture with a space and a brace in its name")
        << QByteArray("[html]Что? <img src=\"рис \\{1\\}.png\"> {=1 ~2}") << ""
        << "Что?"
        << "рис {1}.png" << QStringList{"1", "2"} << 1;
    QTest::addRow("html: a picture in a subfolder, single quotes, />")
        << QByteArray("[html]<img src='pics/f.jpg' /> Какая? {=1 ~2}") << ""
        << "Какая?"
        << "pics/f.jpg" << QStringList{"1", "2"} << 1;
    QTest::addRow("options without text point at the picture's rows")
        << QByteArray("[html]Какая? <img src=\"f.jpeg\"> {~ = ~}") << ""
        << "Какая?"
        << "f.jpeg" << QStringList{"", "", ""} << 2;
    QTest::addRow("six options") << QByteArray("В {~1 ~2 ~3 ~4 ~5 =6}") << ""
                                 << "В"
                                 << "" << QStringList{"1", "2", "3", "4", "5", "6"} << 6;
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
    const TGiftParsed parsed = ParseGift(gift, QStringLiteral("/tmp/set.gift"));
    QVERIFY2(parsed.Problems.empty(), qPrintable(ProblemLines("set.gift", parsed.Problems).join(u'\n')));
    QCOMPARE(parsed.Set.Questions.size(), 1u);
    const TSetQuestion &question = parsed.Set.Questions.front();
    QCOMPARE(question.Title, title);
    QCOMPARE(written(question.Text), text);
    QCOMPARE(question.Picture, picture);
    QCOMPARE(writtenOptions(question), options);
    QCOMPARE(question.Right, right);
}

void TestSets::refused_data()
{
    QTest::addColumn<QByteArray>("gift");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("message");

    QTest::addRow("no right answer") << QByteArray("\nВопрос {\n~1\n~2\n}") << 2
                                     << "у вопроса нет верного варианта: отметьте один знаком =";
    QTest::addRow("two right answers") << QByteArray("Вопрос\n{=1 =2 ~3}") << 2
                                       << "у вопроса 2 верных варианта, а нужен один";
    QTest::addRow("short answer: no wrong option") << QByteArray("Вопрос {=1 =один}") << 1
                                                   << "у вопроса нет неверных вариантов (~): вопрос с кратким ответом "
                                                      "не поддерживается";
    QTest::addRow("one option") << QByteArray("Вопрос {=1 ~2}\n\nВопрос {=1}") << 3
                                << "у вопроса нет неверных вариантов (~): вопрос с кратким ответом не поддерживается";
    QTest::addRow("seven options") << QByteArray("Вопрос {=1 ~2 ~3 ~4 ~5 ~6 ~7}") << 1
                                   << "у вопроса 7 вариантов, а нужно от 2 до 6";
    QTest::addRow("true or false") << QByteArray(
        "Земля круглая {T}") << 1 << "вопрос «верно или неверно» не поддерживается: нужны варианты =верный и ~неверный";
    QTest::addRow("essay") << QByteArray("Опишите {}") << 1
                           << "вопрос без вариантов ответа (эссе) не поддерживается: нужны варианты =верный и "
                              "~неверный";
    QTest::addRow("numerical") << QByteArray("Сколько? {#3:1}") << 1
                               << "числовой вопрос ({#...}) не поддерживается: нужны варианты =верный и ~неверный";
    QTest::addRow("feedback") << QByteArray("Вопрос {\n=1 #верно\n~2}") << 2
                              << "отзывы к ответам (#...) не поддерживаются; чтобы написать знак # сам, напишите \\#";
    QTest::addRow("weight") << QByteArray("Вопрос {=1 ~%50%2 ~3}") << 1 << "веса ответов (%...%) не поддерживаются";
    QTest::addRow("weight after a space") << QByteArray("Вопрос {=1 ~ %50%2 ~3}") << 1
                                          << "веса ответов (%...%) не поддерживаются";
    QTest::addRow("matching") << QByteArray("Пары {=a -> 1 =b -> 2 ~c}") << 1
                              << "вопрос на соответствие (->) не поддерживается";
    QTest::addRow("missing word") << QByteArray("Москва {=столица ~деревня} России") << 1
                                  << "текст после вариантов ответа (вопрос с пропущенным словом) не поддерживается: "
                                     "варианты ставятся в конце вопроса";
    QTest::addRow("no answers") << QByteArray("Просто текст") << 1 << "нет вариантов ответа в фигурных скобках { }";
    QTest::addRow("answers not closed") << QByteArray("Вопрос {\n=1\n~2") << 1 << "варианты ответа не закрыты «}»";
    QTest::addRow("title not closed") << QByteArray("::Название Вопрос {=1 ~2}") << 1
                                      << "название вопроса не закрыто «::»";
    QTest::addRow("no text") << QByteArray("::Название:: {=1 ~2}") << 1 << "у вопроса нет текста";
    QTest::addRow("text before the first option")
        << QByteArray("Вопрос {\nвот =1 ~2}") << 2
        << "текст перед первым вариантом: каждый вариант начинается с = или ~";
    QTest::addRow("unknown escape") << QByteArray("Вопрос \\q {=1 ~2}") << 1
                                    << "неизвестная последовательность «\\q»: допускаются \\=, \\~, \\{, \\}, \\#, "
                                       "\\:, \\\\ и \\n";
    QTest::addRow("markdown") << QByteArray("[markdown]**Вопрос** {=1 ~2}") << 1
                              << "формат текста «[markdown]» не поддерживается: допускаются [html] и [plain]";
    QTest::addRow("another tag") << QByteArray("[html]Вопрос\n<b>жирный</b> {=1 ~2}") << 2
                                 << "тег «<b>» не поддерживается: допускаются <sub>, <sup>, <br> и <img src=\"...\">";
    QTest::addRow("< with no >") << QByteArray("[html]a < b {=1 ~2}") << 1
                                 << "знак «<» без «>»: чтобы написать его сам, напишите &lt;";
    QTest::addRow("unknown entity") << QByteArray("[html]a &copy; b {=1 ~2}") << 1
                                    << "знак «&» не начинает &lt;, &gt;, &amp;, &quot;, &apos; или &nbsp;: чтобы "
                                       "написать его сам, напишите &amp;";
    QTest::addRow("sub not closed") << QByteArray("[html]a<sub>1 {=1 ~2}") << 1 << "не закрыт тег «<sub>»";
    QTest::addRow("closing tag alone") << QByteArray("[html]a</sup> {=1 ~2}") << 1
                                       << "закрывающий тег «</sup>» без открывающего";
    QTest::addRow("sub in sup") << QByteArray("[html]a<sup>1<sub>2</sub></sup> {=1 ~2}") << 1
                                << "тег «<sub>» внутри другого индекса";
    QTest::addRow("picture in an option") << QByteArray("[html]Какая?\n{=<img src\\=\"a.png\"> ~2}") << 2
                                          << "картинка допускается только в тексте вопроса";
    QTest::addRow("two pictures") << QByteArray("[html]<img src=\"a.png\"><img src=\"b.png\"> {=1 ~2}") << 1
                                  << "вторая картинка в вопросе: допускается одна";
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
    QTest::addRow("picture with a quote in its name") << QByteArray("[html]<img src='a\"b.png'> {=1 ~2}") << 1
                                                      << "в имени файла картинки «a\"b.png» есть кавычка или знак < >: "
                                                         "переименуйте файл";
    QTest::addRow("picture without src") << QByteArray("[html]<img alt=\"x\"> {=1 ~2}") << 1
                                         << "у картинки нет src=\"имя файла\"";
    QTest::addRow("break in an option") << QByteArray("[html]Вопрос {=1<br>2 ~3}") << 1
                                        << "перенос строки допускается только в тексте вопроса";
    QTest::addRow("empty option with text options") << QByteArray("Вопрос {=1\n~\n~3}") << 2
                                                    << "пустой вариант ответа (без текста варианты бывают, только "
                                                       "когда все они указывают на строки картинки)";
    QTest::addRow("not UTF-8") << QByteArray("Вопрос {=1 ~2}\n\n\xcf\xf0\xe8\xec\xe5\xf0 {=1 ~2}") << 3
                               << "текст не в кодировке UTF-8: сохраните файл в UTF-8";
    QTest::addRow("a control character") << QByteArray("Вопрос\n\x01 {=1 ~2}") << 2
                                         << "управляющий символ U+0001 в тексте";
    QTest::addRow("empty file") << QByteArray("// только комментарий\n") << 0 << "в файле нет ни одного вопроса";
    QTest::addRow("huge file") << QByteArray(kMaxGiftBytes + 1, 'x') << 0 << "файл больше 1 МБ: это не набор вопросов";
}

void TestSets::refused()
{
    QFETCH(QByteArray, gift);
    QFETCH(int, line);
    QFETCH(QString, message);
    const TGiftParsed parsed = ParseGift(gift, QStringLiteral("/tmp/set.gift"));
    QCOMPARE(parsed.Problems.size(), 1u);
    QCOMPARE(parsed.Problems.front().Message, message);
    QCOMPARE(parsed.Problems.front().Line, line);
}

void TestSets::severalProblemsEachOnItsLine()
{
    const QByteArray gift = "Хороший {=1 ~2}\n"
                            "\n"
                            "Плохой {~1 ~2}\n"
                            "\n"
                            "// комментарий\n"
                            "Ещё хороший {=1 ~2}\n"
                            "\n"
                            "::Т::Без\n"
                            "скобок\n";
    const TGiftParsed parsed = ParseGift(gift, QStringLiteral("/tmp/set.gift"));
    const std::vector<TSetProblem> expected = {
        {3, QStringLiteral("у вопроса нет верного варианта: отметьте один знаком =")},
        {8, QStringLiteral("нет вариантов ответа в фигурных скобках { }")}};
    QCOMPARE(parsed.Problems, expected);
    QCOMPARE(parsed.Set.Questions.size(), 2u);
    QCOMPARE(parsed.Set.Questions[1].Line, 6);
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
    QTest::addColumn<QByteArray>("gift");
    QTest::addColumn<int>("runs"); // of the first question's text

    QTest::addRow("an empty index between two pieces of text") << QByteArray("[html]а<sub></sub>>{~8=6}") << 1;
    QTest::addRow("two indices side by side") << QByteArray("[html]a<sub>1</sub><sub>2</sub> {=1 ~2}") << 2;
    QTest::addRow("an index, then text") << QByteArray("[html]a<sub>n</sub>+1 {=1 ~2}") << 3;
    QTest::addRow("a break between indices") << QByteArray("[html]<sup>2</sup><br><sup>3</sup> {=1 ~2}") << 3;
}

void TestSets::exportedSetReadsBack()
{
    QFETCH(QByteArray, gift);
    QFETCH(int, runs);
    const TGiftParsed parsed = ParseGift(gift, QStringLiteral("/tmp/set.gift"));
    QVERIFY2(parsed.Problems.empty(), qPrintable(ProblemLines("set.gift", parsed.Problems).join(u'\n')));
    QCOMPARE(int(parsed.Set.Questions.front().Text.size()), runs);
    const QByteArray exported = ExportGift(parsed.Set);
    const TGiftParsed again = ParseGift(exported, QStringLiteral("/tmp/set.gift"));
    QVERIFY2(again.Problems.empty(), exported.constData());
    QVERIFY2(again.Set.Questions == parsed.Set.Questions, exported.constData());
}

void TestSets::exportedBuiltInSetReadsBack()
{
    const TQuestionSet builtIn = BuiltInSet();
    const TGiftParsed parsed = ParseGift(ExportGift(builtIn), QStringLiteral("/tmp/arithquiz.gift"));
    QVERIFY(parsed.Problems.empty());
    QCOMPARE(parsed.Set.Title, QStringLiteral("Арифметическая прогрессия"));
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
    QCOMPARE(writtenOptions(builtIn.Questions[2]), (QStringList{"", "", "", ""}));
    QCOMPARE(writtenOptions(builtIn.Questions[5]), (QStringList{"-4", "0,5", "6", "4"}));
    const int rights[] = {1, 4, 2, 2, 3, 4, 2, 3, 1, 4};
    for (std::size_t i = 0; i < 10; ++i)
        QCOMPARE(parsed.Set.Questions[i].Right, rights[i]);
}

void TestSets::exportWritesFileAndPictureAndNeverOverwrites()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("набор"));
    const TExported exported = ExportBuiltInSet(folder);
    QCOMPARE(exported.Error, QString());
    QCOMPARE(exported.File, folder + QStringLiteral("/arithquiz.gift"));
    const TLoadedSet loaded = LoadQuestionSet(exported.File);
    QVERIFY2(loaded.Good(), qPrintable(ProblemLines(exported.File, loaded.Problems).join(u'\n')));
    QCOMPARE(loaded.Pictures[2].size(), QSize(171, 140));

    writeFile(exported.File, "Мой вопрос {=1 ~2}");
    const TExported again = ExportBuiltInSet(folder);
    QVERIFY(!again.Error.isEmpty());
    QFile file(exported.File);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("Мой вопрос {=1 ~2}"));
}

void TestSets::rulesText_data()
{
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
    QVERIFY2(text.startsWith(opening + u' '), qPrintable(text));
    QVERIFY2(text.contains(within), qPrintable(text));
    QCOMPARE(QuestionCount(count).section(u' ', 0, 0).toInt(), count);
}

void TestSets::designedRulesTextUnchanged()
{
    QCOMPARE(RulesText(10, 10),
             QStringLiteral("Далее Вам будут представлены 10 вопросов, на которые будет отведено 10 минут. "
                            "Отвечайте на вопросы вдумчиво, не торопясь, но учитывая время. Ответы на вопросы не "
                            "исправляются. Если Вы не успеете справиться с заданием за 10 минут, то будут зачтены "
                            "только правильные ответы.              Закрывать программу, не закончив, запрещается!"
                            "                                          Удачи!"));
    QCOMPARE(QuestionCount(3), QStringLiteral("3 вопроса"));
    QCOMPARE(QuestionCount(12), QStringLiteral("12 вопросов"));
    QCOMPARE(MinutesAccusative(14), QStringLiteral("14 минут"));
    QCOMPARE(MinutesAccusative(101), QStringLiteral("101 минуту"));
}

void TestSets::pictures_data()
{
    QTest::addColumn<QString>("src");
    QTest::addColumn<QString>("problem"); // empty: read
    QTest::addRow("a PNG beside the file") << "f.png"
                                           << "";
    QTest::addRow("missing") << "gone.png"
                             << "картинки «gone.png» нет в папке набора";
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
    QVERIFY(QDir().mkpath(set + QStringLiteral("/folder.png")));
    writeFile(set + QStringLiteral("/f.png"), png(40, 30));
    writeFile(set + QStringLiteral("/text.png"), "not a picture");
    writeFile(set + QStringLiteral("/broken.png"), png(40, 30).left(30));
    writeFile(set + QStringLiteral("/broken.jpg"), QByteArray("\xff\xd8\xff\xe0") + QByteArray(100, 'x'));
    writeFile(set + QStringLiteral("/huge.png"), png(3000, 10));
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
    question.Options[1].front().Text += QStringLiteral(" ширина");
    QCOMPARE(LayOutSetQuestion(question, {}).Problems,
             QStringList{"вариант 2 «ширина ширина ширина ширина ширина ширина ширина ширина ширина» не помещается "
                         "в окно по ширине: сократите его"});
}

void TestSets::wordWiderThanTheWindowIsRefused()
{
    TSetQuestion question;
    question.Text = {{TRun::TKind::Text, QStringLiteral("Слово ") + QString(60, u'ж')}};
    question.Options = {{{TRun::TKind::Text, QStringLiteral("1")}}, {{TRun::TKind::Text, QStringLiteral("2")}}};
    question.Right = 1;
    QCOMPARE(LayOutSetQuestion(question, {}).Problems,
             QStringList{QStringLiteral("слово «%1» шире окна: разбейте его пробелом").arg(QString(60, u'ж'))});
    question.Text.front().Text = QStringLiteral("Слово ") + QString(30, u'ж');
    QCOMPARE(LayOutSetQuestion(question, {}).Problems, QStringList());
}

void TestSets::problemLines()
{
    QCOMPARE(ProblemLines(QStringLiteral("9a.gift"), {{3, QStringLiteral("плохо")}, {0, QStringLiteral("совсем")}}),
             (QStringList{"9a.gift:3: плохо", "9a.gift: совсем"}));
}

QTEST_MAIN(TestSets)
#include "tst_sets.moc"
