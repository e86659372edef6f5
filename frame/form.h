// A window of the quiz, built from its design: its controls created from the
// design table in order, its place and size, its default button and focus.
#pragma once

#include "frame/controls.h"
#include "frame/design.h"

#include <QMargins>
#include <QWidget>

#include <memory>
#include <span>
#include <vector>

class TForm;

// What a window asks of the application that owns it (frame/application.h,
// which implements it): the window manager's frame, the latest input's time,
// which window is the main one, the keyboard's hand-over and the end.
class TFormHost {
public:
    virtual QMargins Frame() const = 0;
    virtual void LearnFrame(const QMargins &frame) = 0;
    virtual quint64 InputTime() const = 0;
    virtual TForm *MainForm() const = 0;
    virtual void KeyboardWindowShown(TForm *form) = 0;
    virtual void KeyboardWindowHidden(TForm *form) = 0;
    virtual void Terminate() = 0;

protected:
    ~TFormHost() = default;
};

// A member of a window class bound to the window's control of the same name:
// DESIGN_CONTROL(TLabel, Label6) declares `TLabel *const Label6`, the design's
// Label6, found once the window is built.
#define DESIGN_CONTROL(Kind, Name) Kind *const Name = Bind<Kind>(#Name)

class TForm : public QWidget {
    Q_OBJECT

public:
    // The design's tables are kept, not copied: they live as long as the
    // program (constant data).
    TForm(TFormHost &application, const TFormDesign &design);

    QString Caption() const { return windowTitle(); }
    // The window's own Visible flag, as on every control: set by Show, cleared
    // by Hide and Close. A window has no parent, so this is also whether it is shown.
    bool Visible() const { return !isHidden(); }

    // Makes the window visible, raises it and activates it.
    void Show();
    // Hides the window; its controls keep their state.
    void Hide();
    // The main window ends the program, also while hidden; any other only hides.
    void Close();

    bool IsMainForm() const;

    // A control of this window by its design name. A name the design does not
    // have, or a control of another kind, ends the program with a message
    // naming the window, the control and the kind wanted, in every build.
    template <class T> T *Control(const char *name) const
    {
        return static_cast<T *>(FindControl(name, T::staticMetaObject));
    }

    // The design the window was built from, and the members bound to its
    // controls by DESIGN_CONTROL, in the order they were bound.
    const TFormDesign &Design() const { return m_design; }
    struct TBinding {
        const char *Name;
        const QObject *Control;
    };
    std::span<const TBinding> Bindings() const { return m_bindings; }

    // The first control in tab order that may take the focus when the window
    // is first activated: visible, enabled, a tab stop (an option only while
    // it is the chosen one).
    QWidget *FirstFocus() const;

    // Whether an input at `time` (the window system's clock; 0: unknown)
    // comes within the double-click interval of the input that showed this
    // window: the second half of a double click or of two quick key presses,
    // meant for the window that was there before. Such a key presses
    // nothing here (TInputWatch), nor does such a mouse press on a button.
    bool JustShown(quint64 time) const;

protected:
    // The control of the member's name, remembered for Bindings().
    template <class T> T *Bind(const char *name)
    {
        T *control = Control<T>(name);
        m_bindings.push_back({name, control});
        return control;
    }

    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

private:
    QObject *FindControl(const char *name, const QMetaObject &kind) const;
    void Build(const TControlDesign &design);
    void FitFrame();

    TFormHost &m_application;
    TFormDesign m_design;
    QMargins m_frame; // the frame this window was last fitted to
    bool m_painted = false;
    std::vector<TBinding> m_bindings;
    QSize m_outer;
    QPoint m_place;
    std::vector<QWidget *> m_tabOrder;
    TBitBtn *m_default = nullptr;
    bool m_hadFocus = false;
    quint64 m_shownAt = 0; // the time of the input that last showed this window; 0: none known
};
