// The control kinds the quiz's handlers work on. Each is a thin class over
// one Qt widget that offers the operations and events the handlers use under
// the form library's names (Caption, Checked, Enabled, Interval, Position,
// OnClick, OnChange, OnTimer) and keeps the behaviours the quiz relies on:
// self-sizing opaque labels, single-line edit boxes, options that fire
// OnClick exactly when they become the chosen one and take a click anywhere in
// their box, bitmap buttons with stock glyphs that a held key or the second
// half of a double click does not press, a timer that is stopped by Interval 0
// and a progress bar that clamps its position.
#pragma once

#include "frame/design.h"
#include "frame/jpeg.h"

#include <QBasicTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTextLayout>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QKeyEvent;

using TNotifyEvent = std::function<void()>;

// Enter as every window and button takes it: the main Enter key or the
// keypad's, with no modifier but the keypad's own. A key held down repeats;
// a repeat presses nothing (see IsFreshEnter).
bool IsEnterKey(const QKeyEvent *event);
bool IsFreshEnter(const QKeyEvent *event);

// A label draws its caption itself, laid out once per change of caption,
// font or width:
// - a word-wrapping label keeps its width, breaks lines between words and
//   takes the height of its lines, which lie one font cell apart; a long run
//   of spaces, which in the designs pushes what follows onto a line of its
//   own, ends the line there;
// - any other label is one line: line breaks and other control characters
//   are drawn as spaces, the text is drawn as an isolated left-to-right run
//   (direction controls in it reorder nothing around it), and a text that
//   does not fit before the right edge of the label's parent is cut there
//   with an ellipsis.
// Caption() always holds the text exactly as it was given.
class TLabel : public QLabel {
    Q_OBJECT

public:
    explicit TLabel(QWidget *parent);

    QString Caption() const { return text(); }
    void SetCaption(const QString &caption);
    // The label's own Visible flag; a visible label on a hidden window is
    // still Visible, as on the window (TForm::Visible).
    bool Visible() const { return !isHidden(); }
    void SetVisible(bool visible) { setVisible(visible); }
    bool WordWrap() const { return wordWrap(); }
    void SetWordWrap(bool wrap);

    // Takes the size of the text; a word-wrapping label keeps its width.
    void AdjustSize();

    // Where the character at `position` of the caption is drawn, in the
    // label's own coordinates (the full height of its line).
    QRect CharacterRect(int position) const;

    // The text as laid out, line by line: the caption position each line
    // starts at, its top in the label's coordinates, and its text (a line
    // break that ends it, and a one-line label's closing isolate mark and
    // ellipsis, included).
    struct DrawnLine {
        int Start;
        int Top;
        QString Text;
    };
    QList<DrawnLine> DrawnLines() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void Layout();
    int LineStep() const;
    int Room() const;

    std::unique_ptr<QTextLayout> m_layout; // the caption as drawn
    int m_offset = 0;                      // drawn position of the caption's first character
    // What m_layout was laid out for: a label is laid out once per change of
    // its caption, font, wrapping or room, however often it is asked.
    struct LaidOutFor {
        QString Caption;
        QFont Font;
        bool Wrap = false;
        int Room = -1;
        bool operator==(const LaidOutFor &) const = default;
    } m_laidOutFor;
    // Layouts this label had lately, the oldest first: a caption that comes
    // back (a counter's digits) is drawn again without being shaped again.
    std::vector<std::pair<LaidOutFor, std::unique_ptr<QTextLayout>>> m_recent;
};

// A single-line edit box: a line or paragraph break that arrives in the text
// (pasted, dropped, typed or set) becomes a space; the text is otherwise kept
// as typed, up to MaxLength characters.
class TEdit : public QLineEdit {
    Q_OBJECT

public:
    // Far beyond any surname or class, and short enough that every key on the
    // box stays quick and a huge paste costs no more than this much text.
    static constexpr int MaxLength = 10000;

    explicit TEdit(QWidget *parent);

    QString Text() const { return text(); }
    void SetText(const QString &text) { setText(text); }

    TNotifyEvent OnChange; // after every change of the text

private:
    QString m_text; // the text OnChange last saw
};

class TRadioButton : public QRadioButton {
    Q_OBJECT

public:
    explicit TRadioButton(QWidget *parent);

    QString Caption() const { return text(); }
    void SetCaption(const QString &caption) { setText(caption); }
    bool Checked() const { return isChecked(); }
    void SetChecked(bool checked) { setChecked(checked); }
    bool Enabled() const { return isEnabled(); }
    // A disabled option keeps its mark; the focus it had goes to the window,
    // however it is disabled (here or through QWidget::setEnabled).
    void SetEnabled(bool enabled) { setEnabled(enabled); }

    // Grows the box, about its middle, to the height of its caption's line,
    // so that a large caption is not cut off.
    void FitCaptionHeight();

    TNotifyEvent OnClick; // exactly when the option becomes the chosen one

protected:
    // The whole box takes a click, not only the circle and the caption.
    bool hitButton(const QPoint &pos) const override;
    // Qt passes the focus of a widget being disabled on to the next one in
    // the chain; an option passes it to its window instead.
    bool focusNextPrevChild(bool next) override;
};

class TBitBtn : public QPushButton {
    Q_OBJECT

public:
    explicit TBitBtn(QWidget *parent);

    QString Caption() const { return text(); }
    TBitBtnKind Kind() const { return m_kind; }
    void SetKind(TBitBtnKind kind);
    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool enabled) { setEnabled(enabled); }

    TNotifyEvent OnClick;

    // Its window was shown at input time `time` (the time stamp of the input
    // that led to it; 0: unknown). A mouse press within the double-click
    // interval after it is the second half of a click meant for what was
    // there before, and presses nothing. Keys are not affected.
    void WindowShown(quint64 time) { m_shownAt = time; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    TBitBtnKind m_kind = TBitBtnKind::bkCustom;
    quint64 m_shownAt = 0;
};

class TImage : public QWidget {
    Q_OBJECT

public:
    explicit TImage(QWidget *parent);

    const TJPEGImage &Picture() const { return m_picture; }
    // The picture may still be decoding (TJPEGImage::LoadFromResourceInBackground):
    // it is then scaled on the worker as well, and waited for when first drawn.
    void SetPicture(TJPEGImage picture);
    bool Stretch() const { return m_stretch; }
    void SetStretch(bool stretch);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void Prepare();
    const QImage &Shown();

    TJPEGImage m_picture;
    bool m_stretch = false;
    QImage m_shown;                       // the picture as drawn: scaled once when stretched
    std::shared_future<QImage> m_scaling; // m_shown on its way from the worker
    QSize m_preparedFor;                  // the size m_shown is (or is being) made for
    bool m_ready = false;                 // m_shown is up to date
};

class TProgressBar : public QProgressBar {
    Q_OBJECT

public:
    explicit TProgressBar(QWidget *parent);

    int Max() const { return maximum(); }
    void SetMax(int max) { setMaximum(max); }
    int Position() const { return value(); }
    // Kept within 0 to Max: a position set below 0 reads back as 0.
    void SetPosition(int position);
};

// The Qt timer is held inside, so that nothing starts, stops or re-times it
// past the two rules of Interval.
class TTimer : public QObject {
    Q_OBJECT

public:
    explicit TTimer(QObject *parent);

    int Interval() const { return m_interval; }
    // 0 stops the ticks; setting the value the timer already has changes nothing.
    void SetInterval(int interval);

    // Whether ticks arrive, and in how many milliseconds the next one is due
    // (-1 when they do not).
    bool Running() const { return m_timer.isActive(); }
    int RemainingTime() const;

    TNotifyEvent OnTimer;

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    QBasicTimer m_timer;
    int m_interval = 0;
};

class TGroupBox : public QGroupBox {
    Q_OBJECT

public:
    explicit TGroupBox(QWidget *parent);

    QString Caption() const { return title(); }
};

// Increment and decrement of a label holding a decimal integer.
void Increment(TLabel *counter);
void Decrement(TLabel *counter);
