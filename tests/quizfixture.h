// A fresh window set for one test case, as start-up builds it.
#pragma once

#include "frame/application.h"
#include "frame/form.h"
#include "quiz/windowset.h"
#include "quiz/clock.h"
#include "quiz/questions.h"
#include "quiz/registration.h"
#include "quiz/result.h"
#include "quiz/timeup.h"

#include <QApplication>
#include <QTest>

#include <utility>

// Types text into a widget key by key, as a pupil does (any script).
inline void Type(QWidget *widget, const QString &text)
{
    for (QChar c : text) {
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Writes down every window shown ("+Form2") and hidden ("-Form1"), in order,
// with whatever `note` says about the moment (for example the clock's interval).
class WindowLog : public QObject {
public:
    WindowLog(const std::array<TForm *, 14> &forms, std::function<QString()> note = {})
        : m_note(std::move(note))
    {
        for (TForm *form : forms)
            form->installEventFilter(this);
    }

    QStringList Events;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide) {
            QString entry = (event->type() == QEvent::Show ? '+' : '-') + watched->objectName();
            if (m_note)
                entry += ' ' + m_note();
            Events << entry;
        }
        return false;
    }

private:
    std::function<QString()> m_note;
};

// Keeps a timer running but its ticks away from its handler, so that only the
// ticks a test or benchmark delivers itself count.
class RealTicksHeld {
public:
    explicit RealTicksHeld(TTimer *timer) : m_timer(timer), m_handler(std::exchange(timer->OnTimer, {})) {}
    ~RealTicksHeld() { m_timer->OnTimer = std::move(m_handler); }
    RealTicksHeld(const RealTicksHeld &) = delete;
    RealTicksHeld &operator=(const RealTicksHeld &) = delete;

private:
    TTimer *m_timer;
    TNotifyEvent m_handler;
};

// The offscreen platform warns on every raise of a window; tests and
// benchmarks that raise the time-up window on every tick silence that warning.
inline void SilenceOffscreenWarnings()
{
    static QtMessageHandler previous = nullptr;
    previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &message) {
        if (type == QtWarningMsg && message.startsWith(QLatin1String("This plugin does not support")))
            return;
        if (previous)
            previous(type, context, message);
    });
}

struct Quiz {
    Quiz() { Application.SetTitle(QStringLiteral("Тест")); }

    TApplication Application;
    TWindowSet Forms{Application};

    // The titles of the visible windows, in creation order.
    QStringList Visible() const
    {
        QStringList titles;
        for (TForm *form : Forms.All())
            if (form->isVisible())
                titles << form->objectName();
        return titles;
    }

    // Registration as a pupil does it, then Start.
    void Start(const QString &surname = QStringLiteral("Иванов"), const QString &grade = QStringLiteral("5 Б"))
    {
        Forms.Form1->Show();
        Forms.Form1->Edit1->SetText(surname);
        Forms.Form1->Edit2->SetText(grade);
        QTest::mouseClick(Forms.Form1->BitBtn1, Qt::LeftButton);
    }

    // Questions 1 to 9.
    std::array<TQuestionForm *, 9> Questions9() const
    {
        std::array<TQuestionForm *, 9> first;
        std::copy_n(Forms.Questions().begin(), 9, first.begin());
        return first;
    }

    void Ticks(int count)
    {
        for (int i = 0; i < count; ++i)
            Forms.Form7->Timer1Timer();
    }
};
