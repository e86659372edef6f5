// What the quiz's windows tell a screen reader, read from Qt's accessible
// interfaces offscreen: the same objects the AT-SPI bridge hands on (a11y.sh
// reads them there), here with the cases that take too long on a live
// program, such as the turn of a minute and time-out on the clock.
#include "tests/quizfixture.h"

#include <QAccessible>
#include <QAccessibleInterface>

namespace {

QAccessibleInterface *accessible(QObject *object)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
    Q_ASSERT(iface);
    return iface;
}

QString nameOf(QObject *object)
{
    return accessible(object)->text(QAccessible::Name);
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void windowsAreNamedWindows();
    void programIsNamedByItsTitle();
    void editBoxesAreNamedByTheirLabels();
    void everyOptionAndButtonHasItsCaptionAsName();
    void formulasNameTheOptionsBesideThem();
    void questionTextsReadWithTheirIndices_data();
    void questionTextsReadWithTheirIndices();
    void clockDescribesBothTimes_data();
    void clockDescribesBothTimes();
};

void TestAccessibility::windowsAreNamedWindows()
{
    Quiz quiz;
    for (TForm *form : quiz.Forms.All()) {
        QAccessibleInterface *window = accessible(form);
        QCOMPARE(window->role(), QAccessible::Window);
        QCOMPARE(window->text(QAccessible::Name), form->Caption());
    }
}

// The label beside each box names it, and says so as a relation too.
void TestAccessibility::programIsNamedByItsTitle()
{
    Quiz quiz;
    QAccessibleInterface *program = QAccessible::queryAccessibleInterface(qApp);
    QVERIFY(program);
    QCOMPARE(program->role(), QAccessible::Application);
    QCOMPARE(program->text(QAccessible::Name), QStringLiteral("Тест"));
}

void TestAccessibility::editBoxesAreNamedByTheirLabels()
{
    Quiz quiz;
    TForm1 *form = quiz.Forms.Form1;
    const std::pair<TLabel *, TEdit *> pairs[] = {{form->Label3, form->Edit1}, {form->Label4, form->Edit2}};
    for (const auto &[label, edit] : pairs) {
        QCOMPARE(nameOf(edit), label->Caption());
        // (Qt's relations say what the other object is to this one: its label.)
        const auto labels = accessible(edit)->relations(QAccessible::Label);
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.first().first->object(), label);
    }
    QCOMPARE(nameOf(form->Edit1), QStringLiteral("Фамилия"));
    QCOMPARE(nameOf(form->Edit2), QStringLiteral("Класс"));
    // Naming changes nothing on the screen: no mnemonic, no other text.
    QCOMPARE(form->Label3->text(), QStringLiteral("Фамилия"));
    QCOMPARE(form->Label4->text(), QStringLiteral("Класс"));
}

void TestAccessibility::everyOptionAndButtonHasItsCaptionAsName()
{
    Quiz quiz;
    for (TForm *form : quiz.Forms.All()) {
        for (QAbstractButton *button : form->findChildren<QAbstractButton *>()) {
            const QString where = form->objectName() + '/' + button->objectName();
            const QString name = nameOf(button);
            QVERIFY2(!name.isEmpty(), qPrintable(where));
            if (!button->text().isEmpty())
                QCOMPARE(name, button->text());
        }
    }
}

void TestAccessibility::formulasNameTheOptionsBesideThem()
{
    Quiz quiz;
    const QStringList want = {"a n = a 1 · d(n − 1)", "a n = a 1 + d(n − 1)", "a n = a 1 ÷ d(n − 1)",
                              "a n = d + a 1(n − 1)"};
    QStringList got;
    for (TRadioButton *option : quiz.Forms.Form4->Options()) {
        QVERIFY(option->Caption().isEmpty()); // the picture shows the formulas
        got << nameOf(option);
    }
    QCOMPARE(got, want);
    // The right option reads as the right formula.
    QCOMPARE(got[quiz.Forms.Form4->Question().Correct - 1], QStringLiteral("a n = a 1 + d(n − 1)"));
}

// Each index right after its letter; texts without indices read as shown.
void TestAccessibility::questionTextsReadWithTheirIndices_data()
{
    QTest::addColumn<int>("question");
    QTest::addColumn<QString>("spoken");
    QTest::addRow("5") << 5 << "Первый член арифметической прогрессии а 1 ; a 2 ; 4; 8;... равен";
    QTest::addRow("6") << 6 << "Найдите разность арифметической прогрессии, если а 3 =4; а 4 =8.";
    QTest::addRow("7") << 7 << "Найдите четвертый член арифметической прогрессии, если а 1 =10; d=-0,1";
    QTest::addRow("10") << 10 << "Найдите в к , если ( в n ) - арифметическая прогрессия 4; в к ; 9...";
    QTest::addRow("2, no indices") << 2 << "Чтобы найти разность арифметической прогрессии, надо:";
}

void TestAccessibility::questionTextsReadWithTheirIndices()
{
    QFETCH(int, question);
    QFETCH(QString, spoken);
    Quiz quiz;
    TQuestionForm *form = quiz.Forms.Questions()[std::size_t(question - 1)];
    QCOMPARE(nameOf(form->Label1), spoken);
}

// The sentence after `ticks`, also at the turn of a minute, where the labels
// show "8 мин. 60 сек." or hide the seconds, and after time-out.
void TestAccessibility::clockDescribesBothTimes_data()
{
    QTest::addColumn<int>("ticks");
    QTest::addColumn<QString>("description");
    QTest::addRow("before Start") << 0 << "Прошло 0 мин. 0 сек., осталось 10 мин. 0 сек.";
    QTest::addRow("1") << 1 << "Прошло 0 мин. 1 сек., осталось 9 мин. 59 сек.";
    QTest::addRow("59, seconds hidden") << 59 << "Прошло 0 мин. 59 сек., осталось 9 мин. 1 сек.";
    QTest::addRow("60, shown as 8:60") << 60 << "Прошло 1 мин. 0 сек., осталось 9 мин. 0 сек.";
    QTest::addRow("65") << 65 << "Прошло 1 мин. 5 сек., осталось 8 мин. 55 сек.";
    QTest::addRow("599") << 599 << "Прошло 9 мин. 59 сек., осталось 0 мин. 1 сек.";
    QTest::addRow("600, time-out") << 600 << "Прошло 10 мин. 0 сек., осталось 0 мин. 0 сек.";
    QTest::addRow("659, after time-out") << 659 << "Прошло 10 мин. 59 сек., осталось 0 мин. 0 сек.";
}

void TestAccessibility::clockDescribesBothTimes()
{
    QFETCH(int, ticks);
    QFETCH(QString, description);
    Quiz quiz;
    quiz.Start();
    quiz.Ticks(ticks);
    QCOMPARE(accessible(quiz.Forms.Form7)->text(QAccessible::Description), description);
    QCOMPARE(quiz.Forms.Form7->Caption(), QStringLiteral("Время")); // the title stays as it is
}

QTEST_MAIN(TestAccessibility)
#include "a11y_interfaces.moc"
