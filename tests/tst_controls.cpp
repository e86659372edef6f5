// The control layer's behaviours, each on real widgets.
#include "frame/controls.h"
#include "frame/convert.h"
#include "frame/font.h"
#include "frame/glyphs.h"
#include "frame/application.h"
#include "frame/form.h"
#include "frame/refusal.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QIcon>
#include <QInputMethodEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStyleHints>
#include <QResource>
#include <QAction>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QAbstractEventDispatcher>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <unistd.h>

#include <cstdio>
#include <functional>

// The machine's locale is not Russian here, whatever the caller's is: Qt's
// own texts must be Russian all the same.
static void untranslatedLocale()
{
    qputenv("LC_ALL", "C.UTF-8");
    qputenv("LANG", "C");
    qunsetenv("LANGUAGE");
}
Q_CONSTRUCTOR_FUNCTION(untranslatedLocale)

namespace {

using enum TControlKind;

constexpr TControlDesign kControls[] = {
    {.Kind = Label, .Name = "Under", .Left = 8, .Top = 8, .Width = 200, .Height = 20, .Caption = "а  b"},
    {.Kind = Label, .Name = "Over", .Left = 16, .Top = 10, .Width = 6, .Height = 13, .Caption = "1"},
    {.Kind = Label, .Name = "Wrap", .Left = 8, .Top = 40, .Width = 120, .Height = 20,
     .Caption = "one two three four five six seven eight nine ten", .FontHeight = -13, .WordWrap = true},
    {.Kind = Edit, .Name = "Edit1", .Left = 8, .Top = 100, .Width = 100, .Height = 21, .TabOrder = 1},
    {.Kind = RadioButton, .Name = "RadioButton1", .Left = 8, .Top = 130, .Width = 80, .Height = 17, .Caption = "one", .TabOrder = 2},
    {.Kind = RadioButton, .Name = "RadioButton2", .Left = 8, .Top = 150, .Width = 80, .Height = 17, .Caption = "two", .TabOrder = 3},
    {.Kind = RadioButton, .Name = "RadioButton3", .Left = 8, .Top = 170, .Width = 80, .Height = 17, .Caption = "three", .TabOrder = 4},
    {.Kind = BitBtn, .Name = "Ok", .Left = 200, .Top = 200, .Width = 75, .Height = 25, .Caption = "OK",
     .TabOrder = 5, .BitKind = TBitBtnKind::bkOK},
    {.Kind = BitBtn, .Name = "Abort", .Left = 280, .Top = 200, .Width = 75, .Height = 25, .Caption = "Abort",
     .TabOrder = 6, .BitKind = TBitBtnKind::bkAbort},
    {.Kind = ProgressBar, .Name = "Bar", .Left = 8, .Top = 240, .Width = 200, .Height = 20, .Max = 1000, .Position = 1000},
    {.Kind = Timer, .Name = "Timer1"},
    {.Kind = GroupBox, .Name = "Box", .Left = 220, .Top = 8, .Width = 170, .Height = 80, .Caption = "Рамка",
     .FontHeight = -20},
    {.Kind = Label, .Name = "Value", .Left = 8, .Top = 24, .Width = 5, .Height = 24, .FontColor = TColor::clRed,
     .Parent = "Box"},
};
constexpr TFormDesign kDesign = {"Form1", "Main", 10, 20, 400, 300, kControls};
constexpr TFormDesign kOther = {"Form2", "Other", 10, 20, 400, 300, kControls};

// Window classes whose member names a control the design does not have, or
// one of another kind.
struct MissingControl : TForm {
    explicit MissingControl(TApplication &application) : TForm(application, kDesign) {}
    DESIGN_CONTROL(TLabel, Label99);
};
struct ControlOfAnotherKind : TForm {
    explicit ControlOfAnotherKind(TApplication &application) : TForm(application, kDesign) {}
    DESIGN_CONTROL(TLabel, Ok);
};

// Options as the questions have them: a large coloured caption whose box grows
// to the caption's line, a large plain one, and one without a caption in the
// window font. Far enough apart that a point just outside one is on the window.
constexpr TControlDesign kOptionControls[] = {
    {.Kind = RadioButton, .Name = "Coloured", .Left = 24, .Top = 40, .Width = 81, .Height = 17,
     .Caption = "1", .FontHeight = -20, .FontColor = TColor::clBlue, .TabOrder = 0},
    {.Kind = RadioButton, .Name = "Plain", .Left = 24, .Top = 100, .Width = 120, .Height = 17,
     .Caption = "plain", .FontHeight = -20, .TabOrder = 1},
    {.Kind = RadioButton, .Name = "Bare", .Left = 24, .Top = 160, .Width = 25, .Height = 17, .TabOrder = 2},
};
constexpr TFormDesign kOptions = {"Form3", "Options", 10, 20, 400, 300, kOptionControls};

// What `run` writes on stderr (the process's, as a C library call writes it).
QByteArray StderrOf(const std::function<void()> &run)
{
    std::fflush(stderr);
    QTemporaryFile capture;
    if (!capture.open())
        return "(cannot capture stderr)";
    const int saved = dup(STDERR_FILENO);
    dup2(capture.handle(), STDERR_FILENO);
    run();
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    capture.seek(0);
    return capture.readAll();
}

// A main window and a second one built from the test design.
struct Windows {
    TApplication Application;
    TForm *Main = Application.CreateForm<TForm>(kDesign);
    TForm *Other = Application.CreateForm<TForm>(kOther);

    template <class T> T *On(const char *name) const { return Main->Control<T>(name); }

    // A third window of the given design, shown (null if it never is).
    TForm *Shown(const TFormDesign &design)
    {
        TForm *form = Application.CreateForm<TForm>(design);
        form->show();
        return QTest::qWaitForWindowExposed(form) ? form : nullptr;
    }

    // Shows the main window, records the presses of its two buttons in
    // `pressed` and gives the keyboard to `focus` ("Form1": the window itself).
    QWidget *Ready(const QString &focus, QString &pressed)
    {
        Main->show();
        if (!QTest::qWaitForWindowActive(Main))
            return nullptr;
        On<TBitBtn>("Ok")->OnClick = [&pressed] { pressed += "Ok"; };
        On<TBitBtn>("Abort")->OnClick = [&pressed] { pressed += "Abort"; };
        QWidget *target = focus == "Form1" ? static_cast<QWidget *>(Main) : Main->findChild<QWidget *>(focus);
        if (!target)
            return nullptr;
        target->setFocus();
        return QApplication::focusWidget() == target ? target : nullptr;
    }
};

} // namespace

class TestControls : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void labelsTakeTheSizeOfTheirText();
    void labelsAreOpaqueAndStackInCreationOrder();
    void labelTextIsPlain();
    void wrappedLinesLieOneCellApart_data();
    void wrappedLinesLieOneCellApart();
    void oneLineLabelKeepsToItsLine_data();
    void oneLineLabelKeepsToItsLine();
    void cutTextEndsInAnEllipsisAtTheRightEdge_data();
    void cutTextEndsInAnEllipsisAtTheRightEdge();
    void groupBoxIsDrawnTheClassicWay();
    void qtOwnTextsAreRussian_data();
    void qtOwnTextsAreRussian();
    void optionFiresExactlyWhenChosen_data();
    void optionFiresExactlyWhenChosen();
    void disabledOptionKeepsItsMarkAndGivesFocusToTheWindow_data();
    void disabledOptionKeepsItsMarkAndGivesFocusToTheWindow();
    void disabledOptionLooksLocked_data();
    void disabledOptionLooksLocked();
    void optionTakesAClickAnywhereInItsBox_data();
    void optionTakesAClickAnywhereInItsBox();
    void firstFocusSkipsUnchosenOptions();
    void enterPressesTheDefaultButton_data();
    void enterPressesTheDefaultButton();
    void heldKeyPressesAButtonOnce_data();
    void heldKeyPressesAButtonOnce();
    void clickRightAfterTheWindowIsShownPressesNothing_data();
    void clickRightAfterTheWindowIsShownPressesNothing();
    void hiddenWindowTakesNoInput_data();
    void hiddenWindowTakesNoInput();
    void buttonsHaveStockGlyphs();
    void timerIntervalRules();
    void timerTicksWhileItsWindowIsHidden();
    void progressBarClamps_data();
    void progressBarClamps();
    void visibleIsEachControlsOwnFlag();
    void closingTheMainWindowEndsTheProgram();
    void captionThatComesBackIsDrawnTheSame();
    void designFonts_data();
    void designFonts();
    void mainWindowShownAndPaintedFirst();
    void windowIconFromRawPixels();
    void windowsHaveFixedDesignSizes();
    void misboundMemberEndsTheProgram_data();
    void misboundMemberEndsTheProgram();
    void editBoxIsSingleLine_data();
    void editBoxIsSingleLine();
    void editBoxHoldsUpToItsLimit();
    void pictures_data();
    void pictures();
    void stretchedPictureFromTheWorker();
    void glyphsComeDrawnWithTheProgram_data();
    void glyphsComeDrawnWithTheProgram();
    void picturesDecodedAtBuild_data();
    void picturesDecodedAtBuild();
    void applicationEndsAfterItsPictureWork();
    void refusalShowsItsLinesAsTyped();
};

void TestControls::labelsTakeTheSizeOfTheirText()
{
    Windows w;
    auto *label = w.On<TLabel>("Under");
    label->SetCaption(QStringLiteral("короткий"));
    const int shortWidth = label->width();
    label->SetCaption(QStringLiteral("гораздо более длинный текст"));
    QVERIFY(label->width() > shortWidth);
    QCOMPARE(label->width(), label->fontMetrics().size(0, label->Caption()).width());
    label->SetCaption(QString());
    QCOMPARE(label->width(), 0);
    QVERIFY(label->height() > 0);

    auto *wrap = w.On<TLabel>("Wrap");
    QCOMPARE(wrap->width(), 120); // keeps its width on loading...
    const int lines = wrap->height();
    QVERIFY(lines > wrap->fontMetrics().height()); // ...and takes the height of its lines
    wrap->SetCaption(wrap->Caption() + QStringLiteral(" eleven twelve thirteen fourteen fifteen"));
    QCOMPARE(wrap->width(), 120);
    QVERIFY(wrap->height() > lines);
}

void TestControls::labelsAreOpaqueAndStackInCreationOrder()
{
    Windows w;
    w.Main->show();
    auto *under = w.On<TLabel>("Under");
    auto *over = w.On<TLabel>("Over");
    QVERIFY(under->autoFillBackground());
    QVERIFY(over->geometry().intersects(under->geometry()));
    QCOMPARE(w.Main->childAt(over->geometry().center()), over);
    // A hidden label keeps its text and no longer covers what lies under it.
    over->SetVisible(false);
    QCOMPARE(over->Caption(), QStringLiteral("1"));
    QCOMPARE(w.Main->childAt(over->geometry().center()), under);
}

void TestControls::labelTextIsPlain()
{
    Windows w;
    auto *label = w.On<TLabel>("Under");
    label->SetCaption(QStringLiteral("<b>x</b>"));
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(label->width(), label->fontMetrics().size(0, QStringLiteral("<b>x</b>")).width());
}

// A word-wrapping label: the word each drawn line starts with, at the left
// edge, and the lines one font cell apart.
void TestControls::wrappedLinesLieOneCellApart_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("fontHeight");
    QTest::addColumn<QStringList>("starts");
    QTest::addRow("short") << "one two" << -13 << QStringList{"one"};
    QTest::addRow("two spaces stay inside the line") << "one  two" << -13 << QStringList{"one"};
    QTest::addRow("seven spaces stay inside the line") << "one       two" << -13 << QStringList{"one"};
    QTest::addRow("eight spaces end the line") << "one        two" << -13 << QStringList{"one", "two"};
    QTest::addRow("a run wider than the line ends it once") << QStringLiteral("один%1два").arg(QString(42, ' ')) << 20
                                                            << QStringList{"один", "два"};
    QTest::addRow("a run at the end") << QStringLiteral("один%1").arg(QString(10, ' ')) << 20 << QStringList{"один"};
    QTest::addRow("line feed") << "one\ntwo" << -13 << QStringList{"one", "two"};
    QTest::addRow("words wrap at the width") << "aaaa bbbb cccc dddd eeee ffff gggg" << -13
                                             << QStringList{"aaaa", "dddd"};
    QTest::addRow("cell height 20") << "aaaa bbbb cccc dddd eeee ffff gggg" << 20
                                    << QStringList{"aaaa", "cccc", "eeee"};
}

void TestControls::wrappedLinesLieOneCellApart()
{
    QFETCH(QString, caption);
    QFETCH(int, fontHeight);
    QFETCH(QStringList, starts);
    Windows w;
    auto *label = w.On<TLabel>("Wrap");
    label->setFont(DesignFont(fontHeight));
    label->SetCaption(caption);
    QCOMPARE(label->Caption(), caption);
    QCOMPARE(label->width(), 120);
    const int cell = fontHeight == 20 ? 20 : QFontMetrics(label->font()).height();
    const auto lines = label->DrawnLines();
    QCOMPARE(lines.size(), starts.size());
    for (int i = 0; i < lines.size(); ++i) {
        QCOMPARE(lines[i].Top, i * cell);
        const QRect first = label->CharacterRect(int(caption.indexOf(starts[i])));
        QCOMPARE(first.topLeft(), QPoint(0, i * cell)); // on its own line, no gap before it
    }
    QCOMPARE(label->height(), int(starts.size()) * cell);
}

// A label that does not wrap draws one line in its own box, whatever its
// caption holds, and is cut at the edge of the group box holding it.
void TestControls::oneLineLabelKeepsToItsLine_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addRow("line feed") << QStringLiteral("first\nsecond");
    QTest::addRow("carriage return") << QStringLiteral("first\rsecond");
    QTest::addRow("CR LF") << QStringLiteral("first\r\nsecond");
    QTest::addRow("vertical tab and form feed") << QStringLiteral("first\vsecond\fthird");
    QTest::addRow("next line") << QStringLiteral("first\u0085second");
    QTest::addRow("line separator") << QStringLiteral("first\u2028second");
    QTest::addRow("paragraph separator") << QStringLiteral("first\u2029second");
    QTest::addRow("information separators") << QStringLiteral("a\u001cb\u001dc\u001ed\u001fe");
    QTest::addRow("NUL and controls") << QStringLiteral("a") + QChar(0) + QStringLiteral("b\u0001\u001b\u007f\u009c\u009cc");
    QTest::addRow("right-to-left override") << QStringLiteral("\u202eabc def ghi jkl mno pqr stu vwx");
    QTest::addRow("unbalanced isolates") << QStringLiteral("\u2069\u2069\u202b\u2067abc\u202c\u202c");
    QTest::addRow("wider than the box") << QString(300, QChar(u'Ж'));
    QTest::addRow("1 MB of line breaks") << QString(1 << 20, QChar(u'\n'));
    QTest::addRow("1 MB") << QString(1 << 20, QChar(u'ы'));
}

void TestControls::oneLineLabelKeepsToItsLine()
{
    QFETCH(QString, caption);
    Windows w;
    auto *box = w.On<TGroupBox>("Box");
    auto *label = w.On<TLabel>("Value");
    const QRect designed = label->geometry();
    label->SetCaption(caption);
    QCOMPARE(label->Caption(), caption);
    QCOMPARE(label->DrawnLines().size(), 1);
    QCOMPARE(label->geometry().topLeft(), designed.topLeft());
    QCOMPARE(label->height(), QFontMetrics(label->font()).height());
    QVERIFY(label->width() > 0);
    QVERIFY(label->geometry().right() <= box->contentsRect().right());
    // What is drawn stays inside the label's own box.
    w.Main->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.Main));
    const QImage shot = w.Main->grab().toImage();
    const QRect own = label->geometry().translated(box->pos());
    for (int y = box->y(); y <= box->geometry().bottom(); ++y)
        for (int x = box->x(); x <= box->geometry().right(); ++x)
            if (QColor(shot.pixel(x, y)).red() > 200 && QColor(shot.pixel(x, y)).green() < 100)
                QVERIFY2(own.contains(x, y), qPrintable(QStringLiteral("red at %1,%2").arg(x).arg(y)));
}

// A text cut at the group box's edge ends in an ellipsis at the right, also
// when the text's own direction controls would reorder what follows it: the
// text is an isolated run, and the ellipsis stands outside it.
void TestControls::cutTextEndsInAnEllipsisAtTheRightEdge_data()
{
    QTest::addColumn<QString>("caption");
    const QString letters(300, QChar(u'Ж'));
    QTest::addRow("plain") << letters;
    QTest::addRow("right-to-left override") << QStringLiteral("\u202e") + letters;
    QTest::addRow("right-to-left embedding") << QStringLiteral("\u202b") + letters;
    QTest::addRow("right-to-left isolate") << QStringLiteral("\u2067") + letters;
    QTest::addRow("isolate closed early") << QStringLiteral("\u2069\u202e") + letters;
    QTest::addRow("right-to-left letters, then an isolate left open")
        << QStringLiteral("\u05d0\u05d1 \u2067") + letters;
    QTest::addRow("many isolates left open") << QString(200, QChar(0x2067)) + letters;
    QTest::addRow("right-to-left letters") << QString(300, QChar(0x05d0));
}

void TestControls::cutTextEndsInAnEllipsisAtTheRightEdge()
{
    QFETCH(QString, caption);
    Windows w;
    auto *box = w.On<TGroupBox>("Box");
    auto *label = w.On<TLabel>("Value");
    label->SetCaption(caption);
    QCOMPARE(label->Caption(), caption);
    const QFontMetrics metrics(label->font());
    QVERIFY(label->geometry().right() <= box->contentsRect().right()); // cut at the edge,
    QVERIFY(label->geometry().right() > box->contentsRect().right() - metrics.height()); // not before it
    const QImage shot = label->grab().toImage();
    const QRgb face = label->palette().color(QPalette::Window).rgb();
    // Ink in the upper half of the line (letters) or not (the ellipsis's dots).
    auto upperInk = [&](int from, int to) {
        for (int x = from; x <= to; ++x)
            for (int y = 0; y < metrics.ascent() / 2; ++y)
                if (shot.pixel(x, y) != face)
                    return true;
        return false;
    };
    const int dots = metrics.horizontalAdvance(QChar(0x2026));
    QVERIFY(upperInk(0, dots));                                        // letters at the left
    QVERIFY(!upperInk(label->width() - dots + 1, label->width() - 1)); // only dots at the right
}

// The title sits on the frame's top line and nothing is filled inside, so an
// opaque label in the box shows no box of its own.
void TestControls::groupBoxIsDrawnTheClassicWay()
{
    Windows w;
    auto *box = w.On<TGroupBox>("Box");
    auto *label = w.On<TLabel>("Value");
    label->SetCaption(QStringLiteral("x"));
    w.Main->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.Main));
    const QImage shot = box->grab().toImage();
    const QRgb face = w.Main->palette().color(QPalette::Window).rgb();
    // The frame's top line, right of the title: the first row that differs
    // from the face, at a column the title does not reach.
    const int column = box->width() - 10;
    int line = 0;
    while (line < shot.height() && shot.pixel(column, line) == face)
        ++line;
    const int title = QFontMetrics(box->font()).height();
    QVERIFY2(line > title / 3 && line < title * 2 / 3, qPrintable(QString::number(line)));
    QVERIFY(label->y() > line + 1);
    QCOMPARE(shot.pixel(box->width() / 2, box->height() / 2), face);           // the inside
    QCOMPARE(shot.pixel(label->geometry().right(), label->geometry().bottom()), face); // the label's own fill
}

// Qt's standard texts, such as the edit box's own menu or a standard button,
// are Russian in a C locale: from the main window's first paint on (not
// before: reading them would delay that paint), and whenever the message
// loop runs.
void TestControls::qtOwnTextsAreRussian_data()
{
    QTest::addColumn<bool>("mainFirst");
    QTest::addRow("from the main window's first paint") << true;
    QTest::addRow("in the message loop") << false;
}

void TestControls::qtOwnTextsAreRussian()
{
    QFETCH(bool, mainFirst);
    QCOMPARE(QLocale::system().language(), QLocale::C);
    const auto menuOf = [](TEdit *edit) {
        edit->SetText(QStringLiteral("текст"));
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), edit->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(edit, &event);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QStringList entries;
        if (!menu)
            return entries;
        for (QAction *action : menu->actions())
            if (!action->isSeparator())
                entries << action->text().section('\t', 0, 0).remove('&');
        menu->close();
        return entries;
    };
    const auto russian = [](const QStringList &entries) {
        const QStringList english{"Undo", "Redo", "Cut", "Copy", "Paste", "Delete", "Select All"};
        if (entries.size() != english.size())
            return false;
        for (const QString &entry : entries)
            if (english.contains(entry) || !entry.contains(QRegularExpression(QStringLiteral("^[А-Яа-яЁё ]+$"))))
                return false;
        return true;
    };
    TApplication application;
    application.SetShowMainFormFirst(mainFirst);
    TForm *main = application.CreateForm<TForm>(kDesign);
    auto *edit = main->Control<TEdit>("Edit1");
    if (mainFirst) {
        QVERIFY(QTest::qWaitForWindowExposed(main));
        const QStringList painted = menuOf(edit);
        QVERIFY2(russian(painted), qPrintable(painted.join(u'|')));
    }
    QStringList running;
    QTimer::singleShot(0, main, [&] {
        running = menuOf(edit);
        main->Close();
    });
    QCOMPARE(application.Run(), 0);
    QVERIFY2(russian(running), qPrintable(running.join(u'|')));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Close"), QStringLiteral("Закрыть"));
}

// How a pupil chooses: each action, and how many OnClick it fires on each option.
void TestControls::optionFiresExactlyWhenChosen_data()
{
    QTest::addColumn<QString>("actions");
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<int>("chosen");
    QTest::addRow("mouse on one") << "m1" << QList<int>{1, 0, 0} << 1;
    QTest::addRow("mouse twice on the chosen one fires once") << "m1 m1" << QList<int>{1, 0, 0} << 1;
    QTest::addRow("choosing another clears without firing") << "m1 m2" << QList<int>{1, 1, 0} << 2;
    QTest::addRow("space on the focused one") << "f3 space" << QList<int>{0, 0, 1} << 3;
    QTest::addRow("set by code fires too") << "c2" << QList<int>{0, 1, 0} << 2;
}

void TestControls::optionFiresExactlyWhenChosen()
{
    QFETCH(QString, actions);
    QFETCH(QList<int>, clicks);
    QFETCH(int, chosen);
    Windows w;
    w.Main->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.Main));
    TRadioButton *options[] = {w.On<TRadioButton>("RadioButton1"), w.On<TRadioButton>("RadioButton2"),
                               w.On<TRadioButton>("RadioButton3")};
    QList<int> fired{0, 0, 0};
    for (int i = 0; i < 3; ++i)
        options[i]->OnClick = [&fired, i] { ++fired[i]; };
    TRadioButton *focused = nullptr;
    for (const QString &action : actions.split(' ')) {
        const int n = action.mid(1).toInt() - 1;
        if (action.startsWith('m'))
            QTest::mouseClick(options[n], Qt::LeftButton, {}, QPoint(6, options[n]->height() / 2));
        else if (action.startsWith('f'))
            (focused = options[n])->setFocus();
        else if (action.startsWith('c'))
            options[n]->SetChecked(true);
        else if (action == "space")
            QTest::keyClick(focused, Qt::Key_Space);
    }
    QCOMPARE(fired, clicks);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(options[i]->Checked(), i + 1 == chosen);
}

void TestControls::disabledOptionKeepsItsMarkAndGivesFocusToTheWindow_data()
{
    QTest::addColumn<bool>("throughQt");
    QTest::addRow("SetEnabled") << false;
    QTest::addRow("QWidget::setEnabled") << true;
}

void TestControls::disabledOptionKeepsItsMarkAndGivesFocusToTheWindow()
{
    QFETCH(bool, throughQt);
    Windows w;
    w.Main->show();
    QVERIFY(QTest::qWaitForWindowActive(w.Main));
    auto *option = w.On<TRadioButton>("RadioButton2");
    QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(6, option->height() / 2));
    QVERIFY(option->hasFocus());
    if (throughQt)
        static_cast<QWidget *>(option)->setEnabled(false);
    else
        option->SetEnabled(false);
    QVERIFY(option->Checked());
    QVERIFY(!option->Enabled());
    QCOMPARE(QApplication::focusWidget(), w.Main);
    int fired = 0;
    auto *other = w.On<TRadioButton>("RadioButton1");
    other->OnClick = [&fired] { ++fired; };
    other->SetEnabled(false);
    QTest::mouseClick(other, Qt::LeftButton, {}, QPoint(6, other->height() / 2));
    QCOMPARE(fired, 0);
    QVERIFY(!other->Checked());
    QVERIFY(option->Checked());
}

// Enabled, an option's caption has its design colour; disabled, the
// platform's greyed text, and the chosen one still shows its mark.
void TestControls::disabledOptionLooksLocked_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QColor>("colour");
    QTest::addRow("coloured caption") << "Coloured" << QColor(0, 0, 255);
    QTest::addRow("plain caption") << "Plain" << QApplication::palette().color(QPalette::WindowText);
    QTest::addRow("no caption") << "Bare" << QApplication::palette().color(QPalette::WindowText);
}

void TestControls::disabledOptionLooksLocked()
{
    QFETCH(QString, name);
    QFETCH(QColor, colour);
    Windows w;
    TForm *form = w.Shown(kOptions);
    QVERIFY(form);
    auto *option = form->Control<TRadioButton>(qPrintable(name));
    const QColor greyed = QApplication::palette().color(QPalette::Disabled, QPalette::WindowText);
    QVERIFY(greyed != colour);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        QCOMPARE(option->palette().color(group, QPalette::WindowText), colour);
    const QImage enabled = option->grab().toImage();

    TRadioButton *other = nullptr;
    for (TRadioButton *each : form->findChildren<TRadioButton *>())
        if (each != option)
            other = each;
    option->SetChecked(true);
    for (TRadioButton *each : form->findChildren<TRadioButton *>())
        each->SetEnabled(false);
    QCOMPARE(option->palette().color(QPalette::Disabled, QPalette::WindowText), greyed);
    const QImage disabled = option->grab().toImage();
    QVERIFY(disabled != enabled);
    // Nothing of the caption is drawn in the design colour once disabled...
    if (colour == QColor(0, 0, 255)) {
        int blue = 0;
        for (int y = 0; y < disabled.height(); ++y)
            for (int x = 0; x < disabled.width(); ++x)
                blue += disabled.pixelColor(x, y) == colour;
        QCOMPARE(blue, 0);
    }
    // ...and the chosen one's mark is there: it differs from an unchosen one.
    QVERIFY(option->Checked());
    const QRect indicator(0, 0, option->height(), option->height());
    const QImage unchosen = other->grab(indicator).toImage();
    QVERIFY(option->grab(indicator).toImage() != unchosen);
}

// Points of each option's box (as grown for its caption) and just outside it,
// clicked through the window as the window system delivers a click.
void TestControls::optionTakesAClickAnywhereInItsBox_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("chosen");
    for (const char *name : {"Coloured", "Plain", "Bare"}) {
        for (const char *inside : {"top left", "top right", "bottom left", "bottom right", "middle", "right of the caption"})
            QTest::addRow("%s, %s", name, inside) << name << inside << true;
        for (const char *outside : {"left of it", "right of it", "above", "below"})
            QTest::addRow("%s, just %s", name, outside) << name << outside << false;
    }
}

void TestControls::optionTakesAClickAnywhereInItsBox()
{
    QFETCH(QString, name);
    QFETCH(QString, where);
    QFETCH(bool, chosen);
    Windows w;
    TForm *form = w.Shown(kOptions);
    QVERIFY(form);
    auto *option = form->Control<TRadioButton>(qPrintable(name));
    const QRect box = option->geometry();
    if (name != "Bare")
        QVERIFY(box.height() >= option->fontMetrics().height()); // grown for the caption
    const int middleY = box.center().y();
    const QMap<QString, QPoint> points = {
        {"top left", box.topLeft()},
        {"top right", box.topRight()},
        {"bottom left", box.bottomLeft()},
        {"bottom right", box.bottomRight()},
        {"middle", box.center()},
        {"right of the caption", QPoint(box.right() - 2, middleY)},
        {"left of it", QPoint(box.left() - 1, middleY)},
        {"right of it", QPoint(box.right() + 1, middleY)},
        {"above", QPoint(box.center().x(), box.top() - 1)},
        {"below", QPoint(box.center().x(), box.bottom() + 1)},
    };
    int fired = 0;
    option->OnClick = [&fired] { ++fired; };
    QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, points.value(where));
    QCOMPARE(option->Checked(), chosen);
    QCOMPARE(fired, chosen ? 1 : 0);
}

void TestControls::firstFocusSkipsUnchosenOptions()
{
    Windows w;
    auto *edit = w.On<TEdit>("Edit1");
    QCOMPARE(w.Main->FirstFocus(), edit);
    edit->setEnabled(false);
    QCOMPARE(w.Main->FirstFocus(), w.On<TBitBtn>("Ok")); // no option chosen yet
    w.On<TRadioButton>("RadioButton3")->SetChecked(true);
    QCOMPARE(w.Main->FirstFocus(), w.On<TRadioButton>("RadioButton3"));
    edit->setEnabled(true);
    w.Main->show();
    QVERIFY(QTest::qWaitForWindowActive(w.Main));
    QCOMPARE(QApplication::focusWidget(), edit);
}

// Where the focus is, which key with which modifiers, and which button that
// presses. Keypad Enter comes with the keypad modifier and is Enter too.
void TestControls::enterPressesTheDefaultButton_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("pressed");
    const Qt::KeyboardModifiers none = Qt::NoModifier, keypad = Qt::KeypadModifier;
    QTest::addRow("enter in an edit box") << "Edit1" << int(Qt::Key_Return) << none << "Ok";
    QTest::addRow("keypad enter in an edit box") << "Edit1" << int(Qt::Key_Enter) << keypad << "Ok";
    QTest::addRow("enter on the window") << "Form1" << int(Qt::Key_Return) << none << "Ok";
    QTest::addRow("keypad enter on the window") << "Form1" << int(Qt::Key_Enter) << keypad << "Ok";
    QTest::addRow("enter on an option") << "RadioButton1" << int(Qt::Key_Return) << none << "Ok";
    QTest::addRow("enter on the default button") << "Ok" << int(Qt::Key_Return) << none << "Ok";
    QTest::addRow("keypad enter on the default button") << "Ok" << int(Qt::Key_Enter) << keypad << "Ok";
    QTest::addRow("enter on the abort button presses it") << "Abort" << int(Qt::Key_Return) << none << "Abort";
    QTest::addRow("keypad enter on the abort button presses it")
        << "Abort" << int(Qt::Key_Enter) << keypad << "Abort";
    QTest::addRow("shift+enter presses nothing") << "Edit1" << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ShiftModifier) << "";
    QTest::addRow("ctrl+enter on a button presses nothing")
        << "Ok" << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier) << "";
    QTest::addRow("esc presses nothing") << "Edit1" << int(Qt::Key_Escape) << none << "";
    QTest::addRow("esc on the window presses nothing") << "Form1" << int(Qt::Key_Escape) << none << "";
}

void TestControls::enterPressesTheDefaultButton()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, pressed);
    Windows w;
    QString got;
    QWidget *target = w.Ready(focus, got);
    QVERIFY2(target, qPrintable("the keyboard could not be given to " + focus));
    QTest::keyClick(target, Qt::Key(key), modifiers);
    QCOMPARE(got, pressed);
    QVERIFY(w.Main->isVisible()); // nothing closes the window
}

namespace {

// A key event as the window system sends it: its key code, its time stamp
// and whether Qt marked it as a repeat.
void sendKey(QWidget *target, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, bool repeat,
             quint64 time = 0)
{
    const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : QStringLiteral("\r");
    const quint32 code = key == Qt::Key_Space ? 65 : key == Qt::Key_Enter ? 104 : 36; // X11 key codes
    QKeyEvent event(type, key, modifiers, time ? code : 0, 0, 0, text, repeat);
    event.setTimestamp(time);
    QApplication::sendEvent(target, &event);
}

} // namespace

// A key held down: one fresh press, then the repeats the window system sends
// until the key comes up. Enter presses on the fresh press, Space on the
// release; none of the repeats presses anything, wherever the focus is.
// X11 sends a repeat as a release and a press with one time stamp; Qt marks
// the pair as a repeat when it sees both at once, and leaves it unmarked when
// the press comes a moment later.
void TestControls::heldKeyPressesAButtonOnce_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("fresh");  // the first press is a fresh one
    QTest::addColumn<bool>("marked"); // Qt marked the repeats
    QTest::addColumn<QString>("pressed");
    const Qt::KeyboardModifiers none = Qt::NoModifier, keypad = Qt::KeypadModifier;
    QTest::addRow("enter in an edit box") << "Edit1" << int(Qt::Key_Return) << none << true << true << "Ok";
    QTest::addRow("keypad enter in an edit box") << "Edit1" << int(Qt::Key_Enter) << keypad << true << true << "Ok";
    QTest::addRow("enter on the window") << "Form1" << int(Qt::Key_Return) << none << true << true << "Ok";
    QTest::addRow("enter on the default button") << "Ok" << int(Qt::Key_Return) << none << true << true << "Ok";
    QTest::addRow("keypad enter on the abort button") << "Abort" << int(Qt::Key_Enter) << keypad << true << true << "Abort";
    QTest::addRow("space on the abort button") << "Abort" << int(Qt::Key_Space) << none << true << true << "Abort";
    QTest::addRow("space on the default button") << "Ok" << int(Qt::Key_Space) << none << true << true << "Ok";
    // The key went down elsewhere (the window before): only its repeats come here.
    QTest::addRow("repeats only, enter in an edit box") << "Edit1" << int(Qt::Key_Return) << none << false << true << "";
    QTest::addRow("repeats only, enter on the window") << "Form1" << int(Qt::Key_Return) << none << false << true << "";
    QTest::addRow("repeats only, keypad enter on a button")
        << "Abort" << int(Qt::Key_Enter) << keypad << false << true << "";
    QTest::addRow("repeats only, space on a button") << "Ok" << int(Qt::Key_Space) << none << false << true << "";
    QTest::addRow("unmarked repeats, enter on the default button") << "Ok" << int(Qt::Key_Return) << none << true << false << "Ok";
    QTest::addRow("unmarked repeats, keypad enter on the window") << "Form1" << int(Qt::Key_Enter) << keypad << true << false << "Ok";
    QTest::addRow("unmarked repeats only, enter on the window") << "Form1" << int(Qt::Key_Return) << none << false << false << "";
    QTest::addRow("unmarked repeats, space on a button") << "Abort" << int(Qt::Key_Space) << none << true << false << "Abort";
}

void TestControls::heldKeyPressesAButtonOnce()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, fresh);
    QFETCH(bool, marked);
    QFETCH(QString, pressed);
    Windows w;
    QString got;
    QWidget *target = w.Ready(focus, got);
    QVERIFY2(target, qPrintable("the keyboard could not be given to " + focus));
    quint64 time = 7000000;
    if (fresh)
        sendKey(target, QEvent::KeyPress, key, modifiers, false, time);
    for (int i = 0; i < 30; ++i) {
        time += 40;
        sendKey(target, QEvent::KeyRelease, key, modifiers, marked, time);
        sendKey(target, QEvent::KeyPress, key, modifiers, marked, time);
    }
    // Enter has pressed on its fresh press; Space on the release, which,
    // unmarked, the first repeat's release already is.
    QCOMPARE(got, key == Qt::Key_Space && marked ? QString() : pressed);
    sendKey(target, QEvent::KeyRelease, key, modifiers, false, time + 300);
    QCOMPARE(got, pressed);
}

// A click on the main window's OK shows the second window, whose OK lies in
// the same place. A click on that OK within the double-click interval after
// the window was shown is the second half of a double click: it presses
// nothing. Enter is not affected; a click after the interval presses.
void TestControls::clickRightAfterTheWindowIsShownPressesNothing_data()
{
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("after"); // ms after the click that showed the window
    QTest::addColumn<bool>("pressed");
    QTest::addRow("second click of a double click") << "click" << 120 << false;
    QTest::addRow("double click event") << "double" << 120 << false;
    QTest::addRow("last moment of the interval") << "click" << interval - 1 << false;
    QTest::addRow("click once the interval is over") << "click" << interval << true;
    QTest::addRow("a later click") << "click" << interval + 2000 << true;
    QTest::addRow("enter at once") << "enter" << 0 << true;
    QTest::addRow("keypad enter at once") << "keypad" << 0 << true;
}

void TestControls::clickRightAfterTheWindowIsShownPressesNothing()
{
    QFETCH(QString, how);
    QFETCH(int, after);
    QFETCH(bool, pressed);
    Windows w;
    w.Main->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.Main));
    auto *first = w.On<TBitBtn>("Ok");
    auto *second = w.Other->Control<TBitBtn>("Ok");
    first->OnClick = [&w] {
        w.Main->Hide();
        w.Other->show();
    };
    int presses = 0;
    second->OnClick = [&presses] { ++presses; };

    const QPointF at(10, 10);
    const auto send = [&](QWidget *target, QEvent::Type type, quint64 time) {
        QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        event.setTimestamp(time);
        QApplication::sendEvent(target, &event);
    };
    const quint64 t0 = 5000000; // a time stamp as the window system gives them
    send(first, QEvent::MouseButtonPress, t0 - 80);
    send(first, QEvent::MouseButtonRelease, t0);
    QVERIFY(w.Other->isVisible());
    const quint64 t = t0 + quint64(after);
    if (how == "enter" || how == "keypad") {
        QTest::keyClick(second, how == "enter" ? Qt::Key_Return : Qt::Key_Enter,
                        how == "enter" ? Qt::NoModifier : Qt::KeypadModifier);
    } else {
        send(second, QEvent::MouseButtonPress, t);
        if (how == "double")
            send(second, QEvent::MouseButtonDblClick, t);
        send(second, QEvent::MouseButtonRelease, t + 60);
    }
    QCOMPARE(presses, pressed ? 1 : 0);
    // The button is not stuck: a click later on presses it.
    send(second, QEvent::MouseButtonPress, t + 5000);
    send(second, QEvent::MouseButtonRelease, t + 5060);
    QCOMPARE(presses, pressed ? 2 : 1);
}

// A window the program has hidden takes no input, even where the window
// system still delivers some (a window mapped again from outside).
void TestControls::hiddenWindowTakesNoInput_data()
{
    QTest::addColumn<QString>("action");
    QTest::addRow("click on an option") << "option";
    QTest::addRow("click on a button") << "button";
    QTest::addRow("enter on the window") << "enter";
    QTest::addRow("typing in an edit box") << "type";
}

void TestControls::hiddenWindowTakesNoInput()
{
    QFETCH(QString, action);
    Windows w;
    w.Main->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.Main));
    w.Main->Hide();
    int clicks = 0, changes = 0;
    auto *option = w.On<TRadioButton>("RadioButton1");
    auto *edit = w.On<TEdit>("Edit1");
    option->OnClick = [&clicks] { ++clicks; };
    w.On<TBitBtn>("Ok")->OnClick = [&clicks] { ++clicks; };
    edit->OnChange = [&changes] { ++changes; };
    const auto act = [&] {
        if (action == "option")
            QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(6, option->height() / 2));
        else if (action == "button")
            QTest::mouseClick(w.On<TBitBtn>("Ok"), Qt::LeftButton);
        else if (action == "enter")
            QTest::keyClick(w.Main, Qt::Key_Return);
        else
            QTest::keyClicks(edit, QStringLiteral("ab"));
    };
    act();
    QCOMPARE(clicks, 0);
    QCOMPARE(changes, 0);
    QVERIFY(!option->Checked());
    QCOMPARE(edit->Text(), QString());
    w.Main->show(); // shown again, the same action takes effect
    act();
    QCOMPARE(clicks + changes, action == "type" ? 2 : 1);
}

void TestControls::buttonsHaveStockGlyphs()
{
    Windows w;
    for (const char *name : {"Ok", "Abort"}) {
        auto *button = w.On<TBitBtn>(name);
        const QImage normal = button->icon().pixmap(16, QIcon::Normal).toImage();
        const QImage greyed = button->icon().pixmap(16, QIcon::Disabled).toImage();
        QVERIFY(!normal.isNull());
        QVERIFY(normal != greyed);
        // The glyph's colour: a green tick, a maroon cross; the disabled copy is grey.
        QColor strongest;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                if (QColor c = normal.pixelColor(x, y); c.alpha() == 255 && !strongest.isValid())
                    strongest = c;
        QVERIFY(strongest.isValid());
        if (button->Kind() == TBitBtnKind::bkOK)
            QVERIFY(strongest.green() > 100 && strongest.red() < 50);
        else
            QVERIFY(strongest.red() > 100 && strongest.green() < 50);
        QCOMPARE(button->isDefault(), button->Kind() == TBitBtnKind::bkOK);
    }
}

void TestControls::timerIntervalRules()
{
    Windows w;
    auto *timer = w.Main->Control<TTimer>("Timer1");
    int ticks = 0;
    timer->OnTimer = [&ticks] { ++ticks; };
    QCOMPARE(timer->Interval(), 0);
    // Interval 0: no tick is due, as the event loop itself holds no timer for it.
    QCOMPARE(timer->RemainingTime(), -1);
    QVERIFY(QAbstractEventDispatcher::instance()->registeredTimers(timer).isEmpty());
    timer->SetInterval(1000);
    QVERIFY(timer->Running());
    QTest::qWait(300);
    const int left = timer->RemainingTime();
    timer->SetInterval(1000); // the same value does not restart the wait
    QVERIFY(timer->RemainingTime() <= left);
    timer->SetInterval(20);
    QTRY_VERIFY(ticks >= 2);
    timer->SetInterval(0);
    QVERIFY(!timer->Running());
    QVERIFY(QAbstractEventDispatcher::instance()->registeredTimers(timer).isEmpty());
}

void TestControls::timerTicksWhileItsWindowIsHidden()
{
    Windows w;
    auto *timer = w.Main->Control<TTimer>("Timer1");
    int ticks = 0;
    timer->OnTimer = [&ticks] { ++ticks; };
    QVERIFY(!w.Main->isVisible());
    timer->SetInterval(10);
    QTRY_VERIFY(ticks >= 3);
}

void TestControls::progressBarClamps_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("expected");
    QTest::addRow("inside") << 400 << 400;
    QTest::addRow("zero") << 0 << 0;
    QTest::addRow("below zero reads zero") << -1000 << 0;
    QTest::addRow("far below") << std::numeric_limits<int>::min() << 0;
    QTest::addRow("above max reads max") << 5000 << 1000;
}

void TestControls::progressBarClamps()
{
    QFETCH(int, position);
    QFETCH(int, expected);
    Windows w;
    auto *bar = w.On<TProgressBar>("Bar");
    QCOMPARE(bar->Position(), 1000);
    bar->SetPosition(position);
    QCOMPARE(bar->Position(), expected);
}

// A member bound to a control the design lacks, or to one of another kind,
// ends the program in every build, with a message naming the window, the
// control and the kind wanted. The window is built in a child process: this
// test function run again on its own, told to build it.
void TestControls::misboundMemberEndsTheProgram_data()
{
    QTest::addColumn<QString>("message");
    QTest::addRow("missing") << "Form1 has no control Label99 (a TLabel wanted)";
    QTest::addRow("another kind") << "Form1: control Ok is a TBitBtn, not a TLabel";
}

void TestControls::misboundMemberEndsTheProgram()
{
    QFETCH(QString, message);
    const QByteArray row = QTest::currentDataTag();
    if (qEnvironmentVariable("BUILD_MISBOUND") == row) {
        TApplication application;
        if (row == "missing")
            application.CreateForm<MissingControl>();
        else
            application.CreateForm<ControlOfAnotherKind>();
        QFAIL("the misbound window was built");
    }
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("BUILD_MISBOUND"), QString::fromLatin1(row));
    environment.insert(QStringLiteral("QTEST_DISABLE_CORE_DUMP"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QTEST_DISABLE_STACK_DUMP"), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("misboundMemberEndsTheProgram:") + QString::fromLatin1(row)});
    QVERIFY(child.waitForFinished(30000));
    const QString output = QString::fromUtf8(child.readAll());
    QVERIFY2(child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0, qPrintable(output));
    QVERIFY2(output.contains(message), qPrintable(output));
    QVERIFY2(!output.contains("the misbound window was built"), qPrintable(output));
}

// Visible means the same on a window and on a label: its own flag, set by
// Show or SetVisible, whatever the window around a label does.
void TestControls::visibleIsEachControlsOwnFlag()
{
    Windows w;
    auto *label = w.On<TLabel>("Over");
    QVERIFY(!w.Main->Visible());
    QVERIFY(label->Visible()); // on a window not shown yet
    w.Main->Show();
    QVERIFY(w.Main->Visible());
    label->SetVisible(false);
    QVERIFY(!label->Visible());
    label->SetVisible(true);
    w.Main->Hide();
    QVERIFY(!w.Main->Visible());
    QVERIFY(label->Visible());
}

void TestControls::closingTheMainWindowEndsTheProgram()
{
    Windows w;
    QCOMPARE(w.Application.MainForm(), w.Main);
    w.Other->Show();
    w.Other->Control<TLabel>("Over")->SetCaption("kept");
    QVERIFY(w.Other->close()); // the title bar's close button
    QVERIFY(!w.Other->isVisible());
    QVERIFY(!w.Application.Terminated());
    w.Other->Show();
    QCOMPARE(w.Other->Control<TLabel>("Over")->Caption(), QStringLiteral("kept"));
    w.Other->Close();
    QVERIFY(!w.Other->isVisible());
    QVERIFY(!w.Application.Terminated());

    w.Main->Close(); // also while hidden
    QVERIFY(w.Application.Terminated());
    QCOMPARE(w.Application.Run(), 0); // returns at once once terminated
}

void TestControls::designFonts_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("pixelSize");
    QTest::addRow("character height 13") << -13 << 13;
    QTest::addRow("character height 20") << -20 << 20;
    // Liberation Sans: ascender 1854 and descender 434 of 2048 units, so a
    // 20-pixel cell holds an 18-pixel em.
    QTest::addRow("cell height 20") << 20 << 18;
}

// A design height maps to one font for the whole program, and the program's
// default font is the windows' own (no second face for edit boxes or menus).
void TestControls::designFonts()
{
    QFETCH(int, height);
    QFETCH(int, pixelSize);
    const QFont font = DesignFont(height);
    QCOMPARE(font.family(), StandInFamily());
    QCOMPARE(font.pixelSize(), pixelSize);
    QCOMPARE(DesignFont(height), font);
    if (height > 0) {
        const QFontMetricsF metrics(font);
        QVERIFY(std::abs(metrics.ascent() + metrics.descent() - height) <= 1.5);
    }
    Windows w;
    QCOMPARE(QApplication::font(), DesignFont(-11));
    QCOMPARE(w.On<TEdit>("Edit1")->font(), DesignFont(-11));
}

// A counter's caption that comes back is drawn from the layout the label kept,
// exactly as a label that never showed anything else draws it.
void TestControls::captionThatComesBackIsDrawnTheSame()
{
    Windows w;
    w.Main->show();
    auto *counter = w.On<TLabel>("Over");
    auto *fresh = w.Other->Control<TLabel>("Over");
    for (int n = 0; n < 70; ++n)
        counter->SetCaption(QString::number(n % 61));
    counter->SetCaption(QStringLiteral("7"));
    fresh->SetCaption(QStringLiteral("7"));
    QCOMPARE(counter->size(), fresh->size());
    QCOMPARE(counter->DrawnLines().size(), 1);
    QCOMPARE(counter->DrawnLines()[0].Text, fresh->DrawnLines()[0].Text);
    QCOMPARE(counter->grab().toImage(), fresh->grab().toImage());
    QCOMPARE(counter->CharacterRect(0), fresh->CharacterRect(0));
}

// At start-up the main window is on the screen, painted, before the next
// window is built; the windows built after it stay hidden.
void TestControls::mainWindowShownAndPaintedFirst()
{
    struct Counted : TForm {
        using TForm::TForm;
        int Paints = 0;

    protected:
        void paintEvent(QPaintEvent *event) override
        {
            ++Paints;
            TForm::paintEvent(event);
        }
    };
    TApplication application;
    application.SetShowMainFormFirst(true);
    auto *main = application.CreateForm<Counted>(kDesign);
    QVERIFY(main->isVisible());
    QVERIFY(main->Paints > 0);
    QCOMPARE(QApplication::activeWindow(), main);
    auto *other = application.CreateForm<Counted>(kOther);
    QVERIFY(!other->isVisible());
    QCOMPARE(application.MainForm(), main);
    QTimer::singleShot(0, main, [main] { main->Close(); });
    QCOMPARE(application.Run(), 0);
    QVERIFY(!other->isVisible());
}

// The icon's sizes are squares of RGBA bytes; a file of another length or a
// missing one is left out rather than shown as garbage.
void TestControls::windowIconFromRawPixels()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    };
    // 2 x 2: opaque red, half-transparent green, fully transparent, opaque blue.
    const char twoPixels[] = "\xff\x00\x00\xff\x00\xff\x00\x80\x00\x00\x00\x00\x00\x00\xff\xff";
    write(QStringLiteral("two.rgba"), QByteArray(twoPixels, 16));
    write(QStringLiteral("three.rgba"), QByteArray(3 * 3 * 4, '\x7f'));
    write(QStringLiteral("odd.rgba"), QByteArray(2 * 3 * 4, '\x7f'));

    Windows w;
    w.Application.SetIcon({dir.filePath(QStringLiteral("two.rgba")), dir.filePath(QStringLiteral("odd.rgba")),
                           dir.filePath(QStringLiteral("missing.rgba")), dir.filePath(QStringLiteral("three.rgba"))});
    const QIcon icon = QApplication::windowIcon();
    QCOMPARE(icon.availableSizes(), QList<QSize>({QSize(2, 2), QSize(3, 3)}));
    const QImage two = icon.pixmap(QSize(2, 2)).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(two.size(), QSize(2, 2));
    QCOMPARE(two.pixel(0, 0), qRgba(255, 0, 0, 255));
    QCOMPARE(qAlpha(two.pixel(1, 0)), 0x80);
    QVERIFY(qGreen(two.pixel(1, 0)) >= 0xfc); // un-premultiplied again
    QCOMPARE(qAlpha(two.pixel(0, 1)), 0);
    QCOMPARE(two.pixel(1, 1), qRgba(0, 0, 255, 255));
}

void TestControls::windowsHaveFixedDesignSizes()
{
    Windows w;
    w.Main->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.Main));
    QCOMPARE(w.Main->frameGeometry().size(), QSize(400, 300));
    QCOMPARE(w.Main->minimumSize(), w.Main->maximumSize());
    w.Main->resize(500, 500);
    QCOMPARE(w.Main->frameGeometry().size(), QSize(400, 300));
    w.Main->showMaximized();
    QCOMPARE(w.Main->frameGeometry().size(), QSize(400, 300));
    QCOMPARE(w.Main->windowTitle(), QStringLiteral("Main"));
}

// What arrives in an edit box, and how, and the text it then holds: each line
// or paragraph break a space (CR LF one), everything else as it came.
void TestControls::editBoxIsSingleLine_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("held");
    const struct {
        const char *name;
        QString input, held;
    } texts[] = {
        {"line feed", QStringLiteral("5 Б\nКоличество баллов:10"), QStringLiteral("5 Б Количество баллов:10")},
        {"carriage return", QStringLiteral("a\rb"), QStringLiteral("a b")},
        {"CR LF is one break", QStringLiteral("a\r\nb"), QStringLiteral("a b")},
        {"LF CR is two", QStringLiteral("a\n\rb"), QStringLiteral("a  b")},
        {"vertical tab", QStringLiteral("a\vb"), QStringLiteral("a b")},
        {"form feed", QStringLiteral("a\fb"), QStringLiteral("a b")},
        {"next line", QStringLiteral("a\u0085b"), QStringLiteral("a b")},
        {"line separator", QStringLiteral("a\u2028b"), QStringLiteral("a b")},
        {"paragraph separator", QStringLiteral("a\u2029b"), QStringLiteral("a b")},
        {"breaks at both ends and in a row", QStringLiteral("\n\u2029a\n\n\r\nb\r"), QStringLiteral("  a   b ")},
        {"tab, controls and NUL kept", QStringLiteral("a\tb\u0001c\u0000d\u007f"), QStringLiteral("a\tb\u0001c\u0000d\u007f")},
        {"direction controls kept", QStringLiteral("\u202eвонавИ\u202c \u2067x\u2069"), QStringLiteral("\u202eвонавИ\u202c \u2067x\u2069")},
    };
    for (const char *how : {"paste", "input method", "set"})
        for (const auto &text : texts)
            QTest::addRow("%s: %s", how, text.name) << how << text.input << text.held;
    // Typed: only what a key can carry (a separator character, not Enter).
    QTest::addRow("type: line separator") << "type" << QStringLiteral("a\u2028b") << QStringLiteral("a b");
    QTest::addRow("type: paragraph separator") << "type" << QStringLiteral("a\u2029b") << QStringLiteral("a b");
}

void TestControls::editBoxIsSingleLine()
{
    QFETCH(QString, how);
    QFETCH(QString, input);
    QFETCH(QString, held);
    Windows w;
    w.Main->show();
    QVERIFY(QTest::qWaitForWindowActive(w.Main));
    auto *edit = w.On<TEdit>("Edit1");
    QStringList seen;
    edit->OnChange = [&] { seen << edit->Text(); };
    edit->setFocus();
    // Into the middle of text already there: the cursor ends after the insertion.
    QTest::keyClicks(edit, QStringLiteral("[]"));
    QTest::keyClick(edit, Qt::Key_Left);
    seen.clear();
    if (how == "paste") {
        QApplication::clipboard()->setText(input);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    } else if (how == "input method") {
        QInputMethodEvent event;
        event.setCommitString(input);
        QApplication::sendEvent(edit, &event);
    } else if (how == "type") {
        for (QChar c : input)
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    } else {
        edit->SetText('[' + input + ']');
        edit->setCursorPosition(int(held.size()) + 1);
    }
    QCOMPARE(edit->Text(), '[' + held + ']');
    QCOMPARE(edit->cursorPosition(), int(held.size()) + 1);
    QVERIFY(!seen.isEmpty());
    QCOMPARE(seen.last(), edit->Text()); // OnChange saw the text as the box holds it
    if (how != "type")
        QCOMPARE(seen.size(), 1);
}

// The box holds up to its limit, far beyond a surname; what comes beyond it
// is cut off, a paste of any size included, and the box still answers.
void TestControls::editBoxHoldsUpToItsLimit()
{
    QVERIFY(TEdit::MaxLength >= 10000);
    Windows w;
    w.Main->show();
    QVERIFY(QTest::qWaitForWindowActive(w.Main));
    auto *edit = w.On<TEdit>("Edit1");
    int changes = 0;
    edit->OnChange = [&changes] { ++changes; };
    QString longText(100000, QChar(u'ж'));
    longText[TEdit::MaxLength - 1] = u'я';
    edit->setFocus();
    edit->insert(longText); // as a paste does
    QCOMPARE(edit->Text(), longText.left(TEdit::MaxLength));
    QCOMPARE(changes, 1);
    edit->backspace();
    QCOMPARE(changes, 2);
    QCOMPARE(edit->Text().size(), TEdit::MaxLength - 1);

    // 50 MB through the clipboard, with line breaks, into a full box and an empty one.
    QString huge(25 * 1024 * 1024, QChar(u'x'));
    for (qsizetype i = 0; i < huge.size(); i += 1000)
        huge[i] = u'\n';
    QApplication::clipboard()->setText(huge);
    huge = QString();
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit->Text().size(), TEdit::MaxLength);
    QCOMPARE(edit->Text().right(1), QStringLiteral(" ")); // the first pasted character
    edit->clear();
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit->Text().size(), TEdit::MaxLength);
    QVERIFY(!edit->Text().contains(u'\n'));
    QApplication::clipboard()->clear();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->Text().size(), TEdit::MaxLength - 1);
    QString got;
    w.On<TBitBtn>("Ok")->OnClick = [&got] { got += "Ok"; };
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(got, QStringLiteral("Ok"));
}

void TestControls::pictures_data()
{
    QFile file(QStringLiteral(":/assets/emblem.jpg"));
    QVERIFY(file.open(QIODevice::ReadOnly)); // the pictures are linked into the program
    const QByteArray good = file.readAll();
    // Damage only the compressed data after the first scan header.
    const qsizetype scan = good.indexOf("\xff\xda");
    QVERIFY(scan > 0);
    QByteArray flipped = good;
    for (qsizetype i = scan + 40; i < flipped.size() - 2; i += 37)
        flipped[i] = char(flipped[i] ^ 0x5a);
    QByteArray huge = good;
    // The frame header's height and width (SOF marker) set to 65500 x 65500.
    const qsizetype sof = std::max(good.indexOf("\xff\xc2"), good.indexOf("\xff\xc0"));
    QVERIFY(sof > 0);
    huge[sof + 5] = char(0xff); huge[sof + 6] = char(0xdc);
    huge[sof + 7] = char(0xff); huge[sof + 8] = char(0xdc);

    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("decodes"); // 1: a picture, 0: an error, -1: either, but never both
    QTest::addRow("the emblem") << good << 1;
    QTest::addRow("empty") << QByteArray() << 0;
    QTest::addRow("not a picture") << QByteArray("GIF89a this is no JPEG") << 0;
    QTest::addRow("header only") << good.left(100) << 0;
    QTest::addRow("far too large") << huge << 0;
    QTest::addRow("damaged inside") << flipped << -1;
    QTest::addRow("cut in the middle still gives a picture") << good.left(scan + (good.size() - scan) / 2) << 1;
}

void TestControls::pictures()
{
    QFETCH(QByteArray, data);
    QFETCH(int, decodes);
    const TJPEGDecoded decoded = DecodeJpeg(data);
    QCOMPARE(decoded.Error.isEmpty(), !decoded.Image.isNull());
    if (decodes >= 0)
        QCOMPARE(decoded.Error.isEmpty(), decodes == 1);
    if (!decoded.Image.isNull()) {
        QCOMPARE(decoded.Image.size(), QSize(280, 170));
        QCOMPARE(decoded.Image.format(), QImage::Format_RGB888);
    }
    TJPEGImage picture;
    QCOMPARE(picture.LoadFromMemory(data, QStringLiteral("test")), decoded.Error.isEmpty());
    QCOMPARE(picture.Empty(), decoded.Image.isNull());

    // Decoded on a worker: the same pixels and the same line on stderr.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("picture.jpg"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(data) == data.size());
    file.close();
    TJPEGImage now;
    TJPEGImage later;
    const QByteArray saidNow = StderrOf([&] { now.LoadFromResource(path); });
    const QByteArray saidLater = StderrOf([&] {
        later.LoadFromResourceInBackground(path);
        later.Image();
    });
    QCOMPARE(saidLater, saidNow);
    QCOMPARE(saidNow.count('\n'), decoded.Error.isEmpty() ? 0 : 1);
    QCOMPARE(later.Image(), now.Image());
}

// The buttons' glyphs are drawn when the program is built: the same pixels
// as drawn now, on the button as shown and as disabled.
void TestControls::glyphsComeDrawnWithTheProgram_data()
{
    QTest::addColumn<TBitBtnKind>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("side");
    QTest::addRow("OK, 16") << TBitBtnKind::bkOK << "ok-16" << 16;
    QTest::addRow("OK, 32") << TBitBtnKind::bkOK << "ok-32" << 32;
    QTest::addRow("Abort, 16") << TBitBtnKind::bkAbort << "abort-16" << 16;
    QTest::addRow("Abort, 32") << TBitBtnKind::bkAbort << "abort-32" << 32;
}

void TestControls::glyphsComeDrawnWithTheProgram()
{
    QFETCH(TBitBtnKind, kind);
    QFETCH(QString, name);
    QFETCH(int, side);
    const TGlyphImages now = DrawGlyph(kind, side);
    const auto bytes = [](const QResource &resource) {
        return QByteArray(reinterpret_cast<const char *>(resource.data()), resource.size());
    };
    const auto pixels = [](const QImage &image) {
        return QByteArray(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes());
    };
    QCOMPARE(bytes(QResource(":/frame/glyphs/" + name)), pixels(now.Normal));
    QCOMPARE(bytes(QResource(":/frame/glyphs/" + name + "-disabled")), pixels(now.Disabled));
    TBitBtn button(nullptr);
    button.SetKind(kind);
    QCOMPARE(button.icon().pixmap(QSize(side, side)).toImage(), now.Normal);
    QCOMPARE(button.icon().pixmap(QSize(side, side), QIcon::Disabled).toImage(),
             QPixmap::fromImage(now.Disabled).toImage());
}

// What the build writes for a picture as drawn, and nothing else, is taken as
// its pixels, wherever they lie.
void TestControls::picturesDecodedAtBuild_data()
{
    const auto words = [](std::initializer_list<quint32> values) {
        QByteArray bytes;
        for (quint32 value : values)
            bytes.append(reinterpret_cast<const char *>(&value), sizeof value);
        return bytes;
    };
    // Three pixels in a row: red, green, blue.
    const QByteArray pixels = words({0xffff0000, 0xff00ff00, 0xff0000ff});
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("offset"); // where in a buffer the file lies
    QTest::addColumn<QSize>("size"); // invalid: refused
    QTest::addColumn<bool>("stretched");
    QTest::addRow("as decoded") << words({kShownMagic, 3, 1, 0}) + pixels << 0 << QSize(3, 1) << false;
    QTest::addRow("stretched, a column") << words({kShownMagic, 1, 3, 1}) + pixels << 0 << QSize(1, 3) << true;
    QTest::addRow("off a 32-bit boundary") << words({kShownMagic, 3, 1, 0}) + pixels << 1 << QSize(3, 1) << false;
    QTest::addRow("a pixel short") << words({kShownMagic, 3, 1, 0}) + pixels.left(8) << 0 << QSize() << false;
    QTest::addRow("a byte over") << words({kShownMagic, 3, 1, 0}) + pixels + 'x' << 0 << QSize() << false;
    QTest::addRow("another file") << words({0x3650, 3, 1, 0}) + pixels << 0 << QSize() << false;
    QTest::addRow("an unknown kind") << words({kShownMagic, 3, 1, 2}) + pixels << 0 << QSize() << false;
    QTest::addRow("no pixels at all") << words({kShownMagic, 0, 0, 0}) << 0 << QSize() << false;
    QTest::addRow("far too large") << words({kShownMagic, 99999, 99999, 0}) + pixels << 0 << QSize() << false;
    QTest::addRow("cut in the header") << words({kShownMagic, 3}) << 0 << QSize() << false;
}

void TestControls::picturesDecodedAtBuild()
{
    QFETCH(QByteArray, data);
    QFETCH(int, offset);
    QFETCH(QSize, size);
    QFETCH(bool, stretched);
    const QByteArray buffer = QByteArray(offset, ' ') + data;
    const TShownPicture shown = PixelsShownAtBuild(QByteArrayView(buffer).sliced(offset));
    QCOMPARE(shown.Image.size(), size.isValid() ? size : QSize(0, 0));
    if (!size.isValid())
        return;
    QCOMPARE(shown.Stretched, stretched);
    QCOMPARE(shown.Image.format(), QImage::Format_RGB32);
    const QList<QRgb> colours = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
    for (int i = 0; i < 3; ++i)
        QCOMPARE(shown.Image.pixel(size.width() == 3 ? i : 0, size.width() == 3 ? 0 : i), colours[i]);
}

// A stretched picture still decoding when it is set is scaled on the worker
// and drawn as the one decoded at once would be.
void TestControls::stretchedPictureFromTheWorker()
{
    QWidget window;
    window.resize(300, 200);
    TImage now(&window);
    TImage later(&window);
    for (TImage *image : {&now, &later}) {
        image->setGeometry(0, 0, 248, 153);
        image->SetStretch(true);
    }
    TJPEGImage decoded;
    QVERIFY(decoded.LoadFromResource(QStringLiteral(":/assets/emblem.jpg")));
    now.SetPicture(decoded);
    TJPEGImage decoding;
    decoding.LoadFromResourceInBackground(QStringLiteral(":/assets/emblem.jpg"));
    later.SetPicture(decoding);
    const QImage drawn = later.grab().toImage();
    QCOMPARE(drawn, now.grab().toImage());
    QCOMPARE(drawn.size(), QSize(248, 153));
    QCOMPARE(later.Picture().Image(), decoded.Image());
}

// Ending the application right after it started pictures on the worker
// leaves nothing running there: the end of the process would otherwise meet
// a worker still scaling through Qt's own thread pool.
void TestControls::applicationEndsAfterItsPictureWork()
{
    {
        TApplication application;
        QWidget window;
        std::vector<std::unique_ptr<TImage>> images;
        for (int i = 0; i < 6; ++i) {
            TJPEGImage decoding;
            decoding.LoadFromResourceInBackground(QStringLiteral(":/assets/emblem.jpg"));
            auto image = std::make_unique<TImage>(&window);
            image->setGeometry(0, 0, 248 + i, 153);
            image->SetStretch(true);
            image->SetPicture(decoding);
            images.push_back(std::move(image));
        }
        QVERIFY(PictureWorker()->activeThreadCount() > 0);
    }
    QCOMPARE(PictureWorker()->activeThreadCount(), 0);
}

// The lines quote files written by others: markup in them is text. (That
// nothing is loaded for them is checked on the running program, under strace.)
void TestControls::refusalShowsItsLinesAsTyped()
{
    const QStringList lines = {QStringLiteral("a.gift:2: тег «<font size=7>» не поддерживается"),
                               QStringLiteral("a.gift:3: картинка «<img src=\"/dev/zero\">» вне папки набора"),
                               QStringLiteral("<p>абзац</p> &amp; <b>жирный</b>")};
    const QString headline = QStringLiteral("Набор <b>«<img src=\"/dev/zero\">.gift»</b> с ошибками");
    TRefusal refusal(QStringLiteral("Тест"), headline, lines);
    refusal.show();
    QVERIFY(QTest::qWaitForWindowExposed(&refusal));
    refusal.grab(); // painted
    QCOMPARE(refusal.Headline()->textFormat(), Qt::PlainText);
    QCOMPARE(refusal.Headline()->text(), headline);
    QCOMPARE(refusal.Lines()->toPlainText(), lines.join(u'\n'));
    QVERIFY(refusal.Lines()->isReadOnly());
    QCOMPARE(refusal.Lines()->document()->blockCount(), 3);
    // Nothing of the markup became a format: one plain format for all the text.
    QCOMPARE(refusal.Lines()->document()->toRawText(), lines.join(QChar(QChar::ParagraphSeparator)));
}

QTEST_MAIN(TestControls)
#include "tst_controls.moc"
