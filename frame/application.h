// The application object: it creates the windows (the first becomes the main
// window), owns them until the program ends, runs the message loop and ends it
// when the main window closes, and gives the program its one taskbar entry.
#pragma once

#include "frame/form.h"

#include <QMargins>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QTranslator;
class TInputWatch;
class TTaskbarEntry;

class TApplication : public TFormHost {
public:
    // Prepares the running QApplication for the quiz: no quitting when the
    // last window hides. The program's name, title and icon come from the
    // caller (the start-up), before the first window is shown.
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

    // Qt's own texts (the edit boxes' menu, standard dialogs) in Russian
    // whatever the locale, from now on. Run calls it, or with
    // SetShowMainFormFirst the main window's first paint; a window of Qt's
    // own shown before either (a refusal) calls it first.
    void UseQtTexts();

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

    TForm *MainForm() const override { return m_mainForm; }

    // The time stamp of the latest input the program's windows took (0 before
    // the first): the moment of whatever a handler does now.
    quint64 InputTime() const override;

    // The main window is shown as soon as it is created, and painted before
    // the next window is built; the windows created after it are built before
    // any input reaches the program. Without this, Run shows it.
    void SetShowMainFormFirst(bool first) { m_showMainFormFirst = first; }

    // The window manager's frame as last seen around one of the program's
    // windows (none before the first is decorated): a window starts at its
    // design's outer size less this frame, and then fits its own frame.
    QMargins Frame() const override { return m_frame; }
    void LearnFrame(const QMargins &frame) override;

    // Shows the main window and runs the message loop until it is closed.
    // On X11 the program has one taskbar entry, titled Title(), from here on
    // (with SetShowMainFormFirst, from the main window's first paint on).
    int Run();
    // The shown windows restored and raised, the one that last had the
    // keyboard active again (what activating the taskbar entry does).
    void BringForward();
    // A window that had the keyboard was hidden: once the handler has run,
    // unless the window shown last to take the keyboard is on the screen (the
    // handler showed the next one), the topmost shown window gets it. (A
    // window manager need not give it to a window without a taskbar entry of
    // its own: openbox gives it to none.)
    void KeyboardWindowHidden(TForm *form) override;
    void KeyboardWindowShown(TForm *form) override { m_keyboardShown = form; }
    // Ends the message loop (or, when none runs yet, makes Run return at once).
    void Terminate() override;
    bool Terminated() const { return m_terminated; }

private:
    // Screen readers meet each window as a window named by its caption.
    static void InstallAccessibleForms();
    void ShowMainForm();
    void ShowMainFormNow();
    void ShowTaskbarEntry();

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
    bool m_taskbarEntryShown = false;
    bool m_qtTextsAsked = false;
    bool m_terminated = false;
};
