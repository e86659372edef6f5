// The quiz against a determined pupil: keys held down, double clicks on Next,
// answers on windows the quiz has left or after the time is up, and hostile
// pastes into the surname and class, each followed to the result window.
#include "tests/quizfixture.h"

#include <QClipboard>
#include <QStyleHints>

namespace {

// The widget that has the keyboard: the focus of the one shown window that
// takes it (the clock never does).
QWidget *keyboard(const Quiz &quiz)
{
    for (TForm *form : quiz.Forms.All())
        if (form->isVisible() && form->FirstFocus())
            return form->focusWidget() ? form->focusWidget() : form;
    return nullptr;
}

// Enter as the window system sends it, to whatever has the keyboard.
void sendEnter(const Quiz &quiz, QEvent::Type type, bool repeat, bool keypad = false)
{
    QWidget *target = keyboard(quiz);
    QVERIFY(target);
    QKeyEvent event(type, keypad ? Qt::Key_Enter : Qt::Key_Return, keypad ? Qt::KeypadModifier : Qt::NoModifier,
                    QStringLiteral("\r"), repeat);
    QApplication::sendEvent(target, &event);
}

// A left click at a moment of the window system's clock (milliseconds).
void clickAt(QWidget *target, quint64 time, bool doubleClick = false)
{
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    const auto send = [&](QEvent::Type type, quint64 when) {
        QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        event.setTimestamp(when);
        QApplication::sendEvent(target, &event);
    };
    send(QEvent::MouseButtonPress, time);
    if (doubleClick)
        send(QEvent::MouseButtonDblClick, time);
    send(QEvent::MouseButtonRelease, time + 60);
}

// A key pressed at a moment of the window system's clock and released 50 ms
// later, each sent to whatever has the keyboard at that moment.
void keyAt(const Quiz &quiz, Qt::Key key, quint64 time)
{
    const QString text = key == Qt::Key_Return ? QStringLiteral("\r")
        : key == Qt::Key_Space                 ? QStringLiteral(" ")
                                               : QString();
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QWidget *target = keyboard(quiz);
        QVERIFY(target);
        QKeyEvent event(type, key, Qt::NoModifier, text);
        event.setTimestamp(type == QEvent::KeyPress ? time : time + 50);
        QApplication::sendEvent(target, &event);
    }
}

void clickOption(TRadioButton *option)
{
    QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(6, option->height() / 2));
}

// Puts text on the clipboard and pastes it into an edit box with Ctrl+V.
void paste(TEdit *edit, const QString &text)
{
    QApplication::clipboard()->setText(text);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
}

} // namespace

class TestInput : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QLocale::setDefault(QLocale::c());
        SilenceOffscreenWarnings();
    }

    void heldEnterPressesOnlyStart();
    void heldEnterOnTheLastQuestionLeavesTheResultShown();
    void enterOnEveryWindow_data();
    void enterOnEveryWindow();
    void doubleClickOnNextSkipsNothing();
    void quickKeysOnANewQuestionPressNothing_data();
    void quickKeysOnANewQuestionPressNothing();
    void wholeQuizByKeyboardAtAPupilsPace();
    void lateAnswersChangeNothing_data();
    void lateAnswersChangeNothing();
    void hostileTextReachesTheResultOnOneRow_data();
    void hostileTextReachesTheResultOnOneRow();
};

// Enter goes down on the registration window and stays down: Start is
// pressed once; the key's repeats press no Next. A fresh press goes on.
void TestInput::heldEnterPressesOnlyStart()
{
    Quiz quiz;
    TForm1 *form = quiz.Forms.Form1;
    form->Show();
    QVERIFY(QTest::qWaitForWindowActive(form));
    Type(form->Edit1, QStringLiteral("Иванов"));
    sendEnter(quiz, QEvent::KeyPress, false);
    QCOMPARE(quiz.Visible(), (QStringList{"Form2", "Form7"}));
    for (int i = 0; i < 50; ++i) { // two seconds of X11's key repeat
        sendEnter(quiz, QEvent::KeyRelease, true);
        sendEnter(quiz, QEvent::KeyPress, true);
    }
    sendEnter(quiz, QEvent::KeyRelease, false);
    QCOMPARE(quiz.Visible(), (QStringList{"Form2", "Form7"}));
    QCOMPARE(quiz.Forms.Form7->Label6->Caption(), QStringLiteral("0"));
    QVERIFY(!quiz.Application.Terminated());
    sendEnter(quiz, QEvent::KeyPress, false, true); // a fresh press, on the keypad
    QCOMPARE(quiz.Visible(), (QStringList{"Form3", "Form7"}));
}

// Enter held from question 10 on: the result window stays, with its Exit
// focused, until a fresh press.
void TestInput::heldEnterOnTheLastQuestionLeavesTheResultShown()
{
    Quiz quiz;
    quiz.Start();
    for (TQuestionForm *question : quiz.Questions9())
        QTest::keyClick(question, Qt::Key_Return);
    QVERIFY(quiz.Forms.Form13->isVisible());
    sendEnter(quiz, QEvent::KeyPress, false, true);
    QCOMPARE(quiz.Visible(), QStringList{"Form14"});
    QCOMPARE(keyboard(quiz), quiz.Forms.Form14->BitBtn2);
    for (int i = 0; i < 50; ++i)
        sendEnter(quiz, QEvent::KeyPress, true, true);
    QCOMPARE(quiz.Visible(), QStringList{"Form14"});
    QVERIFY(!quiz.Application.Terminated());
    sendEnter(quiz, QEvent::KeyRelease, false, true);
    sendEnter(quiz, QEvent::KeyPress, false, true);
    QVERIFY(quiz.Application.Terminated());
}

// One rule for Enter and keypad Enter on every window: the focused button,
// else the window's default button.
void TestInput::enterOnEveryWindow_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("keypad");
    QTest::addColumn<QString>("then"); // visible windows afterwards, or "ended"
    for (const bool keypad : {false, true}) {
        const char *key = keypad ? "keypad enter" : "enter";
        QTest::addRow("%s in the surname box starts", key) << "Edit1" << keypad << "Form2 Form7";
        QTest::addRow("%s on Start starts", key) << "BitBtn1" << keypad << "Form2 Form7";
        QTest::addRow("%s on Exit of the registration window leaves", key) << "BitBtn2" << keypad << "ended";
        QTest::addRow("%s on a question goes on", key) << "question" << keypad << "Form3 Form7";
        QTest::addRow("%s on Exit of the time-up window shows the result", key) << "timeup" << keypad << "Form14";
        QTest::addRow("%s on Exit of the result window leaves", key) << "result" << keypad << "ended";
    }
}

void TestInput::enterOnEveryWindow()
{
    QFETCH(QString, where);
    QFETCH(bool, keypad);
    QFETCH(QString, then);
    Quiz quiz;
    TForm1 *form = quiz.Forms.Form1;
    form->Show();
    QWidget *target = form->findChild<QWidget *>(where);
    if (where == "question") {
        quiz.Start();
        target = quiz.Forms.Form2->BitBtn1;
    } else if (where == "timeup") {
        quiz.Start();
        quiz.Ticks(600);
        target = quiz.Forms.Form8->BitBtn1;
    } else if (where == "result") {
        quiz.Start();
        for (TQuestionForm *question : quiz.Forms.Questions())
            QTest::mouseClick(question->BitBtn1, Qt::LeftButton);
        target = quiz.Forms.Form14->BitBtn2;
    }
    QVERIFY(target && target->isVisible());
    target->setFocus();
    QCOMPARE(target->window()->focusWidget(), target);
    QTest::keyClick(target, keypad ? Qt::Key_Enter : Qt::Key_Return, keypad ? Qt::KeypadModifier : Qt::NoModifier);
    QCOMPARE(quiz.Application.Terminated() ? QStringLiteral("ended") : quiz.Visible().join(' '), then);
}

// Two clicks on Next in quick succession: the second lands on the next
// window's Next, which has just appeared under the pointer, and presses
// nothing. Enter on the new window once the interval has passed goes on, and
// so does a click after it.
void TestInput::doubleClickOnNextSkipsNothing()
{
    const quint64 interval = quint64(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    Quiz quiz;
    quiz.Start();
    const quint64 t0 = 9000000;
    clickAt(quiz.Forms.Form2->BitBtn1, t0);
    clickAt(quiz.Forms.Form3->BitBtn1, t0 + 150, true);
    QCOMPARE(quiz.Visible(), (QStringList{"Form3", "Form7"}));
    keyAt(quiz, Qt::Key_Return, t0 + 60 + interval); // Form3 was shown by the release at t0 + 60
    QCOMPARE(quiz.Visible(), (QStringList{"Form4", "Form7"}));
    // Shown by Enter at t0 + 1000: a click soon after is held back too.
    const quint64 t1 = t0 + 1000;
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    enter.setTimestamp(t1);
    QApplication::sendEvent(quiz.Forms.Form4, &enter);
    QCOMPARE(quiz.Visible(), (QStringList{"Form5", "Form7"}));
    clickAt(quiz.Forms.Form5->BitBtn1, t1 + 100);
    QCOMPARE(quiz.Visible(), (QStringList{"Form5", "Form7"}));
    clickAt(quiz.Forms.Form5->BitBtn1, t1 + interval);
    QCOMPARE(quiz.Visible(), (QStringList{"Form6", "Form7"}));
    QCOMPARE(quiz.Forms.Form7->Label6->Caption(), QStringLiteral("0"));
}

// Enter on question 1 shows question 2 at t0; a second key that soon (the
// double-click interval is 400 ms here) is the same finger's second press,
// and does not skip question 2 unseen. Later it is the pupil's answer to it.
void TestInput::quickKeysOnANewQuestionPressNothing_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<int>("after"); // ms after the key that showed question 2
    QTest::addColumn<QString>("shown");
    QTest::addRow("Enter after 30 ms") << Qt::Key_Return << 30 << "Form3 Form7";
    QTest::addRow("Enter after 100 ms") << Qt::Key_Return << 100 << "Form3 Form7";
    QTest::addRow("Enter after 200 ms") << Qt::Key_Return << 200 << "Form3 Form7";
    QTest::addRow("Enter after 600 ms") << Qt::Key_Return << 600 << "Form4 Form7";
    QTest::addRow("Space on Next after 30 ms") << Qt::Key_Space << 30 << "Form3 Form7";
    QTest::addRow("Space on Next after 100 ms") << Qt::Key_Space << 100 << "Form3 Form7";
    QTest::addRow("Space on Next after 200 ms") << Qt::Key_Space << 200 << "Form3 Form7";
    QTest::addRow("Space on Next after 600 ms") << Qt::Key_Space << 600 << "Form4 Form7";
}

void TestInput::quickKeysOnANewQuestionPressNothing()
{
    QFETCH(Qt::Key, key);
    QFETCH(int, after);
    QFETCH(QString, shown);
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(400);
    Quiz quiz;
    quiz.Start();
    const quint64 t0 = 5000000;
    keyAt(quiz, Qt::Key_Return, t0);
    QCOMPARE(quiz.Visible(), (QStringList{"Form3", "Form7"}));
    QCOMPARE(keyboard(quiz), quiz.Forms.Form3->BitBtn1); // Space lands on Next
    keyAt(quiz, key, t0 + quint64(after));
    QCOMPARE(quiz.Visible().join(' '), shown);
    for (TRadioButton *option : quiz.Forms.Form3->Options())
        QVERIFY(option->Enabled() && !option->Checked()); // nothing answered either
}

// Registration and ten answers with the keyboard alone, a key every 700 ms:
// the surname, Enter to start; on each question Tab lands on option 1, Down
// moves on, Space chooses, Enter goes on. The choices: right on questions 1, 2, 5, 8; wrong on the rest.
void TestInput::wholeQuizByKeyboardAtAPupilsPace()
{
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(400);
    Quiz quiz;
    quiz.Forms.Form1->Show();
    QVERIFY(QTest::qWaitForWindowActive(quiz.Forms.Form1));
    quint64 time = 7000000;
    const auto press = [&](Qt::Key key) {
        keyAt(quiz, key, time);
        time += 700;
    };
    Type(quiz.Forms.Form1->Edit1, QStringLiteral("Ким"));
    press(Qt::Key_Return);
    QCOMPARE(quiz.Visible(), (QStringList{"Form2", "Form7"}));
    const int chosen[10] = {1, 4, 1, 1, 3, 1, 1, 3, 2, 1};
    for (int q = 0; q < 10; ++q) {
        TQuestionForm *question = quiz.Forms.Questions()[std::size_t(q)];
        QVERIFY2(question->isVisible(), qPrintable(QString::number(q + 1)));
        // The arrows move among the options of the active window; offscreen,
        // the clock shown after the question takes that from it.
        question->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(question));
        press(Qt::Key_Tab);
        for (int i = 1; i < chosen[q]; ++i)
            press(Qt::Key_Down);
        press(Qt::Key_Space);
        QVERIFY(question->Options()[std::size_t(chosen[q] - 1)]->Checked());
        press(Qt::Key_Return);
    }
    QCOMPARE(quiz.Visible(), QStringList{"Form14"});
    QCOMPARE(quiz.Forms.Form14->Label1->Caption(), QStringLiteral("Ким"));
    QCOMPARE(quiz.Forms.Form14->Label3->Caption(), QStringLiteral("4"));
}

// Answers on a window the quiz has left (hidden by Next, mapped again from
// outside) or after the time is up change neither the score nor any option.
void TestInput::lateAnswersChangeNothing_data()
{
    QTest::addColumn<QString>("when");
    QTest::addRow("on a question left by Next") << "left";
    QTest::addRow("on a question hidden by the time-out") << "timeout";
    QTest::addRow("on a question shown again after the time-out") << "shown after timeout";
    QTest::addRow("on a question left by the last Next") << "finished";
}

void TestInput::lateAnswersChangeNothing()
{
    QFETCH(QString, when);
    Quiz quiz;
    quiz.Start();
    QTest::mouseClick(quiz.Forms.Form2->BitBtn1, Qt::LeftButton); // question 1 left unanswered
    TQuestionForm *late = quiz.Forms.Form2;
    QStringList visible = {"Form3", "Form7"};
    if (when == "timeout" || when == "shown after timeout") {
        late = quiz.Forms.Form3; // on the screen when the time runs out
        quiz.Ticks(600);
        visible = {"Form8"};
        if (when == "shown after timeout") {
            late->Show();
            visible = {"Form3", "Form8"};
        }
    } else if (when == "finished") {
        for (std::size_t i = 1; i < quiz.Forms.Questions().size(); ++i)
            QTest::mouseClick(quiz.Forms.Questions()[i]->BitBtn1, Qt::LeftButton);
        visible = {"Form14"};
    }
    const QString score = quiz.Forms.Form7->Label6->Caption();
    const QString shownScore = quiz.Forms.Form14->Label3->Caption();
    TRadioButton *right = late->Options()[std::size_t(late->Question().Correct - 1)];
    clickOption(right);
    right->setFocus();
    QTest::keyClick(right, Qt::Key_Space);
    if (!late->isVisible())
        QTest::mouseClick(late->BitBtn1, Qt::LeftButton); // nor does its Next lead on
    QCOMPARE(quiz.Forms.Form7->Label6->Caption(), score);
    QCOMPARE(quiz.Forms.Form14->Label3->Caption(), shownScore);
    for (TRadioButton *option : late->Options())
        QVERIFY(!option->Checked());
    QCOMPARE(quiz.Visible(), visible);
    if (when == "left" || when == "finished")
        for (TRadioButton *option : late->Options())
            QVERIFY(option->Enabled()); // left unanswered, and nothing answered it since
}

// Text arriving in the surname and class boxes, typed or pasted, and what
// the result window shows: each value as the box holds it, on one row, and
// the score row the real score (question 1 answered right).
void TestInput::hostileTextReachesTheResultOnOneRow_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("grade");
    QTest::addColumn<QString>("shownSurname");
    QTest::addColumn<QString>("shownGrade");
    QString mega(1024 * 1024, QChar(u'ж'));
    QString huge(50 * 1024 * 1024, QChar(u'x'));
    for (qsizetype i = 500; i < huge.size(); i += 1000)
        huge[i] = u'\n';
    const QString hugeHeld = huge.left(TEdit::MaxLength).replace(u'\n', u' ');
    QTest::addRow("a score forged with a line feed")
        << "paste" << QStringLiteral("Иванов") << QStringLiteral("5 Б\nКоличество баллов:10")
        << QStringLiteral("Иванов") << QStringLiteral("5 Б Количество баллов:10");
    QTest::addRow("breaks of every kind")
        << "paste" << QStringLiteral("a\r\nb\rc\vd\fe\u0085f\u2028g\u2029h\n") << QStringLiteral("\u2029\u2029")
        << QStringLiteral("a b c d e f g h ") << QStringLiteral("  ");
    QTest::addRow("typed separators") << "type" << QStringLiteral("Ли\u2028Ли") << QStringLiteral("5\u2029Б")
                                      << QStringLiteral("Ли Ли") << QStringLiteral("5 Б");
    QTest::addRow("direction controls") << "paste" << QStringLiteral("\u202eвонавИ")
                                        << QStringLiteral("\u2067Б 5\u2069\u200f") << QStringLiteral("\u202eвонавИ")
                                        << QStringLiteral("\u2067Б 5\u2069\u200f");
    QTest::addRow("NUL and control characters")
        << "paste" << QStringLiteral("a\u0000b\u0001c\td\u001be") << QStringLiteral("\u007f\u0008")
        << QStringLiteral("a\u0000b\u0001c\td\u001be") << QStringLiteral("\u007f\u0008");
    QTest::addRow("1 MB") << "paste" << mega << mega << mega.left(TEdit::MaxLength) << mega.left(TEdit::MaxLength);
    QTest::addRow("50 MB") << "paste" << huge << QStringLiteral("7 А") << hugeHeld << QStringLiteral("7 А");
}

void TestInput::hostileTextReachesTheResultOnOneRow()
{
    QFETCH(QString, how);
    QFETCH(QString, surname);
    QFETCH(QString, grade);
    QFETCH(QString, shownSurname);
    QFETCH(QString, shownGrade);
    Quiz quiz;
    TForm1 *form = quiz.Forms.Form1;
    form->Show();
    QVERIFY(QTest::qWaitForWindowActive(form));
    if (how == "paste") {
        paste(form->Edit1, surname);
        paste(form->Edit2, grade);
    } else {
        Type(form->Edit1, surname);
        Type(form->Edit2, grade);
    }
    QApplication::clipboard()->clear();
    surname = grade = QString();
    QCOMPARE(form->Edit1->Text(), shownSurname);
    QCOMPARE(form->Edit2->Text(), shownGrade);
    QTest::keyClick(form->Edit2, Qt::Key_Return);
    clickOption(quiz.Forms.Form2->RadioButton1); // right
    for (TQuestionForm *question : quiz.Forms.Questions())
        QTest::mouseClick(question->BitBtn1, Qt::LeftButton);
    QCOMPARE(quiz.Visible(), QStringList{"Form14"});
    TForm14 *result = quiz.Forms.Form14;
    QCOMPARE(result->Label1->Caption(), shownSurname);
    QCOMPARE(result->Label5->Caption(), shownGrade);
    QCOMPARE(result->Label3->Caption(), QStringLiteral("1"));
    for (TLabel *value : {result->Label1, result->Label3, result->Label5})
        QVERIFY2(value->height() < 2 * value->fontMetrics().height(), qPrintable(value->objectName()));
}

QTEST_MAIN(TestInput)
#include "tst_input.moc"
