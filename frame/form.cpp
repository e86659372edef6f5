#include "frame/form.h"

#include "frame/desktop.h"
#include "frame/font.h"

#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QPixmap>
#include <QThreadPool>
#include <QTimer>
#include <QTranslator>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr TColor kBackground = TColor::clBtnFace;

// Where the application object keeps the program's title for the screen reader.
constexpr char kTitleProperty[] = "quizTitle";

// A screen reader names the program by its title, as the taskbar entry does,
// not by the ASCII name its windows' class is made of.
class TAccessibleApplication : public QAccessibleApplication {
public:
    QString text(QAccessible::Text t) const override
    {
        const QString title = qApp->property(kTitleProperty).toString();
        if (t == QAccessible::Name && !title.isEmpty())
            return title;
        return QAccessibleApplication::text(t);
    }
};

// Screen readers meet each window of the quiz as a window (a frame) named by
// its caption, not as an unnamed part of one.
QAccessibleInterface *formAccessible(const QString &className, QObject *object)
{
    if (object && object == qApp)
        return new TAccessibleApplication;
    if (className == QLatin1String("TForm") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

TForm::TForm(TApplication &application, const TFormDesign &design)
    : m_application(application)
    , m_design(design)
    , m_outer(design.Width, design.Height)
    , m_place(design.Left, design.Top)
{
    setObjectName(QString::fromLatin1(design.Name));
    setWindowTitle(QString::fromUtf8(design.Caption));
    setWindowFlag(Qt::Window);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, DesignColor(kBackground));
    setPalette(palette);
    setAutoFillBackground(true);
    setFont(DesignFont(-11));
    setFocusPolicy(Qt::NoFocus);
    // The client area first: labels cut what does not fit at its edge.
    m_frame = application.Frame();
    setFixedSize(m_outer.shrunkBy(m_frame));

    for (const TControlDesign &control : design.Controls)
        Build(control);
    // A label names the control it stands for (a screen reader reads the edit
    // box beside "Фамилия" as "Фамилия"); the control may come later in the design.
    for (const TControlDesign &control : design.Controls)
        if (control.FocusControl)
            Control<TLabel>(control.Name)->setBuddy(Control<QWidget>(control.FocusControl));

    std::stable_sort(m_tabOrder.begin(), m_tabOrder.end(), [](QWidget *a, QWidget *b) {
        return a->property("TabOrder").toInt() < b->property("TabOrder").toInt();
    });
    for (std::size_t i = 1; i < m_tabOrder.size(); ++i)
        QWidget::setTabOrder(m_tabOrder[i - 1], m_tabOrder[i]);

    move(m_place); // the frame's top-left corner
}

QObject *TForm::FindControl(const char *name, const QMetaObject &kind) const
{
    QObject *control = findChild<QObject *>(QString::fromLatin1(name));
    if (!control)
        qFatal("%s has no control %s (a %s wanted)", qPrintable(objectName()), name, kind.className());
    if (!kind.cast(control))
        qFatal("%s: control %s is a %s, not a %s", qPrintable(objectName()), name, control->metaObject()->className(),
               kind.className());
    return control;
}

void TForm::Build(const TControlDesign &d)
{
    if (findChild<QObject *>(QString::fromLatin1(d.Name)))
        qFatal("%s: two controls named %s", qPrintable(objectName()), d.Name);
    QWidget *parent = d.Parent ? static_cast<QWidget *>(Control<TGroupBox>(d.Parent)) : this;
    QWidget *widget = nullptr;
    const QString caption = QString::fromUtf8(d.Caption);

    switch (d.Kind) {
    case TControlKind::Timer: {
        auto *timer = new TTimer(this);
        timer->setObjectName(QString::fromLatin1(d.Name));
        return;
    }
    case TControlKind::Label: {
        auto *label = new TLabel(parent);
        widget = label;
        label->setText(caption);
        label->setWordWrap(d.WordWrap);
        break;
    }
    case TControlKind::Edit:
        widget = new TEdit(parent);
        static_cast<TEdit *>(widget)->setText(caption);
        break;
    case TControlKind::RadioButton:
        widget = new TRadioButton(parent);
        static_cast<TRadioButton *>(widget)->setText(caption);
        break;
    case TControlKind::BitBtn: {
        auto *button = new TBitBtn(parent);
        widget = button;
        button->setText(caption);
        button->SetKind(d.BitKind);
        if (d.BitKind == TBitBtnKind::bkOK) {
            m_default = button;
            button->setDefault(true);
        }
        break;
    }
    case TControlKind::Image: {
        auto *image = new TImage(parent);
        widget = image;
        image->setGeometry(d.Left, d.Top, d.Width, d.Height);
        image->SetStretch(d.Stretch);
        if (d.Picture) {
            TJPEGImage picture;
            picture.LoadFromResourceInBackground(QString::fromLatin1(d.Picture));
            image->SetPicture(std::move(picture));
        }
        break;
    }
    case TControlKind::ProgressBar: {
        auto *bar = new TProgressBar(parent);
        widget = bar;
        bar->SetMax(d.Max);
        bar->SetPosition(d.Position);
        break;
    }
    case TControlKind::GroupBox:
        widget = new TGroupBox(parent);
        static_cast<TGroupBox *>(widget)->setTitle(caption);
        break;
    }

    widget->setObjectName(QString::fromLatin1(d.Name));
    widget->setGeometry(d.Left, d.Top, d.Width, d.Height);
    if (d.FontHeight != 0)
        widget->setFont(DesignFont(d.FontHeight));
    if (d.FontColor != TColor::clWindowText) {
        // The design colour while enabled; disabled, the platform's greyed text.
        QPalette palette = widget->palette();
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            palette.setColor(group, QPalette::WindowText, DesignColor(d.FontColor));
            palette.setColor(group, QPalette::ButtonText, DesignColor(d.FontColor));
        }
        widget->setPalette(palette);
    }
    if (auto *label = qobject_cast<TLabel *>(widget))
        label->AdjustSize(); // labels take the size of their text on loading
    if (auto *option = qobject_cast<TRadioButton *>(widget))
        option->FitCaptionHeight();
    if (d.TabOrder >= 0) {
        widget->setProperty("TabOrder", d.TabOrder + (d.Parent ? parent->property("TabOrder").toInt() : 0));
        m_tabOrder.push_back(widget);
    }
    widget->setVisible(d.Visible);
}

void TForm::Show()
{
    // A window with nothing to take the keyboard (the clock) does not take it
    // from the window the pupil works in.
    const bool takesKeyboard = FirstFocus() != nullptr;
    setAttribute(Qt::WA_ShowWithoutActivating, !takesKeyboard);
    show();
    raise();
    if (takesKeyboard) {
        activateWindow();
        m_application.KeyboardWindowShown(this);
    }
}

void TForm::Hide()
{
    const bool hadKeyboard = isActiveWindow();
    hide();
    if (hadKeyboard)
        m_application.KeyboardWindowHidden(this);
}

void TForm::Close()
{
    if (IsMainForm())
        m_application.Terminate();
    else
        Hide();
}

bool TForm::IsMainForm() const
{
    return m_application.MainForm() == this;
}

QWidget *TForm::FirstFocus() const
{
    for (QWidget *widget : m_tabOrder) {
        if (widget->isHidden() || !widget->isEnabled() || qobject_cast<TGroupBox *>(widget))
            continue;
        if (auto *option = qobject_cast<TRadioButton *>(widget); option && !option->isChecked())
            continue;
        return widget;
    }
    return nullptr;
}

void TForm::closeEvent(QCloseEvent *event)
{
    event->accept(); // a window is hidden by closing
    if (IsMainForm())
        m_application.Terminate();
    else if (isActiveWindow())
        m_application.KeyboardWindowHidden(this);
}

// Enter presses the default button unless the focus is on another button
// (a focused button takes Enter itself). A held Enter presses nothing; nor
// does Esc.
void TForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (IsFreshEnter(event) && m_default && m_default->isVisible() && m_default->isEnabled())
            m_default->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TForm::showEvent(QShowEvent *event)
{
    if (!event->spontaneous()) // before the window is mapped
        PrepareForDesktop(this, testAttribute(Qt::WA_ShowWithoutActivating));
    const quint64 shownAt = m_application.InputTime();
    for (TBitBtn *button : findChildren<TBitBtn *>())
        button->WindowShown(shownAt);
    if (!m_hadFocus) {
        m_hadFocus = true;
        if (QWidget *first = FirstFocus())
            first->setFocus(Qt::ActiveWindowFocusReason);
        else
            setFocus(Qt::ActiveWindowFocusReason);
    }
    QWidget::showEvent(event);
}

bool TForm::event(QEvent *event)
{
    const bool result = QWidget::event(event);
    switch (event->type()) {
    case QEvent::Paint:
        m_painted = true;
        FitFrame();
        break;
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::WindowActivate:
        FitFrame();
        break;
    default:
        break;
    }
    return result;
}

// Keeps the outer size, frame included, at the design's size once the window
// manager has put its frame around this window. Each window fits the frame
// it has itself, once the window manager has put it there: a window just
// shown reports no frame until it is decorated, and is painted only after
// that; a move does not always follow (the frame may stay where it was asked
// to be), so the first paint is where the frame is learnt at the latest.
void TForm::FitFrame()
{
    QWindow *handle = windowHandle();
    if (!handle || !isVisible())
        return;
    const QMargins frame = handle->frameMargins();
    if (frame.isNull() && !m_painted)
        return; // not decorated yet: the size it was built with stands
    if (frame == m_frame && size() == m_outer.shrunkBy(frame))
        return;
    m_frame = frame;
    m_application.LearnFrame(frame);
    setFixedSize(m_outer.shrunkBy(frame));
}

// --- application -----------------------------------------------------------

// Sees every event the application delivers to a widget. A hidden window
// takes no input: an event for it (a window mapped again from outside, a
// button released after its window was hidden) is dropped. For the rest it
// keeps the time stamp of the latest input, the moment a window shown now
// was asked for, and makes sure a held key's repeats read as repeats.
class TInputWatch : public QObject {
public:
    quint64 Time = 0; // 0 until an input with a time stamp arrives

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (!receiver->isWidgetType() || !takesInput(event))
            return false;
        auto *form = qobject_cast<TForm *>(static_cast<QWidget *>(receiver)->window());
        if (form && !form->isVisible())
            return true;
        if (event->isInputEvent())
            if (const quint64 time = static_cast<QInputEvent *>(event)->timestamp())
                Time = time;
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
            return repeatedKey(receiver, static_cast<QKeyEvent *>(event));
        return false;
    }

private:
    static bool takesInput(const QEvent *event)
    {
        switch (event->type()) {
        case QEvent::InputMethod:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        default:
            return event->isInputEvent();
        }
    }

    // X11 repeats a held key as a release and a press with one time stamp.
    // Qt marks them as repeats only when it sees both at once; when the press
    // comes a moment later, both arrive unmarked. Such a press is sent on
    // marked, in place of the unmarked one.
    bool repeatedKey(QObject *receiver, QKeyEvent *key)
    {
        const quint64 time = key->timestamp();
        const quint32 code = key->nativeScanCode();
        if (key->type() == QEvent::KeyRelease) {
            m_releasedCode = code;
            m_releasedAt = time;
            return false;
        }
        if (key->isAutoRepeat() || time == 0 || code == 0 || code != m_releasedCode || time != m_releasedAt)
            return false;
        QKeyEvent repeat(key->type(), key->key(), key->modifiers(), key->nativeScanCode(), key->nativeVirtualKey(),
                         key->nativeModifiers(), key->text(), true, key->count(), key->device());
        repeat.setTimestamp(time);
        QCoreApplication::sendEvent(receiver, &repeat);
        return true;
    }

    quint32 m_releasedCode = 0;
    quint64 m_releasedAt = 0;
};

TApplication::TApplication()
    : m_input(std::make_unique<TInputWatch>())
    , m_qtTexts(std::make_unique<QTranslator>())
{
    QApplication::setQuitOnLastWindowClosed(false);
    // The windows' font is the program's default too (edit boxes, menus), so
    // the system's default face is never loaded beside it.
    QApplication::setFont(DesignFont(-11));
    qApp->installEventFilter(m_input.get());
    // Every text of the program is Russian, so Qt's own are too (Debian's
    // qt6-translations-l10n), not in the language of the machine's locale.
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (m_qtTexts->load(QStringLiteral("qtbase_ru"), folder))
        QCoreApplication::installTranslator(m_qtTexts.get());
    else
        std::fprintf(stderr, "Qt's Russian texts (qtbase_ru.qm) are not installed in %s; Qt's own texts stay English\n",
                     qPrintable(folder));
    InstallAccessibleForms();
}

TApplication::~TApplication()
{
    // Pictures still being decoded or scaled are finished first: the worker
    // scales through Qt's global thread pool, which the end of the process
    // takes down, so work left running then hangs or crashes the exit.
    PictureWorker()->waitForDone();
    // Windows go in the reverse order of their creation.
    while (!m_forms.empty())
        m_forms.pop_back();
    QAccessible::removeFactory(formAccessible);
}

// For as long as the application lives; Qt keeps one entry per factory,
// however often it is installed.
void TApplication::InstallAccessibleForms()
{
    QAccessible::installFactory(formAccessible);
}

quint64 TApplication::InputTime() const
{
    return m_input->Time;
}

void TApplication::SetTitle(const QString &title)
{
    m_title = title;
    qApp->setProperty(kTitleProperty, title);
}

void TApplication::SetName(const QString &windowClass, const QString &desktopEntry)
{
    QCoreApplication::setApplicationName(windowClass); // Qt's X11 windows take their class from it
    QGuiApplication::setDesktopFileName(desktopEntry);
}

void TApplication::SetIcon(const QStringList &rawFiles)
{
    QIcon icon;
    for (const QString &path : rawFiles) {
        QFile file(path);
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        const int side = int(std::lround(std::sqrt(bytes.size() / 4.0)));
        if (side == 0 || bytes.size() != qsizetype(side) * side * 4) {
            std::fprintf(stderr, "The window icon %s is missing or not square RGBA pixels (%lld bytes).\n",
                         qPrintable(path), static_cast<long long>(bytes.size()));
            continue;
        }
        const QImage image(reinterpret_cast<const uchar *>(bytes.constData()), side, side, side * 4,
                           QImage::Format_RGBA8888);
        icon.addPixmap(QPixmap::fromImage(image)); // a deep copy
    }
    QApplication::setWindowIcon(icon);
}

void TApplication::LearnFrame(const QMargins &frame)
{
    if (!frame.isNull())
        m_frame = frame;
}

namespace {

// Notes the first paint of `window` once that paint has reached the screen.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWidget *window) { window->installEventFilter(this); }
    bool Done() const { return m_done; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QMetaObject::invokeMethod(
                this, [this] { m_done = true; }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    bool m_seen = false;
    bool m_done = false;
};

} // namespace

// The pupil sees the registration window while the other windows are built.
// Until it is painted only the window system's events run (expose, paint,
// focus, the window manager's); input waits in its queue, and is handled
// only once the message loop runs, when every window exists. A window the
// window manager does not expose (mapped on another desktop, minimised) is
// not waited for long.
void TApplication::ShowMainFormNow()
{
    ShowMainForm();
    const FirstPaint painted(m_mainForm);
    QDeadlineTimer deadline(1000);
    QTimer wake; // processEvents below waits for events; this one ends the wait
    wake.setSingleShot(true);
    wake.start(1000);
    while (!painted.Done() && !deadline.hasExpired() && !m_terminated)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
}

int TApplication::Run()
{
    if (m_terminated)
        return 0;
    ShowMainForm();
    return QApplication::exec();
}

// The program's taskbar entry, then the main window: once.
void TApplication::ShowMainForm()
{
    if (m_mainFormShown)
        return;
    m_mainFormShown = true;
    const auto closed = [this] {
        if (m_mainForm)
            m_mainForm->Close();
        else
            Terminate();
    };
    const auto activated = [this] { BringForward(); };
    m_taskbarEntry = TTaskbarEntry::Create(m_title, activated, closed);
    if (m_taskbarEntry) {
        QObject::connect(qApp, &QGuiApplication::focusWindowChanged, m_taskbarEntry.get(), [this](QWindow *window) {
            for (const auto &form : m_forms)
                if (window && form->windowHandle() == window)
                    m_keyboardForm = form.get();
        });
    }
    if (m_mainForm)
        m_mainForm->Show();
}

void TApplication::KeyboardWindowHidden(TForm *form)
{
    QTimer::singleShot(0, form, [this] {
        if (m_terminated || (m_keyboardShown && m_keyboardShown->isVisible()))
            return;
        QList<QWidget *> shown;
        for (const auto &other : m_forms)
            if (other->isVisible() && !other->isMinimized())
                shown.push_back(other.get());
        if (!shown.isEmpty())
            InStackingOrder(shown).constLast()->activateWindow();
    });
}

void TApplication::BringForward()
{
    QList<QWidget *> shown;
    for (const auto &form : m_forms)
        if (form->isVisible())
            shown.push_back(form.get());
    shown = InStackingOrder(shown);
    TForm *keyboard = m_keyboardForm && m_keyboardForm->isVisible() ? m_keyboardForm : nullptr;
    for (QWidget *window : shown)
        if (auto *form = static_cast<TForm *>(window); !keyboard && form->FirstFocus())
            keyboard = form;
    const bool keyboardMinimized = keyboard && keyboard->isMinimized();
    for (QWidget *window : shown)
        if (window->isMinimized())
            window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    // Activating a window raises it: those that lay above it (the clock after
    // Start) go back above it, in their order; a minimised window is
    // activated once it is back on the screen.
    const QList<QWidget *> above = shown.mid(shown.indexOf(keyboard) + 1);
    const auto raiseAbove = [above] {
        for (QWidget *window : above)
            window->raise();
    };
    if (keyboard) {
        keyboard->raise();
        keyboard->activateWindow();
    }
    if (keyboardMinimized)
        WhenExposed(keyboard, raiseAbove);
    else
        raiseAbove();
}

void TApplication::Terminate()
{
    m_terminated = true;
    QCoreApplication::exit(0);
}
