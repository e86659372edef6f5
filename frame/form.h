// A window of the quiz, built from its design, and the application object
// that creates the windows and ends the program when the main window closes.
#pragma once

#include "frame/controls.h"
#include "frame/design.h"

#include <QMargins>
#include <QWidget>

#include <memory>
#include <span>
#include <vector>

class QTranslator;
class TApplication;
class TInputWatch;
class TTaskbarEntry;

// A member of a window class bound to the window's control of the same name:
// DESIGN_CONTROL(TLabel, Label6) declares `TLabel *const Label6`, the design's
// Label6, found once the window is built.
#define DESIGN_CONTROL(Kind, Name) Kind *const Name = Bind<Kind>(#Name)

class TForm : public QWidget {
    Q_OBJECT

public:
    // The design's tables are kept, not copied: they live as long as the
    // program (constant data).
    TForm(TApplication &application, const TFormDesign &design);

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

    TApplication &m_application;
    TFormDesign m_design;
    QMargins m_frame; // the frame this window was last fitted to
    bool m_painted = false;
    std::vector<TBinding> m_bindings;
    QSize m_outer;
    QPoint m_place;
    std::vector<QWidget *> m_tabOrder;
    TBitBtn *m_default = nullptr;
    bool m_hadFocus = false;
};

class TApplication {
public:
    // Prepares the running QApplication for the quiz: no quitting when the
    // last window hides, and Qt's own texts (the edit boxes' menu, standard
    // dialogs) in Russian whatever the locale. The program's name, title and
    // icon come from the caller (the start-up), before the first window is shown.
    TApplication();
    ~TApplication();
    TApplication(const TApplication &) = delete;
    TApplication &operator=(const TApplication &) = delete;

    // The text of the program's one taskbar entry.
    QString Title() const { return m_title; }
    void SetTitle(const QString &title);
    // How the desktop knows the program: `windowClass` (ASCII) is the X11
    // window class, which the desktop entry names as StartupWMClass;
    // `desktopEntry` is the desktop entry's name (the Wayland app id).
    void SetName(const QString &windowClass, const QString &desktopEntry);
    // The icon of every window, from raw pixel files, one per size: red, green,
    // blue and alpha bytes (not premultiplied), row after row, of a square
    // whose side follows from the length. No image decoder is involved; a
    // file missing or of another length is reported on stderr and left out.
    void SetIcon(const QStringList &rawFiles);

    // The first window created becomes the main window.
    template <class T, class... Args> T *CreateForm(Args &&...args)
    {
        auto form = std::make_unique<T>(*this, std::forward<Args>(args)...);
        T *created = form.get();
        m_forms.push_back(std::move(form));
        if (!m_mainForm) {
            m_mainForm = created;
            if (m_showMainFormFirst)
                ShowMainFormNow();
        }
        return created;
    }

    TForm *MainForm() const { return m_mainForm; }

    // The time stamp of the latest input the program's windows took (0 before
    // the first): the moment of whatever a handler does now.
    quint64 InputTime() const;

    // The main window is shown as soon as it is created, and painted before
    // the next window is built; the windows created after it are built before
    // any input reaches the program. Without this, Run shows it.
    void SetShowMainFormFirst(bool first) { m_showMainFormFirst = first; }

    // The window manager's frame as last seen around one of the program's
    // windows (none before the first is decorated): a window starts at its
    // design's outer size less this frame, and then fits its own frame.
    QMargins Frame() const { return m_frame; }
    void LearnFrame(const QMargins &frame);

    // Shows the main window and runs the message loop until it is closed.
    // On X11 the program has one taskbar entry, titled Title(), from here on.
    int Run();
    // The shown windows restored and raised, the one that last had the
    // keyboard active again (what activating the taskbar entry does).
    void BringForward();
    // A window that had the keyboard was hidden: once the handler has run,
    // unless the window shown last to take the keyboard is on the screen (the
    // handler showed the next one), the topmost shown window gets it. (A
    // window manager need not give it to a window without a taskbar entry of
    // its own: openbox gives it to none.)
    void KeyboardWindowHidden(TForm *form);
    void KeyboardWindowShown(TForm *form) { m_keyboardShown = form; }
    // Ends the message loop (or, when none runs yet, makes Run return at once).
    void Terminate();
    bool Terminated() const { return m_terminated; }

private:
    // Screen readers meet each window as a window named by its caption.
    static void InstallAccessibleForms();
    void ShowMainForm();
    void ShowMainFormNow();

    std::unique_ptr<TInputWatch> m_input; // before the windows: it outlives them
    QString m_title;
    std::unique_ptr<QTranslator> m_qtTexts;
    std::vector<std::unique_ptr<TForm>> m_forms; // all windows, destroyed together
    TForm *m_mainForm = nullptr;
    TForm *m_keyboardForm = nullptr;  // the window that last had the keyboard
    TForm *m_keyboardShown = nullptr; // the window shown last to take the keyboard
    std::unique_ptr<TTaskbarEntry> m_taskbarEntry;
    QMargins m_frame;
    bool m_showMainFormFirst = false;
    bool m_mainFormShown = false;
    bool m_terminated = false;
};
