// The control layer's behaviours, each on real widgets.
#include "frame/controls.h"
#include "frame/convert.h"
#include "frame/form.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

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
};
constexpr TFormDesign kDesign = {"Form1", "Main", 10, 20, 400, 300, kControls};
constexpr TFormDesign kOther = {"Form2", "Other", 10, 20, 400, 300, kControls};

// A main window and a second one built from the test design.
struct Windows {
    TApplication Application;
    TForm *Main = Application.CreateForm<TForm>(kDesign);
    TForm *Other = Application.CreateForm<TForm>(kOther);

    template <class T> T *On(const char *name) const { return Main->Control<T>(name); }
};

} // namespace

class TestControls : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void labelsTakeTheSizeOfTheirText();
    void labelsAreOpaqueAndStackInCreationOrder();
    void labelTextIsPlain();
    void textCounters_data();
    void textCounters();
    void optionFiresExactlyWhenChosen_data();
    void optionFiresExactlyWhenChosen();
    void disabledOptionKeepsItsMarkAndGivesFocusToTheWindow();
    void firstFocusSkipsUnchosenOptions();
    void enterPressesTheDefaultButton_data();
    void enterPressesTheDefaultButton();
    void buttonsHaveStockGlyphs();
    void timerIntervalRules();
    void timerTicksWhileItsWindowIsHidden();
    void progressBarClamps_data();
    void progressBarClamps();
    void closingTheMainWindowEndsTheProgram();
    void windowIconFromRawPixels();
    void windowsHaveFixedDesignSizes();
    void editBoxHasNoLengthLimit();
    void pictures_data();
    void pictures();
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

void TestControls::textCounters_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("expected");
    QTest::addRow("zero up") << "0" << 1 << "1";
    QTest::addRow("nine up gains a digit") << "9" << 1 << "10";
    QTest::addRow("ten down loses it") << "10" << -1 << "9";
    QTest::addRow("zero down is negative") << "0" << -1 << "-1";
    QTest::addRow("negative down") << "-9" << -1 << "-10";
    QTest::addRow("negative up to zero, no sign") << "-1" << 1 << "0";
}

void TestControls::textCounters()
{
    QFETCH(QString, start);
    QFETCH(int, step);
    QFETCH(QString, expected);
    Windows w;
    auto *label = w.On<TLabel>("Over");
    label->SetCaption(start);
    step > 0 ? Increment(label) : Decrement(label);
    QCOMPARE(label->Caption(), expected);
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

void TestControls::disabledOptionKeepsItsMarkAndGivesFocusToTheWindow()
{
    Windows w;
    w.Main->show();
    QVERIFY(QTest::qWaitForWindowActive(w.Main));
    auto *option = w.On<TRadioButton>("RadioButton2");
    QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(6, option->height() / 2));
    QVERIFY(option->hasFocus());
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

// Where the focus is, which key, and which button that presses.
void TestControls::enterPressesTheDefaultButton_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("pressed");
    QTest::addRow("enter in an edit box") << "Edit1" << int(Qt::Key_Return) << "Ok";
    QTest::addRow("keypad enter in an edit box") << "Edit1" << int(Qt::Key_Enter) << "Ok";
    QTest::addRow("enter on the window") << "Form1" << int(Qt::Key_Return) << "Ok";
    QTest::addRow("enter on the abort button presses it") << "Abort" << int(Qt::Key_Return) << "Abort";
    QTest::addRow("esc presses nothing") << "Edit1" << int(Qt::Key_Escape) << "";
    QTest::addRow("esc on the window presses nothing") << "Form1" << int(Qt::Key_Escape) << "";
}

void TestControls::enterPressesTheDefaultButton()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(QString, pressed);
    Windows w;
    w.Main->show();
    QVERIFY(QTest::qWaitForWindowActive(w.Main));
    QString got;
    w.On<TBitBtn>("Ok")->OnClick = [&got] { got += "Ok"; };
    w.On<TBitBtn>("Abort")->OnClick = [&got] { got += "Abort"; };
    QWidget *target = focus == "Form1" ? static_cast<QWidget *>(w.Main) : w.Main->findChild<QWidget *>(focus);
    target->setFocus();
    QTest::keyClick(target, Qt::Key(key));
    QCOMPARE(got, pressed);
    QVERIFY(w.Main->isVisible()); // nothing closes the window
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
    QTest::qWait(50);
    QCOMPARE(ticks, 0); // interval 0: no ticks
    timer->SetInterval(1000);
    QVERIFY(timer->isActive());
    QTest::qWait(300);
    const int left = timer->remainingTime();
    timer->SetInterval(1000); // the same value does not restart the wait
    QVERIFY(timer->remainingTime() <= left);
    timer->SetInterval(20);
    QTRY_VERIFY(ticks >= 2);
    timer->SetInterval(0);
    const int stopped = ticks;
    QTest::qWait(80);
    QCOMPARE(ticks, stopped);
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
    write(QStringLiteral("two.rgba"), QByteArray("\xff\x00\x00\xff" "\x00\xff\x00\x80"
                                                 "\x00\x00\x00\x00" "\x00\x00\xff\xff", 16));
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

void TestControls::editBoxHasNoLengthLimit()
{
    Windows w;
    auto *edit = w.On<TEdit>("Edit1");
    int changes = 0;
    edit->OnChange = [&changes] { ++changes; };
    const QString longText(100000, QChar(u'ж'));
    edit->setFocus();
    edit->insert(longText); // as a paste does
    QCOMPARE(edit->Text().size(), longText.size());
    QCOMPARE(changes, 1);
    edit->backspace();
    QCOMPARE(changes, 2);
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
}

QTEST_MAIN(TestControls)
#include "tst_controls.moc"
