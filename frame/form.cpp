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
#include <QStyleHints>
#include <QThreadPool>
#include <QTimer>
#include <QTranslator>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr TColor kBackground = TColor::clBtnFace;

} // namespace

TForm::TForm(TFormHost &application, const TFormDesign &design)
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
    for (const TControlDesign &control : design.Controls)
        if (control.Unit)
            Control<TLabel>(control.Name)->SetUnit(Control<TLabel>(control.Unit));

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
    case TControlKind::CheckBox:
        widget = new TCheckBox(parent);
        static_cast<TCheckBox *>(widget)->setText(caption);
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
    if (auto *box = qobject_cast<TCheckBox *>(widget))
        box->FitCaptionHeight();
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
    m_shownAt = m_application.InputTime();
    for (TBitBtn *button : findChildren<TBitBtn *>())
        button->WindowShown(m_shownAt);
    if (!m_hadFocus) {
        m_hadFocus = true;
        if (QWidget *first = FirstFocus())
            first->setFocus(Qt::ActiveWindowFocusReason);
        else
            setFocus(Qt::ActiveWindowFocusReason);
    }
    QWidget::showEvent(event);
}

bool TForm::JustShown(quint64 time) const
{
    return time != 0 && m_shownAt != 0 && time >= m_shownAt
        && time - m_shownAt < quint64(QGuiApplication::styleHints()->mouseDoubleClickInterval());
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
        // A window shown for the first time has no frame yet: the window
        // manager frames it once it is mapped, and asking the X server would
        // only wait for its answer.
        if (m_painted)
            FitFrame();
        break;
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
