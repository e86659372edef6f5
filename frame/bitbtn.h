// A bitmap button with the stock glyphs of OK and Abort: OK is its window's
// default button; a held key or the second half of a double click presses nothing.
#pragma once

#include "frame/design.h"
#include "frame/keys.h"

#include <QPushButton>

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
    // there before, and presses nothing. (Keys: see TForm::JustShown.)
    void WindowShown(quint64 time) { m_shownAt = time; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    TBitBtnKind m_kind = TBitBtnKind::bkCustom;
    quint64 m_shownAt = 0;
};
