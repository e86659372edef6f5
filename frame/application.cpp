#include "frame/application.h"

#include "frame/desktop.h"
#include "frame/font.h"
#include "frame/inputwatch.h"

#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QLibraryInfo>
#include <QPixmap>
#include <QThreadPool>
#include <QTimer>
#include <QTranslator>
#include <QWindow>

#include <algorithm>
#include <cstdio>

namespace {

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

TApplication::TApplication()
    : m_input(std::make_unique<TInputWatch>())
    , m_qtTexts(std::make_unique<QTranslator>())
{
    QApplication::setQuitOnLastWindowClosed(false);
    // The windows' font is the program's default too (edit boxes, menus), so
    // the system's default face is never loaded beside it.
    QApplication::setFont(DesignFont(-11));
    qApp->installEventFilter(m_input.get());
    InstallAccessibleForms();
}

// Every text of the program is Russian, so Qt's own are too (Debian's
// qt6-translations-l10n), not in the language of the machine's locale.
void TApplication::UseQtTexts()
{
    if (m_qtTextsAsked)
        return;
    m_qtTextsAsked = true;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (m_qtTexts->load(QStringLiteral("qtbase_ru"), folder))
        QCoreApplication::installTranslator(m_qtTexts.get());
    else
        std::fprintf(stderr, "Qt's Russian texts (qtbase_ru.qm) are not installed in %s; Qt's own texts stay English\n",
                     qPrintable(folder));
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
    explicit FirstPaint(QWidget *window)
    {
        window->installEventFilter(this);
    }
    bool Done() const { return m_done; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QMetaObject::invokeMethod(this, [this] { m_done = true; }, Qt::QueuedConnection);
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
// not waited for long. The taskbar entry and Qt's own texts follow the first
// paint, which mapping the entry or reading the texts first would delay.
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
    ShowTaskbarEntry();
    UseQtTexts();
}

int TApplication::Run()
{
    if (m_terminated)
        return 0;
    UseQtTexts();
    ShowMainForm();
    ShowTaskbarEntry();
    return QApplication::exec();
}

// The main window: once.
void TApplication::ShowMainForm()
{
    if (m_mainFormShown)
        return;
    m_mainFormShown = true;
    if (m_mainForm)
        m_mainForm->Show();
}

// The program's taskbar entry: once, where the platform has one.
void TApplication::ShowTaskbarEntry()
{
    if (m_taskbarEntryShown)
        return;
    m_taskbarEntryShown = true;
    const auto closed = [this] {
        if (m_mainForm)
            m_mainForm->Close();
        else
            Terminate();
    };
    const auto activated = [this] { BringForward(); };
    m_taskbarEntry = TTaskbarEntry::Create(m_title, activated, closed);
    if (!m_taskbarEntry)
        return;
    const auto keyboardIn = [this](QWindow *window) {
        for (const auto &form : m_forms)
            if (window && form->windowHandle() == window)
                m_keyboardForm = form.get();
    };
    keyboardIn(QGuiApplication::focusWindow()); // the main window may have it already
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, m_taskbarEntry.get(), keyboardIn);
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
