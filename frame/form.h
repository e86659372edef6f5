// A window of the quiz, built from its design, and the application object
// that creates the windows and ends the program when the main window closes.
#pragma once

#include "frame/controls.h"
#include "frame/design.h"

#include <QMargins>
#include <QWidget>

#include <memory>
#include <vector>

class TApplication;

class TForm : public QWidget {
    Q_OBJECT

public:
    TForm(TApplication &application, const TFormDesign &design);

    QString Caption() const { return windowTitle(); }
    bool Visible() const { return isVisible(); }

    // Makes the window visible, raises it and activates it.
    void Show();
    // Hides the window; its controls keep their state.
    void Hide() { hide(); }
    // The main window ends the program, also while hidden; any other only hides.
    void Close();

    bool IsMainForm() const;

    // A control of this window by its design name.
    template <class T> T *Control(const char *name) const
    {
        T *control = findChild<T *>(QString::fromLatin1(name));
        Q_ASSERT_X(control, "TForm::Control", name);
        return control;
    }

    // The first control in tab order that may take the focus when the window
    // is first activated: visible, enabled, a tab stop (an option only while
    // it is the chosen one).
    QWidget *FirstFocus() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

private:
    void Build(const TControlDesign &design);
    void FitFrame();

    TApplication &m_application;
    QSize m_outer;
    QPoint m_place;
    std::vector<QWidget *> m_tabOrder;
    TBitBtn *m_default = nullptr;
    bool m_hadFocus = false;
};

class TApplication {
public:
    // Prepares the running QApplication for the quiz: no quitting when the
    // last window hides, the program's name and icon.
    TApplication();
    ~TApplication();
    TApplication(const TApplication &) = delete;
    TApplication &operator=(const TApplication &) = delete;

    QString Title() const { return m_title; }
    void SetTitle(const QString &title);

    // The first window created becomes the main window.
    template <class T, class... Args> T *CreateForm(Args &&...args)
    {
        auto form = std::make_unique<T>(*this, std::forward<Args>(args)...);
        T *created = form.get();
        m_forms.push_back(std::move(form));
        if (!m_mainForm)
            m_mainForm = created;
        return created;
    }

    TForm *MainForm() const { return m_mainForm; }

    // Shows the main window and runs the message loop until it is closed.
    int Run();
    // Ends the message loop (or, when none runs yet, makes Run return at once).
    void Terminate();
    bool Terminated() const { return m_terminated; }

private:
    QString m_title;
    std::vector<std::unique_ptr<TForm>> m_forms; // all windows, destroyed together
    TForm *m_mainForm = nullptr;
    bool m_terminated = false;
};
