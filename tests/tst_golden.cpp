// What the pupil and the teacher see, against tables kept in tests/golden/
// that were written down and checked by eye, not made from the program's own
// tables: every window's controls with their places and texts, the right
// option of every question as scoring finds it, and the class table of a
// small folder whose rounding and order are visible.
//
// After a deliberate change of a window, QUIZ_WRITE_GOLDEN=1 writes the
// window table anew; read the diff before committing it.

#include "quizfixture.h"

#include "reports/summary.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {

QString golden(const char *name)
{
    return QStringLiteral(QUIZ_SOURCE_DIR "/tests/golden/") + QLatin1String(name);
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString rect(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// What a control shows: its caption or text, a picture's name, a timer's interval.
QString shown(QObject *control)
{
    if (auto *label = qobject_cast<TLabel *>(control))
        return label->Caption();
    if (auto *edit = qobject_cast<TEdit *>(control))
        return edit->Text();
    if (auto *option = qobject_cast<TRadioButton *>(control))
        return option->Caption();
    if (auto *button = qobject_cast<TBitBtn *>(control))
        return button->Caption();
    if (auto *box = qobject_cast<TGroupBox *>(control))
        return box->Caption();
    if (auto *bar = qobject_cast<TProgressBar *>(control))
        return QStringLiteral("%1/%2").arg(bar->Position()).arg(bar->Max());
    if (auto *timer = qobject_cast<TTimer *>(control))
        return QString::number(timer->Interval());
    if (auto *image = qobject_cast<TImage *>(control))
        return image->Picture().Empty() ? QStringLiteral("(no picture)") : QStringLiteral("(picture)");
    return {};
}

// Every window as shown, one line for the window and one per control in
// creation order: kind, name, rectangle in its parent, visibility, what it shows.
QStringList windowTable(Quiz &quiz)
{
    QStringList lines;
    for (TForm *form : quiz.Forms.All()) {
        form->Show();
        if (!QTest::qWaitForWindowExposed(form))
            lines << QStringLiteral("%1 was not shown").arg(form->objectName());
        lines << QStringLiteral("window %1 %2 \"%3\"")
                     .arg(form->objectName(), rect(form->frameGeometry()), form->Caption());
        for (const TControlDesign &design : form->Design().Controls) {
            QObject *control = form->findChild<QObject *>(QString::fromLatin1(design.Name));
            auto *widget = qobject_cast<QWidget *>(control);
            lines << QStringLiteral("  %1 %2 %3 %4 \"%5\"")
                         .arg(QLatin1String(control->metaObject()->className()), control->objectName(),
                              widget ? rect(widget->geometry()) : QStringLiteral("-"),
                              widget ? (widget->isHidden() ? QStringLiteral("hidden") : QStringLiteral("shown"))
                                     : QStringLiteral("-"),
                              shown(control));
        }
        form->Hide();
    }
    return lines;
}

} // namespace

class TestGolden : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void windowsAreTheGoldenOnes();
    void rightOptionsAreTheGoldenOnes();
    void classTableOfTheFixtureFolder_data();
    void classTableOfTheFixtureFolder();
};

void TestGolden::windowsAreTheGoldenOnes()
{
    Quiz quiz;
    const QStringList actual = windowTable(quiz);
    const QString path = golden("windows.txt");
    if (qEnvironmentVariableIsSet("QUIZ_WRITE_GOLDEN")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write((actual.join(u'\n') + u'\n').toUtf8());
        QSKIP("the window table was written anew");
    }
    const QStringList expected = QString::fromUtf8(contentOf(path)).split(u'\n', Qt::SkipEmptyParts);
    QVERIFY2(!expected.isEmpty(), qPrintable(path + " is missing"));
    for (qsizetype i = 0; i < std::min(actual.size(), expected.size()); ++i)
        QCOMPARE(actual[i], expected[i]);
    QCOMPARE(actual.size(), expected.size());
}

// Which option scores on each question, found as a pupil finds it: a quiz
// taken choosing option N everywhere scores exactly the questions whose right
// option is N.
void TestGolden::rightOptionsAreTheGoldenOnes()
{
    const std::array<int, 10> goldenKey = {1, 4, 2, 2, 3, 4, 2, 3, 1, 4};
    std::array<int, 10> found{};
    for (int option = 1; option <= 4; ++option) {
        Quiz quiz;
        quiz.Start();
        for (TQuestionForm *question : quiz.Forms.Questions()) {
            QTest::mouseClick(question->Options()[std::size_t(option - 1)], Qt::LeftButton);
            QTest::mouseClick(question->BitBtn1, Qt::LeftButton);
        }
        int right = 0;
        for (int q = 0; q < 10; ++q)
            if (quiz.Forms.Quiz.Right(q)) {
                found[std::size_t(q)] = option;
                ++right;
            }
        QCOMPARE(quiz.Forms.Form14->Label3->Caption(), QString::number(right));
    }
    QCOMPARE(found, goldenKey);
}

void TestGolden::classTableOfTheFixtureFolder_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("expected");
    QTest::addRow("table") << int(TSummaryFormat::Table) << golden("first-format.txt");
    QTest::addRow("CSV") << int(TSummaryFormat::Csv) << golden("first-format.csv");
}

// Three records of the first format: two classes, times from 4:55 to 10:00,
// shares of right answers that round (2 of 3 is 67%, 1 of 3 is 33%).
void TestGolden::classTableOfTheFixtureFolder()
{
    QFETCH(int, format);
    QFETCH(QString, expected);
    QByteArray out, errors;
    QCOMPARE(PrintSummary(QStringLiteral(QUIZ_SOURCE_DIR "/tests/fixtures/first-format"), TSummaryFormat(format), out,
                          errors),
             0);
    QCOMPARE(QString::fromUtf8(errors), QString());
    // The flags weigh the files' own times, which are those of the checkout
    // here (tst_flags tests them): the table and the CSV leave them out.
    static const QRegularExpression flags(QStringLiteral("\nЗамечания и решения:\n(! [^\n]*\n)+"));
    if (const QRegularExpressionMatch block = flags.match(QString::fromUtf8(out)); block.hasMatch())
        out.replace(block.captured(0).toUtf8(), QByteArray());
    static const QRegularExpression fileTimes(QStringLiteral("\"Время файла [^\"]*\""));
    const QByteArray bom("\xEF\xBB\xBF");
    out = (out.startsWith(bom) ? bom : QByteArray())
        + QString::fromUtf8(out).replace(fileTimes, QStringLiteral("\"\"")).toUtf8();
    QCOMPARE(QString::fromUtf8(out), QString::fromUtf8(contentOf(expected)));
    QCOMPARE(out, contentOf(expected)); // byte for byte: the CSV's byte order mark too
}

QTEST_MAIN(TestGolden)
#include "tst_golden.moc"
